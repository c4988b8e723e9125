// The pet profile (comments, picking a pet, returning from it, the match code), the options box (switches,
// warnings reset, wallpapers, our autostart entry) and the notices.
#include "Kovi/heredity/PetFixtures.h"
#include "Kovi/shell/ShellFixture.h"

#include "Engine/core/KoviStrings.h"
#include "Engine/ui/XMenu.h"
#include "Kovi/dialogs/DialogProtocol.h"
#include "Kovi/dialogs/HelpViewer.h"
#include "Kovi/dialogs/NoticeDialogs.h"
#include "Kovi/dialogs/OptionsDialog.h"
#include "Kovi/dialogs/ProfileDialog.h"
#include "Kovi/dialogs/Wintrfce.h"
#include "Platform/Autostart.h"
#include "Kovi/world/KoviIconsAndText.h"
#include "Kovi/world/TextInfo.h"
#include "Platform/Random.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <regex>
#include <set>

using namespace pet_test;

namespace shelltest {
namespace {

// Drives the real dialog procedures without a user. A test queues its steps first, because the
// call that opens a box returns only once the box has closed, then reads the globals, the records,
// the files and the list of boxes shown. HOME points into the test's own folder for the whole
// test, so the autostart tests write there and not in the account of whoever runs them.
class ProfileAndOptionsTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Only variables that are set get saved, so a name missing from the map means "was unset"
        // and TearDown can tell that from "was empty". The value is copied into a string because
        // the pointer from getenv may not outlive the setenv below.
        for (const char* name : {"HOME", "XDG_CONFIG_HOME"})
            if (const char* v = std::getenv(name)) m_savedEnv[name] = v;
        setenv("HOME", (m_temp / "home").c_str(), 1);
        // By the XDG convention this variable, when set, takes the place of HOME/.config. Left
        // set, the entry would land outside the folder that Autostart() names.
        unsetenv("XDG_CONFIG_HOME");
    }
    void TearDown() override
    {
        // The pet records are static and would otherwise carry over into the next test. They go
        // before the base class tears down.
        KoviInfo::DeallocateKoviInfoArray();
        for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) {
            const auto saved = m_savedEnv.find(name);
            if (saved == m_savedEnv.end())
                unsetenv(name);
            else
                setenv(name, saved->second.c_str(), 1);
        }
        ShellTest::TearDown();
    }
    fs::path Adopted() const { return m_temp / "user" / "Adopted Kovi"; }
    fs::path Autostart() const { return m_temp / "home" / ".config" / "autostart"; }
    // Starts the program with one adopted adult per name. The seeds run 1, 2, 3 in list order, so
    // the pets of one test are built from different seeds. The files are written before the start,
    // so that the pets are in the list when this returns. An empty list starts the program with no
    // pets added.
    void StartWith(std::initializer_list<std::string> names)
    {
        int seed = 1;
        for (const std::string& name : names)
            testfiles::WriteFile(Adopted() / (name + ".pet"), Fixture("adult", "3", seed++));
        StartAndRunClock();
        // Boxes shown during the start are dropped, so tests can count Shown() from zero.
        m_script.Shown().clear();
    }
    // Queues one scripted action for the box with template `box`. Steps are used up in order,
    // across nested boxes too, so they must be queued in the order in which the boxes will ask for
    // them.
    void Step(int box, XBoxStep::Action action, int control, const std::string& value = {})
    {
        XBoxStep step;
        step.templateId = box, step.action = action, step.controlId = control, step.value = value;
        m_script.AddStep(step);
    }
    // Finds a pet's place in the list by name, or -1 when it is not adopted. The place is looked
    // up afresh at each call, so a test can ask again after a pet has left the list.
    static int IndexOf(const std::string& name)
    {
        for (int i = 0; i < KoviInfo::s_AdoptedPetLoadInfo.GetCount(); ++i)
            if (name == KoviInfo::s_AdoptedPetLoadInfo[i].name) return i;
        return -1;
    }
    // The name must be that of an adopted pet, as the index is used unchecked. A record without a
    // comment object reads as an empty comment.
    static std::string CommentOf(const std::string& name)
    {
        const KoviInfo& r = *KoviInfo::s_AdoptedPetKoviInfo[IndexOf(name)];
        return r.comment ? r.comment->GetText() : "";
    }
    // Runs the options box with `check` looking at it once it is open.
    void WithOptionsBox(const std::function<void(XDialog&)>& check)
    {
        XDialogTemplate layout;
        // A failed assertion here leaves this helper only. The calling test goes on without
        // `check` having run.
        ASSERT_TRUE(FindDialogTemplate(128, layout));
        XDialogProc inner = OptionsProcedure();
        XDialog::RunModal(layout, [&](XDialog& d, XDialogEvent e, int id) {
            // The real procedure handles each event first. At kInit this means the controls are
            // already filled and enabled when `check` looks at them.
            const bool handled = inner(d, e, id);
            if (e == XDialogEvent::kInit) {
                check(d);
                // Ends the box straight after the check, so the modal run does not wait for input.
                // A check may have ended the box itself by pressing a button, hence the test
                // before the second End.
                if (!d.HasEnded()) d.End(0);
            }
            return handled;
        });
    }
    std::map<std::string, std::string> m_savedEnv;
};

