// Photos of the pets out in a scene: the snap buttons that follow the pets out, the boxes that say why no photo
// is taken, auto save into the photo folder (never over a file there), the free-space check, saves cut short,
// the photo reached by the Space key, and postcards (the size limit, the photo's moves, the card's layers).
#include "Kovi/shell/ShellFixture.h"

#include "Engine/core/XStrings.h"
#include "Engine/ui/XFileChooser.h"
#include "Kovi/dialogs/PhotoDialog.h"
#include "Kovi/dialogs/Wintrfce.h"
#include "Kovi/toys/Sprite_Pict.h"
#include "Kovi/world/Area.h"
#include "Platform/DiskSpace.h"
#include "Support/GoldenPicture.h"
#include "Support/JpegMaker.h"
#include "Support/TestBreed.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>

namespace shelltest {
namespace {

// A 24-bit DIB of one colour.
DibBlock Solid(int width, int height, uint8_t red, uint8_t green, uint8_t blue)
{
    // Fields left unset keep the header type's own defaults, so only the size, depth and image
    // size are filled in here.
    XBitmapInfoHeader header;
    header.biWidth = width;
    header.biHeight = height;
    header.biBitCount = 24;
    // DIB rows are padded to a multiple of four bytes: a 433 pixel row has 1299 bytes of colour
    // and takes 1300. ColourAt and the postcard test repeat this sum, so the three must agree.
    const size_t rowBytes = (size_t(width) * 3 + 3) & ~size_t(3);
    header.biSizeImage = uint32_t(rowBytes * size_t(height));
    DibBlock dib(sizeof header + header.biSizeImage, 0);
    std::memcpy(dib.data(), &header, sizeof header);
    // With one colour throughout, it makes no difference that the rows are stored from the bottom
    // up.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = dib.data() + sizeof header + size_t(y) * rowBytes + size_t(x) * 3;
            // A 24-bit DIB stores each pixel as blue, green, red, so the arguments go in
            // backwards.
            p[0] = blue, p[1] = green, p[2] = red;
        }
    return dib;
}

// The colour at (x, y) of a 24-bit DIB, counted from its top row, as 0xRRGGBB.
uint32_t ColourAt(const DibBlock& dib, int x, int y)
{
    XBitmapInfoHeader header;
    std::memcpy(&header, dib.data(), sizeof header);
    const size_t rowBytes = (size_t(header.biWidth) * 3 + 3) & ~size_t(3);
    // The last stored row is the top one, so row y from the top sits at height - 1 - y in memory.
    const uint8_t* p = dib.data() + sizeof header + size_t(header.biHeight - 1 - y) * rowBytes + size_t(x) * 3;
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// A BMP file written by hand: 8 bits with a grey colour table, or 24 bits; `compression` marks it run-length coded.
std::string PhotoDialogBmp(int width, int height, int bits, uint32_t compression = 0)
{
    // One byte a pixel for 8 bits and three for 24, padded to four: 50 pixels at 8 bits take 52
    // bytes a row.
    const size_t rowBytes = (size_t(width) * size_t(bits / 8) + 3) & ~size_t(3);
    // 256 colours of four bytes each. A 100 x 70 picture at 8 bits is thus 54 + 1024 + 7000 = 8078
    // bytes long, which is what the "too short" case below cuts down.
    const size_t table = bits == 8 ? 1024 : 0;
    std::string out(54 + table + rowBytes * size_t(height), '\0');
    // Writes a 32-bit value low byte first, as the BMP format wants, whatever the byte order of
    // the machine.
    auto put = [&out](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + size_t(i)] = char(uint8_t(v >> (8 * i)));
    };
    out[0] = 'B', out[1] = 'M';
    put(2, uint32_t(out.size()));
    put(10, uint32_t(54 + table));
    put(14, 40);
    put(18, uint32_t(width));
    put(22, uint32_t(height));
    // Planes and bit depth are 16-bit fields. Their values fit the low byte, and the high byte is
    // already zero from the fill above.
    out[26] = 1;
    out[28] = char(bits);
    put(30, compression);
    // Red, green and blue get the same value, which makes the grey ramp. The fourth byte of each
    // entry is reserved and stays zero.
    for (size_t i = 0; i < table / 4; ++i) out[54 + 4 * i] = out[55 + 4 * i] = out[56 + 4 * i] = char(i);
    // The pixels depend on nothing but their position, so two calls with the same arguments give
    // the same bytes. The copy tests rely on this when they call the function again to get the
    // expected file.
    for (size_t i = 54 + table; i < out.size(); ++i) out[i] = char(i * 7);
    return out;
}

// Gives a string rather than a byte vector so that tests can compare a file directly with a
// literal.
std::string FileBytes(const fs::path& path)
{
    const std::vector<uint8_t> bytes = testfiles::ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// Runs the shell in the Family Room with auto save off and no boxes on record. Tests add pets with
// AddPet, ask for a photo, then look at the photo box, the boxes recorded by m_script and the
// files under Pix().
class PhotoTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        StartAndRunClock();
        GoTo("Family Room");
        // With auto save off a photo goes to the box. Tests that want files in the folder turn it
        // on themselves.
        Get_ShlGlobals()->mAutoSavePhotos = false;
        // Drops any box shown during start-up, so that the checks on Shown() see only what the
        // test itself caused.
        m_script.Shown().clear();
    }
    void TearDown() override
    {
        // Takes away the source a test may have set with KeepFree, which would otherwise go on
        // answering for later tests in the same process.
        platform::SetFreeSpaceSource({});
        DestroyPhotoDialogs();
        // Pets go before the holders they may have been put into, and both go while the shell they
        // belong to is still up.
        m_pets.clear();
        m_holders.clear();
        ShellTest::TearDown();
    }
    void GoTo(const char* scene)
    {
        g_Oberon.SetNextArea(scene);
        g_Oberon.RunTransitions();
        // A failed ASSERT leaves only this helper, not the test that called it. The test carries
        // on in the wrong scene, but is still marked as failed.
        ASSERT_TRUE(g_Oberon.GetCurrentArea());
        ASSERT_STREQ(g_Oberon.GetCurrentArea()->GetName(), scene);
    }
    // Puts a visible pet into the current scene, so GoTo must come first. The reference stays good
    // when more pets are added, because the vector moves its pointers and not the pets; it ends
    // with pop_back or clear.
    TestBreed<>& AddPet(const char* name, int16_t id, const XRect& rect)
    {
        m_pets.push_back(std::make_unique<TestBreed<>>());
        TestBreed<>& pet = *m_pets.back();
        std::strncpy(pet.GetLoadInfo().name, name, sizeof pet.GetLoadInfo().name - 1);
        pet.SetSessionID(id);
        pet.SetDrawRect(rect);
        g_Oberon.MoveVrelToHost(pet, *g_Oberon.GetCurrentArea(), -1);
        return pet;
    }
    // A sprite of the scene that holds whatever is put into it.
    VrelSprite& AddHolder()
    {
        m_holders.push_back(std::make_unique<VrelSprite>());
        VrelSprite& holder = *m_holders.back();
        holder.InitHost(eOpenAll, false, 0);
        holder.SetDrawRect(XRect(600, 300, 700, 400));
        g_Oberon.MoveVrelToHost(holder, *g_Oberon.GetCurrentArea(), -1);
        return holder;
    }
    // The folder on disk behind names that begin with \KoviPix\, the form that OpenDIB and the
    // picture frames take.
    fs::path Pix() const { return m_temp / "user" / "KoviPix"; }
    std::string String(int id)
    {
        // Looks the text up instead of repeating it in the tests, so that rewording a string does
        // not break them.
        char text[1024];
        GetKoviString(id, text, sizeof text);
        return text;
    }
    // The text of the last box shown, or empty.
    std::string LastBoxText() const { return m_script.Shown().empty() ? "" : m_script.Shown().back().text; }
    void KeepFree(uint64_t bytes)
    {
        // The number is captured by value because the source outlives this call. It gives the same
        // answer for every folder until the next KeepFree or TearDown.
        platform::SetFreeSpaceSource([bytes](const fs::path&) { return std::optional<uint64_t>(bytes); });
    }

