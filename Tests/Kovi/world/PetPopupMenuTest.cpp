/*
 * Checks how the pet popup menus are filled: the list of adopted pets and the list of what is on
 * the stage. The fixture puts three pets into the global adopted-pet arrays, puts a sprite for the
 * first into g_Oberon and creates an empty menu known by its handle. Each test then calls a menu
 * builder on that handle and reads back captions, ids and enabled states. Since the arrays and
 * g_Oberon are global, TearDown has to undo what SetUp and the tests put there.
 */
#include "Engine/ui/XMenu.h"
#include "Kovi/dialogs/DialogProtocol.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/world/WorldFixture.h"
#include "Support/TestBreed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace worldtest;

namespace {

class MouseThing : public VrelSprite {
public:
    bool GetIsMice() const override { return true; }
};

// Three adopted pets, Rex (out on the stage), Tansy (a dependant) and Fido; our stock breeds, so no icons load.
class PetPopupMenuTest : public WorldTest {
protected:
    static constexpr int kFirst = 3000;

    void SetUp() override
    {
        WorldTest::SetUp();
        const char* names[] = {"Rex", "Tansy", "Fido"};
        for (int i = 0; i < 3; ++i) {
            LoadInfo info(int16_t(101 + i), names[i]);
            info.id = int16_t(101 + i);
            info.flags = 0x1;
            info.loadType = kLoadTypeDog;
            KoviInfo::s_AdoptedPetLoadInfo.Append(info);
            m_records.push_back(std::make_unique<KoviInfo>());
            // m_records owns the object; the global array must let go of its entry before the
            // fixture is destroyed, which is why TearDown frees the array.
            KoviInfo::s_AdoptedPetKoviInfo.Append(XTSmartPtr<KoviInfo>(m_records.back().get()));
        }
        KoviInfo::s_AdoptedPetKoviInfo[1]->isDependent = 1;
        // Id 101 matches the first adopted record, which is what makes Rex count as out; 102 and
        // 103 get no sprite.
        TestBreed<>& rex = MakeSprite<TestBreed<>>("Rex", 101);
        g_Oberon.AddVrel(rex);
        m_menu = XMenu::Create();
    }
    void TearDown() override
    {
        // Covers sprites added inside a test too, such as the candidate and the mice.
        for (auto& sprite : m_sprites) g_Oberon.RemVrel(*sprite);
        XMenu::Destroy(m_menu);
        KoviInfo::s_AdoptedPetKoviInfo.Free();
        WorldTest::TearDown();
    }

    // Looks the menu up on every call, so it may be used only while m_menu names a live menu.
    XMenu& Menu() { return *XMenu::Find(m_menu); }
    void FillWith(int count)
    {
        // Ids from 9000 lie far from kFirst, so an old item left unwritten shows up in the id
        // check as well as in its caption.
        for (int i = 0; i < count; ++i) Menu().AppendItem(9000 + i, "old " + std::to_string(i));
    }
    std::vector<std::string> Captions()
    {
        std::vector<std::string> out;
        for (const XMenuItem& item : Menu().Items()) out.push_back(item.caption);
        return out;
    }

    uint32_t m_menu = 0;
    std::vector<std::unique_ptr<KoviInfo>> m_records;
};

TEST_F(PetPopupMenuTest, ItemsAreRewrittenAppendedAndRemovedToMatchTheAdoptedPets)
{
    const std::string breed = KoviInfo::GetBreedText(0); // no pet here is of a pure breed
    const std::vector<std::string> pets = {"Rex the " + breed, "Tansy the " + breed, "Fido the " + breed};
    struct Case {
        int before;
        int adopted;
    };
    // In turn: two surplus items go, all are rewritten, all are appended, one is rewritten and two
    // appended, all go. The case that shrinks the arrays to 0 stays last, as nothing refills them
    // between cases.
    const Case cases[] = {{5, 3}, {3, 3}, {0, 3}, {1, 3}, {4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        while (Menu().GetItemCount() > 0) Menu().RemoveItem(0);
        FillWith(c.before);
        KoviInfo::s_AdoptedPetLoadInfo.SetSize(c.adopted);
        KoviInfo::s_AdoptedPetKoviInfo.SetSize(c.adopted);
        EXPECT_EQ(PreparePopupMenu(m_menu, kFirst, false), c.adopted);
        EXPECT_EQ(Captions(), std::vector<std::string>(pets.begin(), pets.begin() + c.adopted));
        for (int i = 0; i < Menu().GetItemCount(); ++i) EXPECT_EQ(Menu().ItemAt(i)->id, kFirst + i);
    }
}

TEST_F(PetPopupMenuTest, PetsOutAndDependantsAreGreyUnlessAllAreEnabled)
{
    PreparePopupMenu(m_menu, kFirst, false);
    EXPECT_FALSE(Menu().IsItemEnabled(kFirst)) << "Rex is out";
    EXPECT_FALSE(Menu().IsItemEnabled(kFirst + 1)) << "Tansy is a dependant";
    EXPECT_TRUE(Menu().IsItemEnabled(kFirst + 2));
    // Runs on the same menu, so items greyed by the first call must be enabled again.
    PreparePopupMenu(m_menu, kFirst, true);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Menu().IsItemEnabled(kFirst + i));
}

TEST_F(PetPopupMenuTest, StageMenuListsPetsOnStageAndTheMiceButNoCandidates)
{
    TestBreed<>& candidate = MakeSprite<TestBreed<>>("Candidate", 150);
    candidate.GetLoadInfo().flags |= 0x200;
    g_Oberon.AddVrel(candidate);
    FillWith(6);
    g_Oberon.AddVrel(MakeSprite<MouseThing>("mouse", 160));
    // Rex and the mouse make 2, so four of the six old items must go.
    EXPECT_EQ(PreparePopupMenuOnStage(m_menu, kFirst), 2);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Rex the " + std::string(KoviInfo::GetBreedText(0)), "Mouse"}));
    EXPECT_EQ(StagePopupMenuPets(), (std::vector<int16_t>{101}));

    g_Oberon.AddVrel(MakeSprite<MouseThing>("mouse", 161));
    PreparePopupMenuOnStage(m_menu, kFirst);
    EXPECT_EQ(Captions().back(), "Both Mice");
}

TEST_F(PetPopupMenuTest, AMenuThatIsGoneRaisesTheMenuError)
{
    XMenu::Destroy(m_menu);
    const uint32_t gone = m_menu;
    // TearDown destroys m_menu too, and must not be given the dead handle again.
    m_menu = 0;
    try {
        PreparePopupMenu(gone, kFirst, false);
        ADD_FAILURE() << "no error";
    } catch (ErrorType e) {
        EXPECT_EQ(e, kErrBuildMenu);
        XApex::ClearError();
    }
}

} // namespace