TEST_F(ProfileAndOptionsTest, CommentsTypedForTwoPetsAreAllKeptOnOkAndNoneOnCancel)
{
    StartWith({"Ace", "Bo"});
    const int ace = IndexOf("Ace"), bo = IndexOf("Bo");
    ASSERT_GE(ace, 0);
    ASSERT_GE(bo, 0);
    const std::string aceBefore = CommentOf("Ace"), boBefore = CommentOf("Bo");
    // Cancel (2) runs before OK (1). In this order the Cancel pass still compares with the
    // untouched comments; after an OK pass the records would already hold the typed text.
    for (int finish : {2, 1}) {
        SCOPED_TRACE(finish == 1 ? "OK" : "Cancel");
        // Ace's comment is typed and then left behind by picking Bo from the menu that 1186 opens.
        // One finishing press must therefore settle the comments of both pets, not just that of
        // the pet on show.
        Step(183, XBoxStep::Action::kText, 1184, "Ace likes rain");
        Step(183, XBoxStep::Action::kPress, 1186);
        // The menu choice is given as the pet's identifier from the load list, not as its position
        // in the menu.
        Step(183, XBoxStep::Action::kMenu, KoviInfo::s_AdoptedPetLoadInfo[bo].id);
        Step(183, XBoxStep::Action::kText, 1184, "Bo sleeps a lot");
        Step(183, XBoxStep::Action::kPress, finish);
        DoPetProfileDialog(ace);
        EXPECT_TRUE(m_script.Failure().empty()) << m_script.Failure();
        EXPECT_EQ(CommentOf("Ace"), finish == 1 ? "Ace likes rain" : aceBefore);
        EXPECT_EQ(CommentOf("Bo"), finish == 1 ? "Bo sleeps a lot" : boBefore);
    }
}

// "Pick A Pet" is a menu of every adopted pet in list order, each item drawn with the pet's portrait, its icon, the
// box of its sex and the run-away stamp, its command the pet's session identifier.
TEST_F(ProfileAndOptionsTest, PickAPetIsAMenuOfThePetsWithTheirPicturesAndMarks)
{
    StartWith({"Ace", "Bo", "Cy"});
    const int ace = IndexOf("Ace"), bo = IndexOf("Bo"), cy = IndexOf("Cy");
    ASSERT_TRUE(ace >= 0 && bo >= 0 && cy >= 0);
    KoviInfo& boRecord = *KoviInfo::s_AdoptedPetKoviInfo[bo];
    // The marks are set on the records before the menu is made, as the item data is expected to
    // carry them.
    KoviInfo::s_AdoptedPetKoviInfo[ace]->isFemale = 0;
    boRecord.isFemale = 1;
    boRecord.runawayTime[0] = 0xE7; // a year
    KoviInfo::s_AdoptedPetKoviInfo[cy]->isFemale = 1;
    const uint32_t handle = MakePetMenu();
    const XMenu* menu = XMenu::Find(handle);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetItemCount(), KoviInfo::s_AdoptedPetLoadInfo.GetCount());
    // The marks add up: Bo is female and ran away, so 4 + 1 + 2 = 7. Ace, a male at home, keeps
    // the bare 4, and Cy, a female at home, has 6.
    const struct {
        int index;
        uintptr_t data; // 4, and 1 for a pet that ran away, 2 for a female
    } cases[] = {{ace, 4}, {bo, 4 + 1 + 2}, {cy, 4 + 2}};
    for (const auto& c : cases) {
        const XMenuItem* item = menu->ItemAt(c.index);
        ASSERT_NE(item, nullptr);
        const LoadInfo& info = KoviInfo::s_AdoptedPetLoadInfo[c.index];
        const KoviInfo& record = *KoviInfo::s_AdoptedPetKoviInfo[c.index];
        EXPECT_EQ(item->id, info.id) << info.name;
        EXPECT_EQ(item->caption, std::string(info.name) + " the " + KoviInfo::GetBreedText(c.index));
        EXPECT_TRUE(item->ownerDrawn);
        EXPECT_EQ(item->itemData, c.data) << info.name;
        // A pet without a thumbnail must give a null bitmap, not a stale or borrowed one.
        EXPECT_EQ(item->checkedBitmap, record.thumbnail ? record.thumbnail->GetBitmap() : nullptr) << info.name;
        EXPECT_EQ(item->uncheckedBitmap, KoviIcons::s_Self.GetIcon(info)) << info.name;
        EXPECT_TRUE(item->enabled);
    }
    XMenu::Destroy(handle);
}

