/*
 * Exercises smart pointers that are themselves nodes in a circular doubly linked list headed by
 * the object they point at. Assigning links a pointer right behind the head, and the death of the
 * object nulls each pointer in its ring. The reference-counted kind also keeps refCount in the
 * target and deletes it when the last owner lets go. Ring turns a target's list into a vector, so
 * the tests can compare membership and order, while small target types count their own deaths.
 */
#include "Engine/core/XDLink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Thing : XSmartObject {};

// Records the order in which pointers are cut.
struct NamedPtr : XTSmartPtr<Thing> {
    NamedPtr(std::string n, std::vector<std::string>* log) : name(std::move(n)), cuts(log) {}
    using XTSmartPtr<Thing>::operator=;
    // Runs when the target dies, not when the pointer is assigned elsewhere, so the log holds only
    // cuts made by a dying target.
    void OnDetach() override { cuts->push_back(name); }
    std::string name;
    std::vector<std::string>* cuts;
};

struct Counted : XRefCountSmartObject {
    explicit Counted(int* deaths) : deaths(deaths) {}
    // The counter lies outside the object so that it can be read after the delete.
    ~Counted() override { ++*deaths; }
    int* deaths;
};

// The nodes after the head, checking that every link is mirrored on the way.
std::vector<const XDLink*> Ring(const XDLink& head)
{
    std::vector<const XDLink*> nodes;
    for (const XDLink* n = head.next; n != &head; n = n->next) {
        EXPECT_EQ(n->next->previous, n);
        nodes.push_back(n);
        // Stops the walk if a broken link keeps it from coming back to the head.
        if (nodes.size() > 100) break;
    }
    // The loop checks the link after each node; this covers the link after the head, also in an
    // empty ring, where the head points at itself.
    EXPECT_EQ(head.next->previous, &head);
    return nodes;
}

} // namespace

TEST(SmartPtr, TargetDeathNullsEveryPointerNewestFirst)
{
    std::vector<std::string> cuts;
    NamedPtr a("a", &cuts), b("b", &cuts), c("c", &cuts);
    {
        Thing t;
        a = &t;
        b = &t;
        c = &t;
        EXPECT_EQ(Ring(t), (std::vector<const XDLink*>{&c, &b, &a}));
    }
    EXPECT_EQ(cuts, (std::vector<std::string>{"c", "b", "a"}));
    for (const NamedPtr* p : {&a, &b, &c}) {
        EXPECT_EQ(p->get(), nullptr);
        EXPECT_FALSE(p->IsLinked());
    }
}

TEST(SmartPtr, ReassignmentLeavesOldRingWithoutNotice)
{
    std::vector<std::string> cuts;
    Thing t1, t2;
    NamedPtr p("p", &cuts);
    XTSmartPtr<Thing> q(&t1);
    p = &t1;
    p = &t2;
    EXPECT_TRUE(cuts.empty());
    EXPECT_EQ(Ring(t1), (std::vector<const XDLink*>{&q}));
    EXPECT_EQ(Ring(t2), (std::vector<const XDLink*>{&p}));
    p = nullptr;
    EXPECT_FALSE(p.IsLinked());
    EXPECT_TRUE(Ring(t2).empty());
}

TEST(SmartPtr, SelfAssignmentKeepsRingOrderAndCount)
{
    Thing t;
    XTSmartPtr<Thing> a(&t), b(&t), c(&t);
    // Unlinking and linking again would move a to the front and give a, c, b. The order stays c,
    // b, a because assigning the same target changes nothing.
    a = a.get();
    b = b;
    EXPECT_EQ(Ring(t), (std::vector<const XDLink*>{&c, &b, &a}));

    int deaths = 0;
    auto* obj = new Counted(&deaths);
    XTRefCountSmartPtr<Counted> x(obj), y(obj);
    x = obj;
    y = y;
    EXPECT_EQ(obj->refCount, 2);
    EXPECT_EQ(Ring(*obj), (std::vector<const XDLink*>{&y, &x}));
    EXPECT_EQ(deaths, 0);
}

TEST(SmartPtr, PointerDestroyedFirstLeavesTargetRingIntact)
{
    Thing t;
    XTSmartPtr<Thing> outer(&t);
    {
        XTSmartPtr<Thing> inner(&t);
        XTSmartPtr<Thing> copy(inner);
        EXPECT_EQ(copy.get(), &t);
        EXPECT_EQ(Ring(t).size(), 3u);
    }
    EXPECT_EQ(Ring(t), (std::vector<const XDLink*>{&outer}));
}

