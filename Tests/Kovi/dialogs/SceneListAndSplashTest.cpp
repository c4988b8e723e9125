// The scene list of the Go To menus' "More" items, the box about the current scene, and the splash screen of
// start-up (the edition from the species packs, the lines of its text in order and then at random).
#include "Kovi/shell/ShellFixture.h"

#include "Kovi/dialogs/DialogProtocol.h"
#include "Kovi/dialogs/SceneListDialog.h"
#include "Kovi/dialogs/SplashScreen.h"
#include "Platform/Framebuffer.h"
#include "Kovi/dialogs/Wintrfce.h"
#include "Kovi/shell/KoviApp.h"
#include "Kovi/shell/winmenu.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Engine/ui/XFileChooser.h"
#include "Kovi/world/Area.h"
#include "Support/GoldenPicture.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>

namespace shelltest {
namespace {

// Starts the shell with its clock running and drives its boxes by script. Steps are queued with
// Step first, then the call that opens the box works through them, and m_script.Shown() keeps a
// record of each box for the checks. A scene is known in two places, as an Area in g_Oberon and as
// a LoadInfo in DownloadInfo::s_DownloadedArea, so the helpers that look up or change scenes have
// to say which one they touch.
class SceneListTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        StartAndRunClock();
        // Drops the boxes recorded during start-up, so that a test can count its own from zero.
        m_script.Shown().clear();
    }
    // Keeps the order of the entries, because the menu test uses a name's position here as the row
    // to select in the box.
    static std::vector<std::string> Names(int group)
    {
        std::vector<std::string> names;
        for (const SceneListEntry& e : SceneListEntries(group)) names.push_back(e.name);
        return names;
    }
    // Renames a scene in the world and in the catalogue.
    static void Rename(const char* from, const char* to)
    {
        // A failed ASSERT returns from this helper only, and the calling test runs on. The world
        // is looked up first, so an unknown name leaves the catalogue as it was.
        Area* area = g_Oberon.GetArea(from);
        ASSERT_TRUE(area) << from;
        area->SetName(to);
        for (LoadInfo& info : DownloadInfo::s_DownloadedArea)
            if (std::strcmp(info.name, from) == 0) std::snprintf(info.name, sizeof info.name, "%s", to);
    }
    // Points into the catalogue itself, so flags changed through the result are what the scene
    // list reads next. Null when no record has the name.
    static LoadInfo* Record(const char* name)
    {
        for (LoadInfo& info : DownloadInfo::s_DownloadedArea)
            if (std::strcmp(info.name, name) == 0) return &info;
        return nullptr;
    }
    void GoTo(const char* name)
    {
        ASSERT_TRUE(g_Oberon.SetNextArea(name)) << name;
        // SetNextArea only asks for the scene; the frames run by Tick carry out the change. The
        // loop stops as soon as the current scene has the name, or after ten frames, and the check
        // below then reports the failure.
        for (int i = 0; i < 10 && (!g_Oberon.GetCurrentArea() || std::strcmp(g_Oberon.GetCurrentArea()->GetName(), name)); ++i)
            Tick();
        ASSERT_STREQ(g_Oberon.GetCurrentArea()->GetName(), name);
    }
    // Queues one action for the box with this template number. It has to come before the call that
    // opens the box, since that call returns only once the box is closed.
    void Step(int box, XBoxStep::Action action, int control, const std::string& value = {})
    {
        XBoxStep step;
        step.templateId = box, step.action = action, step.controlId = control, step.value = value;
        m_script.AddStep(step);
    }
};

// The odd letter case of "nURSERY" checks that the nursery is recognised whatever its case. With
// the other scenes renamed, only the salon and the family room can be listed, and whichever of
// them is current drops out.
TEST_F(SceneListTest, HomeScenesLeaveOutTheCurrentSceneTheNurseryAndTransitionsAndKeepTheFamilyRoom)
{
    // Scenes the world does not need for itself, renamed so that only the rule under test can leave them out.
    Rename("Knight Hall", "nURSERY");
    Rename("Gopher Field", "Gopher FieldTrn");
    Rename("Vase Court", "Vase CourtTrn");
    Rename("Agility Yard", "Agility YardTrn");
    Rename("Bone Tiles", "Bone TilesTrn");
    Rename("Kitchen", "KitchenTrn");
    Rename("Back Garden", "Back GardenTrn");
    GoTo("Salon");
    const std::vector<std::string> home = Names(kSceneListHome);
    EXPECT_EQ(home, (std::vector<std::string>{"Family Room"}));

    // Back in the family room, the salon is listed and the family room is not.
    GoTo("Family Room");
    EXPECT_EQ(Names(kSceneListHome), (std::vector<std::string>{"Salon"}));
}