TEST_F(ProfileAndOptionsTest, ReturningFromTheProfileEndsItAndDecliningKeepsItOpen)
{
    StartWith({"Ace", "Bo"});
    // The first return is declined in box 161, and the second press of 1268 can only be played if
    // the profile is still open. The second time, 161 and then 162 are accepted.
    Step(183, XBoxStep::Action::kPress, 1268);
    Step(161, XBoxStep::Action::kPress, 2); // declined
    Step(183, XBoxStep::Action::kPress, 1268);
    Step(161, XBoxStep::Action::kPress, 1);
    Step(162, XBoxStep::Action::kPress, 1);
    DoPetProfileDialog(IndexOf("Bo"));
    EXPECT_TRUE(m_script.Failure().empty()) << m_script.Failure();
    // No step presses a closing button of box 183. With the script used up and no failure, the
    // profile must have ended by itself after the return.
    EXPECT_FALSE(m_script.HasStep());
    EXPECT_EQ(IndexOf("Bo"), -1);
    EXPECT_GE(IndexOf("Ace"), 0);
    EXPECT_TRUE(fs::exists(m_temp / "user" / "Returned Kovi" / "Bo.pet"));
    std::vector<int> boxes;
    for (const XDialogRecord& r : m_script.Shown()) boxes.push_back(r.templateId);
    // Boxes are listed as they close, not as they open. The profile opens first but comes last,
    // after the boxes that ran on top of it.
    EXPECT_EQ(boxes, (std::vector<int>{161, 161, 162, 183}));
}

TEST_F(ProfileAndOptionsTest, TheMatchCodeCarriesItsNumberAndDiffersAtEveryShowing)
{
    platform::Random random;
    // A fixed seed gives the same codes on each run, so a failure can be repeated.
    random.Seed(7);
    for (uint32_t number : {0u, 1u, 32u, 33u, 123456789u, 0xFFFFFFFFu}) {
        std::set<std::string> codes;
        for (int i = 0; i < 8; ++i) {
            const std::string code = MatchCode(number, random);
            // Three groups of four symbols and two dashes make 14 characters, which puts the
            // dashes at positions 4 and 9.
            ASSERT_EQ(code.size(), 14u) << code;
            EXPECT_EQ(code[4], '-');
            EXPECT_EQ(code[9], '-');
            EXPECT_EQ(code.find_first_of("0IO"), std::string::npos) << code;
            // Starts at 1 so that a decoder that returns true without writing its result is caught
            // when the number is 0.
            uint32_t back = 1;
            ASSERT_TRUE(MatchNumberOf(code, back)) << code;
            EXPECT_EQ(back, number) << code;
            codes.insert(code);
        }
        // Eight showings need only give five different codes, which leaves room for a chance
        // repeat among the drawn symbols.
        EXPECT_GT(codes.size(), 4u) << "four drawn symbols make each showing its own";
    }
    uint32_t n = 0;
    // In turn: nothing at all, one symbol short, a wrong separator, the letter O that codes leave
    // out, and a code of the right length and dashes that must still be refused for its content.
    for (const char* bad : {"", "1234-5678-9AB", "1234_5678-9ABC", "12O4-5678-9ABC", "ZZZZ-ZZZZ-ZZZZ"})
        EXPECT_FALSE(MatchNumberOf(bad, n)) << bad;
}