TEST(SmartPtr, CopiedContainersLinkEveryCopy)
{
    std::vector<XTSmartPtr<Thing>> first;
    {
        Thing t;
        for (int i = 0; i < 5; ++i) first.emplace_back(&t); // growth copies into new storage
        std::vector<XTSmartPtr<Thing>> second = first;
        // Five links from each vector; a node left behind by the growth would make it more.
        EXPECT_EQ(Ring(t).size(), 10u);
        for (auto& p : second) EXPECT_EQ(p.get(), &t);
        second.clear();
        EXPECT_EQ(Ring(t).size(), 5u);
    }
    for (auto& p : first) EXPECT_EQ(p.get(), nullptr);

    int deaths = 0;
    std::vector<XTRefCountSmartPtr<Counted>> owners(1, XTRefCountSmartPtr<Counted>(new Counted(&deaths)));
    Counted* obj = owners[0].get();
    auto copies = owners;
    copies.push_back(owners[0]);
    // One owner in owners and two in copies; the temporary that first held the object has released
    // its share.
    EXPECT_EQ(obj->refCount, 3);
    owners.clear();
    copies.pop_back();
    EXPECT_EQ(deaths, 0);
    copies.clear();
    EXPECT_EQ(deaths, 1);
}

TEST(SmartPtr, CopyOfWatchedObjectHasNoWatchers)
{
    Thing original;
    XTSmartPtr<Thing> p(&original);
    {
        Thing copy(original);
        // Copying the object must not copy its links, or the copy would sit in a ring whose
        // pointers target the original.
        EXPECT_FALSE(copy.IsLinked());
        copy = original;
        EXPECT_FALSE(copy.IsLinked());
    }
    EXPECT_EQ(p.get(), &original);
    EXPECT_EQ(Ring(original), (std::vector<const XDLink*>{&p}));
}

// Sprites and hosts share one watched part through a virtual base.
struct Drawable : virtual XSmartObject {
    int pixels = 1;
};
struct Container : virtual XSmartObject {
    int slots = 2;
};
// The virtual base gives a Toy a single XSmartObject, so pointers of three types end up in one
// ring.
struct Toy : Drawable, Container {};

TEST(SmartPtr, VirtualBaseTargetsShareOneRing)
{
    XTSmartPtr<Drawable> asDrawable;
    XTSmartPtr<Container> asContainer;
    XTSmartPtr<Toy> asToy;
    {
        Toy toy;
        asDrawable = &toy;
        asContainer = &toy;
        asToy = &toy;
        EXPECT_EQ(Ring(static_cast<XSmartObject&>(toy)).size(), 3u);
        EXPECT_EQ(asContainer->slots, 2);
    }
    EXPECT_EQ(asDrawable.get(), nullptr);
    EXPECT_EQ(asContainer.get(), nullptr);
    EXPECT_EQ(asToy.get(), nullptr);
}

namespace {

// Reports, when it dies, what the pointer that held it points at by then.
struct Watched : XRefCountSmartObject {
    struct Seen {
        int deaths = 0;
        const void* holderTarget = nullptr;
        int holderTargetCount = -1;
    };
    Watched(Seen* s, XTRefCountSmartPtr<Watched>* h) : seen(s), holder(h) {}
    ~Watched() override
    {
        ++seen->deaths;
        if (holder && holder->get()) {
            seen->holderTarget = holder->get();
            seen->holderTargetCount = (*holder)->refCount;
        }
    }
    Seen* seen;
    XTRefCountSmartPtr<Watched>* holder;
};

} // namespace

TEST(RefCountSmartPtr, MovingDeletesOldTargetAfterNewIsHeld)
{
    Watched::Seen seenA, seenB;
    XTRefCountSmartPtr<Watched> p;
    p = new Watched(&seenA, &p);
    auto* b = new Watched(&seenB, nullptr);
    EXPECT_EQ(p->refCount, 1);
    p = b;
    EXPECT_EQ(seenA.deaths, 1);
    // While A was dying, p already pointed at b with a count of 1: the new target is linked and
    // counted before the old one is deleted. In the other order A's destructor could not see b
    // through the pointer.
    EXPECT_EQ(seenA.holderTarget, b);
    EXPECT_EQ(seenA.holderTargetCount, 1);
    EXPECT_EQ(seenB.deaths, 0);
    p = nullptr;
    EXPECT_EQ(seenB.deaths, 1);
}

TEST(RefCountSmartPtr, LastOfTwoOwnersDeletes)
{
    int deaths = 0;
    auto* obj = new Counted(&deaths);
    XTRefCountSmartPtr<Counted> keeper(obj);
    {
        XTRefCountSmartPtr<Counted> other(obj);
        EXPECT_EQ(obj->refCount, 2);
    }
    EXPECT_EQ(obj->refCount, 1);
    EXPECT_EQ(deaths, 0);
    keeper = nullptr;
    EXPECT_EQ(deaths, 1);
}

TEST(RefCountSmartPtr, TargetDestroyedFirstNullsOwnersAndIsNotDeletedAgain)
{
    int deaths = 0;
    XTRefCountSmartPtr<Counted> a, b;
    XTSmartPtr<Counted> weak;
    {
        Counted local(&deaths); // not on the heap: a second delete would be caught by the sanitizer
        a = &local;
        b = &local;
        weak = &local;
        // Three pointers, but the weak one does not count.
        EXPECT_EQ(local.refCount, 2);
    }
    // The one death comes from leaving the scope: the owners are nulled without deleting, although
    // the count was 2.
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(a.get(), nullptr);
    EXPECT_EQ(b.get(), nullptr);
    EXPECT_EQ(weak.get(), nullptr);
    a = nullptr; // nothing to release; leaving the scope releases nothing either
    EXPECT_EQ(deaths, 1);
}