TEST_F(SceneListTest, TravelScenesAreThoseMarkedForTravelAndNotHidden)
{
    ASSERT_TRUE(Record("Salon"));
    // Bit 64 in the catalogue record moves a scene from the home list to the travel list. With bit
    // 32 set as well, as for Knight Hall below, it is expected in neither.
    Record("Salon")->flags |= 64;
    Record("Knight Hall")->flags |= 64 | 32;
    EXPECT_EQ(Names(kSceneListTravel), (std::vector<std::string>{"Salon"}));
    const std::vector<std::string> home = Names(kSceneListHome);
    EXPECT_EQ(std::count(home.begin(), home.end(), "Salon"), 0);
    EXPECT_EQ(std::count(home.begin(), home.end(), "Knight Hall"), 0);
    EXPECT_EQ(SceneListCaption(kSceneListTravel), "More Travel Scenes");
}

TEST_F(SceneListTest, TheMenuOpensTheListAndOkGoesToTheSceneThroughItsTransitionWhenThereIsOne)
{
    // Gives the salon a transition, found by its name with "Trn" added. Knight Hall has none, so
    // choosing it must lead straight there. The rename comes before the names are read, because it
    // takes the kitchen out of the list and may shift the rows.
    Rename("Kitchen", "SalonTrn");
    const std::vector<std::string> home = Names(kSceneListHome);
    const auto salon = std::find(home.begin(), home.end(), "Salon");
    ASSERT_NE(salon, home.end());
    const auto knight = std::find(home.begin(), home.end(), "Knight Hall");
    ASSERT_NE(knight, home.end());
    struct Case {
        // The row in the home list, counted from 0 and handed to the list control as text.
        long index;
        const char* expected;
    };
    for (const Case c : {Case{salon - home.begin(), "SalonTrn"}, Case{knight - home.begin(), "Knight Hall"}}) {
        SCOPED_TRACE(c.expected);
        m_script.Shown().clear();
        // Box 215 is the scene list and 1256 its list control. Pressing control 1 accepts the
        // selected row, and control 2 cancels.
        Step(215, XBoxStep::Action::kSelect, 1256, std::to_string(c.index));
        Step(215, XBoxStep::Action::kPress, 1);
        ASSERT_TRUE(g_WinMenu);
        g_WinMenu->SetAreaByMenuText(kSceneListHome);
        EXPECT_TRUE(m_script.Failure().empty()) << m_script.Failure();
        ASSERT_EQ(m_script.Shown().size(), 1u) << "the menu's own count must not refuse the list";
        EXPECT_EQ(m_script.Shown()[0].title, "More Home Scenes");
        ASSERT_TRUE(g_Oberon.GetNextArea());
        EXPECT_STREQ(g_Oberon.GetNextArea()->GetName(), c.expected);
        // The count of open modal boxes must be back at zero, or the shell would still take a box
        // to be up.
        EXPECT_EQ(Get_ShlGlobals()->mModalBoxCount, 0);
    }
}

TEST_F(SceneListTest, CancelGoesNowhere)
{
    // May be null when no change of scene is waiting. The test only asks that it is the same
    // afterwards.
    const Area* before = g_Oberon.GetNextArea();
    // A row is selected before the cancel, to show that selecting alone does not set the next
    // scene.
    Step(215, XBoxStep::Action::kSelect, 1256, "0");
    Step(215, XBoxStep::Action::kPress, 2);
    DoSceneListDialog(kSceneListHome);
    EXPECT_TRUE(m_script.Failure().empty()) << m_script.Failure();
    EXPECT_EQ(g_Oberon.GetNextArea(), before);
}