TEST_F(ProfileAndOptionsTest, TheInformationShowsEachGamesWonAndPlayedUnderItsTitleInTheRecordsOrder)
{
    StartWith({"Ace"});
    const int ace = IndexOf("Ace");
    ASSERT_GE(ace, 0);
    KoviInfo& record = *KoviInfo::s_AdoptedPetKoviInfo[ace];
    // (won, played) per game: obstacle course, memory game, rock-paper-scissors, tic-tac-toe, scarab game.
    const int32_t results[10] = {3, 7, 0, 2, 12, 30, 1, 5, 4, 4};
    std::copy(std::begin(results), std::end(results), record.miniGameResults);
    // A typed owner is shown as it stands, whatever marks it holds.
    record.ownerName = std::make_unique<TextInfo>();
    // The percent signs would be garbled or read as arguments if the owner's name were ever passed
    // through as a format string.
    const std::string owner = "Sam %s 100%";
    record.ownerName->AdoptText(owner.c_str(), int(owner.size()));
    record.isFemale = 1;

    const std::string text = PetInfoText(ace);
    // rfind with start 0 can match only at the very beginning, so this asks whether the text
    // starts with the owner line.
    EXPECT_EQ(text.rfind("Owner:\t" + owner + "\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("Gender:\tFemale\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Spayed:\t"), std::string::npos) << text;
    const struct {
        const char* title;
        int pair;
    } kGames[] = {{"Obstacle Course", 0}, {"Memory Tiles", 1}, {"Rock, Paper, Scissors", 2}, {"Tic-Tac-Toe", 3},
                  {"Scarab Hunt", 4}};
    // Each line must be found further on than the one before, which checks the order as well as
    // the presence. The owner line comes first, so the first game line also lies past 0.
    size_t after = 0;
    for (const auto& game : kGames) {
        // Game n has its wins at 2n and its plays at 2n + 1. For pair 2 these are results[4] and
        // results[5], giving "Rock, Paper, Scissors:\t12 of 30".
        const std::string line = std::string(game.title) + ":\t" + std::to_string(results[2 * game.pair]) + " of " +
                                 std::to_string(results[2 * game.pair + 1]) + "\r\n";
        const size_t at = text.find(line);
        ASSERT_NE(at, std::string::npos) << line << "\n" << text;
        EXPECT_GT(at, after) << line;
        after = at;
    }

    // A male shows neutered and no pregnancy.
    record.isFemale = 0;
    // The text is built from the record at each call, so the changed sex shows without a restart.
    const std::string male = PetInfoText(ace);
    EXPECT_NE(male.find("Neutered:\t"), std::string::npos) << male;
    EXPECT_EQ(male.find("Pregnant"), std::string::npos) << male;
    EXPECT_NE(male.find("Tic-Tac-Toe:\t1 of 5\r\n"), std::string::npos) << male;
}

TEST_F(ProfileAndOptionsTest, SoundsOffGreysTheSoundSwitchesAtOnce)
{
    StartWith({});
    Get_ShlGlobals()->mPlaySoundEffects = true;
    WithOptionsBox([](XDialog& d) {
        EXPECT_TRUE(d.IsItemEnabled(1025));
        EXPECT_TRUE(d.IsItemEnabled(1027));
        // Pressing 1016 flips the switch. The two controls that depend on it must follow within
        // the open box, before OK, and come back when it is pressed again.
        d.Press(1016);
        EXPECT_FALSE(d.IsItemChecked(1016));
        EXPECT_FALSE(d.IsItemEnabled(1025));
        EXPECT_FALSE(d.IsItemEnabled(1027));
        d.Press(1016);
        EXPECT_TRUE(d.IsItemEnabled(1025));
        EXPECT_TRUE(d.IsItemEnabled(1027));
    });
    // The second box opens with sounds already off, so the greying must also be done while the box
    // is set up and not just in answer to a press.
    Get_ShlGlobals()->mPlaySoundEffects = false;
    WithOptionsBox([](XDialog& d) {
        EXPECT_FALSE(d.IsItemEnabled(1025)) << "greyed from the start";
        EXPECT_FALSE(d.IsItemEnabled(1027));
    });
}

// Every switch of the options box reads whole: its caption fits beside its box.
TEST_F(ProfileAndOptionsTest, EverySwitchCaptionOfTheOptionsBoxFitsItsPlace)
{
    StartWith({});
    WithOptionsBox([](XDialog& d) {
        for (int id = 1016; id <= 1035; ++id) {
            // The range has identifiers that may be absent from the box or carry no caption; these
            // are passed over.
            if (!d.HasItem(id) || d.ItemText(id).empty()) continue;
            const int room = d.ItemRect(id).Width() - 18; // the box and the gap before the caption
            EXPECT_LE(XDialog::MeasureLine(d.ItemText(id)), room) << d.ItemText(id);
        }
    });
}

TEST_F(ProfileAndOptionsTest, CancelAfterResetKeepsTheWarningsOnAndChangesNothingElse)
{
    StartWith({});
    CDlgGlobals* dlg = Get_DlgGlobals();
    // All three warnings start off, so finding them on afterwards can only come from the reset.
    dlg->mConfirmWebLaunch = dlg->mWarnAboutMakingPet = dlg->mWarnUsedNametag = false;
    CShlGlobals* shl = Get_ShlGlobals();
    shl->mWantDoorLocked = false;
    // An ordinary switch is changed in the same visit as the reset. Cancel must drop the switch
    // but leave the reset standing, because the reset acts when 1139 is pressed and does not wait
    // for OK.
    Step(128, XBoxStep::Action::kCheck, 1028, "1");
    Step(128, XBoxStep::Action::kPress, 1139);
    Step(128, XBoxStep::Action::kPress, 2);
    DoGeneralDialog();
    EXPECT_TRUE(m_script.Failure().empty()) << m_script.Failure();
    EXPECT_TRUE(dlg->mConfirmWebLaunch);
    EXPECT_TRUE(dlg->mWarnAboutMakingPet);
    EXPECT_TRUE(dlg->mWarnUsedNametag);
    EXPECT_FALSE(shl->mWantDoorLocked) << "Cancel keeps the switch";

    // The same switch with OK instead of Cancel shows that the step does reach mWantDoorLocked,
    // without which the check above would prove nothing.
    Step(128, XBoxStep::Action::kCheck, 1028, "1");
    Step(128, XBoxStep::Action::kPress, 1);
    DoGeneralDialog();
    EXPECT_TRUE(shl->mWantDoorLocked) << "OK takes it";
}

TEST_F(ProfileAndOptionsTest, TheAutostartSwitchMakesAndRemovesOurEntryAlone)
{
    StartWith({});
    fs::create_directories(Autostart());
    // This entry starts the same program under another file name. Telling our entry by its Exec
    // line alone would wrongly claim it, and later remove it.
    testfiles::WriteFile(Autostart() / "other.desktop", "[Desktop Entry]\nExec=/opt/kovi/kovi5\n");
    EXPECT_FALSE(platform::AutostartEntryExists());
    Step(128, XBoxStep::Action::kCheck, 1023, "1");
    Step(128, XBoxStep::Action::kPress, 1);
    DoGeneralDialog();
    ASSERT_TRUE(platform::AutostartEntryExists());
    EXPECT_EQ(platform::AutostartEntryPath(), Autostart() / "kovi5.desktop");
    const std::vector<uint8_t> bytes = testfiles::ReadFile(Autostart() / "kovi5.desktop");
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("Exec=\"/opt/kovi/kovi5\"\n"), std::string::npos) << text;

    // The box shows it, and clearing the switch takes out ours and nothing else.
    WithOptionsBox([](XDialog& d) { EXPECT_TRUE(d.IsItemChecked(1023)); });
    Step(128, XBoxStep::Action::kCheck, 1023, "0");
    Step(128, XBoxStep::Action::kPress, 1);
    DoGeneralDialog();
    EXPECT_FALSE(fs::exists(Autostart() / "kovi5.desktop"));
    EXPECT_TRUE(fs::exists(Autostart() / "other.desktop"));

    // A file of our entry's name that we did not write is the user's.
    testfiles::WriteFile(Autostart() / "kovi5.desktop", "[Desktop Entry]\nExec=something\n");
    EXPECT_FALSE(platform::AutostartEntryExists());
    EXPECT_FALSE(platform::WriteAutostartEntry("/opt/kovi/kovi5"));
    EXPECT_FALSE(platform::RemoveAutostartEntry());
    EXPECT_TRUE(fs::exists(Autostart() / "kovi5.desktop"));
}

TEST_F(ProfileAndOptionsTest, TheAutostartEntryQuotesAnyProgramPath)
{
    // Two layers of escaping apply to an Exec line. Inside the quotes a backslash goes before $, `
    // and ", and then each backslash is doubled because the value is itself an escaped string. So
    // a"b becomes a\"b and is stored as a\\"b. A percent sign is doubled because a single one
    // starts a field code.
    const struct {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/opt/kovi/kovi5", "\"/opt/kovi/kovi5\""},
        {"/home/a b/kovi5", "\"/home/a b/kovi5\""},
        {"/x/$HOME`id`/k", "\"/x/\\\\$HOME\\\\`id\\\\`/k\""},
        {"/x/50%/k", "\"/x/50%%/k\""},
        {"/x/a\"b/k", "\"/x/a\\\\\"b/k\""},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::AutostartExecArgument(c.path), c.exec) << c.path;
    EXPECT_FALSE(platform::WriteAutostartEntry("/x/a\nExec=evil")) << "a line end would add a key";
}

