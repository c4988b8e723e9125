// The carrying case with its skin: sizes, name tags, the pet menu, pets of another species or imported, the
// drawer's toy names and where the case stands.
#include "Engine/core/XApex.h"
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/ui/XDialog.h"
#include "Engine/ui/XMessageBox.h"
#include "Engine/ui/XMenu.h"
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/behaviour/states/DoorStates.h"
#include "Kovi/games/MG_MrBonez.h"
#include "Kovi/games/MiniGameController.h"
#include "Kovi/games/MrBonezPieces.h"
#include "Kovi/heredity/AncestryInfo.h"
#include "Kovi/shell/KoviApp.h"
#include "Kovi/shell/WarnErr.h"
#include "Kovi/toys/Sprite_SBox.h"
#include "Kovi/world/Ledge.h"
#include "Kovi/world/PetModuleFixture.h"
#include "Platform/PathResolver.h"
#include "Support/BmpMaker.h"
#include "Engine/files/LoadedModule.h"
#include "Support/GoldenPicture.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/pictures/Xdib.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace petmoduletest {
namespace {

namespace fs = std::filesystem;

// The case with our default skin.
class CaseSkinTest : public PetModuleTest {
protected:
    void SetUp() override
    {
        PetModuleTest::SetUp();
        // Both roots are remembered before anything changes them, since the resolver is shared by
        // the whole program and TearDown has to put them back.
        mSavedContent = platform::ThePathResolver().ContentRoot();
        mSavedUser = platform::ThePathResolver().UserRoot();
        fs::create_directories(m_temp / "content" / "Skinz");
        fs::create_directories(m_temp / "user");
        fs::copy_file(fs::path(KOVI_BUILD_ROOT) / "Skinz" / "default.bmp", m_temp / "content" / "Skinz" / "default.bmp");
        // The stage is 1024 x 768, and the test on the stored spot relies on these limits.
        Shl().mShlRect = XRect(0, 0, 1024, 768);
    }
    // The skin comes from our content root; the test breed is built into the tests, outside any root.
    void UseContentRoot(bool on)
    {
        if (on) platform::ThePathResolver().SetRoots(m_temp / "content", m_temp / "user");
        else platform::ThePathResolver().SetRoots(mSavedContent, mSavedUser);
    }
    // The content root is switched just while the case is made and loads its skin. It is switched
    // back before returning, because the breed installed afterwards lies outside that root.
    Sprite_Case& PutSkinnedCase()
    {
        UseContentRoot(true);
        Sprite_Case& made = PutCase<Sprite_Case>();
        UseContentRoot(false);
        return made;
    }
    void TearDown() override
    {
        // A menu opened by a click on a tag stays in the shell's globals, so it is destroyed and
        // its handle cleared before the next test looks there.
        if (Shl().mPopupMenu) XMenu::Destroy(Shl().mPopupMenu);
        Shl().mPopupMenu = 0;
        PetModuleTest::TearDown();
        // Restored here whatever the test did: the one on picture sizes switches to the content
        // root and does not switch back.
        platform::ThePathResolver().SetRoots(mSavedContent, mSavedUser);
    }
    Sprite_Case& Case() { return *m_case; }
    // The case as it stands, drawn within `clip` onto a picture of its own size over a pale blue ground.
    void DrawCaseAlone(XRect clip, XDrawPort& port)
    {
        const XRect r = Case().GetDrawRect();
        const XRect bounds(0, 0, r.Width(), r.Height());
        port.XInitPort(&bounds, 24, false, true, false);
        port.XFillRect(bounds, CXRGBColor(200, 220, 240));
        // Shifts the origin so that the left top corner of the case falls on pixel (0, 0). With
        // the case at x 300, its point 310 lands in column 10. The clip stays in the coordinates
        // of the stage, and the ground is painted before the shift.
        port.SetOrigin(-r.left, -r.top);
        XRect where = r;
        Case().Draw(&clip, &where, &port, eStackDrawPlain);
        port.SetOrigin(0, 0);
    }

    // A press and a release of the left button over a point, as two frames of the case.
    void Click(XPoint at)
    {
        CShlGlobals& g = Shl();
        // Slot 0 holds the present frame and slot 1 the one before. A press is therefore up in
        // slot 1 and down in slot 0, and the release is the reverse.
        g.mCursorHistory[0] = g.mCursorHistory[1] = at;
        g.mLeftButtonHistory[1] = false, g.mLeftButtonHistory[0] = true;
        Case().RunClicks();
        // Cleared after each of the two frames, so that what the press set does not carry over
        // into the release.
        VrelSprite::s_UserStop = nullptr;
        g.mLeftButtonHistory[1] = true, g.mLeftButtonHistory[0] = false;
        Case().RunClicks();
        VrelSprite::s_UserStop = nullptr;
        // Leaves both slots up, so that the next click starts from a released button.
        g.mLeftButtonHistory[1] = false;
    }
    XPoint Centre(int button) const { return m_case->GetButtonRect(button).GetCenter(); }
    // Looks the menu up by its handle and gives null while none is open, which is what the tests
    // on a tag that stays shut rely on.
    const XMenu* PetMenu() const { return XMenu::Find(Get_ShlGlobals()->mPopupMenu); }

    fs::path mSavedContent, mSavedUser;
};

TEST_F(CaseSkinTest, TheDefaultSkinGivesThreeSizesWithTheirButtons)
{
    PutSkinnedCase();
    ASSERT_TRUE(Case().HasSkin());
    EXPECT_STREQ(Case().GetSkinName(), "\\Skinz\\default.bmp");
    struct Row {
        ECaseSize size;
        std::vector<int> enabled;
        int width, height;
    };
    // Size 2 keeps just three of the buttons, and size 0 differs from size 1 by lacking button 7.
    const Row rows[] = {
        {0, {0, 1, 3, 5, 6, 8, 9}, 130, 230},
        {1, {0, 1, 3, 5, 6, 7, 8, 9}, 307, 232},
        {2, {2, 4, 6}, 145, 53},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.size);
        // Taken before the change of size. One pixel of difference is allowed because the widths
        // can differ by an odd number: from 130 to 307 it is 177, which cannot be split evenly.
        const XPoint centre = Case().GetDrawRect().GetCenter();
        ASSERT_EQ(Case().SetSize(row.size), row.size);
        EXPECT_EQ(Case().GetDrawRect().Width(), row.width);
        EXPECT_EQ(Case().GetDrawRect().Height(), row.height);
        EXPECT_LE(std::abs(Case().GetDrawRect().GetCenter().x - centre.x), 1) << "the case keeps its centre";
        // Goes through all the buttons and not just the listed ones, so that a button enabled by
        // mistake is noticed too.
        for (int b = 0; b < Sprite_Case::kButtons; ++b) {
            const bool on = std::find(row.enabled.begin(), row.enabled.end(), b) != row.enabled.end();
            EXPECT_EQ(Case().GetButton(b).enabled, on) << "button " << b;
        }
        // A hidden door has an empty rectangle, so its door point is asked for just in the sizes
        // that show it.
        EXPECT_EQ(Case().GetDoor()->GetDrawRect().IsEmpty(), row.size == 2) << "size 2 hides the pet door";
        if (row.size != 2) {
            EXPECT_TRUE(Case().GetDrawRect().Contains(Case().GetDoor()->GetDoorPoint()));
        }
        EXPECT_EQ(Case().GetOpenMode(), row.size == 0 ? EOpen(0) : eOpenClicks);
    }
}