TEST_F(SceneListTest, TheAboutBoxNamesTheSceneAndATransitionAsOne)
{
    GoTo("Salon");
    DoAboutCurrentAreaDialog();
    ASSERT_EQ(m_script.Shown().size(), 1u);
    EXPECT_NE(m_script.Shown()[0].text.find("Information about the Salon Area."), std::string::npos)
        << m_script.Shown()[0].text;

    Area* salon = g_Oberon.GetCurrentArea();
    // The same Area is turned into a transition in place, by its name and by bit 32. The box must
    // then drop the "Trn" and say "Salon Transition Area" instead of "SalonTrn".
    salon->SetName("SalonTrn");
    salon->SetFlags(salon->GetFlags() | 32);
    m_script.Shown().clear();
    DoAboutCurrentAreaDialog();
    ASSERT_EQ(m_script.Shown().size(), 1u);
    EXPECT_NE(m_script.Shown()[0].text.find("Information about the Salon Transition Area."), std::string::npos)
        << m_script.Shown()[0].text;
    salon->SetName("Salon");
}

// Help, About Area in each game's scene tells a new user its game by the name the general help gives it, how to
// start it, what a turn is, the win and the loss, how to play again and how to leave.
TEST_F(SceneListTest, EachGameScenesAboutPageTellsHowItsGameIsPlayed)
{
    // The game and turn phrases are in lower case because the page is lowered before they are
    // looked for.
    struct Game {
        const char* scene;
        const char* game;
        const char* turn;
    };
    const Game games[] = {{"Gopher Field", "tic-tac-toe", "carry it over an empty square"},
                          {"Knight Hall", "rock, paper, scissors", "click the rock, the paper or the scissors"},
                          {"Vase Court", "scarab", "touch it with the mouse pointer"},
                          {"Bone Tiles", "memory game", "let go of it over the tiles"},
                          {"Agility Yard", "obstacle course", "click a piece on the panel"}};
    for (const Game& game : games) {
        SCOPED_TRACE(game.scene);
        GoTo(game.scene);
        m_script.Shown().clear();
        // Goes through the menu command, so the way from the Help menu to the box is tested along
        // with the page.
        EXPECT_TRUE(m_app.OnMenuCommand(Get_ShlGlobals()->mHwndCurrent, IDM_HELP_ABOUTAREA, 0));
        ASSERT_EQ(m_script.Shown().size(), 1u);
        EXPECT_NE(m_script.Shown()[0].text.find(std::string("Information about the ") + game.scene + " Area."),
                  std::string::npos)
            << m_script.Shown()[0].text;
        // The page in the box's edit, as the box reads it, taken as running text.
        std::vector<char> page(32768, '\0');
        const char* about = g_Oberon.GetCurrentArea()->LoadAreaAboutText(game.scene, page.data(), int(page.size()));
        ASSERT_NE(about, nullptr);
        std::string text;
        // Line ends become spaces, runs of spaces shrink to one, leading ones vanish and letters
        // are lowered, so a phrase is found even where the page wraps it. "Tic-Tac-Toe\r\n  Click"
        // becomes "tic-tac-toe click". The cast is needed because tolower is undefined for
        // negative char values.
        for (char c : std::string(about)) {
            const char letter = c == '\r' || c == '\n' ? ' ' : char(std::tolower(static_cast<unsigned char>(c)));
            if (letter != ' ' || (!text.empty() && text.back() != ' ')) text += letter;
        }
        // The space before "win" and "lose" asks for a word that starts that way; "close" does not
        // count as "lose".
        for (const char* words : {game.game, "click the sign with one pet out", game.turn, " win", " lose",
                                  "click the sign to play again", "putting your pet back in the case"})
            EXPECT_NE(text.find(words), std::string::npos) << "no \"" << words << "\" in: " << text;
    }
}

TEST_F(SceneListTest, TheBoxesLookAsTheirGoldenPictures)
{
    // Pictures are kept only while this is on, so it must be set before the boxes open.
    m_script.KeepPictures(true);
    Step(215, XBoxStep::Action::kSelect, 1256, "1");
    Step(215, XBoxStep::Action::kPress, 2);
    DoSceneListDialog(kSceneListHome);
    DoAboutCurrentAreaDialog();
    m_script.KeepPictures(false);
    ASSERT_EQ(m_script.Shown().size(), 2u);
    // In the order the boxes were opened above, since the pictures are matched by index.
    const char* golden[] = {"scene_list_box.png", "area_about_box.png"};
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(m_script.Shown()[i].picture) << golden[i];
        palettepng::ExpectGolden(std::string(KOVI_TEST_FIXTURES) + "/Kovi/golden/" + golden[i],
                                 palettepng::Capture(*m_script.Shown()[i].picture));
    }
}