// A BMP made here: the file header, a 40-byte info header, a grey palette when indexed, rows padded to 4 bytes.
std::string ProfileAndOptionsBmp(int bits, int width = 4, int height = 2, int planes = 1)
{
    // An indexed picture has one palette entry per possible value: 256 at 8 bits, 2 at 1 bit. At
    // 24 or 32 bits there is no palette.
    const int colours = bits <= 8 ? 1 << bits : 0;
    // Rounds the bits of a row up to whole 32-bit words. Four pixels at 24 bits are 96 bits, so 3
    // words or 12 bytes; four pixels at 1 bit still take a full word of 4 bytes.
    const int row = ((width * bits + 31) / 32) * 4;
    const int offset = 14 + 40 + colours * 4;
    std::string b;
    // Writes the low byte first, as the BMP format stores its numbers, whatever the byte order of
    // the machine.
    auto u16 = [&](int v) { b += char(v & 255), b += char((v >> 8) & 255); };
    auto u32 = [&](int v) { u16(v & 0xFFFF), u16((v >> 16) & 0xFFFF); };
    b += "BM";
    u32(offset + row * height), u32(0), u32(offset);
    u32(40), u32(width), u32(height), u16(planes), u16(bits), u32(0), u32(row * height), u32(2835), u32(2835);
    u32(colours), u32(0);
    for (int i = 0; i < colours; ++i) b += char(i), b += char(i), b += char(i), b += char(0);
    // All pixel bytes are 1. This is palette entry 1 in an 8-bit picture and one and the same
    // colour throughout in a 24-bit one.
    b += std::string(size_t(row * height), '\x01');
    return b;
}

