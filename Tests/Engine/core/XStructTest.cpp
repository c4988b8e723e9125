/*
 * Pins down how tlvector grows, copies, shrinks and zeroes its elements, and how tlarray keeps its
 * copies independent. Tracked supplies elements that notice being moved byte by byte and counts
 * how many are alive, so lost or doubled constructor and destructor calls show up as a wrong
 * total. The tests read capacity and count after each step, because callers can see when storage
 * is reallocated.
 */
#include "Engine/core/XStruct.h"

#include <gtest/gtest.h>

#include <utility>

#include <vector>

namespace {

// Knows its own address, as an intrusive link does: a byte-wise move of the array would break it.
struct Tracked {
    // Constructions minus destructions, shared by the tests that use Tracked; a test that checks
    // it has to reset it first.
    static inline int live = 0;
    Tracked* self;
    int value = 0;
    Tracked() : self(this) { ++live; }
    // Declaring this copy constructor suppresses the implicit move constructor, so moving a
    // Tracked also lands here and self gets the new address.
    Tracked(const Tracked& o) : self(this), value(o.value) { ++live; }
    // The target stays where it is, so self must not be copied from the other object.
    Tracked& operator=(const Tracked& o)
    {
        value = o.value;
        return *this;
    }
    ~Tracked() { --live; }
    bool Intact() const { return self == this; }
};

template <class V>
void ExpectIntact(const V& v)
{
    for (int i = 0; i < v.GetCount(); ++i) EXPECT_TRUE(v[i].Intact()) << "element " << i;
}

} // namespace

TEST(TlVector, GrowthRule)
{
    struct Case {
        int capacity, count, newSize, expected;
    };
    const Case cases[] = {
        {0, 0, 1, 1},   // empty grows to the need, at least 1
        {0, 0, 3, 3},   //
        {4, 4, 5, 8},   // doubling beats the need
        {4, 4, 20, 20}, // the need beats doubling
        {4, 1, 4, 4},   // fits: no reallocation
        {8, 6, 2, 8},   // shrinking keeps the storage
    };
    for (const Case& c : cases) {
        tlvector<int> v(c.capacity);
        v.SetSize(c.count);
        // Confirms that setting the starting count did not reallocate, otherwise the growth step
        // would begin from another state.
        ASSERT_EQ(v.GetCapacity(), c.capacity);
        v.SetSize(c.newSize);
        EXPECT_EQ(v.GetCapacity(), c.expected) << c.capacity << "/" << c.count << " -> " << c.newSize;
        EXPECT_EQ(v.GetCount(), c.newSize);
    }

    tlvector<int> appended;
    std::vector<int> capacities;
    for (int i = 0; i < 9; ++i) {
        appended.Append() = i;
        capacities.push_back(appended.GetCapacity());
    }
    // Storage is reallocated at appends 1, 2, 3, 5 and 9, doubling once it holds one element.
    EXPECT_EQ(capacities, (std::vector<int>{1, 2, 4, 4, 8, 8, 8, 8, 16}));
    for (int i = 0; i < 9; ++i) EXPECT_EQ(appended[i], i);
}

TEST(TlVector, NewElementsAreZeroEvenInReusedStorage)
{
    struct Plain {
        int a;
        double b;
        char c[3];
    };
    tlvector<Plain> v;
    for (int i = 0; i < 5; ++i) v.Append() = Plain{7, 7.5, {'x', 'y', 'z'}};
    v.Clear();
    EXPECT_EQ(v.GetCount(), 0);
    EXPECT_EQ(v.GetCapacity(), 8);
    v.SetSize(8); // the first five slots held old values
    for (const Plain& p : v) {
        EXPECT_EQ(p.a, 0);
        EXPECT_EQ(p.b, 0.0);
        EXPECT_EQ(p.c[0] | p.c[1] | p.c[2], 0);
    }
    EXPECT_EQ(v.Append().a, 0);
}

TEST(TlVector, ElementsAreCopiedOneByOne)
{
    // Reset because the counter outlives a single test.
    Tracked::live = 0;
    {
        tlvector<Tracked> v;
        for (int i = 0; i < 5; ++i) v.Append().value = i * 10;
        ExpectIntact(v);
        EXPECT_EQ(Tracked::live, 5);

        tlvector<Tracked> copy(v);
        // The copy allocates for the five elements, not for the capacity of 8 that v reached by
        // doubling.
        EXPECT_EQ(copy.GetCapacity(), 5);
        ExpectIntact(copy);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(copy[i].value, i * 10);

        tlvector<Tracked> assigned;
        // One element is already there, so the assignment must destroy or reuse it; 5 + 5 + 5 = 15
        // holds only then.
        assigned.Append();
        assigned = v;
        ExpectIntact(assigned);
        EXPECT_EQ(assigned.GetCount(), 5);
        EXPECT_EQ(Tracked::live, 15);

        // A capacity below the count destroys the surplus: three elements go, 15 - 3 = 12.
        v.SetCapacity(2);
        EXPECT_EQ(v.GetCount(), 2);
        EXPECT_EQ(v.GetCapacity(), 2);
        ExpectIntact(v);
        EXPECT_EQ(Tracked::live, 12);

        // The remaining element shifts down, so the value 10 moves from index 1 to index 0.
        v.RemoveAt(0);
        ASSERT_EQ(v.GetCount(), 1);
        EXPECT_EQ(v[0].value, 10);
        EXPECT_EQ(Tracked::live, 11);

        tlvector<Tracked> moved(std::move(copy));
        ExpectIntact(moved);
        EXPECT_EQ(copy.GetData(), nullptr);

        v.Free();
        EXPECT_EQ(v.GetData(), nullptr);
        EXPECT_EQ(v.GetCapacity(), 0);
    }
    // Checked outside the block, after the destructors of all the vectors have run.
    EXPECT_EQ(Tracked::live, 0);
}

TEST(TlVector, AppendingAnOwnElementWhileGrowing)
{
    tlvector<Tracked> v;
    v.Append().value = 42;
    v.Append().value = 43;
    // The vector must be full, or the next append would not reallocate while its argument still
    // refers to the old storage.
    ASSERT_EQ(v.GetCount(), v.GetCapacity());
    v.Append(v[0]); // the source moves with the reallocation
    EXPECT_EQ(v[2].value, 42);
    ExpectIntact(v);
}

TEST(TlArray, HoldsExactlyNZeroedElementsAndEveryCopyIsItsOwn)
{
    tlarray<int, 8> a;
    const tlarray<int, 8>& read = a;
    EXPECT_EQ(a.GetCount(), 8);
    for (int x : read) EXPECT_EQ(x, 0);
    a[7] = 3;
    EXPECT_EQ(read[7], 3);
    EXPECT_EQ(a.GetData()[7], 3);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(read[i], 0);

    tlarray<int, 8> copy(a);
    copy[7] = 4;
    EXPECT_EQ(read[7], 3);
    tlarray<int, 8> assigned;
    assigned = copy;
    EXPECT_EQ(std::as_const(assigned)[7], 4);
    const tlarray<int, 8> untouched;
    // Assigning an array that was never written must bring the zeros back over the 4.
    assigned = untouched;
    EXPECT_EQ(std::as_const(assigned)[7], 0);
    // The zeros read before a first write are nobody's to change.
    tlarray<int, 8> later;
    EXPECT_EQ(std::as_const(later)[0], 0);
    later[0] = 5;
    EXPECT_EQ(untouched[0], 0);
}