TEST_F(SceneListTest, TheSkinPickerHandsTheChosenPictureToTheCaseAndSaysWhenItRefusesIt)
{
    // A picture in a folder of its own below the skins, and one the case cannot take.
    testfiles::WriteFile(m_content / "Skinz" / "bad.bmp", "BM not a picture");
    fs::create_directories(m_content / "Skinz" / "mine");
    fs::copy_file(m_content / "Skinz" / "default.bmp", m_content / "Skinz" / "mine" / "Blue.bmp");
    ASSERT_TRUE(Get_g_Case());
    struct Case {
        std::vector<std::string> typed; // folders gone into, then the file's name
        const char* skin;                // the case's skin afterwards
        bool warned;
    };
    // The order matters: the refused picture in the second case must leave the skin that the first
    // case set.
    const Case cases[] = {{{"mine", "Blue.bmp"}, "\\Skinz\\mine\\Blue.bmp", false},
                          {{"bad.bmp"}, "\\Skinz\\mine\\Blue.bmp", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.back());
        m_script.Shown().clear();
        // Each name is typed and accepted in turn. Accepting a folder goes into it and keeps the
        // chooser open for the next name; accepting the file ends it.
        for (const std::string& name : c.typed) {
            Step(kFileChooserTemplate, XBoxStep::Action::kText, kFileChooserName, name);
            Step(kFileChooserTemplate, XBoxStep::Action::kPress, 1);
        }
        // An answer is queued only where the warning box is expected.
        if (c.warned) m_script.Answer(1);
        DoLoadSkinDialog();
        EXPECT_TRUE(m_script.Failure().empty()) << m_script.Failure();
        EXPECT_STREQ(Get_g_Case()->GetSkinName(), c.skin);
        bool warned = false;
        // Looks through all the recorded boxes, because the warning need not be the first one
        // shown.
        for (const XDialogRecord& r : m_script.Shown())
            warned = warned || r.text.find("Could not load Skinz BMP") != std::string::npos;
        EXPECT_EQ(warned, c.warned);
    }
}