TEST_F(CaseSkinTest, EachSizeLooksAsItsGoldenPicture)
{
    PutSkinnedCase();
    for (ECaseSize size : {0, 1, 2}) {
        SCOPED_TRACE(size);
        ASSERT_EQ(Case().SetSize(size), size);
        XDrawPort port;
        DrawCaseAlone(Case().GetDrawRect(), port);
        palettepng::ExpectGolden(std::string(KOVI_TEST_FIXTURES) + "/Kovi/golden/case_size" + std::to_string(size) + ".png",
                                 palettepng::Capture(port));
    }
}

// A pet passing in front of the case has it drawn again in pieces: within each piece the case is what it is whole
// (buttons, name tags, the drawer's toys and the pet door).
TEST_F(CaseSkinTest, EachSizeDrawnInPiecesIsTheWholeWithinEachPiece)
{
    PutSkinnedCase();
    for (ECaseSize size : {0, 1, 2}) {
        SCOPED_TRACE(size);
        ASSERT_EQ(Case().SetSize(size), size);
        const XRect r = Case().GetDrawRect();
        auto pixel = [&](XDrawPort& port, int x, int y) {
            // The picture is stored from the bottom row up with three bytes to a pixel. In size 2,
            // which is 53 high, the top row y 0 is row 52 in memory.
            const uint8_t* p = port.GetBits() + ptrdiff_t(r.Height() - 1 - y) * port.GetRowBytes() + x * 3;
            return uint32_t(p[0] | p[1] << 8 | p[2] << 16);
        };
        XDrawPort whole;
        DrawCaseAlone(r, whole);
        // Pieces of 41 by 29 pixels cut through every button, tag and cell somewhere.
        for (int top = 0; top < r.Height(); top += 29)
            for (int left = 0; left < r.Width(); left += 41) {
                XDrawPort piece;
                // Pieces at the right and bottom edges may reach past the case. At a width of 130
                // the last column of pieces starts at 123 and has 7 pixels on the case, which is
                // why the loops below stop at the smaller limit.
                DrawCaseAlone(XRect(r.left + left, r.top + top, r.left + left + 41, r.top + top + 29), piece);
                for (int y = top; y < std::min(top + 29, int(r.Height())); ++y)
                    for (int x = left; x < std::min(left + 41, int(r.Width())); ++x)
                        ASSERT_EQ(pixel(piece, x, y), pixel(whole, x, y)) << "at " << x << "," << y;
            }
    }
}

// Drawn within a piece, the case leaves every pixel outside it alone: what lies there was drawn already and may be a
// pet in front of the case. The name tags' text once reached past the piece.
TEST_F(CaseSkinTest, EachSizeDrawnInAPieceLeavesEverythingOutsideThePieceAlone)
{
    PutSkinnedCase();
    // The ground's pixel, as the port holds it.
    XDrawPort blank;
    // One pixel is painted with the ground's colour and read back, so the comparison uses the
    // bytes as the port stores them and need not assume their order.
    const XRect one(0, 0, 1, 1);
    blank.XInitPort(&one, 24, false, true, false);
    blank.XFillRect(one, CXRGBColor(200, 220, 240));
    const uint32_t ground = uint32_t(blank.GetBits()[0] | blank.GetBits()[1] << 8 | blank.GetBits()[2] << 16);
    for (ECaseSize size : {0, 1, 2}) {
        SCOPED_TRACE(size);
        ASSERT_EQ(Case().SetSize(size), size);
        const XRect r = Case().GetDrawRect();
        // Thin strips, across and down, cut through every tag's text somewhere.
        std::vector<XRect> pieces;
        // The strips are 3 pixels high or 5 wide. For size 0, 130 by 230, that makes 77 across and
        // 26 down, each drawn on a fresh port.
        for (int top = 0; top < r.Height(); top += 3) pieces.emplace_back(r.left, r.top + top, r.right, r.top + top + 3);
        for (int left = 0; left < r.Width(); left += 5) pieces.emplace_back(r.left + left, r.top, r.left + left + 5, r.bottom);
        for (const XRect& piece : pieces) {
            XDrawPort port;
            DrawCaseAlone(piece, port);
            for (int y = 0; y < r.Height(); ++y)
                for (int x = 0; x < r.Width(); ++x) {
                    // Pixels inside the piece are left out here, since the case is meant to paint
                    // those.
                    if (piece.Contains(XPoint(r.left + x, r.top + y))) continue;
                    const uint8_t* p = port.GetBits() + ptrdiff_t(r.Height() - 1 - y) * port.GetRowBytes() + x * 3;
                    ASSERT_EQ(uint32_t(p[0] | p[1] << 8 | p[2] << 16), ground)
                        << "at " << x << "," << y << " drawing " << piece.left - r.left << "," << piece.top - r.top
                        << " to " << piece.right - r.left << "," << piece.bottom - r.top;
                }
        }
    }
}