TEST_F(ProfileAndOptionsTest, AWallpaperMustBeAnEightOrTwentyFourBitPicture)
{
    // The picture cut to 60 bytes keeps both headers, which end at 54, but breaks off inside its
    // palette. A valid header is thus not enough, and neither is the "BM" mark alone.
    const struct {
        std::string bytes;
        bool usable;
    } cases[] = {
        {ProfileAndOptionsBmp(8), true},       {ProfileAndOptionsBmp(24), true},         {ProfileAndOptionsBmp(4), false}, {ProfileAndOptionsBmp(1), false},
        {ProfileAndOptionsBmp(32), false},     {ProfileAndOptionsBmp(8).substr(0, 60), false}, {"", false}, {"BMnot a picture", false},
    };
    int i = 0;
    for (const auto& c : cases)
        EXPECT_EQ(WallpaperBytesUsable(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()), c.usable)
            << "case " << i++;
}

TEST_F(ProfileAndOptionsTest, WallpapersAreTheFoldersPicturesByNameThenTheLogo)
{
    StartWith({});
    const fs::path folder = m_temp / "content" / "Resource" / "Wallpaper";
    fs::remove_all(folder);
    fs::create_directories(folder);
    // All five files hold a usable picture, so notes.txt and .hidden.bmp can only be left out for
    // their names. Apple.BMP shows that the extension counts in capitals too.
    for (const char* name : {"zebra.bmp", "Apple.BMP", "banana.bmp", "notes.txt", ".hidden.bmp"})
        testfiles::WriteFile(folder / name, ProfileAndOptionsBmp(8));
    // A folder with a picture's name must not be offered as a wallpaper.
    fs::create_directories(folder / "dir.bmp");
    EXPECT_EQ(WallpaperChoices(), (std::vector<std::string>{"Apple", "banana", "zebra", "Logo"}));
}

// The colours of a 24-bit picture inside `r`.
std::set<uint32_t> ProfileAndOptionsColours(XDrawPort& port, const XRect& r)
{
    std::set<uint32_t> colours;
    // The rectangle is cut to the picture, so one that hangs over an edge reads no bytes outside
    // it, and one wholly outside gives an empty set.
    for (int y = std::max(r.top, 0); y < std::min<int>(r.bottom, port.GetSize().y); ++y)
        for (int x = std::max(r.left, 0); x < std::min<int>(r.right, port.GetSize().x); ++x) {
            // Rows are stepped by GetRowBytes and not by width times 3, since rows may be padded.
            // The picture must have three bytes per pixel.
            const uint8_t* p = port.GetBits() + size_t(y) * size_t(port.GetRowBytes()) + size_t(x) * 3;
            colours.insert(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16);
        }
    return colours;
}

// The preview shows the picture of the entry chosen: the playpen's own wallpaper for the last entry, and a
// wallpaper of the folder once scrolled to it.
TEST_F(ProfileAndOptionsTest, TheOptionsBoxPreviewsTheChosenWallpaper)
{
    StartWith({});
    const fs::path folder = m_temp / "content" / "Resource" / "Wallpaper";
    fs::remove_all(folder);
    fs::create_directories(folder);
    // A picture of one colour.
    testfiles::WriteFile(folder / "Plain.bmp", ProfileAndOptionsBmp(24, 8, 6));
    WithOptionsBox([](XDialog& d) {
        constexpr int kPreview = 1029, kName = 1022, kBar = 1020;
        // The middle of the frame, where any picture it shows lies whatever its shape.
        const XRect frame = d.ItemPortRect(kPreview);
        // Takes three tenths off each side and keeps the middle four. A frame 100 wide is read
        // from 30 to 70.
        const XRect inside(frame.left + frame.Width() * 3 / 10, frame.top + frame.Height() * 3 / 10,
                           frame.right - frame.Width() * 3 / 10, frame.bottom - frame.Height() * 3 / 10);
        EXPECT_EQ(d.ItemText(kName), "Logo");
        const std::set<uint32_t> logo = ProfileAndOptionsColours(*d.Picture(), inside);
        EXPECT_GE(logo.size(), 4u) << "the default wallpaper's picture fills the preview, not the bare frame";
        // The folder's one picture comes before the Logo in the list, so a single step left from
        // the last entry reaches "Plain".
        d.Scroll(kBar, XScrollCode::kLineLeft);
        EXPECT_EQ(d.ItemText(kName), "Plain");
        const std::set<uint32_t> plain = ProfileAndOptionsColours(*d.Picture(), inside);
        EXPECT_NE(plain, logo) << "the preview follows the choice";
    });
}

