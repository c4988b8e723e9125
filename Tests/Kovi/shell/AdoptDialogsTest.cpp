// The naming boxes' one name check, the name edits' filter, the pledge's date and the care alert's layout.
#include "ShellFixture.h"

#include "Support/GoldenPicture.h"
#include "Support/ProgramResources.h"

#include "Engine/core/XStrings.h"
#include "Engine/sound/XSound.h"
#include "Engine/ui/XDialogLayout.h"
#include "Engine/ui/XMenu.h"
#include "Engine/ui/XMessageBox.h"
#include "Kovi/dialogs/AdoptDialogs.h"
#include "Kovi/dialogs/DialogProtocol.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/shell/winmenu.h"
#include "Kovi/toys/Sprite_Adpt.h"
#include "Kovi/toys/Sprite_Door.h"
#include "Kovi/world/Match.h"
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/DownloadInfo.h"
#include "Kovi/world/Oberon.h"
#include "Kovi/world/PetModule.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace shelltest {
namespace {

class AdoptDialogsTest : public ShellTest {
protected:
    void TearDown() override
    {
        KoviInfo::DeallocateKoviInfoArray();
        ShellTest::TearDown();
    }
    static void Adopt(const char* name)
    {
        LoadInfo info;
        SafeStringCopy(info.name, name, sizeof info.name);
        KoviInfo::s_AdoptedPetLoadInfo.Append(info);
        KoviInfo::s_AdoptedPetKoviInfo.Append(XTSmartPtr<KoviInfo>(new KoviInfo));
    }
    static XDialogTemplate CareAlertTemplate()
    {
        std::ifstream in(std::string(KOVI_TEST_FIXTURES) + "/../Content/dialogs/177.txt");
        std::stringstream text;
        text << in.rdbuf();
        XDialogTemplate layout;
        std::string error;
        EXPECT_TRUE(ParseDialogLayout(text.str(), layout, error)) << error;
        layout.id = 177;
        return layout;
    }
    // The program started in the Adoption Center with its counter, no candidate out.
    Sprite_Adpt* EnterAdoptionCenter()
    {
        StartAndRunClock();
        if (!g_Oberon.SetNextArea("Adoption Center")) return nullptr;
        for (int frame = 0; frame < 40; ++frame) Tick();
        Sprite_Adpt* counter = Get_g_Adpt();
        if (counter) counter->KillKovi();
        return counter;
    }
    // The catalogue's command of the first breed of that species.
    static int BreedCommand(bool dog)
    {
        for (int i = 0; i < Sprite_Adpt::OfferedBreeds(); ++i)
            if ((DownloadInfo::s_DownloadedKovi[i].loadType == kLoadTypeDog) == dog) return PetModule::kFirstBreedCommand + i;
        return -1;
    }
    // The pets adopted in a test leave the world before its adopted list, which owns their records, is emptied.
    static void SendPetsAway()
    {
        for (VrelSprite* sprite : g_Oberon.GetAllSprites())
            if (auto* pet = dynamic_cast<PetSprite*>(sprite)) {
                pet->mPetFlags |= PetSprite::kDontSaveInDestructor;
                pet->SetShouldIBeDeleted(true);
            }
        g_Oberon.FixShouldIBeDeleted();
    }
    // The counter drawn alone into a picture of the stage.
    static std::unique_ptr<XDrawPort> DrawCounter(Sprite_Adpt& counter)
    {
        auto port = std::make_unique<XDrawPort>();
        const XRect stage(0, 0, 1280, 1024);
        port->XInitPort(&stage, 24, false, true, false);
        port->XFillRect(stage, CXRGBColor(20, 40, 60));
        XRect where = counter.GetDrawRect(), clip = stage;
        counter.Draw(&clip, &where, port.get(), EStackDraw(0));
        return port;
    }
    static bool SamePixels(XDrawPort& a, XDrawPort& b, const XRect& r)
    {
        const int height = a.GetSize().y;
        for (int y = r.top; y < r.bottom; ++y) {
            const size_t row = size_t(height - 1 - y);
            if (std::memcmp(a.GetBits() + row * a.GetRowBytes() + size_t(r.left) * 3,
                            b.GetBits() + row * b.GetRowBytes() + size_t(r.left) * 3, size_t(r.Width()) * 3) != 0)
                return false;
        }
        return true;
    }
    void Step(int box, XBoxStep::Action action, int control, const std::string& value = {})
    {
        XBoxStep step;
        step.templateId = box, step.action = action, step.controlId = control, step.value = value;
        m_script.AddStep(step);
    }
};

TEST_F(AdoptDialogsTest, OneNameCheckRefusesWhatCannotBeAPetsFileName)
{
    Adopt("Rex");
    fs::create_directories(m_temp / "user" / "Adopted Kovi");
    std::ofstream(m_temp / "user" / "Adopted Kovi" / "Bella.pet") << "a pet of the user's";
    struct Case {
        std::string name;
        int excluded;
        EPetName expected;
        std::string kept; // the name after the check
    } cases[] = {
        {"   ", -1, EPetName::kEmpty, ""},
        {"", -1, EPetName::kEmpty, ""},
        {"rEX", -1, EPetName::kTaken, "rEX"},
        {"Rex", 0, EPetName::kOk, "Rex"}, // renaming Rex to itself
        {"Rex1", -1, EPetName::kOk, "Rex1"},
        {"Pip  ", -1, EPetName::kOk, "Pip"},
        {"Pi:p", -1, EPetName::kRefused, "Pi:p"},
        {"Pi/p", -1, EPetName::kRefused, "Pi/p"},
        {"Pi\\p", -1, EPetName::kRefused, "Pi\\p"},
        {"..", -1, EPetName::kRefused, ".."},
        {".Pip", -1, EPetName::kRefused, ".Pip"},
        {"Pi\x01p", -1, EPetName::kRefused, "Pi\x01p"},
        {" Pip", -1, EPetName::kRefused, " Pip"},
        {std::string(40, 'a'), -1, EPetName::kOk, std::string(40, 'a')},
        {std::string(41, 'a'), -1, EPetName::kRefused, std::string(41, 'a')},
        {"bella", -1, EPetName::kTaken, "bella"}, // its file is there, in another letter case
        // Not UTF-8: a character cut in two, a byte of another encoding.
        {"Zo\xC3\xA9", -1, EPetName::kOk, "Zo\xC3\xA9"},
        {"Zo\xC3", -1, EPetName::kRefused, "Zo\xC3"},
        {"Zo\xE9", -1, EPetName::kRefused, "Zo\xE9"},
        {"Zo\xA9" "e", -1, EPetName::kRefused, "Zo\xA9" "e"},
    };
    for (Case& c : cases) {
        std::string name = c.name;
        EXPECT_EQ(CheckPetName(name, c.excluded), c.expected) << "\"" << c.name << "\"";
        EXPECT_EQ(name, c.kept) << "\"" << c.name << "\"";
    }
}

// The box that refuses a name says what is wrong with this one before it gives the rules.
TEST_F(AdoptDialogsTest, ARefusedNameIsToldWhatIsWrongWithIt)
{
    const std::pair<std::string, std::string> cases[] = {
        {".Pip", "starts with a dot"},        {"..", "starts with a dot"},
        {" Pip", "starts with a space"},      {"Pip.", "ends with a dot"},
        {"Pi:p", "holds the character \":\""}, {"Pi&p", "holds the character \"&\""},
        {"Pi\x01p", "holds a control character"}, {std::string(41, 'a'), "is too long"},
        {"Zo\xC3", "is not valid UTF-8 text"},
    };
    for (const auto& [typed, fault] : cases) {
        std::string name = typed;
        const size_t shown = m_script.Shown().size();
        EXPECT_FALSE(ValidatePetName(nullptr, -1, name)) << "\"" << typed << "\"";
        ASSERT_EQ(m_script.Shown().size(), shown + 1) << "\"" << typed << "\"";
        const std::string text = m_script.Shown().back().text;
        EXPECT_NE(text.find("The name " + fault + ". "), std::string::npos) << text;
        EXPECT_NE(text.find("cannot start with a dot or a space or end with a dot"), std::string::npos) << text;
    }
}

TEST_F(AdoptDialogsTest, NameEditsRefuseASeparatorTypedOrPastedAndKeepTheirText)
{
    XDialogTemplate box;
    box.id = 163;
    box.width = 200, box.height = 60;
    XControlTemplate edit;
    edit.id = 1102, edit.kind = XControlKind::kEdit, edit.rect = {10, 10, 190, 30};
    box.controls = {edit};
    XDialog::RunModal(box, [](XDialog& d, XDialogEvent e, int) {
        if (e != XDialogEvent::kInit) return false;
        d.SetEditFilter(1102, NameEditFilter);
        EXPECT_TRUE(d.TypeText(1102, "Pip"));
        EXPECT_FALSE(d.TypeText(1102, ":")) << "a typed colon is refused";
        EXPECT_FALSE(d.Paste(1102, "a/b")) << "a paste with a separator is refused whole";
        EXPECT_FALSE(d.Paste(1102, "a\tb"));
        EXPECT_EQ(d.ItemText(1102), "Pip");
        d.End(0);
        return true;
    });
}

TEST_F(AdoptDialogsTest, ThePledgeDatesTheDayWithItsOrdinal)
{
    const std::pair<int, const char*> days[] = {{1, "st"},  {2, "nd"},  {3, "rd"},  {4, "th"},  {11, "th"}, {12, "th"},
                                                {13, "th"}, {21, "st"}, {22, "nd"}, {23, "rd"}, {31, "st"}};
    for (const auto& [day, suffix] : days) EXPECT_STREQ(OrdinalSuffix(day), suffix) << day;
    std::tm march{};
    march.tm_mday = 22, march.tm_mon = 2, march.tm_year = 127;
    EXPECT_EQ(PledgeDateLine(march), "Adopted this 22nd day of March, 2027.");
    std::tm november{};
    november.tm_mday = 11, november.tm_mon = 10, november.tm_year = 126;
    EXPECT_EQ(PledgeDateLine(november), "Adopted this 11th day of November, 2026.");
}

TEST_F(AdoptDialogsTest, TheCareAlertShowsNineSixOrThreePortraitsAndNoMoreThanThePets)
{
    struct Case {
        int pets, height;
        bool large;
        int shown;
    } cases[] = {{2, 768, false, 2}, {3, 768, false, 3}, {12, 768, false, 9}, {12, 700, false, 9},
                 {12, 700, true, 6}, {12, 560, false, 6}, {12, 560, true, 3}, {4, 560, true, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(CareAlertShown(c.pets, c.height, c.large), c.shown) << c.pets << " pets, " << c.height << " high";
}

TEST_F(AdoptDialogsTest, TheCareAlertTakesOutOnlyWholeUnusedRows)
{
    const XDialogTemplate layout = CareAlertTemplate();
    const int pitch = DialogUnitsToPixels(XRect(0, 0, 0, 67)).bottom;
    ASSERT_GT(pitch, 0);
    struct Case {
        int shown;
        int rowsRemoved;
    } cases[] = {{9, 0}, {8, 0}, {7, 0}, {6, 1}, {4, 1}, {3, 2}};
    for (const Case& c : cases) {
        XDialog::RunModal(layout, [&](XDialog& d, XDialogEvent e, int) {
            if (e != XDialogEvent::kInit) return false;
            const XRect proceed = d.ItemRect(1), offscreen = d.ItemRect(1163);
            const int height = d.Height();
            LayoutCareAlert(d, c.shown, 9);
            // The rows' units are mapped to pixels together, as the dialog maps any length.
            const int shift = DialogUnitsToPixels(XRect(0, 0, 0, c.rowsRemoved * 67)).bottom;
            EXPECT_EQ(d.ItemRect(1).top, proceed.top - shift) << c.shown;
            EXPECT_EQ(d.ItemRect(1).Height(), proceed.Height());
            EXPECT_EQ(d.ItemRect(1163).top, offscreen.top - shift);
            EXPECT_EQ(d.Height(), height - shift);
            for (int i = 0; i < 9; ++i) {
                // Only whole rows are hidden here; the portraits of a partly used row stay.
                const bool hidden = c.rowsRemoved > 0 && i >= c.shown;
                EXPECT_EQ(d.IsItemVisible(1140 + i), !hidden) << c.shown << " shown, portrait " << i;
                EXPECT_EQ(d.IsItemVisible(1150 + i), !hidden) << c.shown << " shown, name " << i;
            }
            d.End(0);
            return true;
        });
    }
}

TEST_F(AdoptDialogsTest, ANameTooWideForItsLabelEndsInAnEllipsisAndFits)
{
    Adopt("Rex");
    Adopt("Bartholomew Fitzgerald Wigglesworth the Third");
    const XDialogTemplate layout = CareAlertTemplate();
    XDialog::RunModal(layout, [&](XDialog& d, XDialogEvent e, int) -> bool {
        if (e != XDialogEvent::kInit) return false;
        d.End(0);
        const platform::FontSpec font = XDialog::Font();
        FitCareAlertNames(d, font, 2);
        EXPECT_EQ(d.ItemText(1150), "Rex");
        const std::string cut = d.ItemText(1151);
        if (cut.size() < 4) {
            ADD_FAILURE() << "\"" << cut << "\" is no cut name";
            return true;
        }
        EXPECT_EQ(cut.substr(cut.size() - 3), "...");
        EXPECT_EQ(cut.substr(0, cut.size() - 3), std::string("Bartholomew Fitzgerald").substr(0, cut.size() - 3));
        EXPECT_LE(XDialog::TextExtent(font, cut).x, d.ItemRect(1150).Width());
        return true;
    });
}

TEST_F(AdoptDialogsTest, TheCareAlertNamingAndPledgeBoxesLookAsTheirGoldenPictures)
{
    ASSERT_TRUE(Start());
    // The pledge is dated from the local time: noon of 22 March 2027 (UTC), the 22nd in the test's zone too.
    m_windows.Clock().Set(0, 1805716800);
    for (const char* name : {"Rex", "Tess", "Moss"}) Adopt(name);
    LoadInfo record;
    SafeStringCopy(record.name, "Kovi", sizeof record.name);
    SafeStringCopy(record.displayName, "Dapple", sizeof record.displayName);
    auto info = std::make_unique<KoviInfo>();
    m_script.KeepPictures(true);
    Step(177, XBoxStep::Action::kPress, 1);
    Step(163, XBoxStep::Action::kText, 1102, "Pip");
    Step(163, XBoxStep::Action::kPress, 1);
    Step(164, XBoxStep::Action::kPress, 1);
    EXPECT_TRUE(DoNameAndAdoptPetDialog(record, info.get(), true)) << m_script.Failure();
    m_script.KeepPictures(false);
    EXPECT_STREQ(record.name, "Pip");
    ASSERT_EQ(m_script.Shown().size(), 3u);
    const char* golden[] = {"care_alert_box.png", "naming_box.png", "pledge_box.png"};
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(m_script.Shown()[i].picture) << golden[i];
        palettepng::ExpectGolden(std::string(KOVI_TEST_FIXTURES) + "/Kovi/golden/" + golden[i],
                                 palettepng::Capture(*m_script.Shown()[i].picture));
    }
}

// The naming box refuses a separator typed into a name, and a name too long for a file, with the reason each time,
// as it does a name already taken; the name typed next goes through.
TEST_F(AdoptDialogsTest, TheNamingBoxSaysWhyATypedSeparatorOrATooLongNameIsRefused)
{
    ASSERT_TRUE(Start());
    LoadInfo record;
    SafeStringCopy(record.name, "Kovi", sizeof record.name);
    SafeStringCopy(record.displayName, "Dapple", sizeof record.displayName);
    auto info = std::make_unique<KoviInfo>();
    Step(163, XBoxStep::Action::kText, 1102, "Pi/p");
    Step(176, XBoxStep::Action::kPress, kIdOk);
    Step(163, XBoxStep::Action::kText, 1102, std::string(50, 'a'));
    Step(163, XBoxStep::Action::kPress, 1);
    Step(176, XBoxStep::Action::kPress, kIdOk);
    Step(163, XBoxStep::Action::kText, 1102, "Pip");
    Step(163, XBoxStep::Action::kPress, 1);
    Step(164, XBoxStep::Action::kPress, 1);
    EXPECT_TRUE(DoNameAndAdoptPetDialog(record, info.get(), true)) << m_script.Failure();
    EXPECT_TRUE(m_script.Failure().empty()) << m_script.Failure();
    EXPECT_STREQ(record.name, "Pip");
    int reasons = 0;
    for (const XDialogRecord& box : m_script.Shown())
        if (box.templateId == 176) {
            ++reasons;
            EXPECT_NE(box.text.find("up to 40"), std::string::npos) << box.text;
        }
    EXPECT_EQ(reasons, 2);
}

// Adopting at the counter writes the pet's file with no empty backup beside it, and the screen saver counts the
// new pet at once rather than at the next start.
TEST_F(AdoptDialogsTest, AdoptingAtTheCounterLeavesNoEmptyBackupAndCountsThePetAtOnce)
{
    // A pet reads its tables from the program's own resources.
    ProgramResources program;
    ASSERT_TRUE(program.Loaded());
    StartAndRunClock();
    ASSERT_NE(g_Oberon.SetNextArea("Adoption Center"), nullptr);
    for (int frame = 0; frame < 40; ++frame) Tick();
    const Area* area = g_Oberon.GetCurrentArea();
    ASSERT_TRUE(area && std::strcmp(area->GetName(), "Adoption Center") == 0);
    Sprite_Adpt* counter = Get_g_Adpt();
    ASSERT_NE(counter, nullptr);
    counter->KillKovi();
    ASSERT_TRUE(counter->PickLoadKovi());
    ASSERT_TRUE(counter->LoadKovi(PetModule::kFirstBreedCommand, true, true));
    Step(163, XBoxStep::Action::kText, 1102, "Pip");
    Step(163, XBoxStep::Action::kPress, 1);
    Step(164, XBoxStep::Action::kPress, 1);
    counter->RunAdoptCertificate();
    EXPECT_TRUE(m_script.Failure().empty()) << m_script.Failure();
    ASSERT_EQ(KoviInfo::s_AdoptedPetLoadInfo.GetCount(), 1);
    EXPECT_EQ(Get_SSvGlobals()->mNumAdopted, 1);
    const std::filesystem::path file = m_temp / "user" / "Adopted Kovi" / "Pip.pet";
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_GT(std::filesystem::file_size(file), 0u);
    const std::filesystem::path backup = file.string() + ".bak";
    EXPECT_FALSE(std::filesystem::exists(backup) && std::filesystem::file_size(backup) == 0) << "an empty backup";

    // The new pet leaves the world before the test's adopted list, which owns its record, is emptied.
    for (VrelSprite* sprite : g_Oberon.GetAllSprites())
        if (auto* pet = dynamic_cast<PetSprite*>(sprite)) {
            pet->mPetFlags |= PetSprite::kDontSaveInDestructor;
            pet->SetShouldIBeDeleted(true);
        }
    g_Oberon.FixShouldIBeDeleted();
}

// A pledge line of any length stays on its one line: a long name makes the font smaller, a very long one is cut
// with "...", and a line that fits keeps its font.
TEST_F(AdoptDialogsTest, APledgeLineStaysOnItsLineWhateverTheNames)
{
    platform::FontSpec title = XDialog::Font(true);
    title.pixelHeight = 20;
    const platform::FontSpec body = XDialog::Font();
    const struct {
        const platform::FontSpec& font;
        std::string text;
    } cases[] = {
        {body, "I, Sam, take Pip the Dapple home"},
        {body, "I, Sam, take Bartholomew Fitzgerald Wigglesworth the Dapple home"},
        {title, "Bartholomew Fitzgerald Wigglesworth the Dapple"},
        {body, std::string(200, 'W')},
    };
    const int width = 338; // the pledge's promise lines
    for (const auto& c : cases) {
        std::string text = c.text;
        const platform::FontSpec font = FitPledgeLine(c.font, text, width);
        EXPECT_LE(XDialog::TextExtent(font, text).x, width) << c.text;
        EXPECT_GE(font.pixelHeight, 9) << c.text;
        if (XDialog::TextExtent(c.font, c.text).x <= width) {
            EXPECT_EQ(font.pixelHeight, c.font.pixelHeight) << "a line that fits keeps its font: " << c.text;
            EXPECT_EQ(text, c.text);
        } else if (text != c.text) {
            ASSERT_GE(text.size(), 3u);
            EXPECT_EQ(text.substr(text.size() - 3), "...") << text;
            EXPECT_EQ(c.text.rfind(text.substr(0, text.size() - 3), 0), 0u) << text;
        }
    }
    // The long name's line keeps "the Dapple home" whole at a smaller size.
    std::string named = cases[1].text;
    const platform::FontSpec smaller = FitPledgeLine(body, named, width);
    EXPECT_EQ(named, cases[1].text);
    EXPECT_LT(smaller.pixelHeight, body.pixelHeight);
}

// The pledge stands on its certificate (bitmap 511 of our content), not on the plain face of a box.
TEST_F(AdoptDialogsTest, ThePledgeStandsOnItsCertificate)
{
    ASSERT_TRUE(Start());
    DibBlock dib;
    for (HINSTANCE module : Get_ShlGlobals()->mResourceModules)
        if (dib.empty()) dib = LoadDIBResource(module, 511, false);
    ASSERT_FALSE(dib.empty()) << "our content holds the certificate";
    const std::unique_ptr<XDrawPort> certificate = BitmapFromDib(dib);
    ASSERT_TRUE(certificate && certificate->GetDepth() == 24);
    const XPoint size = certificate->GetSize();
    const uint8_t* middle = certificate->GetBits() + size_t(size.y - 1 - size.y / 2) * certificate->GetRowBytes() +
                            size_t(size.x / 2) * 3;
    LoadInfo record;
    SafeStringCopy(record.name, "Kovi", sizeof record.name);
    SafeStringCopy(record.displayName, "Dapple", sizeof record.displayName);
    auto info = std::make_unique<KoviInfo>();
    m_script.KeepPictures(true);
    Step(163, XBoxStep::Action::kText, 1102, "Pip");
    Step(163, XBoxStep::Action::kPress, 1);
    Step(164, XBoxStep::Action::kPress, 2);
    EXPECT_FALSE(DoNameAndAdoptPetDialog(record, info.get(), true)) << m_script.Failure();
    m_script.KeepPictures(false);
    ASSERT_EQ(m_script.Shown().size(), 2u);
    ASSERT_TRUE(m_script.Shown()[1].picture);
    XDrawPort& pledge = *m_script.Shown()[1].picture;
    const XPoint shown = pledge.GetSize();
    int paper = 0;
    for (int y = 0; y < shown.y; ++y)
        for (int x = 0; x < shown.x; ++x) {
            const uint8_t* p = pledge.GetBits() + size_t(shown.y - 1 - y) * pledge.GetRowBytes() + size_t(x) * 3;
            paper += p[0] == middle[0] && p[1] == middle[1] && p[2] == middle[2];
        }
    EXPECT_GT(paper, shown.x * shown.y / 4) << "most of the pledge is the certificate's paper";
}

TEST_F(AdoptDialogsTest, TheCounterClicksAndItsBreedMenuShowsEachBreedsPicture)
{
    ProgramResources program;
    ASSERT_TRUE(program.Loaded());
    StartAndRunClock();
    ASSERT_NE(g_Oberon.SetNextArea("Adoption Center"), nullptr);
    for (int frame = 0; frame < 5; ++frame) Tick();
    Sprite_Adpt* counter = Get_g_Adpt();
    ASSERT_NE(counter, nullptr);
    EXPECT_TRUE(counter->XSoundPlay(0, XSoundFX(), nullptr).IsValid()) << "the first sound of the counter's list";
    counter->XSoundStopAll();

    // Each breed's item shows its picture when highlighted, and its icon.
    counter->PickKovi(0);
    const XMenu* menu = XMenu::Find(Get_ShlGlobals()->mPopupMenu);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetItemCount(), Sprite_Adpt::OfferedBreeds());
    ASSERT_GT(menu->GetItemCount(), 0);
    for (int i = 0; i < menu->GetItemCount(); ++i) {
        const XMenuItem& item = *menu->ItemAt(i);
        SCOPED_TRACE(item.caption);
        ASSERT_NE(item.checkedBitmap, nullptr);
        EXPECT_EQ(item.checkedBitmap->GetSize(), XPoint(64, 64));
        EXPECT_NE(item.checkedBitmap, item.uncheckedBitmap);
    }
    g_WinMenu->KillMenuIfNeeded();
}

// "Adopt Now" asked for away from the counter is taken at the counter's next frame as a click on its button:
// with no candidate out it says why nothing can be adopted; with one out it starts the naming.
TEST_F(AdoptDialogsTest, AnAdoptNowRequestActsAsTheCountersButton)
{
    ProgramResources program;
    ASSERT_TRUE(program.Loaded());
    StartAndRunClock();
    ASSERT_NE(g_Oberon.SetNextArea("Adoption Center"), nullptr);
    for (int frame = 0; frame < 40; ++frame) Tick();
    Sprite_Adpt* counter = Get_g_Adpt();
    ASSERT_NE(counter, nullptr);
    counter->KillKovi();
    Tick();
    m_script.Shown().clear();
    CDlgGlobals* dlg = Get_DlgGlobals();
    dlg->mAdoptNowPending = true;
    for (int frame = 0; frame < 3 && m_script.Shown().empty(); ++frame) Tick();
    EXPECT_FALSE(dlg->mAdoptNowPending) << "taken once";
    ASSERT_EQ(m_script.Shown().size(), 1u);
    EXPECT_NE(m_script.Shown()[0].text.find("A Kovi needs to be out before you can adopt it."), std::string::npos)
        << m_script.Shown()[0].text;
    Tick();
    EXPECT_EQ(m_script.Shown().size(), 1u) << "once";

    ASSERT_TRUE(counter->PickLoadKovi());
    ASSERT_TRUE(counter->LoadKovi(PetModule::kFirstBreedCommand, true, true));
    m_script.Shown().clear();
    Step(163, XBoxStep::Action::kPress, 2);
    dlg->mAdoptNowPending = true;
    for (int frame = 0; frame < 3 && m_script.Shown().empty(); ++frame) Tick();
    EXPECT_TRUE(m_script.Failure().empty()) << m_script.Failure();
    ASSERT_FALSE(m_script.Shown().empty());
    EXPECT_EQ(m_script.Shown()[0].templateId, 163) << "the naming box of the candidate out";
    EXPECT_EQ(KoviInfo::s_AdoptedPetLoadInfo.GetCount(), 0) << "cancelled";
    counter->KillKovi();
    Tick();
}


// The Options menu's "Adopt Now" is the counter's button from the menu bar: usable at the counter alone, where it
// starts the naming of the candidate out; elsewhere it is greyed and does nothing.
TEST_F(AdoptDialogsTest, TheOptionsMenusAdoptNowPressesTheCountersButtonAtTheCounterAlone)
{
    ProgramResources program;
    ASSERT_TRUE(program.Loaded());
    Sprite_Adpt* counter = EnterAdoptionCenter();
    ASSERT_NE(counter, nullptr);
    XMenu* options = XMenu::Find(m_app.mSubMenus[1]);
    ASSERT_NE(options, nullptr);
    const XMenuItem* item = options->FindItem(IDM_OPTIONS_ADOPTNOW);
    ASSERT_NE(item, nullptr) << "the Options menu holds it";
    EXPECT_EQ(item->caption, "&Adopt Now");
    CDlgGlobals* dlg = Get_DlgGlobals();
    const auto chosen = [&] {
        m_app.OnInitMenuPopup(m_app.mSubMenus[1], 1);
        const bool enabled = options->IsItemEnabled(IDM_OPTIONS_ADOPTNOW);
        m_app.OnMenuCommand(Get_ShlGlobals()->mHwndCurrent, IDM_OPTIONS_ADOPTNOW, 0);
        return enabled;
    };

    ASSERT_TRUE(counter->PickLoadKovi());
    ASSERT_TRUE(counter->LoadKovi(PetModule::kFirstBreedCommand, true, true));
    m_script.Shown().clear();
    Step(163, XBoxStep::Action::kPress, 2);
    EXPECT_TRUE(chosen()) << "usable at the counter";
    for (int frame = 0; frame < 3 && m_script.Shown().empty(); ++frame) Tick();
    EXPECT_TRUE(m_script.Failure().empty()) << m_script.Failure();
    ASSERT_FALSE(m_script.Shown().empty());
    EXPECT_EQ(m_script.Shown()[0].templateId, 163) << "the naming box of the candidate out";
    EXPECT_FALSE(dlg->mAdoptNowPending) << "taken once";
    counter->KillKovi();
    Tick();

    ASSERT_NE(g_Oberon.SetNextArea("Family Room"), nullptr);
    for (int frame = 0; frame < 10; ++frame) Tick();
    m_script.Shown().clear();
    EXPECT_FALSE(chosen()) << "greyed away from the counter";
    EXPECT_FALSE(dlg->mAdoptNowPending) << "nothing waits to press the button when the counter comes back";
}

// The counter makes the scene's pet door as it starts: the door of its own art ("Adpt"), held in the counter's host,
// standing on the floor at the counter's end where the pets' door search finds it, and drawn with the counter.
TEST_F(AdoptDialogsTest, TheCounterMakesThePetDoorOfItsArtAtItsEndForThePetsToFind)
{
    ProgramResources program;
    ASSERT_TRUE(program.Loaded());
    Sprite_Adpt* counter = EnterAdoptionCenter();
    ASSERT_NE(counter, nullptr);
    Sprite_Door* door = counter->GetDoor();
    ASSERT_NE(door, nullptr) << "the counter made its door";
    EXPECT_EQ(door->GetInHost(), static_cast<Host*>(counter)) << "in the counter's host";
    ASSERT_NE(door->GetFilmstrip(), nullptr) << "the door of the counter's own art";
    EXPECT_EQ(door->GetDrawRect().Width(), door->GetFilmstrip()->GetBounds("DoorA").Width());
    const XRect front = counter->GetButton(Sprite_Adpt::eTag0).rect;
    const XRect at = door->GetDrawRect();
    EXPECT_LE(at.right, front.left) << "beside the counter's buttons, not over them";
    EXPECT_GE(at.bottom, counter->GetButton(Sprite_Adpt::eAdoptNow).rect.bottom) << "down on the floor";
    const XRect stage = Get_ShlGlobals()->mShlRect;
    EXPECT_TRUE(stage.Contains(at.GetCenter())) << "on the stage";
    EXPECT_TRUE(counter->GetDrawRect().Contains(at.GetCenter())) << "the counter draws it";

    tlvector<VrelSprite*> doors;
    g_Oberon.GetCurrentArea()->GetHostList(doors, DoorMatch(), kHostAll | kHostClearFirst);
    bool found = false;
    for (VrelSprite* sprite : doors) found = found || sprite == door;
    EXPECT_TRUE(found) << "the pets' door search finds it in the scene";

    // It takes the hand's clicks through the counter, each once: a press on its lock turns the lock, a press on
    // the door opens it.
    CShlGlobals* shell = Get_ShlGlobals();
    const auto press = [&](XPoint at) {
        shell->mCursorHistory[1] = shell->mCursorHistory[0] = at;
        shell->mLeftButtonHistory[1] = false;
        shell->mLeftButtonHistory[0] = true;
        counter->RunClicks();
        shell->mLeftButtonHistory[1] = shell->mLeftButtonHistory[0] = false;
    };
    const bool locked = door->GetLatched();
    ASSERT_FALSE(door->GetLockRect().IsEmpty());
    press(door->GetLockRect().GetCenter());
    EXPECT_NE(door->GetLatched(), locked) << "the lock turned once";
    door->SetLatched(false);
    press(XPoint(at.GetCenter().x, at.bottom - 4));
    EXPECT_EQ(door->GetOpen(), eDoorOpenIn) << "opened by the hand";
}

// The counter shows its art: the board of the edition ("SizeA" plus the run mode), and each button the frame of its
// comment plus its state, which is where the button takes its clicks.
TEST_F(AdoptDialogsTest, TheCounterStandsOnItsArtAndEachButtonOnTheFrameOfItsState)
{
    ProgramResources program;
    ASSERT_TRUE(program.Loaded());
    Sprite_Adpt* counter = EnterAdoptionCenter();
    ASSERT_NE(counter, nullptr);
    const Kovi5Filmstrip* art = counter->GetFilmstrip();
    ASSERT_NE(art, nullptr) << "\\Art\\Sprites\\Adpt\\Adpt.spr";
    const CShlGlobals* g = Get_ShlGlobals();
    const XPoint origin(g->mShlRect.left, g->mShlRect.top);
    const auto placed = [&](int frame) {
        XRect r = art->GetBounds(short(frame));
        r.Offset(origin);
        return r;
    };
    ASSERT_GE(art->GetCommentIndex("SizeA"), 0);
    EXPECT_EQ(art->GetCurrentFrame(), art->GetCommentIndex("SizeA") + g->mRunMode);
    // Drawn where its art is placed, reaching out to the pet door at its end.
    const XRect board = placed(art->GetCurrentFrame());
    ASSERT_NE(counter->GetDoor(), nullptr);
    const XRect door = counter->GetDoor()->GetDrawRect();
    EXPECT_EQ(counter->GetDrawRect(), XRect(std::min(board.left, door.left), std::min(board.top, door.top),
                                            std::max(board.right, door.right), std::max(board.bottom, door.bottom)));
    const char* groups[] = {"ButtA", "ButtB", "ButtC", "ButtD"};
    for (int b = 0; b < Sprite_Adpt::kButtons; ++b) {
        SCOPED_TRACE(groups[b]);
        const int first = art->GetCommentIndex(groups[b]);
        ASSERT_GE(first, 0);
        EXPECT_EQ(counter->GetButtIndex(b), first + counter->GetButton(b).state);
        EXPECT_EQ(counter->GetButton(b).rect, placed(counter->GetButtIndex(b)));
    }
    // Held down, the first name tag shows its pressed frame; moved off it, it stands out again.
    CShlGlobals* shell = Get_ShlGlobals();
    const auto hand = [&](XPoint at, bool down) {
        shell->mCursorHistory[1] = shell->mCursorHistory[0];
        shell->mLeftButtonHistory[1] = shell->mLeftButtonHistory[0];
        shell->mCursorHistory[0] = at;
        shell->mLeftButtonHistory[0] = down;
        counter->RunClicks();
    };
    const XPoint on = counter->GetButton(0).rect.GetCenter(), off(on.x, on.y + 200);
    const std::unique_ptr<XDrawPort> idle = DrawCounter(*counter);
    hand(off, false);
    hand(on, true);
    ASSERT_EQ(counter->GetButton(0).state, 1);
    EXPECT_EQ(counter->GetButtIndex(0), art->GetCommentIndex("ButtA") + 1);
    EXPECT_FALSE(SamePixels(*idle, *DrawCounter(*counter), counter->GetButton(0).rect)) << "pressed in";
    hand(off, true);
    EXPECT_TRUE(SamePixels(*idle, *DrawCounter(*counter), counter->GetButton(0).rect)) << "the pointer off it";
    hand(off, false);
    EXPECT_EQ(counter->GetButton(0).state, 0);
}

// The stage redraws the counter piece by piece where pets cross it: a piece through a button's caption leaves the
// rest of the button as it was.
TEST_F(AdoptDialogsTest, EachButtonDrawnInAPieceLeavesEverythingOutsideThePieceAlone)
{
    ProgramResources program;
    ASSERT_TRUE(program.Loaded());
    Sprite_Adpt* counter = EnterAdoptionCenter();
    ASSERT_NE(counter, nullptr);
    const XRect stage(0, 0, 1280, 1024);
    const CXRGBColor ground(20, 40, 60);
    XDrawPort port, blank;
    for (XDrawPort* p : {&port, &blank}) {
        p->XInitPort(&stage, 24, false, true, false);
        p->XFillRect(stage, ground);
    }
    XRect where = counter->GetDrawRect();
    for (int b = 0; b < Sprite_Adpt::kButtons; ++b) {
        SCOPED_TRACE(b);
        const XRect button = counter->GetButton(b).rect;
        ASSERT_FALSE(button.IsEmpty());
        // Thin strips, across and down, cut through the caption somewhere.
        std::vector<XRect> pieces;
        for (int top = button.top; top < button.bottom; top += 3) pieces.emplace_back(button.left, top, button.right, top + 3);
        for (int left = button.left; left < button.right; left += 5)
            pieces.emplace_back(left, button.top, left + 5, button.bottom);
        for (const XRect& piece : pieces) {
            port.XFillRect(button, ground);
            XRect clip = piece;
            counter->Draw(&clip, &where, &port, EStackDraw(0));
            for (int y = button.top; y < button.bottom; ++y) {
                const size_t row = size_t(stage.bottom - 1 - y);
                for (int x = button.left; x < button.right; ++x) {
                    if (piece.Contains(XPoint(x, y))) continue;
                    ASSERT_EQ(std::memcmp(port.GetBits() + row * port.GetRowBytes() + size_t(x) * 3,
                                          blank.GetBits() + row * blank.GetRowBytes() + size_t(x) * 3, 3),
                              0)
                        << "at " << x << "," << y << " drawing " << piece.left << "," << piece.top << " to "
                        << piece.right << "," << piece.bottom;
                }
            }
        }
    }
}

// A name tag with a candidate shows the icon of its species and sex (female cat, male cat, female dog, male dog) in
// the bed of its tag, the female cat's size; a tag without one shows none.
TEST_F(AdoptDialogsTest, ANameTagShowsTheIconOfItsCandidatesSpeciesAndSex)
{
    ProgramResources program;
    ASSERT_TRUE(program.Loaded());
    Sprite_Adpt* counter = EnterAdoptionCenter();
    ASSERT_NE(counter, nullptr);
    const struct {
        bool dog, female;
        Sprite_Adpt::EIcon icon;
        const char* art;
    } cases[] = {
        {false, true, Sprite_Adpt::eCatFemale, "\\Art\\Sprites\\Adpt\\AdptIcon_CatF.spr"},
        {false, false, Sprite_Adpt::eCatMale, "\\Art\\Sprites\\Adpt\\AdptIcon_CatM.spr"},
        {true, true, Sprite_Adpt::eDogFemale, "\\Art\\Sprites\\Adpt\\AdptIcon_DogF.spr"},
        {true, false, Sprite_Adpt::eDogMale, "\\Art\\Sprites\\Adpt\\AdptIcon_DogM.spr"},
    };
    Kovi5Filmstrip femaleCat(nullptr);
    ASSERT_TRUE(femaleCat.LoadFilmstrip(cases[0].art));
    const XRect iconSize = femaleCat.GetBounds(short(0));
    const std::unique_ptr<XDrawPort> empty = DrawCounter(*counter);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.art);
        const int command = BreedCommand(c.dog);
        ASSERT_GE(command, 0) << "our catalogue holds a breed of each species";
        for (int tag = 0; tag < Sprite_Adpt::kTags; ++tag) {
            counter->KillKovi();
            g_Oberon.FixShouldIBeDeleted();
            if (tag == 1) {
                ASSERT_TRUE(counter->LoadKovi(command, true, true)) << "the first tag taken";
            }
            ASSERT_TRUE(counter->LoadKovi(command, true, true));
            PetSprite* pet = counter->GetTagPet(tag);
            ASSERT_NE(pet, nullptr);
            pet->GetKoviInfo()->isFemale = c.female ? 1 : 0;
            EXPECT_EQ(Sprite_Adpt::IconFor(*pet), c.icon);
            const XRect at = counter->GetIconRect(tag);
            EXPECT_EQ(at.Width(), iconSize.Width());
            EXPECT_EQ(at.Height(), iconSize.Height());
            XRect within;
            within.Intersect(at, counter->GetButton(tag).rect);
            EXPECT_EQ(within, at) << "on its name tag";
            // Drawing the expected icon over the counter changes nothing there: the counter drew that icon.
            const std::unique_ptr<XDrawPort> shown = DrawCounter(*counter);
            const std::unique_ptr<XDrawPort> again = DrawCounter(*counter);
            Kovi5Filmstrip icon(nullptr);
            ASSERT_TRUE(icon.LoadFilmstrip(c.art));
            XRect place = at;
            icon.DrawFilmstripImage(0, again.get(), &place, nullptr, 253);
            EXPECT_TRUE(SamePixels(*shown, *again, at));
            EXPECT_FALSE(SamePixels(*shown, *empty, at)) << "the empty tag shows no icon";
            if (tag == 0) {
                EXPECT_TRUE(SamePixels(*shown, *empty, counter->GetIconRect(1))) << "the other tag shows none";
            }
        }
    }
    counter->KillKovi();
    g_Oberon.FixShouldIBeDeleted();
}