TEST_F(CaseSkinTest, PetsCanStandOnTheCaseAlongItsTopInEachSceneItGoesTo)
{
    Sprite_Case& c = PutSkinnedCase();
    // The case joins the ledges of the current scene during an update, so one is run before the
    // ledge is looked for.
    c.RunUpdate();
    auto holds = [](const Area& area, const Ledge* ledge) {
        const tlvector<Ledge*>& ledges = area.GetLedges();
        return std::find(ledges.begin(), ledges.end(), ledge) != ledges.end();
    };
    const Ledge* ledge = c.GetLedge();
    ASSERT_NE(ledge, nullptr);
    EXPECT_TRUE(ledge->GetPetsAllowed());
    // Worked out anew at each call, so it gives the edge of the case as it stands at that moment.
    auto topEdge = [&c] {
        const XRect body = c.GetDrawRect();
        return XRect(body.left, body.top, body.right, body.top + 1);
    };
    EXPECT_EQ(ledge->GetBounds(), topEdge()) << "one pixel high along its whole top";
    Area* room = g_Oberon.GetCurrentArea();
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(holds(*room, ledge));

    // Made small and moved, the ledge follows it.
    c.SetSize(0);
    // No update has run since the change of size, so SetSize has to move the ledge itself.
    EXPECT_EQ(ledge->GetBounds(), topEdge());
    const XRect moved = c.GetDrawRect();
    c.SetDrawRect(XRect(moved.left + 40, moved.top - 30, moved.right + 40, moved.bottom - 30));
    // Here the rectangle was set directly, and the ledge is expected to have caught up after the
    // next update.
    c.RunUpdate();
    EXPECT_EQ(ledge->GetBounds(), topEdge());

    // In another scene it lies in that scene's ledges alone.
    Area& den = MakeScene<worldtest::TestArea>("Den");
    // Making the scene has also gone to it, and this update has to take the ledge out of the old
    // scene as well as add it to the new one.
    c.RunUpdate();
    EXPECT_TRUE(holds(den, ledge));
    EXPECT_FALSE(holds(*room, ledge));
}

