// Playing with the Kitchen's furniture, headless: the user flings the boomerang, unrolls the carpet on open floor,
// takes the clock off the wall, colours the paint can from its menu, opens the cupboard, sprays over the food bowl,
// brings the adopted pet out of the case and brushes it with the can's colour; a second run on the same user finds
// the carpet unrolled, the clock free, the cupboard open, the colour kept and the pet still painted. And the
// Kitchen at half past three in the night, as its clock shows; the dancer's pom-pom swinging; a toy resting on
// the stool's seat; a treat taken out of the shelf's box and held out to the dog starting its training.
#include "Support/GoldenPicture.h"
#include "Support/PalettePng.h"
#include "Support/ProgramRun.h"
#include "Support/TempFolder.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/heredity/PetFile.h"
#include "Kovi/world/Host.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kPlayedSeed = 16;

class KitchenRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(m_temp / "user");
        fs::create_directories(m_temp / "run");
        fs::permissions(m_temp / "run", fs::perms::owner_all, fs::perm_options::replace);
        std::ofstream(m_temp / "goto.txt") << "0 goto Kitchen\n";
    }
    // Local time in UTC, so that a start time is a time on the clock.
    std::vector<std::string> Environment() const
    {
        return programrun::Environment({"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "KOVI_ROOT", "KOVI_USER", "TZ"},
                                       {"XDG_RUNTIME_DIR=" + (m_temp / "run").string(),
                                        "XDG_CONFIG_HOME=" + (m_temp / "config").string(), "TZ=UTC"});
    }
    programrun::Finished Run(const std::string& input, int frames, const fs::path& picture,
                             const std::vector<std::string>& more = {}, int seed = 13)
    {
        std::vector<std::string> args{KOVI_PROGRAM, "--headless", "--seed", std::to_string(seed),
                                      "--frames", std::to_string(frames), "--root", KOVI_BUILD_ROOT,
                                      "--user", (m_temp / "user").string(), "--input", input,
                                      "--dump", picture.string()};
        args.insert(args.end(), more.begin(), more.end());
        return programrun::Run(args, Environment(), m_temp / "run.txt");
    }
    // The settings file's line for an instance value of the item, or empty.
    std::string Stored(const std::string& item, const std::string& what)
    {
        const std::vector<uint8_t> bytes = testfiles::ReadFile(m_temp / "config" / "kovi5" / "settings");
        const std::string text(bytes.begin(), bytes.end());
        std::smatch m;
        if (!std::regex_search(text, m, std::regex("\"" + item + " [0-9]+'s " + what + "\" = binary ([0-9a-f]+)")))
            return {};
        return m[1];
    }
    // The Kitchen's saved contents: one record per toy lying in the room.
    std::vector<VrelInfo> Room()
    {
        const std::vector<uint8_t> bytes =
            testfiles::ReadFile(m_temp / "user" / "Resource" / "Keys" / "Host Kitchen's VrelInfo.lkv");
        std::vector<VrelInfo> records(bytes.size() / VrelInfo::kSize);
        for (size_t i = 0; i < records.size(); ++i)
            if (!records[i].Read(bytes.data() + i * VrelInfo::kSize, VrelInfo::kSize)) return {};
        return records;
    }
    static const VrelInfo* Named(const std::vector<VrelInfo>& room, const char* name)
    {
        for (const VrelInfo& record : room)
            if (std::strcmp(record.name, name) == 0) return &record;
        return nullptr;
    }
    // The colours painted on the pet's colour groups, as its file keeps them.
    static std::vector<int> PaintedGroups(const fs::path& pet)
    {
        const std::vector<uint8_t> bytes = testfiles::ReadFile(pet);
        LoadInfo info;
        auto record = std::make_unique<KoviInfo>();
        EXPECT_EQ(ReadPetBytes(std::string(bytes.begin(), bytes.end()), info, *record), PetFileStatus::Ok);
        std::vector<int> colours;
        for (int32_t colour : record->savedColors.groupColors)
            if (colour >= 0) colours.push_back(colour);
        return colours;
    }
    testfiles::TempFolder m_temp;
};