// Adopting sets the record up as the pet's own: its "returned" byte (the record's first flag byte) cleared, a new
// stamp from the performance counter, and a pet of a breed with flag bit 3 marked as one that cannot breed.
TEST_F(AdoptDialogsTest, AdoptingClearsTheReturnedByteStampsTheRecordAndMarksABreedWithBit3)
{
    ProgramResources program;
    ASSERT_TRUE(program.Loaded());
    Sprite_Adpt* counter = EnterAdoptionCenter();
    ASSERT_NE(counter, nullptr);
    ASSERT_TRUE(counter->LoadKovi(PetModule::kFirstBreedCommand, true, true));
    ASSERT_TRUE(counter->LoadKovi(PetModule::kFirstBreedCommand, true, true));
    const bool bit3[Sprite_Adpt::kTags] = {false, true};
    for (int tag = 0; tag < Sprite_Adpt::kTags; ++tag) {
        PetSprite* pet = counter->GetTagPet(tag);
        ASSERT_NE(pet, nullptr);
        KoviInfo* record = pet->GetKoviInfo();
        record->headerFlag = 1;
        record->instanceStamp = 4242;
        record->isNeutered = 0;
        if (bit3[tag]) pet->GetLoadInfo().flags |= 0x8;
        else pet->GetLoadInfo().flags &= ~0x8u;
    }
    Step(163, XBoxStep::Action::kText, 1102, "Pip");
    Step(163, XBoxStep::Action::kPress, 1);
    Step(164, XBoxStep::Action::kPress, 1);
    Step(163, XBoxStep::Action::kText, 1102, "Tam");
    Step(163, XBoxStep::Action::kPress, 1);
    Step(164, XBoxStep::Action::kPress, 1);
    counter->RunAdoptCertificate();
    EXPECT_TRUE(m_script.Failure().empty()) << m_script.Failure();
    ASSERT_EQ(KoviInfo::s_AdoptedPetLoadInfo.GetCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const KoviInfo& record = *KoviInfo::s_AdoptedPetKoviInfo[i].get();
        SCOPED_TRACE(KoviInfo::s_AdoptedPetLoadInfo[i].name);
        EXPECT_EQ(record.headerFlag, 0);
        EXPECT_NE(record.instanceStamp, 0);
        EXPECT_NE(record.instanceStamp, 4242);
        EXPECT_EQ(record.isNeutered, bit3[i] ? 1 : 0);
    }
    EXPECT_NE(KoviInfo::s_AdoptedPetKoviInfo[0].get()->instanceStamp,
              KoviInfo::s_AdoptedPetKoviInfo[1].get()->instanceStamp);
    SendPetsAway();
}

} // namespace
} // namespace shelltest