TEST_F(CaseSkinTest, SizeTwoIsRefusedInTheNurseryAndWhileASlotPetIsInThePetDoor)
{
    // The pet is put into door states below, so the registry must be filled first. It is emptied
    // again at the end, as other tests share it.
    SBehaviorRegistry::Initialize();
    PutSkinnedCase();
    InstallBreedModule();
    Adopt(201, "Pip");
    Case().PickLoadKovi();
    ASSERT_TRUE(Case().LoadKovi(201, false, false, false));
    RecordingBreed* pet = LivePet(201);
    struct Row {
        const char* what;
        const char* scene;
        int state;
        ECaseSize expected;
    };
    // The nursery row uses an ordinary state, so there the scene alone is the reason for the
    // refusal. The last row has that same state in another scene and lets size 2 through.
    const Row rows[] = {
        {"in the nursery", "Nursery", eStateGimmeSpace, 1},
        {"entering the door", "Family Room", eStateEnterPetDoor, 1},
        {"about to leave", "Family Room", eStatePreExitPetDoor, 1},
        {"waiting behind it", "Family Room", eStateWaitBehindPetDoor, 1},
        {"leaving it", "Family Room", eStateExitPetDoor, 1},
        {"out in the room", "Family Room", eStateGimmeSpace, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (!g_Oberon.GetArea(row.scene)) MakeScene<worldtest::TestArea>(row.scene);
        GoTo(row.scene);
        // Goes back to size 1 before the pet's state is set, so that a refusal is seen as the case
        // staying at 1.
        Case().SetSize(1);
        pet->NewState(row.state);
        // A door state may hand on to the next door state at once: either keeps size 2 away.
        const int now = pet->GetCurrentState();
        // The door states have consecutive numbers from entering to leaving, so a range check
        // covers a pet that has already gone on to the next one. The right side is false for the
        // nursery row, which is refused for its scene.
        ASSERT_EQ(now >= eStateEnterPetDoor && now <= eStateExitPetDoor, row.expected == 1 && row.state != eStateGimmeSpace);
        // SetSize answers the size the case ends up with, so a refused request for 2 gives 1.
        EXPECT_EQ(Case().SetSize(2), row.expected);
        EXPECT_EQ(Case().GetCaseSize(), row.expected);
    }
    SBehaviorRegistry::Finalize();
}

TEST_F(CaseSkinTest, ANameTagOpensTheMenuOfAdoptedPetsWithThoseOutGrey)
{
    PutSkinnedCase();
    InstallBreedModule();
    Adopt(201, "Pip");
    KoviInfo& rolo = Adopt(202, "Rolo");
    KoviInfo& young = Adopt(203, "Tot");
    // Marks the third pet as dependent, so that of three adopted pets two are left for the menu.
    young.isDependent = 1;
    // Rolo's record holds his picture: a 2 x 2 of one colour.
    XBitmapInfoHeader header;
    header.biWidth = header.biHeight = 2;
    header.biBitCount = 24;
    // A row of two pixels takes 6 bytes and is padded to 8, so two rows make 16.
    header.biSizeImage = 16;
    DibBlock dib(sizeof header + header.biSizeImage, 0x5A);
    // The block was filled with one byte value throughout. The header goes over its front, and the
    // 16 bytes left behind it are the pixels.
    std::memcpy(dib.data(), &header, sizeof header);
    rolo.thumbnail = new XDib;
    rolo.thumbnail->Init(std::move(dib), ColorTypes(243));
    ASSERT_NE(rolo.thumbnail->GetBitmap(), nullptr);
    Case().PickLoadKovi();
    // Pip takes the first slot, which leaves tag 1 empty for the click below.
    ASSERT_TRUE(Case().LoadKovi(201, false, false, false));
    Case().FixRects(true);

    Click(Centre(Sprite_Case::eTag1));
    const XMenu* menu = PetMenu();
    ASSERT_NE(menu, nullptr);
    // The click has noted which tag was used, and the later call to LoadKovi brings the chosen pet
    // out at that slot.
    EXPECT_EQ(Case().GetLoadSlot(), 1);
    ASSERT_EQ(menu->GetItemCount(), 2) << "a dependent young one is not listed";
    // An item's id is the pet's id, so the choice in the menu can be handed straight to LoadKovi.
    EXPECT_EQ(menu->ItemAt(0)->id, 201);
    EXPECT_FALSE(menu->ItemAt(0)->enabled) << "Pip is out at the other tag";
    // Searching backwards from position 0 can find the text only at the very start, so this checks
    // how the caption begins.
    EXPECT_EQ(menu->ItemAt(0)->caption.rfind("Pip the ", 0), 0u) << menu->ItemAt(0)->caption;
    EXPECT_EQ(menu->ItemAt(1)->id, 202);
    EXPECT_TRUE(menu->ItemAt(1)->enabled);
    // The highlighted item shows the pet's own picture where its record holds one.
    EXPECT_EQ(menu->ItemAt(0)->checkedBitmap, nullptr);
    EXPECT_EQ(menu->ItemAt(1)->checkedBitmap, rolo.thumbnail->GetBitmap());

    // The choice comes back as the command; Rolo comes out at tag 1.
    ASSERT_TRUE(Case().LoadKovi(202, true, true, true));
    EXPECT_EQ(Case().GetSlotPet(1), LivePet(202));
    // A dependent record belongs to its mother's; this one has none, so the store frees it as any other.
    young.isDependent = 0;
}

TEST_F(CaseSkinTest, ATagInUseWarnsAndOpensNoMenuAndWithoutPetsTheTagGoesToTheAdoptionCenter)
{
    PutSkinnedCase();
    MakeScene<worldtest::TestArea>("Adoption Center");
    // Leaves the Adoption Center that was just made, because the click is meant to start the
    // journey there.
    GoTo("Family Room");
    Case().FixRects(true);
    Click(Centre(Sprite_Case::eTag0));
    EXPECT_EQ(PetMenu(), nullptr);
    // The change of scene is only asked for at this point: the target is waiting as the next area.
    ASSERT_NE(g_Oberon.GetNextArea(), nullptr);
    EXPECT_STREQ(g_Oberon.GetNextArea()->GetName(), "Adoption Center");

    InstallBreedModule();
    Adopt(201, "Pip");
    Case().PickLoadKovi();
    ASSERT_TRUE(Case().LoadKovi(201, false, false, false));
    Case().FixRects(true);
    // The script answers message boxes in place of a user and keeps a list of those shown, so a
    // warning cannot hold the test up.
    XDialogScript answers;
    XDialogScript::Install(&answers);
    Click(Centre(Sprite_Case::eTag0));
    XDialogScript::Install(nullptr);
    EXPECT_EQ(PetMenu(), nullptr);
    // A warning may be waiting or already shown. The sum accepts either, but there must be exactly
    // one.
    EXPECT_EQ(WarnErr::PendingWarnings() + answers.Shown().size(), 1u);
    WarnErr::ForgetPending();
}

TEST_F(CaseSkinTest, APetOfASpeciesNotInstalledOrAnImportedOneOrOneWithoutItsModule)
{
    // The box that asks an imported pet's gender comes with the edition's resources.
    const fs::path resources = fs::path(KOVI_BUILD_ROOT) / "Resource";
    LoadedModule* edition = LoadedModule::LoadData(platform::ModuleFolders({resources}), resources / "Kovi 5 Rez.pack");
    ASSERT_NE(edition, nullptr);
    Shl().mResourceModules.Append(edition);
    // An ASSERT that fails leaves the test at once, so the cleanup sits in a destructor. It takes
    // the module out of the shared list before freeing it, so the list does not keep a dead
    // handle.
    struct CaseSkinEditionRelease {
        LoadedModule* module;
        ~CaseSkinEditionRelease()
        {
            tlvector<HINSTANCE>& modules = Get_ShlGlobals()->mResourceModules;
            // Runs from the back, because removing an entry shifts those behind it.
            for (int i = modules.GetCount() - 1; i >= 0; --i)
                if (modules[i] == module) modules.RemoveAt(i);
            LoadedModule::Free(module);
        }
    } release{edition};
    PutSkinnedCase();
    // Just this one breed is installed, which is why the Collie rows have no module to load.
    InstallBreedModule("Hound");
    struct Row {
        const char* what;
        int runMode;
        uint32_t flags;
        const char* breed;
        bool comesOut;
        size_t boxes; // shown or waiting
    };
    // The same dog is kept in with run mode 0 and comes out with run mode 1. The imported one
    // comes out but shows a box first, so a box does not by itself mean a refusal.
    const Row rows[] = {
        {"a dog in the cat edition", 0, 0, "Hound", false, 1},
        {"a dog in the dog edition", 1, 0, "Hound", true, 0},
        {"an imported dog is asked about first", 2, 0x800, "Hound", true, 1},
        {"a stock breed without its module", 2, 0x1, "Collie", false, 1},
        {"an added breed without its module", 2, 0, "Collie", false, 1},
    };
    // A new id for each row, from 301 to 305, so that a record or a live pet of an earlier row is
    // not found by mistake.
    int16_t id = 301;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Shl().mRunMode = row.runMode;
        KoviInfo& record = Adopt(id, "Pip", row.breed);
        record.ancestry = std::make_unique<AncestryInfo>(false, true);
        // Adopt has just added the load record at the end of the list, so the last entry is the
        // one of this row.
        KoviInfo::s_AdoptedPetLoadInfo[KoviInfo::s_AdoptedPetLoadInfo.GetCount() - 1].flags = row.flags;
        XDialogScript answers;
        // The imported pet's box: Female, then OK.
        if (row.flags & 0x800) answers.Answer({1207, kIdOk});
        else answers.Answer(kIdNo);
        XDialogScript::Install(&answers);
        Case().PickLoadKovi();
        EXPECT_EQ(Case().LoadKovi(id, false, true, false), row.comesOut);
        XDialogScript::Install(nullptr);
        // Errors can be waiting or shown, and both count, as does the box that asks the gender.
        EXPECT_EQ(WarnErr::PendingErrors() + answers.Shown().size(), row.boxes);
        WarnErr::ForgetPending();
        if (row.flags & 0x800) {
            // The mask covers 0x800 and 0x400. Both must be gone after the answer, so the pet no
            // longer counts as newly imported.
            EXPECT_EQ(KoviInfo::s_AdoptedPetLoadInfo[KoviInfo::s_AdoptedPetLoadInfo.GetCount() - 1].flags & 0xC00u, 0u);
            ASSERT_FALSE(answers.Shown().empty());
            EXPECT_EQ(answers.Shown()[0].templateId, 167) << "the box that asks an imported pet's gender";
            EXPECT_EQ(record.isFemale, 1);
            EXPECT_TRUE(record.ancestry->female) << "and its family tree says so too";
        }
        if (RecordingBreed* pet = LivePet(id)) {
            // The pet is marked, swept away and then missed by the case during an update, so that
            // the next row finds the slot free.
            pet->SetShouldIBeDeleted(true);
            g_Oberon.FixShouldIBeDeleted();
            Case().RunUpdate();
        }
        ++id;
    }
}

TEST_F(CaseSkinTest, APetComesOutWhenItsRecordNamesItsBreedFileDifferently)
{
    PutSkinnedCase();
    InstallBreedModule("Hound");
    Adopt(201, "Pip", "Hound");
    // A copied pet file keeps the breed's base name, but its breed file sits elsewhere now.
    std::snprintf(KoviInfo::s_AdoptedPetLoadInfo[0].DName, 256, "%s", "\\Old Place\\hound.dog");
    Case().PickLoadKovi();
    // The folder in the record no longer leads to the breed's file, so the pet can come out only
    // if the breed is found by its base name.
    EXPECT_TRUE(Case().LoadKovi(201, false, false, false));
}