    // The test owns the pets, so removing one here is how it makes a pet go away.
    std::vector<std::unique_ptr<TestBreed<>>> m_pets;
    std::vector<std::unique_ptr<VrelSprite>> m_holders;
};

TEST_F(PhotoTest, TheSnapButtonsFollowThePetsThatAreOut)
{
    struct Case {
        int pets;
        bool again, other, both;
    };
    // One pet can only be photographed again; from two on, the other pet and both together are on
    // offer too. Three pets must give the same buttons as two.
    for (const Case c : {Case{1, true, false, false}, Case{2, true, true, true}, Case{3, true, true, true}}) {
        // The last case's box and pets must go first, or its pets would be counted with the new
        // ones.
        DestroyPhotoDialogs();
        m_pets.clear();
        // Each pet is 100 wide and starts 150 after the one before, at 100, 250 and 400, so that
        // they don't overlap.
        for (int i = 0; i < c.pets; ++i) AddPet("Pet", int16_t(3000 + i), XRect(100 + 150 * i, 300, 200 + 150 * i, 400));
        DoPhotoDialog(ePhotoSubject);
        XDialog* box = GetPhotoDialog();
        ASSERT_TRUE(box) << c.pets << " pets";
        EXPECT_EQ(box->IsItemEnabled(kPhotoAgain), c.again) << c.pets << " pets";
        EXPECT_EQ(box->IsItemEnabled(kPhotoOther), c.other) << c.pets << " pets";
        EXPECT_EQ(box->IsItemEnabled(kPhotoBoth), c.both) << c.pets << " pets";
        // The globals must name the window of this very box, since the notice in the next test is
        // posted to that handle.
        EXPECT_EQ(Get_DlgGlobals()->mPhotoDialog, box->HostWindow());
        EXPECT_TRUE(Get_DlgGlobals()->mPhotoDialogUp);
    }
}