// The notice shows its picture above its words: the top half of the box is not left bare.
TEST_F(ProfileAndOptionsTest, ThePerfectHappinessBoxShowsItsPicture)
{
    StartWith({"Ace"});
    // Pictures are kept for this one box only, and the checks below need the one stored with its
    // record.
    m_script.KeepPictures(true);
    DoPerfectHappinessDialog(IndexOf("Ace"));
    m_script.KeepPictures(false);
    ASSERT_EQ(m_script.Shown().size(), 1u);
    const XDialogRecord& box = m_script.Shown()[0];
    EXPECT_EQ(box.title, "Perfect Happiness");
    EXPECT_NE(box.text.find("Ace has achieved a perfect state of happiness."), std::string::npos) << box.text;
    ASSERT_TRUE(box.picture);
    const XPoint size = box.picture->GetSize();
    // A band across the middle of the top half, below the title bar.
    const XRect band(size.x * 35 / 100, size.y * 30 / 100, size.x * 65 / 100, size.y * 45 / 100);
    // A bare background would give very few colours; eight or more mean that something is drawn
    // there.
    EXPECT_GE(ProfileAndOptionsColours(*box.picture, band).size(), 8u);
}

TEST_F(ProfileAndOptionsTest, TheAboutListSkipsAGapAndEndsAtTheFirstMissingEntryOfATen)
{
    // 1402 is missing and skipped; 1405-1409 too; 1410 is missing and ends the list.
    EXPECT_EQ(AboutLines(), (std::vector<std::string>{KoviStringTableLookup(1400), KoviStringTableLookup(1401),
                                                      KoviStringTableLookup(1403), KoviStringTableLookup(1404)}));
    StartWith({});
    DoAboutDialog();
    ASSERT_EQ(m_script.Shown().size(), 1u);
    EXPECT_EQ(m_script.Shown()[0].templateId, 129);
    EXPECT_NE(m_script.Shown()[0].text.find("Version:  5.00.00"), std::string::npos) << m_script.Shown()[0].text;
}

TEST_F(ProfileAndOptionsTest, HelpShowsOurTextInTheProgramForEveryRunMode)
{
    for (int mode : {0, 1, 2}) EXPECT_EQ(HelpFileName(mode), "\\Help\\Kovi 5 Help.txt") << mode;
    StartWith({});
    DoHelpThing(1); // closing what was never open asks nothing
    EXPECT_FALSE(HelpViewerIsOpen());
    const std::string text = ReadHelpText(HelpFileName(2));
    EXPECT_EQ(text.rfind("Kovi 5 Help\r\n", 0), 0u) << text.substr(0, 40);
    // The first line feed must sit right after the first carriage return. The title has 11
    // characters, so the return is at 11 and the feed at 12, and both sides give 12.
    EXPECT_EQ(text.find('\n', 0), text.find("\r\n") + 1) << "line ends as an edit shows them";
    DoHelpThing(0);
    EXPECT_TRUE(HelpViewerIsOpen());
    // The first ask shows it in front, taking the keys.
    platform::WindowSystem& windows = Windows();
    const platform::WindowHandle viewer = windows.FrontWindow();
    EXPECT_EQ(windows.Title(viewer), "Kovi 5 Help");
    EXPECT_EQ(windows.ForegroundWindow(), viewer);
    // The main window is put in front first, so that the second ask has something to change.
    windows.BringToFront(MainWindow());
    DoHelpThing(0);
    EXPECT_TRUE(HelpViewerIsOpen()) << "a second ask brings the same viewer forward";
    EXPECT_EQ(windows.FrontWindow(), viewer);
    DoHelpThing(1);
    EXPECT_FALSE(HelpViewerIsOpen());
    EXPECT_EQ(ReadHelpText("\\Help\\missing.txt"), "");
}