// An item for the boxes: adjective 2 says what it is; whether it may go into a seed box or the case is chosen.
class BoxItem : public ToySprite {
public:
    BoxItem(int kind, bool sboxable, bool caseable) : mKind(kind), mSBox(sboxable)
    {
        SetCaseable(caseable);
        // Flag 2 is what the catalogue entries of toys that may go into the case carry too.
        mLoadInfo.flags = caseable ? 2 : 0;
    }
    void InitToyResources() override {}
    // The kind is written while the toy is being set up, so an item has it only after InitToy.
    void InitToyExtraCode(bool, Host*) override { SetAdjValue(eAdjToyz, mKind); }
    bool GetSBoxable() const override { return mSBox; }
    int mKind;
    bool mSBox;
};

// Shared by the seed box and the treat box. The kind comes from the base class, so a box makes
// items it will know as its own, and without a factory it makes none.
template <class Base>
class Sprite_CaseSkinTestBox : public Base {
public:
    explicit Sprite_CaseSkinTestBox(bool factory) : mFactory(factory) {}
    ToySprite* Make() { return mFactory ? new BoxItem(Base::kItemKind, true, true) : nullptr; }
    void InitToyResources() override {}
    bool mFactory;
};
class SeedBox : public Sprite_CaseSkinTestBox<Sprite_SBox> {
public:
    using Sprite_CaseSkinTestBox::Sprite_CaseSkinTestBox;
    // The seed box and the treat box ask for their item through different virtual methods, and
    // both lead to Make.
    ToySprite* NewSeed() override { return Make(); }
};
class Sprite_CaseSkinTreatBox : public Sprite_CaseSkinTestBox<Sprite_TBox> {
public:
    using Sprite_CaseSkinTestBox::Sprite_CaseSkinTestBox;
    ToySprite* NewTrea() override { return Make(); }
};

class ContainerDropTest : public CaseSkinTest {
protected:
    template <class T>
    T& PutBox(bool factory, const XRect& at)
    {
        auto* box = new T(factory);
        // The box makes its first item during set-up. It then goes into the scene and gets its
        // rectangle, and FixRects comes last so that the opening fits the final place.
        box->InitToy(true, nullptr);
        g_Oberon.MoveVrelToHere(*box, -1);
        box->SetDrawRect(at);
        box->FixRects(true);
        return *box;
    }
    BoxItem& Item(int kind, bool sboxable, bool caseable, XPoint at)
    {
        auto* item = new BoxItem(kind, sboxable, caseable);
        item->InitToy(true, nullptr);
        g_Oberon.MoveVrelToHere(*item, -1);
        // A square of 10 pixels around the point, so the centre of the item is exactly the point
        // given in the table.
        item->SetDrawRect(XRect(at.x - 5, at.y - 5, at.x + 5, at.y + 5));
        return *item;
    }
    static int Held(VrelSprite& box) { return box.GetHostSize(0); }
};

TEST_F(ContainerDropTest, TheCaseAndBothBoxesAnswerDropsByTheirOpenings)
{
    PutSkinnedCase();
    Case().SetSize(1);
    SeedBox& seeds = PutBox<SeedBox>(true, XRect(600, 300, 660, 350));
    Sprite_CaseSkinTreatBox& treats = PutBox<Sprite_CaseSkinTreatBox>(true, XRect(700, 300, 760, 350));
    ASSERT_EQ(seeds.GetOpening(), XRect(600, 300, 660, 320));
    // The pointer is kept off the stage, so that in the table the item's own point decides.
    Shl().mCursorHistory[0] = XPoint(-1000, -1000);
    const XPoint drawer = Case().GetDropRect().GetCenter();
    const XPoint caseBody(Case().GetDrawRect().left + 3, Case().GetDrawRect().top + 40);
    struct Row {
        const char* what;
        VrelSprite* container;
        int kind;
        bool sboxable, caseable;
        XPoint at;
        EDrop expected;
    };
    // An item of the wrong kind on a box's opening is refused, while the case simply answers no to
    // a toy it does not take. The boxes' openings run from y 300 to 320, so a seed at 317 is taken
    // and one at 322 is not.
    const Row rows[] = {
        {"a toy into the case's drawer", m_case.get(), 5, false, true, drawer, eDropTake},
        {"a toy onto the case beside its drawer", m_case.get(), 5, false, true, caseBody, eDropNo},
        {"a toy the case does not take", m_case.get(), 5, false, false, drawer, eDropNo},
        {"a toy far from the case", m_case.get(), 5, false, true, XPoint(900, 700), eDropNo},
        {"a seed into the seed box's opening", &seeds, 31, true, true, XPoint(630, 305), eDropTake},
        {"a seed 17 px down, inside a 20 px opening", &seeds, 31, true, true, XPoint(630, 317), eDropTake},
        {"a seed 22 px down, below the opening", &seeds, 31, true, true, XPoint(630, 322), eDropNo},
        {"a ball onto the seed box's opening", &seeds, 5, false, true, XPoint(630, 305), eDropRefuse},
        {"a seed beside the seed box", &seeds, 31, true, true, XPoint(590, 305), eDropNo},
        {"a treat into the treat box", &treats, 33, true, true, XPoint(730, 305), eDropTake},
        {"a ball onto the treat box", &treats, 5, false, true, XPoint(730, 305), eDropRefuse},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        BoxItem& item = Item(row.kind, row.sboxable, row.caseable, row.at);
        EXPECT_EQ(row.container->GetDropTest(item), row.expected);
        item.SetShouldIBeDeleted(true);
    }
    // A case that holds a control sprite refuses what it does not take.
    BoxItem& held = Item(5, false, false, caseBody);
    Case().SetControlSprite(&held, EShiftMode(-1), eStackModePlain, -1, -1);
    BoxItem& refused = Item(5, false, true, caseBody);
    // Without a control sprite the same point on the case's body gave eDropNo, as the second row
    // of the table shows.
    EXPECT_EQ(Case().GetDropTest(refused), eDropRefuse);
    // Let go before the sprite is marked for deletion, so that the case is not left holding a
    // pointer to it.
    Case().SetControlSprite(nullptr, EShiftMode(-1), eStackModePlain, -1, -1);
    refused.SetShouldIBeDeleted(true);
    held.SetShouldIBeDeleted(true);

    // The cursor in the opening counts as well as the sprite's point.
    BoxItem& far = Item(31, true, true, XPoint(100, 100));
    Shl().mCursorHistory[0] = XPoint(630, 305);
    // The seed itself is at (100, 100), far from the box, so here the pointer alone gives the
    // answer.
    EXPECT_EQ(seeds.GetDropTest(far), eDropTake);

    // Inside the case the opening is 15 px high: 17 px down is out of it.
    g_Oberon.MoveVrelToHost(seeds, Case(), -1);
    seeds.FixRects(true);
    EXPECT_EQ(seeds.GetOpening().Height(), 15);
    Shl().mCursorHistory[0] = XPoint(-1000, -1000);
    // With the opening now 300 to 315, a seed at 317 is below it, although the same point was
    // taken while the box stood in the room.
    BoxItem& low = Item(31, true, true, XPoint(630, 317));
    EXPECT_EQ(seeds.GetDropTest(low), eDropNo);
}