TEST(SplashText, OnlyTheLineEndIsCutAndOnlyTheLinesPresentCount)
{
    struct Case {
        const char* bytes;
        std::vector<std::string> lines;
    };
    // The first line is a count that caps how many lines are taken, and fewer are returned if the
    // text runs out. An empty line still counts as a line. A count that is zero, negative, not a
    // number or missing gives no lines.
    const Case cases[] = {
        {"3\nOne\nTwo\nThree", {"One", "Two", "Three"}},   // the last line keeps its last character
        {"2\r\nOne\r\nTwo\r\n", {"One", "Two"}},
        {"5\nOne\nTwo\n", {"One", "Two"}},                 // fewer lines than the count
        {"1\nOne\nTwo\n", {"One"}},
        {"2\n\nTwo\n", {"", "Two"}},
        {"0\nOne\n", {}},
        {"-3\nOne\n", {}},
        {"x\nOne\n", {}},
        {"", {}},
        {"3", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseSplashText(c.bytes), c.lines) << c.bytes;
    // A line is cut to 255 characters, so 400 come back as 255.
    const std::string longLine(400, 'a');
    EXPECT_EQ(ParseSplashText("1\n" + longLine)[0].size(), 255u);
}

TEST(SplashText, LinesShowInOrderThenAtRandomAmongThoseRead)
{
    struct Case {
        int stored, lines, draw;
        int line, next;
    };
    const Case cases[] = {
        {0, 3, 7, 0, 1}, {2, 3, 7, 2, 3}, {3, 3, 7, 1, -1}, {-1, 3, 8, 2, -1}, {9, 2, 5, 1, -1}, {0, 0, 5, -1, 0},
    };
    for (const Case& c : cases) {
        const SplashPick pick = PickSplashLine(c.stored, c.lines, c.draw);
        EXPECT_EQ(pick.line, c.line) << c.stored << " of " << c.lines;
        EXPECT_EQ(pick.nextCount, c.next) << c.stored << " of " << c.lines;
    }
}

TEST(SplashEdition, NoPackOrBothGiveBothSpeciesAndOneGivesItsOwn)
{
    struct Case {
        bool cat, dog;
        int index, runMode;
        const char* file;
    };
    // The run mode does not follow the index: edition 0 has mode 2, edition 1 mode 0 and edition 2
    // mode 1, so the two must not be swapped for each other.
    const Case cases[] = {{false, false, 0, 2, "kovisplash.txt"},
                          {true, true, 0, 2, "kovisplash.txt"},
                          {true, false, 1, 0, "mauksplash.txt"},
                          {false, true, 2, 1, "ruvosplash.txt"}};
    for (const Case& c : cases) {
        const int index = SplashEditionIndex(c.cat, c.dog);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(SplashRunMode(index), c.runMode);
        EXPECT_STREQ(SplashTextFile(index), c.file);
    }
}

class SplashTest : public ShellTest {
protected:
    void TearDown() override
    {
        // Takes the splash down before the shell, also when a failed ASSERT left a test early.
        // Tests that already ended it call this a second time.
        DestroySplashScreen();
        ShellTest::TearDown();
    }
    fs::path Resource() const { return m_content / "Resource"; }
};

TEST_F(SplashTest, ThePacksOnDiskDecideTheRunMode)
{
    struct Case {
        std::vector<const char*> removed;
        int runMode;
        const char* text; // the first line of the edition's file
    };
    const Case cases[] = {{{}, CShlGlobals::kRunModeKovi, "Kovi"},
                          {{"Ruvo 5 Rez.pack"}, CShlGlobals::kRunModeMauk, "Mauk"},
                          {{"Mauk 5 Rez.pack"}, CShlGlobals::kRunModeRuvo, "Ruvo"},
                          {{"Mauk 5 Rez.pack", "Ruvo 5 Rez.pack"}, CShlGlobals::kRunModeKovi, "Kovi"}};
    // Each file holds one line, its own name with the first letter raised. "mauksplash.txt" holds
    // "Mauksplash.txt", so the first four letters shown tell which file was read.
    for (const char* file : {"kovisplash.txt", "mauksplash.txt", "ruvosplash.txt"})
        testfiles::WriteFile(Resource() / file, std::string("1\n") + char(std::toupper(file[0])) + (file + 1) + "\n");
    for (const Case& c : cases) {
        // Puts back the packs an earlier case removed, so that each case starts with both.
        for (const char* pack : {"Mauk 5 Rez.pack", "Ruvo 5 Rez.pack"})
            if (!fs::exists(Resource() / pack)) fs::copy_file(fs::path(KOVI_BUILD_ROOT) / "Resource" / pack, Resource() / pack);
        for (const char* pack : c.removed) fs::remove(Resource() / pack);
        // The cases share the same globals. Clearing the mode and the stored line count keeps one
        // case's result from passing for the next one's.
        Get_ShlGlobals()->mRunMode = -1;
        g_DataFile.SetInstTLInt("Splash Screen Text Count", 0);
        CreateSplashScreen();
        EXPECT_EQ(Get_ShlGlobals()->mRunMode, c.runMode) << c.removed.size();
        EXPECT_EQ(SplashScreenText().substr(0, 4), c.text);
        DestroySplashScreen();
    }
}

TEST_F(SplashTest, AThreeLineFileShowsItsLinesInOrderThenAtRandom)
{
    // Written in another letter case and without a last line end: found all the same, and "Three" kept whole.
    fs::remove(Resource() / "kovisplash.txt");
    testfiles::WriteFile(Resource() / "KoviSplash.TXT", "3\nOne\nTwo\nThree");
    std::vector<std::string> shown;
    // Each start reads the stored count and moves it on, so three starts go through the lines in
    // order and leave it at 3.
    for (int start = 0; start < 3; ++start) {
        CreateSplashScreen();
        shown.push_back(SplashScreenText());
        DestroySplashScreen();
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"One", "Two", "Three"}));
    std::set<std::string> later;
    // The first of these starts finds the count used up and stores -1, which then stays. Over
    // twenty even draws from three lines, seeing just one line would be a chance of about one in a
    // billion.
    for (int start = 0; start < 20; ++start) {
        CreateSplashScreen();
        later.insert(SplashScreenText());
        DestroySplashScreen();
        EXPECT_EQ(g_DataFile.GetInstTLInt("Splash Screen Text Count", 0), -1);
    }
    for (const std::string& line : later) EXPECT_TRUE(line == "One" || line == "Two" || line == "Three") << line;
    EXPECT_GT(later.size(), 1u) << "random after the third start";
}

