// The program run headless on a user folder with our dog and our cat, made by the content tool with attitudes that
// favour greeting, meeting and idling: each pet greets the user as it comes out, one greets the other face to face
// (the approach plan in both roles, then the pair), with the behaviour rules checked, and one seed gives one run.
#include "Support/PetMaking.h"
#include "Support/ProgramRun.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct MeetingRun {
    int status = -1;
    std::string output;
    std::string trace;
};

MeetingRun RunMeeting(const fs::path& folder)
{
    const fs::path adopted = programrun::MakeUserFolders(folder);
    fs::create_directories(folder / "config");
    const std::vector<std::string> favour = {"--attitude", "33=100", "--attitude", "44=100", "--attitude", "36=100",
                                             "--attitude", "43=100"};
    std::vector<std::string> dog = {KOVI_CONTENT_TOOL, "pet", "make", "adult", (adopted / "Rufus.pet").string(),
                                    "--dog", "--name", "Rufus", "--seed", "3"};
    std::vector<std::string> cat = {KOVI_CONTENT_TOOL, "pet", "make", "adult", (adopted / "Misty.pet").string(),
                                    "--cat", "--name", "Misty", "--seed", "4"};
    dog.insert(dog.end(), favour.begin(), favour.end());
    cat.insert(cat.end(), favour.begin(), favour.end());
    MeetingRun run;
    if (testfiles::MakePetOnce(dog) != 0 || testfiles::MakePetOnce(cat) != 0) return run;
    const fs::path trace = folder / "trace.txt";
    const programrun::Finished finished = programrun::Run(
        {KOVI_PROGRAM, "--headless", "--root", KOVI_BUILD_ROOT, "--user", (folder / "user").string(), "--seed", "22",
         "--frames", "3000", "--trace-behaviour", trace.string(), "--check-behaviour"},
        programrun::FolderEnvironmentNotingSearches(folder),
        folder / "output.txt");
    run.status = finished.status;
    run.output = finished.output;
    run.trace = ReadWholeFile(trace);
    return run;
}

// The trace's lines of one kind ("goal start", "cmd"), each as "<pet> <kind> ..." without its frame.
std::vector<std::string> Lines(const std::string& trace, const std::string& kind)
{
    std::vector<std::string> found;
    std::istringstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        const size_t pet = line.find(' ');
        const size_t rest = pet == std::string::npos ? pet : line.find(' ', pet + 1);
        if (rest != std::string::npos && line.compare(rest + 1, kind.size(), kind) == 0) found.push_back(line.substr(pet + 1));
    }
    return found;
}

bool HeadlessMeetingRunHas(const std::vector<std::string>& lines, const std::string& part)
{
    for (const std::string& line : lines)
        if (line.find(part) != std::string::npos) return true;
    return false;
}

TEST(HeadlessMeetingRun, ADogAndACatGreetTheUserAndMeetFaceToFaceTheSameWayTwice)
{
    testfiles::TempFolder first, second;
    const MeetingRun run = RunMeeting(first.Path());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("behaviour check:"), std::string::npos) << run.output;

    const std::vector<std::string> plans = Lines(run.trace, "plan");
    const std::vector<std::string> commands = Lines(run.trace, "cmd");
    // Both pets go to the user: the first greets it as it comes out (the walk to the hand, then the greeting
    // action); the second, out later, greets it or courts the hand.
    std::set<std::string> greeted;
    for (const std::string& line : Lines(run.trace, "goal start"))
        if (line.ends_with("# greetUser") || line.ends_with("# affectionToCursor"))
            greeted.insert(line.substr(0, line.find(' ')));
    EXPECT_EQ(greeted.size(), 2u);
    EXPECT_TRUE(HeadlessMeetingRunHas(commands, "cmd Act 398"));
    // A meeting: one pet leads the approach (step 1, the wait), the other answers (step 13, contacted), then the pair.
    EXPECT_TRUE(HeadlessMeetingRunHas(plans, "plan 30 4 1 "));
    EXPECT_TRUE(HeadlessMeetingRunHas(plans, "plan 30 52 1 "));
    EXPECT_TRUE(HeadlessMeetingRunHas(commands, "cmd Contactee"));
    EXPECT_TRUE(HeadlessMeetingRunHas(commands, "cmd Maltoscript"));
    EXPECT_TRUE(HeadlessMeetingRunHas(plans, "plan 50 4 1 ")) << "a pair played to its end";
    // A pet the search leaves with nothing better idles: the idle action, or a cat's moment. Idle is one weighted
    // draw among about ten that a search offers, so the run does not wait for a draw: the searches of both pets
    // offer it, and an idle that is drawn plays one of the two.
    for (const std::string& pet : greeted)
        EXPECT_FALSE(programrun::Offers(run.output, std::stoi(pet), "idle").empty()) << "pet " << pet;
    for (const std::string& line : Lines(run.trace, "goal start"))
        if (line.ends_with("# idle")) {
            const std::string pet = line.substr(0, line.find(' '));
            EXPECT_TRUE(HeadlessMeetingRunHas(commands, pet + " cmd Act 390") ||
                        HeadlessMeetingRunHas(plans, pet + " plan 12 0 0 "))
                << "pet " << pet;
        }

    const MeetingRun again = RunMeeting(second.Path());
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(again.trace, run.trace);
}

} // namespace