TEST_F(ContainerDropTest, ABoxAlwaysHoldsOneItemAndDeletesItsOwnKindDroppedBack)
{
    SeedBox& seeds = PutBox<SeedBox>(true, XRect(600, 300, 660, 350));
    ASSERT_EQ(Held(seeds), 1);
    tlvector<VrelSprite*> inside;
    seeds.GetHostList(inside, Match(), kHostClearFirst);
    // Kept to tell the first seed from the one that replaces it.
    VrelSprite* first = inside[0];
    EXPECT_EQ(first->GetDrawPoint(), seeds.GetOpening().GetCenter());
    EXPECT_EQ(first->GetGrabRect(), seeds.GetOpening());
    // What it hands out is the seed in its opening: asked again, it makes no second one.
    EXPECT_EQ(seeds.GetNewSeed(), first);
    EXPECT_EQ(seeds.GetNewSeed(), first);
    EXPECT_EQ(Held(seeds), 1);

    // Taking the seed out leaves a new one at once.
    g_Oberon.MoveVrelToHere(*first, -1);
    ASSERT_EQ(Held(seeds), 1);
    // Clears the list before filling it, so entry 0 is the seed held now and not the one taken
    // out.
    seeds.GetHostList(inside, Match(), kHostClearFirst);
    EXPECT_NE(inside[0], first);

    // The seed dropped back is not kept; a treat is, in the middle of the box.
    EXPECT_TRUE(seeds.MoveVrelInside(*first, nullptr));
    // The seed is marked and not yet deleted, so the pointer can still be read here.
    EXPECT_TRUE(first->GetShouldIBeDeleted());
    EXPECT_EQ(Held(seeds), 1);
    BoxItem& treat = Item(33, false, true, XPoint(100, 100));
    EXPECT_TRUE(seeds.MoveVrelInside(treat, nullptr));
    EXPECT_FALSE(treat.GetShouldIBeDeleted());
    EXPECT_EQ(treat.GetInHost(), &seeds);
    // The middle of the whole box is (630, 325), which lies below the opening that ends at y 320.
    // A sprite of another kind is thus placed differently from the box's own.
    EXPECT_EQ(treat.GetDrawPoint(), seeds.GetDrawRect().GetCenter());

    // A treat box takes its own kind back the same way.
    Sprite_CaseSkinTreatBox& treats = PutBox<Sprite_CaseSkinTreatBox>(true, XRect(700, 300, 760, 350));
    BoxItem& another = Item(33, false, true, XPoint(100, 100));
    // This treat did not come out of the box. Its kind alone decides that it is taken back and
    // deleted.
    EXPECT_TRUE(treats.MoveVrelInside(another, nullptr));
    EXPECT_TRUE(another.GetShouldIBeDeleted());

    // A box whose module makes nothing stays empty.
    SeedBox& empty = PutBox<SeedBox>(false, XRect(800, 300, 860, 350));
    EXPECT_EQ(Held(empty), 0);
    // The null from the module is passed on, and asking again does not add anything to the box.
    EXPECT_EQ(empty.GetNewSeed(), nullptr);
    EXPECT_EQ(Held(empty), 0);
}

class CaseNamesTest : public CaseSkinTest {
protected:
    void StoreNames(int listSize, const std::vector<std::string>& names)
    {
        // Entries have a fixed size and are filled with zeros, so a shorter name ends by itself.
        // The offset of 260 below has to agree with kNameSize.
        std::vector<char> bytes(names.size() * Sprite_Case::kNameSize, 0);
        for (size_t i = 0; i < names.size(); ++i) std::memcpy(&bytes[i * 260], names[i].data(), names[i].size());
        // The count is stored apart from the names, which lets a test write one that does not fit
        // them.
        g_DataFile.SetInstTLInt("Case ListSize", listSize);
        g_DataFile.SetInstData("Case NameInfo", bytes.data(), bytes.size(), CDataFile::kTypeBinary);
    }
};

TEST_F(CaseNamesTest, StoredNamesAreReadOnlyWhenTheirLengthMatchesTheirCount)
{
    const std::string a = "\\Resource\\Toyz\\Kovi Toys.toy", b = "\\Resource\\Toyz\\Kovi Food.toy";
    struct Row {
        const char* what;
        int listSize;
        std::vector<std::string> stored;
        std::vector<std::string> read;
    };
    // When count and length disagree nothing is read, not even the names that are there: a count
    // of 1 with two names stored gives none. The count may reach kMaxNames but not pass it.
    const Row rows[] = {
        {"two names", 2, {a, b}, {a, b}},
        {"a count larger than the names", 3, {a, b}, {}},
        {"a count smaller than the names", 1, {a, b}, {}},
        {"no names", 0, {}, {}},
        {"a negative count", -4, {a}, {}},
        {"at the cap", Sprite_Case::kMaxNames, std::vector<std::string>(Sprite_Case::kMaxNames, a),
         std::vector<std::string>(Sprite_Case::kMaxNames, a)},
        {"one past the cap", Sprite_Case::kMaxNames + 1, std::vector<std::string>(Sprite_Case::kMaxNames + 1, a), {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        StoreNames(row.listSize, row.stored);
        EXPECT_EQ(Sprite_Case::ReadStoredNames(), row.read);
    }
    // A name that fills its whole entry is cut before the end of the entry.
    const std::string full(Sprite_Case::kNameSize, 'x');
    // The name fills its entry and leaves no room for a closing zero, so the last character has to
    // give way on reading.
    StoreNames(1, {full});
    const std::vector<std::string> read = Sprite_Case::ReadStoredNames();
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].size(), size_t(Sprite_Case::kNameSize - 1));
}