TEST_F(PhotoTest, APetGoingAwayGreysTheButtonsButKeepsThePhoto)
{
    AddPet("Rex", 3000, XRect(100, 300, 200, 400));
    AddPet("Tib", 3001, XRect(300, 300, 380, 380));
    DoPhotoDialog(ePhotoAllPets);
    XDialog* box = GetPhotoDialog();
    ASSERT_TRUE(box);
    // A copy of the photo, so that the comparison at the end would notice a retake.
    const DibBlock before = CurrentPhoto();
    EXPECT_TRUE(box->IsItemEnabled(kPhotoBoth));

    // Tib goes and Rex stays, which leaves one pet out and should give the buttons of the one-pet
    // case above.
    m_pets.pop_back();
    // Posted by hand, as the notice that the pets have changed. It is only queued here, so the
    // buttons are checked after PumpPending has delivered it.
    Windows().PostMessage(Get_DlgGlobals()->mPhotoDialog, platform::kMsgPrivateFirst, platform::kPrivateMarker, 0);
    PumpPending();
    EXPECT_TRUE(box->IsItemEnabled(kPhotoAgain));
    EXPECT_FALSE(box->IsItemEnabled(kPhotoOther));
    EXPECT_FALSE(box->IsItemEnabled(kPhotoBoth));
    EXPECT_EQ(CurrentPhoto(), before) << "the notice never retakes the photo";
}

TEST_F(PhotoTest, WithNothingToPhotographABoxSaysWhyAndNothingIsTaken)
{
    struct Case {
        const char* what;
        const char* scene;
        int pets;       // out in the scene, visible
        int hidden;     // inside something
        int unphotable; // not shown in photos
        int error;
    };
    // A pet that is hidden and one that is kept out of photos give the same error. In the adoption
    // centre a visible pet is out, so the refusal there can only come from the scene.
    for (const Case c : {Case{"no pet", "Family Room", 0, 0, 0, kErrNoPetToPhotograph},
                         Case{"one inside something", "Family Room", 0, 1, 0, kErrAllPetsHidden},
                         Case{"one not shown in photos", "Family Room", 0, 0, 1, kErrAllPetsHidden},
                         Case{"adoption centre", "Adoption Center", 1, 0, 0, kErrNoPhotosHere}}) {
        DestroyPhotoDialogs();
        m_pets.clear();
        m_holders.clear();
        GoTo(c.scene);
        for (int i = 0; i < c.pets; ++i) AddPet("Pet", int16_t(3000 + i), XRect(100, 300, 200, 400));
        for (int i = 0; i < c.hidden; ++i) {
            // The pet first enters the scene like any other and is then moved into a holder whose
            // rectangle encloses its own, which makes it present but not visible.
            TestBreed<>& pet = AddPet("Hidden", int16_t(3100 + i), XRect(620, 320, 680, 380));
            g_Oberon.MoveVrelToHost(pet, AddHolder(), -1);
        }
        for (int i = 0; i < c.unphotable; ++i) AddPet("Shy", int16_t(3200 + i), XRect(100, 300, 200, 400)).SetPhotable(false);
        // Auto save is on so that a photo taken by mistake would show up as kovi0.bmp. The check
        // for no photo box covers the other way out.
        Get_ShlGlobals()->mAutoSavePhotos = true;
        // Cleared after the scene change and the pets, so that the box found below comes from
        // DoPhotoDialog.
        m_script.Shown().clear();
        DoPhotoDialog(ePhotoSubject);
        ASSERT_FALSE(m_script.Shown().empty()) << c.what;
        EXPECT_NE(LastBoxText().find(String(kErrorStringBase + c.error)), std::string::npos) << c.what << ": " << LastBoxText();
        EXPECT_FALSE(GetPhotoDialog()) << c.what;
        EXPECT_FALSE(fs::exists(Pix() / "kovi0.bmp")) << c.what;
    }
}

TEST_F(PhotoTest, AutoSaveTakesTheFirstFreeNumberAndNeverReplacesAPhoto)
{
    AddPet("Rex", 3000, XRect(100, 300, 200, 400));
    fs::create_directories(Pix());
    // Plain text instead of a picture: any write to this file, even of a valid photo, would change
    // what is read back.
    testfiles::WriteFile(Pix() / "kovi1.bmp", "the user's own kovi1");
    Get_ShlGlobals()->mAutoSavePhotos = true;

    DoPhotoDialog(ePhotoSubject);
    EXPECT_TRUE(m_script.Shown().empty()) << LastBoxText();
    EXPECT_FALSE(GetPhotoDialog()) << "an auto-saved photo opens no box";
    ASSERT_TRUE(fs::exists(Pix() / "kovi0.bmp"));
    EXPECT_FALSE(OpenDIB("\\KoviPix\\kovi0.bmp").empty()) << "a whole BMP";
    EXPECT_EQ(FileBytes(Pix() / "kovi1.bmp"), "the user's own kovi1");

    // Now kovi0 is our own photo and kovi1 the user's, so the search has to pass both and settle
    // on kovi2.
    DoPhotoDialog(ePhotoSubject);
    EXPECT_TRUE(fs::exists(Pix() / "kovi2.bmp")) << "kovi1 is taken, so the next goes on";
    EXPECT_EQ(FileBytes(Pix() / "kovi1.bmp"), "the user's own kovi1");

    // A name that turns up between the search and the write is never written over.
    std::error_code failure;
    // Calls the save directly with a name that exists, since the gap between search and write
    // can't be hit from outside. Without leave to replace, the save must fail and report
    // file_exists.
    EXPECT_FALSE(SavePhotoFile(Pix() / "kovi1.bmp", Solid(4, 4, 1, 2, 3), false, &failure));
    EXPECT_EQ(failure, std::errc::file_exists);
    EXPECT_EQ(FileBytes(Pix() / "kovi1.bmp"), "the user's own kovi1");
}

