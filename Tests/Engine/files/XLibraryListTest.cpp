/*
 * Follows modules through the lists that hold them. A module stays loaded while some copy of a
 * list names it; when the last copy goes it joins a static queue, which s_FreeDLLs empties. The
 * tests compare handles, in order, with that queue for small lists, joined lists and objects that
 * carry a list.
 */
#include "Engine/files/XLibraryList.h"

#include "Engine/files/ResourcePack.h"
#include "Engine/files/xdownload.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Modules over an empty pack: enough to be listed, queued and freed. A module freed twice or never shows up
// under the sanitizers.
alignas(8) const uint8_t kEmptyPack[ResourcePackLayout::kHeaderSize] = {
    'K', 'O', 'V', 'I', 'P', 'A', 'C', 'K', 1, 0, 0, 0, ResourcePackLayout::kHeaderSize, 0, 0, 0,
};

class XLibraryListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The queue is static, so leftovers of an earlier test are freed first.
        XLibraryList::s_FreeDLLs();
        for (HINSTANCE& m : m_modules) m = LoadedModule::OpenEmbedded({kEmptyPack, sizeof kEmptyPack}, "test");
    }
    void TearDown() override { XLibraryList::s_FreeDLLs(); }

    static std::vector<HINSTANCE> Queued()
    {
        return std::vector<HINSTANCE>(XLibraryList::s_DLLsToFree.begin(), XLibraryList::s_DLLsToFree.end());
    }
    static std::vector<HINSTANCE> Handles(const XLibraryList& list)
    {
        std::vector<HINSTANCE> out;
        // The handle array ends with a null handle and carries no count.
        HINSTANCE const* h = list.GetInstanceList();
        while (*h) out.push_back(*h++);
        return out;
    }

    // Each test must give all three to a list, since nothing else here frees them.
    HINSTANCE m_modules[3] = {};
    HINSTANCE& a = m_modules[0];
    HINSTANCE& b = m_modules[1];
    HINSTANCE& c = m_modules[2];
};

TEST_F(XLibraryListTest, LastCopyOfASmallListQueuesItsModules)
{
    auto* first = new XLibraryListSmall(a, b);
    XLibraryList* clone = first->Clone();
    XLibraryList* cloneOfClone = clone->Clone();
    EXPECT_EQ(Handles(*cloneOfClone), (std::vector<HINSTANCE>{a, b}));

    delete first;
    delete cloneOfClone;
    EXPECT_TRUE(Queued().empty());
    delete clone;
    EXPECT_EQ(Queued(), (std::vector<HINSTANCE>{a, b}));
    // Still loaded until the frame is over.
    EXPECT_EQ(a->Pack().ResourceCount(), 0u);

    XLibraryList::s_FreeDLLs();
    EXPECT_TRUE(Queued().empty());

    // One module queues one handle.
    delete new XLibraryListSmall(c);
    EXPECT_EQ(Queued(), (std::vector<HINSTANCE>{c}));
}

TEST_F(XLibraryListTest, LargeListJoinsListsInOrderAndHoldsTheirModules)
{
    auto* ab = new XLibraryListSmall(a, b);
    auto* onlyC = new XLibraryListSmall(c);
    auto* large = new XLibraryListLarge(ab, 1);
    large->Append(onlyC).Append(nullptr);
    // Appending a list to itself searches its modules twice.
    large->Append(large);
    EXPECT_EQ(Handles(*large), (std::vector<HINSTANCE>{a, b, c, a, b, c}));

    XLibraryList* copy = large->Clone();
    EXPECT_EQ(Handles(*copy), Handles(*large));
    delete ab;
    delete onlyC;
    delete large;
    EXPECT_TRUE(Queued().empty()) << "the copy still holds every module";
    delete copy;
    // The joined list named each module twice, yet each is queued once; a second entry would free
    // it twice.
    EXPECT_EQ(Queued(), (std::vector<HINSTANCE>{a, b, c}));
    XLibraryList::s_FreeDLLs();
}

TEST_F(XLibraryListTest, DownloadedObjectsHoldTheirModules)
{
    auto* list = new XLibraryListSmall(a);
    {
        XDownloadBase behaviour;
        // The object keeps a copy, so the caller still owns `list` and deletes it below.
        behaviour.SetLibraryList(list);
        XDownloadBase copy(behaviour);
        delete list;
        EXPECT_TRUE(Queued().empty());

        XDownload item;
        // InitDownload, by contrast, takes over the list it is given.
        item.InitDownload(LoadInfo(), new XLibraryListSmall(b));
        XDownload itemCopy(item);
        // `item` moves on to c, but itemCopy still holds b.
        item.InitDownload(LoadInfo(), new XLibraryListSmall(c));
        EXPECT_TRUE(Queued().empty());
        // Likewise `copy` still holds a.
        behaviour.SetLibraryList(nullptr);
        EXPECT_TRUE(Queued().empty());
    }
    // The end of the block destroyed the last holder of each module.
    EXPECT_EQ(Queued().size(), 3u);
}

} // namespace