TEST_F(CaseNamesTest, TheDrawerAlwaysHoldsTheEditionsDefaultsAndOnlyInstalledToys)
{
    // Builds a catalogue entry by hand. Of the flags, 2 marks a toy that may go into the case, and
    // the music box gets 0.
    auto record = [](const char* module, uint32_t flags) {
        LoadInfo info(-1, "Toy");
        info.loadType = kLoadTypeToy;
        info.flags = flags;
        std::snprintf(info.DName, sizeof info.DName, "%s", module);
        return info;
    };
    DownloadInfo::s_DownloadedToyz.Append(record("\\Resource\\Toyz\\Tennis Ball.toy", 2));
    DownloadInfo::s_DownloadedToyz.Append(record("\\Resource\\Toyz\\Cheese.toy", 2));
    DownloadInfo::s_DownloadedToyz.Append(record("\\Resource\\Toyz\\Kovi Toys.toy", 2));
    DownloadInfo::s_DownloadedToyz.Append(record("\\Resource\\Toyz\\Music Box.toy", 0));
    Shl().mRunMode = 1;
    // One toy is stored and it is not among the defaults, so the test can tell what was kept from
    // what was added.
    StoreNames(1, {"\\Resource\\Toyz\\Kovi Toys.toy"});
    PutCase<Sprite_Case>();
    // The drawer is filled and the names are written back during this call, so both are looked at
    // only afterwards.
    Case().RunAlways();
    std::vector<std::string> drawer;
    for (int i = 0; i < Case().GetDrawerCount(); ++i) drawer.emplace_back(Case().GetDrawerToy(i).DName);
    // In catalogue order: the dogs' default tennis ball and the stored toy; no cheese for dogs, and the music
    // box's module says it cannot go into the case.
    EXPECT_EQ(drawer, (std::vector<std::string>{"\\Resource\\Toyz\\Tennis Ball.toy", "\\Resource\\Toyz\\Kovi Toys.toy"}));
    // The stored list has another order than the drawer: the name that was there comes first and
    // the defaults are added behind it.
    std::vector<std::string> expected{"\\Resource\\Toyz\\Kovi Toys.toy"};
    for (const char* toy : Sprite_Case::DefaultToys(1)) expected.emplace_back(toy);
    EXPECT_EQ(Sprite_Case::ReadStoredNames(), expected) << "the defaults are written with the stored names";
    // The catalogue is a static list that other tests use too, so it is left empty.
    DownloadInfo::s_DownloadedToyz.Clear();
}

TEST_F(CaseSkinTest, TheSpotIsKeptOnTheStageAndASkinOutsideTheRootsGivesTheDefault)
{
    // The spot is stored as two 32-bit numbers, x and then y. Here x is far to the right of the
    // stage and y above it, so both directions have to be corrected.
    const int32_t far[2] = {5000, -900};
    g_DataFile.SetInstData("Case Spot", far, sizeof far, CDataFile::kTypeBinary);
    char outside[260] = {};
    // The file does exist at this absolute path, so the fallback to the default comes from the
    // form of the name and not from a missing file.
    std::snprintf(outside, sizeof outside, "%s", (m_temp / "content" / "Skinz" / "default.bmp").c_str());
    g_DataFile.SetInstData("Case SkinName", outside, sizeof outside, CDataFile::kTypeBinary);
    PutSkinnedCase();
    const XRect r = Case().GetDrawRect();
    EXPECT_GE(r.left, 0);
    EXPECT_GE(r.top, 0);
    EXPECT_LE(r.right, 1024);
    EXPECT_LE(r.bottom, 768);
    ASSERT_TRUE(Case().HasSkin());
    EXPECT_STREQ(Case().GetSkinName(), "\\Skinz\\default.bmp") << "an absolute path is not the root's";
}

TEST_F(CaseSkinTest, OnlyA24BitPictureOf800By600LoadsAsASkin)
{
    struct Row {
        int bits, width, height;
        bool loads;
    };
    UseContentRoot(true);
    const Row rows[] = {{24, 800, 600, true},  {8, 800, 600, false},  {32, 800, 600, false},
                        {24, 640, 480, false}, {24, 800, 601, false}, {24, 801, 600, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.bits << " bits " << row.width << " x " << row.height);
        bmpmaker::Shape shape;
        shape.bits = row.bits, shape.width = row.width, shape.height = row.height;
        std::vector<uint8_t> bytes = bmpmaker::Make(shape);
        testfiles::WriteFile(m_temp / "content" / "Skinz" / "try.bmp", bytes);
        Kovi5Filmstrip skin(nullptr);
        // Each shape is tried as a file and as bytes in memory, since both ways in must apply the
        // same rule.
        EXPECT_EQ(skin.LoadSkin("\\Skinz\\try.bmp"), row.loads);
        EXPECT_EQ(skin.LoadSkinBytes(bytes.data(), bytes.size()), row.loads);
    }
    // A head that claims the size but whose pixels are missing.
    bmpmaker::Shape shape;
    shape.bits = 24, shape.width = 800, shape.height = 600;
    std::vector<uint8_t> bytes = bmpmaker::Make(shape);
    // The header still says 800 x 600 at 24 bits, which needs 1,440,000 bytes of pixels, but half
    // the data is gone. The loader therefore has to compare the length with the claim before it
    // accepts the picture.
    bytes.resize(bytes.size() / 2);
    Kovi5Filmstrip skin(nullptr);
    EXPECT_FALSE(skin.LoadSkinBytes(bytes.data(), bytes.size()));
}

// A scene with a game of its own, and a piece of that game that the user must reach, laid where it is put.
class CaseSkinGameRoom : public worldtest::TestArea {
public:
    // Switches the game on for the scene as it is made, so the scene can hand out a controller for
    // it.
    explicit CaseSkinGameRoom(const char* name, MiniGameType kind = eMiniGameRockPaperScissors) : TestArea(name)
    {
        mMiniGameEnabled = true;
        mMiniGameKind = kind;
    }
};

class CaseSkinMemoryRoom : public CaseSkinGameRoom {
public:
    // Fixes the kind of game, so that the scene can be made from a name alone.
    explicit CaseSkinMemoryRoom(const char* name) : CaseSkinGameRoom(name, eMiniGameMemory) {}
};

class CaseSkinGamePiece : public VrelSprite {
public:
    // The class id is what makes this plain sprite count as a piece of the game that the case must
    // not cover.
    uint16_t GetClassID() const override { return MiniGame::kClassID; }
};

