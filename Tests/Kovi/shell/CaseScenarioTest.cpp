// A new user's first minute with the carrying case, as the program runs it headless: name tag 0 opens the menu
// of pets, the dog is chosen from it and walks out through the case's door, a toy is dragged out of the drawer,
// and the case goes to its small size, the bar and back; the tag that now holds the dog only warns.
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/heredity/PetFile.h"
#include "Kovi/shell/WarnErr.h"
#include "Support/ProgramRun.h"
#include "Support/TempFolder.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Stage points of the case's parts at its default spot (1024 x 768 stage): name tag 0 and a drawer cell in the
// open size, then the small size's and the bar's buttons as the case keeps its centre.
std::string CaseInput(int16_t pet)
{
    return "5 move 82 479\n6 press left\n7 release left\n"
           "10 menu " + std::to_string(pet) + "\n"
           "100 move 170 477\n101 press left\n104 move 300 520\n107 move 450 600\n110 move 600 650\n112 release left\n"
           "200 move 115 456\n201 press left\n202 release left\n"   // size 0
           "300 move 183 457\n301 press left\n302 release left\n"   // the bar
           "330 move 218 515\n331 press left\n332 release left\n"   // size 0
           "360 move 203 456\n361 press left\n362 release left\n"   // size 1, before the dog comes to stand there
           "600 move 82 479\n601 press left\n602 release left\n"     // tag 0 again: in use
           "603 box " + std::to_string(WarnErr::kWarningTemplate) + " press " + std::to_string(WarnErr::kWarningOk) + "\n";
}

TEST(CaseScenario, ANameTagBringsTheChosenDogOutAndTheDrawerHandsOutAToy)
{
    TempFolder temp;
    const fs::path work = temp.Path();
    const fs::path pet = work / "user" / "Adopted Kovi" / "Biscuit.pet";
    fs::create_directories(pet.parent_path());
    fs::create_directories(work / "run");
    fs::permissions(work / "run", fs::perms::owner_all, fs::perm_options::replace);
    ASSERT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "pet", "make", "adult", pet.string(), "--dog", "--seed", "3"}), 0);
    const std::vector<uint8_t> bytes = testfiles::ReadFile(pet);
    LoadInfo info;
    KoviInfo record;
    PetReadOptions headerOnly;
    headerOnly.headerOnly = true;
    ASSERT_EQ(ReadPetBytes(std::string(bytes.begin(), bytes.end()), info, record, headerOnly), PetFileStatus::Ok);
    std::ofstream(work / "case.txt") << CaseInput(info.id);

    const programrun::Finished run = programrun::Run(
        {KOVI_PROGRAM, "--headless", "--user", (work / "user").string(), "--seed", "3", "--frames", "800", "--input",
         (work / "case.txt").string(), "--dump", (work / "case.png").string(), "--trace-behaviour",
         (work / "t.txt").string()},
        programrun::Environment({"XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "KOVI_ROOT", "KOVI_USER"},
                                {"XDG_CONFIG_HOME=" + (work / "config").string(),
                                 "XDG_RUNTIME_DIR=" + (work / "run").string(),
                                 "KOVI_ROOT=" + fs::path(KOVI_BUILD_ROOT).string()}),
        work / "output.txt");
    ASSERT_EQ(run.status, 0) << run.output;
    // The second press on the tag that holds the dog shows the warning (answered by the box line), no menu.
    EXPECT_NE(run.output.find("box \"Name Tag In Use\""), std::string::npos) << run.output;
    const std::string trace = ReadWholeFile(work / "t.txt");
    const std::string id = std::to_string(info.id);
    // Chosen at frame 10, before a first run brings a pet out by itself.
    EXPECT_NE(trace.find("10 " + id + " state 0 14"), std::string::npos) << trace.substr(0, 2000);
    EXPECT_NE(trace.find(" " + id + " state 14 16"), std::string::npos);
    EXPECT_TRUE(fs::exists(work / "case.png"));

    // The settings the run left: the case back at its open size, and the toy it handed out kept in the room beside
    // the room's food and water bowls (the room's mouse hole is part of the scene, not a toy the room keeps).
    const std::string settings = ReadWholeFile(work / "config" / "kovi5" / "settings");
    EXPECT_NE(settings.find("\"Case Size\" = binary 01000000"), std::string::npos) << settings;
    EXPECT_NE(settings.find("Family Room's ListSize\" = binary 03000000"), std::string::npos) << settings;
}

} // namespace