TEST_F(KitchenRun, TheCarpetStaysUnrolledTheClockFreeAndThePaintItsColourIntoTheNextRun)
{
    // The user has adopted a pet; it waits in the case.
    const fs::path pet = m_temp / "user" / "Adopted Kovi" / "Rex.pet";
    fs::create_directories(pet.parent_path());
    const programrun::Finished made = programrun::Run(
        {KOVI_CONTENT_TOOL, "pet", "make", "adult", pet.string(), "--dog", "--name", "Rex", "--seed", "3"},
        Environment(), m_temp / "make.txt");
    ASSERT_EQ(made.status, 0) << made.output;
    ASSERT_TRUE(PaintedGroups(pet).empty()) << "a new pet wears its own coat";

    // The boomerang is flung hard to the right: a run of the same seed and input stopped just after the fling finds
    // it at the room's right edge. By the end of the long run the pet has played with it, so only this run shows it.
    {
        const fs::path fresh = m_temp / "fresh-user";
        fs::copy(m_temp / "user", fresh, fs::copy_options::recursive);
        const programrun::Finished flung = Run(std::string(KOVI_TEST_FIXTURES) + "/Kovi/toys/kitchen.txt", 165,
                                               m_temp / "flung.png", {}, kPlayedSeed);
        ASSERT_EQ(flung.status, 0) << flung.output;
        const std::vector<VrelInfo> room = Room();
        const VrelInfo* boomerang = Named(room, "Red Boomerang");
        ASSERT_NE(boomerang, nullptr);
        EXPECT_GT((boomerang->drawRect.left + boomerang->drawRect.right) / 2, 1024 - 100);
        // The long run starts from the same fresh user and settings.
        fs::remove_all(m_temp / "config");
        fs::remove_all(m_temp / "user");
        fs::rename(fresh, m_temp / "user");
    }
    const programrun::Finished first =
        Run(std::string(KOVI_TEST_FIXTURES) + "/Kovi/toys/kitchen.txt", 1500, m_temp / "first.png", {}, kPlayedSeed);
    ASSERT_EQ(first.status, 0) << first.output;
    const std::vector<VrelInfo> room = Room();
    // The carpet lies flat wherever the pet dragged it: far wider than tall, as a rolled one is not.
    const VrelInfo* carpet = Named(room, "Blue Carpet");
    ASSERT_NE(carpet, nullptr);
    EXPECT_GT(carpet->drawRect.right - carpet->drawRect.left, 4 * (carpet->drawRect.bottom - carpet->drawRect.top));
    // The brush painted the pet in colour 5, whose paint is palette entry 62, and the pet keeps it in its file.
    const std::vector<int> painted = PaintedGroups(pet);
    ASSERT_FALSE(painted.empty()) << "the pet was not painted";
    for (int colour : painted) EXPECT_EQ(colour, 62);

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run ? "the second run" : "the first run");
        EXPECT_EQ(Stored("Blue Carpet", "rolled"), "02000000");
        EXPECT_EQ(Stored("School Clock", "Physical"), "01");
        EXPECT_EQ(Stored("Kitchen Cupboard", "Openness"), "02000000");
        EXPECT_EQ(Stored("Paint Can", "Paint Color"), "05000000");
        if (run == 0) {
            const programrun::Finished second =
                Run((m_temp / "goto.txt").string(), 80, m_temp / "second.png", {}, kPlayedSeed);
            ASSERT_EQ(second.status, 0) << second.output;
            EXPECT_EQ(PaintedGroups(pet), painted);
        }
    }

    // The clock on the floor, the carpet unrolled on open floor and the pet out of the case wearing the paint.
    palettepng::Image shown;
    ASSERT_TRUE(palettepng::Read((m_temp / "second.png").string(), shown));
    palettepng::ExpectGolden(std::string(KOVI_TEST_FIXTURES) + "/Kovi/golden/kitchen_played.png", shown);
}

TEST_F(KitchenRun, AtHalfPastThreeInTheNightTheClockSaysSo)
{
    // 2026-01-05 03:30:00 UTC.
    const programrun::Finished run = Run(std::string(KOVI_TEST_FIXTURES) + "/Kovi/toys/kitchen-night.txt", 40,
                                         m_temp / "night.png", {"--start-time", "1767583800"});
    ASSERT_EQ(run.status, 0) << run.output;
    palettepng::Image shown;
    ASSERT_TRUE(palettepng::Read((m_temp / "night.png").string(), shown));
    palettepng::ExpectGolden(std::string(KOVI_TEST_FIXTURES) + "/Kovi/golden/kitchen_0330.png", shown);
}

TEST_F(KitchenRun, TheDancersPomPomPulledAsideAndLetGoSwingsOnItsCord)
{
    const programrun::Finished run =
        Run(std::string(KOVI_TEST_FIXTURES) + "/Kovi/toys/kitchen-dancer.txt", 46, m_temp / "dancer.png");
    ASSERT_EQ(run.status, 0) << run.output;
    palettepng::Image shown;
    ASSERT_TRUE(palettepng::Read((m_temp / "dancer.png").string(), shown));
    palettepng::ExpectGolden(std::string(KOVI_TEST_FIXTURES) + "/Kovi/golden/kitchen_dancer_swing.png", shown);
}