TEST_F(CaseSkinTest, WhileAGameRunsNoOtherPetComesOutAnEmptyTagSaysWhyAndTheCaseStandsClearOfThePieces)
{
    PutSkinnedCase();
    InstallBreedModule();
    Adopt(201, "Pip");
    Adopt(202, "Rolo");
    CaseSkinGameRoom& room = MakeScene<CaseSkinGameRoom>("Knight Hall");
    Case().FixRects(true);
    ASSERT_TRUE(Case().LoadKovi(201, false, false, false));
    RecordingBreed* pet = LivePet(201);
    ASSERT_NE(pet, nullptr);
    pet->SetBehindPetDoor(false); // it has walked in
    tlvector<PetSprite*> out;
    out.Append(pet);
    // Asked before the game starts as well, so that the later refusal can be put down to the game.
    ASSERT_TRUE(m_module->GetIsFreeToTakeOutPet(out)) << "before the game a second pet may come";
    ASSERT_NE(FindPetDoor(), nullptr);

    // A piece of the game right where the case stands.
    const XRect caseWas = Case().GetDrawRect();
    auto* piece = new CaseSkinGamePiece;
    // A piece of 60 by 40, set 20 pixels inside the left top corner of the case, so the two are
    // sure to overlap.
    piece->SetDrawRect(XRect(caseWas.left + 20, caseWas.top + 20, caseWas.left + 80, caseWas.top + 60));
    g_Oberon.AddVrel(*piece);
    g_Oberon.MoveVrelToHere(*piece, -1);

    g_KoviApp.mInFrame = true;
    MiniGameController& game = *room.GetMiniGame();
    ASSERT_TRUE(game.StartMiniGame(eMiniGameRockPaperScissors));
    // The case is looked at after one run of the game, by which time it has stepped aside.
    game.RunGame();
    EXPECT_FALSE(Case().GetDrawRect().Intersects(piece->GetDrawRect())) << "the case steps aside";
    EXPECT_EQ(Case().GetDrawRect().Width(), caseWas.Width());
    EXPECT_FALSE(Case().GetDoor()->GetDrawRect().Intersects(piece->GetDrawRect())) << "its door goes with it";
    EXPECT_FALSE(m_module->GetIsFreeToTakeOutPet(out)) << "no second pet walks into the game";
    EXPECT_EQ(FindPetDoor(), nullptr) << "the pet in the game is not offered the door";

    // Cleared first, so that the message found afterwards must come from this click.
    Shl().mPendingMessage = 0;
    Click(Centre(Sprite_Case::eTag1));
    EXPECT_EQ(PetMenu(), nullptr) << "the empty tag stays shut";
    EXPECT_EQ(Shl().mPendingMessage, 8362) << "and says why";

    game.EndMiniGame();
    EXPECT_EQ(Case().GetDrawRect(), caseWas) << "the case goes back after the game";
    EXPECT_TRUE(m_module->GetIsFreeToTakeOutPet(out));
    EXPECT_NE(FindPetDoor(), nullptr);
    // Commands gathered during the game are thrown away and the frame flag is put back, because
    // the application object outlives the test.
    g_KoviApp.mCommandList.Clear();
    g_KoviApp.mInFrame = false;
}

// The memory game's six tiles are slabs of its scene's floor, there before and after a game: the case that stepped
// aside for the game goes back to its place only when that covers none of them. A game cut short by leaving the
// scene leaves no slab in the next one.
TEST_F(CaseSkinTest, AfterTheMemoryGameTheCaseStandsOverNoneOfTheFloorsSlabs)
{
    PutSkinnedCase();
    InstallBreedModule();
    Adopt(201, "Pip");
    CaseSkinMemoryRoom& room = MakeScene<CaseSkinMemoryRoom>("Bone Tiles");
    ASSERT_TRUE(Case().LoadKovi(201, false, false, false));
    RecordingBreed* pet = LivePet(201);
    ASSERT_NE(pet, nullptr);
    pet->SetBehindPetDoor(false);
    // The table's floor rectangles are used instead of fixed numbers, so the case is placed by the
    // slabs as the game knows them.
    const XRect violet = Sprite_SimonTile::kTable[3].floor;
    const int w = Case().GetDrawRect().Width(), h = Case().GetDrawRect().Height();
    const auto coversASlab = [](const XRect& r) {
        for (const Sprite_SimonTile::Colour& c : Sprite_SimonTile::kTable)
            if (r.Intersects(c.floor)) return true;
        return false;
    };
    struct Row {
        const char* what;
        XPoint caseAt; // its left top corner
        bool sceneLeft;
        bool backAtItsPlace;
    };
    // In the first two rows the game ends in its scene, and the case returns only if its place is
    // clear. In the third the scene is left, so the case does return to a place that would cover a
    // slab there.
    const Row rows[] = {
        {"its place covers the violet slab", XPoint(violet.left - 40, violet.top - 60), false, false},
        {"its place is clear of the slabs (the pet went behind it)", XPoint(600, 150), false, true},
        {"the scene is left while the game runs", XPoint(violet.left - 40, violet.top - 60), true, true},
    };
    g_KoviApp.mInFrame = true;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        GoTo("Bone Tiles");
        const XRect place(row.caseAt.x, row.caseAt.y, row.caseAt.x + w, row.caseAt.y + h);
        Case().SetDrawRect(place);
        Case().AreaMoveCode();
        // Makes sure that the starting place was accepted as it is, since the comparison after the
        // game is made with it.
        ASSERT_EQ(Case().GetDrawRect(), place);
        // The pet stands behind the case. In the second row the case returns all the same, so a
        // pet there does not keep it away.
        pet->SetDrawRect(XRect(place.left + 100, place.top + 40, place.left + 160, place.top + 80));
        MiniGameController& game = *room.GetMiniGame();
        ASSERT_TRUE(game.StartMiniGame(eMiniGameMemory));
        // The tiles stand where their art puts them: on the slabs.
        auto* memory = dynamic_cast<MG_MrBonez*>(game.GetGame());
        ASSERT_NE(memory, nullptr);
        for (int colour = 0; colour < MG_MrBonez::kTiles; ++colour)
            memory->GetTile(colour)->SetDrawRect(Sprite_SimonTile::kTable[colour].floor);
        game.RunGame();
        const XRect aside = Case().GetDrawRect();
        EXPECT_NE(aside, place) << "the case steps aside for the game";
        EXPECT_FALSE(coversASlab(aside));
        if (row.sceneLeft) {
            GoTo("Family Room");
        } else {
            game.EndMiniGame();
        }
        // Compares two truths: a case that returned when it should have stayed aside is as wrong
        // as one that failed to return.
        EXPECT_EQ(Case().GetDrawRect() == place, row.backAtItsPlace);
        if (!row.sceneLeft) {
            EXPECT_FALSE(coversASlab(Case().GetDrawRect())) << "the user sees all six slabs";
        }
        EXPECT_EQ(Case().GetDrawRect().Width(), w);
    }
    g_KoviApp.mCommandList.Clear();
    g_KoviApp.mInFrame = false;
}

} // namespace
} // namespace petmoduletest