TEST_F(SplashTest, AMissingTextFileShowsNoTextAndStartUpGoesOn)
{
    fs::remove(Resource() / "kovisplash.txt");
    // Runs the whole start-up, in which the splash is both put up and taken down. The run mode
    // must be set even though there is no text to show.
    ASSERT_TRUE(Start());
    EXPECT_FALSE(SplashScreenUp()) << "start-up ends the splash";
    EXPECT_EQ(Get_ShlGlobals()->mRunMode, CShlGlobals::kRunModeKovi);
}

TEST_F(SplashTest, TheSplashIsShownInAWindowOfItsOwnWithTheGaugeAndLooksAsItsGoldenPicture)
{
    CreateSplashScreen();
    ASSERT_TRUE(SplashScreenUp());
    // Kept in a local, because the handle is still needed after the splash is destroyed to ask
    // whether its window is gone.
    const platform::WindowHandle window = Get_DlgGlobals()->mSplashWindow;
    ASSERT_NE(window, platform::kNoWindow);
    EXPECT_TRUE(Windows().IsVisible(window));
    EXPECT_EQ(Windows().Title(window), "kovi5");
    DestroySplashScreen();
    EXPECT_FALSE(Windows().IsWindow(window));

    // Draws into a picture without a window, with the gauge at 3 of 10, so the result does not
    // depend on the start-up's own progress.
    std::unique_ptr<XDrawPort> picture = DrawSplash(0, "Warming up the balls and lines...", 3, 10);
    palettepng::ExpectGolden(std::string(KOVI_TEST_FIXTURES) + "/Kovi/golden/splash_kovi.png",
                             palettepng::Capture(*picture));
    // A line too long for the bar still draws, in the small face.
    picture = DrawSplash(2, std::string(120, 'W'), 10, 10);
    palettepng::ExpectGolden(std::string(KOVI_TEST_FIXTURES) + "/Kovi/golden/splash_ruvo_long.png",
                             palettepng::Capture(*picture));
}

// The window shows, after every step of the gauge, what the whole splash drawn afresh for that step shows.
TEST_F(SplashTest, EachStepOfTheGaugeShowsTheSplashAsDrawnWhole)
{
    // Has to be stored before the gauge begins, which takes its total from here.
    g_DataFile.SetInstTLInt("Num Inits", 7);
    CreateSplashScreen();
    ASSERT_TRUE(SplashScreenUp());
    const platform::WindowHandle window = Get_DlgGlobals()->mSplashWindow;
    CShlGlobals* shl = Get_ShlGlobals();
    shl->BeginInitGasGuage();
    ASSERT_EQ(shl->mGaugeTotal, 7);
    // One more step than counted: the bar stays full.
    for (int step = 1; step <= 8; ++step) {
        shl->UpdateInitGasGuage();
        platform::Framebuffer shown;
        ASSERT_TRUE(Windows().ReadPixels(window, shown));
        // Drawn from scratch at the same step and total. At step 8 of 7 this is the full bar, so
        // the window must not draw past its end.
        const std::unique_ptr<XDrawPort> whole = DrawSplash(0, SplashScreenText(), step, 7);
        platform::Framebuffer drawn;
        // The whole drawing is copied into a framebuffer of the window's size, so that both sides
        // hold their pixels in the same form and can be compared directly.
        drawn.Resize(shown.width, shown.height);
        const platform::BgrBuffer bits{whole->GetBits(), 400, 400, whole->GetRowBytes()};
        const XRect all[] = {XRect(0, 0, 400, 400)};
        ASSERT_TRUE(drawn.CopyRects(bits, all, XPoint{0, 0}));
        EXPECT_TRUE(shown.rgb == drawn.rgb) << "step " << step;
    }
    shl->EndInitGasGuage();
    DestroySplashScreen();
}

} // namespace
} // namespace shelltest