TEST_F(KitchenRun, ABoomerangLetGoOverTheStoolComesToRestOnItsSeat)
{
    const programrun::Finished run =
        Run(std::string(KOVI_TEST_FIXTURES) + "/Kovi/toys/kitchen-stool.txt", 120, m_temp / "stool.png");
    ASSERT_EQ(run.status, 0) << run.output;
    // The seat is the top strip of the stool: the boomerang stands on it, not on the floor below.
    const std::vector<VrelInfo> room = Room();
    const VrelInfo* stool = Named(room, "Tall Stool");
    const VrelInfo* boomerang = Named(room, "Red Boomerang");
    ASSERT_NE(stool, nullptr);
    ASSERT_NE(boomerang, nullptr);
    EXPECT_LT(boomerang->drawRect.bottom, stool->drawRect.top + 20);
    EXPECT_GT(boomerang->drawRect.right, stool->drawRect.left);
    EXPECT_LT(boomerang->drawRect.left, stool->drawRect.right);
    palettepng::Image shown;
    ASSERT_TRUE(palettepng::Read((m_temp / "stool.png").string(), shown));
    palettepng::ExpectGolden(std::string(KOVI_TEST_FIXTURES) + "/Kovi/golden/kitchen_stool_toy.png", shown);
}

TEST_F(KitchenRun, ATreatTakenOutOfTheShelfsBoxAndHeldOutStartsTheDogsTraining)
{
    // An adopted dog (a dog is a dog all through: dogginess 100) waits in the case.
    const fs::path pet = m_temp / "user" / "Adopted Kovi" / "Rex.pet";
    fs::create_directories(pet.parent_path());
    const programrun::Finished made =
        programrun::Run({KOVI_CONTENT_TOOL, "pet", "make", "adult", pet.string(), "--dog", "--name", "Rex", "--seed",
                         "3", "--trait", "16=100"},
                        Environment(), m_temp / "make.txt");
    ASSERT_EQ(made.status, 0) << made.output;
    const fs::path trace = m_temp / "trace.txt";
    const programrun::Finished run = Run(std::string(KOVI_TEST_FIXTURES) + "/Kovi/toys/kitchen-treat.txt", 240,
                                         m_temp / "treat.png", {"--trace-behaviour", trace.string()});
    ASSERT_EQ(run.status, 0) << run.output;
    // The press at frame 211 took a treat out (the box is no treat: taken, it would start no training), and the
    // dog took it up as a training there and then, coming to the hand to wait for a gesture.
    const std::vector<uint8_t> bytes = testfiles::ReadFile(trace);
    const std::string text(bytes.begin(), bytes.end());
    std::smatch m;
    ASSERT_TRUE(std::regex_search(text, m, std::regex("\\n([0-9]+) [0-9]+ goal start [0-9]+ 102 ")))
        << "no training started";
    EXPECT_EQ(std::stoi(m[1]), 211);
    EXPECT_NE(text.find("plan 103 0 0 # trickPreWait", size_t(m.position(0))), std::string::npos);
}

TEST_F(KitchenRun, TheKitchenIsStockedWhenFirstShownAndNotAtAStartThatNeverGoesThere)
{
    // Every scene is built at start, but the Kitchen's stock (its food bowl draws from the game's random stream as
    // it is made) waits for the Kitchen to be shown, so that runs in other scenes do not depend on it.
    std::ofstream(m_temp / "stay.txt") << "# no input\n";
    const programrun::Finished elsewhere = Run((m_temp / "stay.txt").string(), 40, m_temp / "elsewhere.png");
    ASSERT_EQ(elsewhere.status, 0) << elsewhere.output;
    const std::vector<uint8_t> bytes = testfiles::ReadFile(m_temp / "config" / "kovi5" / "settings");
    const std::string settings(bytes.begin(), bytes.end());
    EXPECT_EQ(settings.find("Host Kitchen's OnceOnly"), std::string::npos);
    EXPECT_FALSE(fs::exists(m_temp / "user" / "Resource" / "Keys" / "Host Kitchen's VrelInfo.lkv"));

    const programrun::Finished there = Run((m_temp / "goto.txt").string(), 40, m_temp / "there.png");
    ASSERT_EQ(there.status, 0) << there.output;
    const std::vector<VrelInfo> room = Room();
    for (const char* item : {"Basket", "Paint Can", "Water Spray Bottle", "School Clock", "Blue Carpet", "Tall Stool",
                             "Yellow Cat Dancer", "Red Boomerang", "Food Bowl"})
        EXPECT_NE(Named(room, item), nullptr) << item;
}

} // namespace