TEST_F(PhotoTest, AutoSaveAtTheLimitWarnsAndOpensTheBoxInstead)
{
    AddPet("Rex", 3000, XRect(100, 300, 200, 400));
    // A small limit is quickly filled: kovi0 to kovi2 use it up, and kovi3 is the name the next
    // photo would have had.
    Get_DlgGlobals()->mMaxAutoSavePhotos = 3;
    fs::create_directories(Pix());
    for (int n = 0; n < 3; ++n) testfiles::WriteFile(Pix() / ("kovi" + std::to_string(n) + ".bmp"), "kept");
    Get_ShlGlobals()->mAutoSavePhotos = true;

    DoPhotoDialog(ePhotoSubject);
    ASSERT_FALSE(m_script.Shown().empty());
    EXPECT_NE(LastBoxText().find("You cannot Auto Save more than 4 Kovi 5 photos."), std::string::npos) << LastBoxText();
    EXPECT_TRUE(GetPhotoDialog()) << "the photo waits in the box";
    EXPECT_FALSE(CurrentPhoto().empty());
    EXPECT_FALSE(fs::exists(Pix() / "kovi3.bmp"));
}

TEST_F(PhotoTest, ThePartsOfSavesKilledInAnEarlierRunAreClearedAtTheNextSaveAndNothingElse)
{
    fs::create_directories(Pix() / "Frames");
    struct Left {
        fs::path path;
        bool earlier; // written before this run began
        bool cleared;
    };
    // A part is named with a dot, the picture's file name, a hexadecimal suffix and .tmp. Each
    // file that must stay breaks just one condition, or is no part at all, so a rule that became
    // too loose would show which one it was.
    const std::vector<Left> files = {
        {Pix() / ".kovi0.bmp.3fa01c2.tmp", true, true},
        {Pix() / ".My Photo.bmp.1b.tmp", true, true},
        {Pix() / "Frames" / ".Garden.bmp.c0ffee.tmp", true, true},
        {Pix() / ".kovi1.bmp.77a.tmp", false, false},     // a save of another copy running now
        {Pix() / "notes.tmp", true, false},               // the user's
        {Pix() / ".kovi2.bmp.zz9.tmp", true, false},      // not a suffix of ours
        {Pix() / ".kovi3.pet.2a.tmp", true, false},       // not a picture's
        {Pix() / "kovi4.bmp", true, false},
    };
    for (const Left& f : files) {
        testfiles::WriteFile(f.path, "part of a picture");
        // An hour back puts the file before the start of this run, as long as the run itself is
        // younger than that. The other file keeps the present time.
        if (f.earlier) fs::last_write_time(f.path, fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
    AddPet("Rex", 3000, XRect(100, 300, 200, 400));
    Get_ShlGlobals()->mAutoSavePhotos = true;
    // One auto save is enough to clear the folder and its Frames subfolder. The photo still gets
    // the number 0, because a leftover part does not hold that name.
    DoPhotoDialog(ePhotoSubject);
    EXPECT_TRUE(fs::exists(Pix() / "kovi0.bmp"));
    for (const Left& f : files) EXPECT_EQ(fs::exists(f.path), !f.cleared) << f.path.filename();
}

TEST_F(PhotoTest, TooLittleFreeSpaceWritesNothing)
{
    fs::create_directories(Pix());
    testfiles::WriteFile(Pix() / "old.bmp", "old picture");
    struct Case {
        uint64_t freeBytes;
        bool written;
    };
    // The limit is 512K and is itself enough. The middle case, 524287 bytes, is one byte short and
    // is reported as 511K, rounded down. The case that succeeds must stay last, because it
    // replaces old.bmp, whose text the refused cases compare.
    for (const Case c : {Case{0, false}, Case{511 * 1024 + 1023, false}, Case{512 * 1024, true}}) {
        KeepFree(c.freeBytes);
        m_script.Shown().clear();
        // Removed each time so that new.bmp is a fresh name for the save that may not replace.
        fs::remove(Pix() / "new.bmp");
        EXPECT_EQ(SavePhotoFile(Pix() / "new.bmp", Solid(8, 8, 9, 9, 9), false), c.written) << c.freeBytes;
        EXPECT_EQ(fs::exists(Pix() / "new.bmp"), c.written) << c.freeBytes;
        EXPECT_EQ(SavePhotoFile(Pix() / "old.bmp", Solid(8, 8, 9, 9, 9), true), c.written) << c.freeBytes;
        if (!c.written) {
            EXPECT_EQ(FileBytes(Pix() / "old.bmp"), "old picture") << c.freeBytes;
            // One box for each of the two refused saves, the new file and the replacement.
            ASSERT_EQ(m_script.Shown().size(), 2u) << c.freeBytes;
            const std::string kilobytes = "There is only " + std::to_string(c.freeBytes / 1024) + "K of free space";
            EXPECT_NE(LastBoxText().find(kilobytes), std::string::npos) << LastBoxText();
        } else {
            EXPECT_TRUE(m_script.Shown().empty()) << LastBoxText();
            EXPECT_FALSE(OpenDIB("\\KoviPix\\old.bmp").empty());
        }
    }
}

TEST_F(PhotoTest, TheSpaceKeyTakesAPhotoIntoThePhotoFolder)
{
    AddPet("Rex", 3000, XRect(100, 300, 200, 400));
    Get_ShlGlobals()->mAutoSavePhotos = true;
    // Held over a frame tick: letting go before the next frame takes no photo.
    Windows().PostMessage(MainWindow(), platform::kMsgKeyDown, platform::kKeySpace, 0);
    // Delivers the key press before the frame runs, so that the tick finds the key down.
    PumpPending();
    Tick();
    Windows().PostMessage(MainWindow(), platform::kMsgKeyUp, platform::kKeySpace, 0);
    // One more frame after the release gives a second photo the chance to appear, which is what
    // the check for kovi1 is there to catch.
    Tick();
    EXPECT_TRUE(fs::exists(Pix() / "kovi0.bmp"));
    EXPECT_FALSE(fs::exists(Pix() / "kovi1.bmp")) << "one press, one photo";

    // Without auto save the photo shows in the box; Space there presses its snap button.
    Get_ShlGlobals()->mAutoSavePhotos = false;
    // Held over a frame tick: letting go before the next frame takes no photo.
    Windows().PostMessage(MainWindow(), platform::kMsgKeyDown, platform::kKeySpace, 0);
    PumpPending();
    Tick();
    Windows().PostMessage(MainWindow(), platform::kMsgKeyUp, platform::kKeySpace, 0);
    Tick();
    ASSERT_TRUE(GetPhotoDialog());
    EXPECT_FALSE(CurrentPhoto().empty());
}

// A tap shorter than a frame (down and up before the next tick) takes one photo too, in movie mode as well.
TEST_F(PhotoTest, ASpaceTapBetweenTwoFramesTakesOnePhoto)
{
    AddPet("Rex", 3000, XRect(100, 300, 200, 400));
    Get_ShlGlobals()->mAutoSavePhotos = true;
    // Both passes share one folder. The first leaves kovi0, so the pass in movie mode must add
    // kovi1 and stop short of kovi2.
    for (const bool movie : {false, true}) {
        SCOPED_TRACE(movie ? "movie mode" : "one photo a press");
        Get_ShlGlobals()->mCameraMovieMode = movie;
        const std::string next = movie ? "kovi1.bmp" : "kovi0.bmp";
        const std::string after = movie ? "kovi2.bmp" : "kovi1.bmp";
        Windows().PostMessage(MainWindow(), platform::kMsgKeyDown, platform::kKeySpace, 0);
        // Both messages wait in the queue before anything is pumped, so the key is already up
        // again when the first frame runs.
        Windows().PostMessage(MainWindow(), platform::kMsgKeyUp, platform::kKeySpace, 0);
        PumpPending();
        Tick();
        // A second frame, so that a tap which was not used up by the first photo would take
        // another and fail the check below.
        Tick();
        EXPECT_TRUE(fs::exists(Pix() / next));
        EXPECT_FALSE(fs::exists(Pix() / after)) << "one tap, one photo";
    }
}

TEST_F(PhotoTest, SavingFromTheBoxWritesTheChosenFileAndClosesIt)
{
    AddPet("Rex", 3000, XRect(100, 300, 200, 400));
    DoPhotoDialog(ePhotoSubject);
    XDialog* box = GetPhotoDialog();
    ASSERT_TRUE(box);
    // Copied before the save, because the box closes and the file has to be compared with what it
    // showed.
    const DibBlock photo = CurrentPhoto();
    // The answers to the file chooser are queued before Save is pressed, since the chooser opens
    // and is answered inside Press. They run in order: first the name is typed, then the chooser
    // is confirmed.
    XBoxStep name;
    name.templateId = kFileChooserTemplate, name.action = XBoxStep::Action::kText;
    name.controlId = kFileChooserName, name.value = "Rex at home";
    m_script.AddStep(name);
    XBoxStep ok;
    ok.templateId = kFileChooserTemplate, ok.controlId = 1;
    m_script.AddStep(ok);
    box->Press(kPhotoSave);
    // A scripted step that found no matching box or control is reported here, which explains a
    // missing file better than the next check would.
    EXPECT_TRUE(m_script.Failure().empty()) << m_script.Failure();
    // The name was typed without an ending and the save added .bmp. Reading the file back must
    // give the same header and pixels as the photo in the box.
    EXPECT_EQ(OpenDIB("\\KoviPix\\Rex at home.bmp"), photo);
    EXPECT_FALSE(GetPhotoDialog());
    EXPECT_FALSE(Get_DlgGlobals()->mPhotoDialogUp);
    EXPECT_EQ(Get_DlgGlobals()->mPhotoDialog, 0u);
}

TEST_F(PhotoTest, OnlyAPhotoThatFitsTheCardBecomesAPostcard)
{
    struct Case {
        int width, height;
        bool opens;
    };
    // The card is 432 x 306. A photo of exactly that size fits, while one pixel more in either
    // direction is refused, even when the other side is small.
    for (const Case c : {Case{432, 306, true}, Case{433, 100, false}, Case{100, 307, false}}) {
        DestroyPhotoDialogs();
        m_script.Shown().clear();
        // Shows a made-up photo without any pet, so that its size can be chosen to the pixel.
        ShowPhotoInDialog(Solid(c.width, c.height, 200, 10, 10));
        ASSERT_TRUE(GetPhotoDialog());
        GetPhotoDialog()->Press(kPhotoPostcards);
        EXPECT_EQ(GetPostcardsDialog() != nullptr, c.opens) << c.width << " x " << c.height;
        if (!c.opens) {
            EXPECT_NE(LastBoxText().find(String(8355)), std::string::npos) << LastBoxText();
        }
    }
}

TEST_F(PhotoTest, TheBoxesLookAsTheirGoldenPictures)
{
    Get_ShlGlobals()->mPhotoHasBackground = true;
    // The size and colour of this photo are part of both golden pictures, so changing them means
    // making the pictures anew.
    ShowPhotoInDialog(Solid(120, 90, 40, 140, 220));
    ASSERT_TRUE(GetPhotoDialog());
    palettepng::ExpectGolden(std::string(KOVI_TEST_FIXTURES) + "/Kovi/golden/photo_box.png",
                             palettepng::Capture(*GetPhotoDialog()->Picture()));
    // The postcard box is opened from the photo box, so its golden picture depends on the same
    // photo.
    GetPhotoDialog()->Press(kPhotoPostcards);
    ASSERT_TRUE(GetPostcardsDialog());
    palettepng::ExpectGolden(std::string(KOVI_TEST_FIXTURES) + "/Kovi/golden/postcards_box.png",
                             palettepng::Capture(*GetPostcardsDialog()->Picture()));
}

// A picture frame on its own, given pictures as the load-picture box gives them.
class PictureFrameTest : public PhotoTest {
protected:
    Sprite_Pict& Frame()
    {
        m_frames.push_back(std::make_unique<Sprite_Pict>());
        Sprite_Pict& frame = *m_frames.back();
        std::strncpy(frame.GetLoadInfo().name, "Frame", sizeof frame.GetLoadInfo().name - 1);
        // The frame is already in the vector, so the first one gets 41, the next 42, and after a
        // clear the count starts at 41 again. The test of the next start relies on that 41.
        frame.SetSessionID(int16_t(40 + m_frames.size()));
        return frame;
    }
    fs::path Frames() const { return m_temp / "user" / "KoviPix" / "Frames"; }
    void TearDown() override
    {
        // The frames go before the base class takes the shell down.
        m_frames.clear();
        PhotoTest::TearDown();
    }
    std::vector<std::unique_ptr<Sprite_Pict>> m_frames;
};

TEST_F(PictureFrameTest, AChosenPictureIsCopiedUnderASafeNameAndNeverOverAnotherFile)
{
    const fs::path pictures = m_temp / "home" / "pictures";
    // The leading dots and the colon must be dropped from the name, which turns ..beach:day.bmp
    // into beachday.bmp.
    testfiles::WriteFile(pictures / "..beach:day.bmp", PhotoDialogBmp(100, 70, 8));
    Sprite_Pict& frame = Frame();
    // The flag true stands for a picture the user picked, which is copied into the Frames folder;
    // false, used further down, stands for a name kept from before, which is loaded where it is.
    ASSERT_TRUE(frame.LoadPicture((pictures / "..beach:day.bmp").c_str(), true)) << LastBoxText();
    EXPECT_STREQ(frame.GetPictName(), "\\KoviPix\\Frames\\beachday.bmp");
    EXPECT_EQ(FileBytes(Frames() / "beachday.bmp"), PhotoDialogBmp(100, 70, 8));
    ASSERT_TRUE(frame.GetPicture());

    // Another picture of the same name takes the next free name; the same picture again is the copy there.
    testfiles::WriteFile(pictures / "other" / "beachday.bmp", PhotoDialogBmp(50, 30, 8));
    Sprite_Pict& second = Frame();
    ASSERT_TRUE(second.LoadPicture((pictures / "other" / "beachday.bmp").c_str(), true));
    EXPECT_STREQ(second.GetPictName(), "\\KoviPix\\Frames\\beachday2.bmp");
    EXPECT_EQ(FileBytes(Frames() / "beachday.bmp"), PhotoDialogBmp(100, 70, 8)) << "the first copy stays";
    // A picture of another size, here 50 x 30, is accepted all the same; the box only tells the
    // user about it.
    EXPECT_NE(LastBoxText().find("is not 100 pixels x 70 pixels"), std::string::npos) << LastBoxText();
    Sprite_Pict& third = Frame();
    // The bytes equal those of the copy in the folder, so no beachday3.bmp is made and the frame
    // gets the name of the first copy.
    ASSERT_TRUE(third.LoadPicture((pictures / "..beach:day.bmp").c_str(), true));
    EXPECT_STREQ(third.GetPictName(), "\\KoviPix\\Frames\\beachday.bmp");

    // The frame shows its copy, not the user's file.
    fs::remove_all(pictures);
    Sprite_Pict& restored = Frame();
    EXPECT_TRUE(restored.LoadPicture(frame.GetPictName(), false));
    EXPECT_STREQ(restored.GetPictName(), frame.GetPictName());
}

std::string PictureFrameJpeg()
{
    // A whole JPEG of 100 x 70, the size the frame asks for, so that nothing but its kind is left
    // as a reason to refuse it.
    const std::vector<uint8_t> bytes = jpegmaker::Make({100, 70}, [](int x, int y) { return uint32_t(x * 2 + y); });
    return std::string(bytes.begin(), bytes.end());
}

TEST_F(PictureFrameTest, PicturesThatCannotBeUsedAreRefusedAndNothingIsCopied)
{
    struct Case {
        const char* what;
        std::string bytes;
        int error;
    };
    // The PNG case gives its length, 16, because the bytes contain zeros that would end a plain
    // literal. The short case keeps 500 of 8078 bytes and so breaks off inside the colour table,
    // which runs from byte 54 to 1078.
    for (const Case& c : {Case{"24 bits", PhotoDialogBmp(100, 70, 24), kErrNot8BitBmp},
                          Case{"run-length coded", PhotoDialogBmp(100, 70, 8, 1), kErrRleBmp},
                          Case{"not a picture", "BM and then nothing useful", kErrInvalidBmp},
                          // A picture of another kind is told that the frame takes 8-bit bitmaps.
                          Case{"a JPEG", PictureFrameJpeg(), kErrNot8BitBmp},
                          Case{"a PNG", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), kErrNot8BitBmp},
                          Case{"too short", PhotoDialogBmp(100, 70, 8).substr(0, 500), kErrInvalidBmp}}) {
        // Each case is written under the same .bmp name, so the verdict must come from the
        // contents and not from the ending.
        const fs::path file = m_temp / "home" / "bad.bmp";
        testfiles::WriteFile(file, c.bytes);
        m_script.Shown().clear();
        Sprite_Pict& frame = Frame();
        EXPECT_FALSE(frame.LoadPicture(file.c_str(), true)) << c.what;
        EXPECT_STREQ(frame.GetPictName(), "") << c.what;
        // The texts differ only after the file's name.
        const std::string text = String(kErrorStringBase + c.error);
        // The string has a %s where the box shows the file's name. The parts before and after it
        // are looked for separately, so the test need not know how the name is written there.
        const size_t name = text.find("%s");
        EXPECT_NE(LastBoxText().find(text.substr(0, name)), std::string::npos) << c.what << ": " << LastBoxText();
        EXPECT_NE(LastBoxText().find(text.substr(name + 2)), std::string::npos) << c.what << ": " << LastBoxText();
        EXPECT_FALSE(fs::exists(Frames() / "bad.bmp")) << c.what;
    }
}

TEST_F(PictureFrameTest, AKeptNameOutsideTheProgramsFoldersShowsOurPicture)
{
    // A picture the frame could show, placed above the user folder: if it is turned down, its
    // place is the reason and not its contents.
    testfiles::WriteFile(m_temp / "secret.bmp", PhotoDialogBmp(100, 70, 8));
    fs::create_directories(Frames());
    testfiles::WriteFile(Frames() / "mine.bmp", PhotoDialogBmp(100, 70, 8));
    const std::string outside = (m_temp / "secret.bmp").string();
    // A full path, a climb out of the folder, a drive letter and a missing file in the right
    // folder must all fail. Only mine.bmp, which exists inside Frames, may load.
    for (const char* kept : {outside.c_str(), "..\\..\\secret.bmp", "C:\\secret.bmp", "\\KoviPix\\Frames\\gone.bmp",
                             "\\KoviPix\\Frames\\mine.bmp"}) {
        Sprite_Pict& frame = Frame();
        const bool mine = std::string(kept) == "\\KoviPix\\Frames\\mine.bmp";
        EXPECT_EQ(frame.LoadPicture(kept, false), mine) << kept;
        // A refused name is dropped and not kept, so it would not be tried again from here.
        EXPECT_STREQ(frame.GetPictName(), mine ? kept : "") << kept;
        EXPECT_TRUE(frame.GetPicture()) << kept << ": our own picture at least";
    }
}

TEST_F(PictureFrameTest, TheFrameKeepsItsPictureForTheNextStart)
{
    const fs::path file = m_temp / "home" / "dog.bmp";
    testfiles::WriteFile(file, PhotoDialogBmp(100, 70, 8));
    {
        Sprite_Pict& frame = Frame();
        ASSERT_TRUE(frame.LoadPicture(file.c_str(), true));
        // Destroying the frame stands for the end of the earlier run. From here on the reference
        // above is dead, and all that is left of the choice is what was stored.
        m_frames.clear();
    }
    Sprite_Pict& again = Frame();
    // The number the first frame had, so that this one counts as the same toy in a new run.
    again.SetSessionID(41);
    // The name must come back through the toy's own start-up, with no call of LoadPicture in the
    // test.
    again.InitToyExtraCode(true, nullptr);
    EXPECT_STREQ(again.GetPictName(), "\\KoviPix\\Frames\\dog.bmp");
}

TEST(PhotoRectangle, IsThePetsBoundsWithAMarginKeptInThePlayArea)
{
    const XRect play(0, 0, 1024, 768);
    struct Case {
        std::vector<XRect> bounds;
        XRect expected;
    };
    // The margin is 10 pixels around the union of all bounds. For the two pets the top is 50 - 10
    // = 40 and the right edge 600 + 10 = 610. The third case is cut from -60 to 0 and from 810 to
    // 768. Bounds wholly outside the play area, or no bounds, give an empty rectangle.
    for (const Case& c : {Case{{XRect(100, 100, 200, 200)}, XRect(90, 90, 210, 210)},
                          Case{{XRect(100, 100, 200, 200), XRect(500, 50, 600, 120)}, XRect(90, 40, 610, 210)},
                          Case{{XRect(-50, 700, 60, 800)}, XRect(0, 690, 70, 768)},
                          Case{{XRect(2000, 2000, 2100, 2100)}, XRect()},
                          Case{{}, XRect()}}) {
        EXPECT_EQ(PhotoRectangle(c.bounds, play), c.expected);
    }
}

TEST(Postcard, ThePhotoMovesOnlyAsFarAsTheCardAllows)
{
    struct Case {
        XPoint asked;
        int width, height;
        XPoint kept;
    };
    // On the 432 x 306 card the photo stays 4 pixels from the edge. For 100 x 50 that allows (432
    // - 100) / 2 - 4 = 162 across and (306 - 50) / 2 - 4 = 124 down. A 424 x 298 photo has no room
    // left, and for a full-size one the sum is -4, which must count as 0.
    for (const Case& c : {Case{{0, 0}, 100, 50, {0, 0}}, Case{{400, -400}, 100, 50, {162, -124}},
                          Case{{-400, 400}, 100, 50, {-162, 124}}, Case{{8, 4}, 424, 298, {0, 0}},
                          Case{{-4, -4}, 432, 306, {0, 0}}}) {
        EXPECT_EQ(ClampPostcardOffset(c.asked, c.width, c.height), c.kept)
            << c.asked.x << "," << c.asked.y << " for " << c.width << " x " << c.height;
    }
}

TEST(Postcard, IsTheSceneThenThePhotoThenTheBorderWithItsMagentaLeftOut)
{
    DibBlock border = Solid(kPostcardWidth, kPostcardHeight, 255, 0, 255);
    // A frame 10 pixels wide of green around a see-through middle.
    XBitmapInfoHeader header;
    std::memcpy(&header, border.data(), sizeof header);
    const size_t rowBytes = (size_t(kPostcardWidth) * 3 + 3) & ~size_t(3);
    // The frame is the same at top and bottom, so the bottom-up order of the rows needs no turning
    // round here.
    for (int y = 0; y < kPostcardHeight; ++y)
        for (int x = 0; x < kPostcardWidth; ++x)
            if (x < 10 || y < 10 || x >= kPostcardWidth - 10 || y >= kPostcardHeight - 10) {
                uint8_t* p = border.data() + sizeof header + size_t(y) * rowBytes + size_t(x) * 3;
                p[0] = 0, p[1] = 200, p[2] = 0;
            }
    const DibBlock scene = Solid(kPostcardWidth, kPostcardHeight, 10, 10, 10);
    const DibBlock photo = Solid(20, 10, 250, 250, 0);
    // The photo goes 40 to the right and 20 up: a negative y moves it towards the top, the row
    // ColourAt counts from.
    const DibBlock card = ComposePostcard(scene, photo, XPoint(40, -20), border);
    XBitmapInfoHeader info;
    // The size has to be right before ColourAt may be used, as it does not check its coordinates.
    ASSERT_TRUE(DibInfo(card, info));
    EXPECT_EQ(info.biWidth, kPostcardWidth);
    EXPECT_EQ(info.biHeight, kPostcardHeight);
    // The photo's top-left corner lies at the card's centre moved by the offset, less half the photo.
    EXPECT_EQ(ColourAt(card, 216 + 40 - 10, 153 - 20 - 5), 0xFAFA00u);
    // The photo covers x from 246 to 265 and y from 128 to 137. This is its last pixel and the
    // check before is its first; the next check is one pixel past its right edge.
    EXPECT_EQ(ColourAt(card, 216 + 40 + 9, 153 - 20 + 4), 0xFAFA00u);
    EXPECT_EQ(ColourAt(card, 216 + 40 + 10, 153 - 20), 0x0A0A0Au) << "the scene beside the photo";
    EXPECT_EQ(ColourAt(card, 5, 5), 0x00C800u) << "the border over the scene";
    // A point inside the border's magenta middle and clear of the photo, where the scene has to
    // show through.
    EXPECT_EQ(ColourAt(card, 200, 250), 0x0A0A0Au) << "no magenta on the card";
}

TEST(PhotoFile, ASaveCutShortLeavesNoPartOfThePicture)
{
    testfiles::TempFolder temp;
    const fs::path folder = temp.Path();
    testfiles::WriteFile(folder / "kept.bmp", "the old picture");
    // 600 x 400 x 3 is 720000 bytes of pixels, far more than the 64K limit, so the write is sure
    // to be cut off in the middle.
    const DibBlock photo = Solid(600, 400, 1, 2, 3);
    struct Case {
        const char* name;
        bool replace;
    };
    for (const Case c : {Case{"new.bmp", false}, Case{"kept.bmp", true}}) {
        // The save runs in a child process because the signal kills the whole process; the test
        // itself goes on and looks at what is left in the folder.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The write stops 64K in: the file size limit kills the process then and there.
            std::signal(SIGXFSZ, SIG_DFL);
            const rlimit limit{64 * 1024, 64 * 1024};
            setrlimit(RLIMIT_FSIZE, &limit);
            SavePhotoFile(folder / c.name, photo, c.replace);
            // Reached only if the save was not cut short. _exit keeps the child from running the
            // parent's exit handlers, and the normal exit makes the WIFSIGNALED check fail.
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << c.name << ": the save was to be cut short";
        EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
        if (c.replace)
            EXPECT_EQ(FileBytes(folder / c.name), "the old picture");
        else
            EXPECT_FALSE(fs::exists(folder / c.name));
        // The dead child could not tidy up, so a hidden .tmp part may remain, also the one from
        // the case before. Nothing else may be there, above all no half picture under a name the
        // user would open.
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string file = entry.path().filename().string();
            EXPECT_TRUE(file == "kept.bmp" || (file.front() == '.' && file.ends_with(".tmp"))) << file;
        }
    }
}

} // namespace
} // namespace shelltest