// Help, Startup Screens: the welcome, and from it the next screen; Close ends the chain.
TEST_F(ProfileAndOptionsTest, TheStartupScreensShowAgainFromTheHelpMenu)
{
    StartWith({});
    // The first answer goes to the welcome box, where 3 leads on to the next screen. The second
    // closes that screen with 1.
    m_script.Answer({3, 1});
    Windows().SendMessage(MainWindow(), platform::kMsgCommand, IDM_HELP_STARTUP, 0);
    ASSERT_EQ(m_script.Shown().size(), 2u);
    EXPECT_EQ(m_script.Shown()[0].title, "Welcome to Kovi 5");
    EXPECT_EQ(m_script.Shown()[0].buttons, (std::vector<std::string>{"Getting Started", "Help", "Close"}));
    EXPECT_EQ(m_script.Shown()[1].title, "Getting Started");
    EXPECT_EQ(m_script.Shown()[1].result, 1);
}

// A caption as the user reads it: no mnemonic marks, no trailing dots.
std::string ProfileAndOptionsShown(std::string caption)
{
    // Makes menu captions comparable with the help's plain wording: "&Options..." becomes
    // "Options". Every ampersand goes, so a caption that shows a real one would lose it too.
    caption.erase(std::remove(caption.begin(), caption.end(), '&'), caption.end());
    while (!caption.empty() && caption.back() == '.') caption.pop_back();
    return caption;
}

// A new user follows the help to the menu bar: every menu it names ("the Pets menu") is a title of the bar, and
// every "Menu > Item" is an item of that menu. Help that sends the user to a menu that is not there is a dead end.
TEST_F(ProfileAndOptionsTest, EveryMenuAndItemTheHelpNamesIsOnTheMenuBar)
{
    StartWith({});
    const XMenu* bar = XMenu::Find(Get_ShlGlobals()->mMainMenu);
    ASSERT_NE(bar, nullptr);
    std::map<std::string, std::set<std::string>> menus;
    for (const XMenuItem& title : bar->Items()) {
        // A title is entered even when it has no popup, with an empty set of items. It then still
        // counts as a menu of the bar.
        std::set<std::string>& items = menus[ProfileAndOptionsShown(title.caption)];
        if (const XMenu* popup = XMenu::Find(title.submenu))
            for (const XMenuItem& item : popup->Items()) items.insert(ProfileAndOptionsShown(item.caption));
    }
    ASSERT_TRUE(menus.count("Help")) << "the bar has the menu the help comes from";

    // The text is held in a named string because the regex iterators below point into it and would
    // dangle over a temporary.
    const std::string text = ReadHelpText(HelpFileName(2));
    ASSERT_FALSE(text.empty());
    int named = 0;
    // Catches a single capitalised word before "menu", so "the Pets menu" gives "Pets".
    const std::regex menuWord(R"(\b([A-Z][A-Za-z]*) menu\b)");
    for (auto m = std::sregex_iterator(text.begin(), text.end(), menuWord); m != std::sregex_iterator(); ++m, ++named)
        EXPECT_TRUE(menus.count((*m)[1])) << "the help names the " << (*m)[1] << " menu, which the bar lacks";
    // The item part takes in each capitalised word that follows and stops at a lower-case word or
    // a punctuation mark. An item caption with a lower-case word in it would be cut short and not
    // found, and a capitalised word straight after an item in the help would be read as part of
    // it.
    const std::regex path(R"(\b([A-Z][A-Za-z]*) > ([A-Z][A-Za-z]*(?: [A-Z][A-Za-z]*)*))");
    for (auto m = std::sregex_iterator(text.begin(), text.end(), path); m != std::sregex_iterator(); ++m, ++named) {
        const auto menu = menus.find((*m)[1]);
        // Must be an ASSERT, as the next line looks into the entry found.
        ASSERT_NE(menu, menus.end()) << "the help names the " << (*m)[1] << " menu, which the bar lacks";
        EXPECT_TRUE(menu->second.count((*m)[2])) << (*m)[1] << " has no item " << (*m)[2];
    }
    // Without this, help text that matched neither pattern would pass with nothing checked.
    EXPECT_GT(named, 0) << "the help sends the user to the menu bar somewhere";
}

TEST_F(ProfileAndOptionsTest, AnOpenHelpViewerClosesWithTheProgram)
{
    StartWith({});
    DoHelpThing(0);
    ASSERT_TRUE(HelpViewerIsOpen());
    // Runs the program's own clean-up while the viewer is still open, with no DoHelpThing(1) to
    // close it first.
    m_app.Cleanup();
    EXPECT_FALSE(HelpViewerIsOpen()) << "it goes with the program's windows";
}

} // namespace
} // namespace shelltest
