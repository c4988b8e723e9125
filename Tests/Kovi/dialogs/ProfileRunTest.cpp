// The pet profile as a headless run of the program meets it: opened from the carrying case, the comments of
// three pets typed by box lines and kept on OK, then one of them returned from it to "Returned Kovi" with its
// comment.
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/heredity/PetFile.h"
#include "Support/ProgramRun.h"
#include "Support/TempFolder.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string CommentIn(const fs::path& file)
{
    const std::vector<uint8_t> bytes = testfiles::ReadFile(file);
    LoadInfo info;
    KoviInfo record;
    if (ReadPetBytes(std::string(bytes.begin(), bytes.end()), info, record, PetReadOptions{}) != PetFileStatus::Ok)
        return "(not a pet)";
    return record.comment ? record.comment->GetText() : "";
}

TEST(ProfileRun, CommentsTypedForSeveralPetsAreKeptAndTheReturnedPetTakesItsComment)
{
    TempFolder temp;
    const fs::path work = temp.Path();
    const fs::path adopted = work / "user" / "Adopted Kovi";
    fs::create_directories(adopted);
    fs::create_directories(work / "run");
    fs::permissions(work / "run", fs::perms::owner_all, fs::perm_options::replace);
    for (const auto& [name, seed] : {std::pair{"Ace", "3"}, std::pair{"Bo", "4"}, std::pair{"Cy", "5"}})
        ASSERT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "pet", "make", "adult", (adopted / (std::string(name) + ".pet")).string(),
                                         "--dog", "--seed", seed, "--name", name}),
                  0);
    // The name tags bring Ace (session 3003) and Bo (3004) out, so that no pet comes out by itself; Ace's profile
    // button opens the profile. There the three comments are typed, picking each pet in turn, and OK keeps them.
    // The second profile picks Cy (3005), still in the case, and returns it. The pets are picked from the "Pick A
    // Pet" menu by their session identifiers.
    std::ofstream(work / "profile.txt") << "5 move 82 479\n6 press left\n7 release left\n10 menu 3003\n"
                                           "12 move 82 500\n13 press left\n14 release left\n16 menu 3004\n"
                                           "20 move 50 480\n21 press left\n22 release left\n"
                                           "23 box 183 text 1184 Ace likes the rain\n"
                                           "23 box 183 press 1186\n23 box 183 menu 3004\n"
                                           "23 box 183 text 1184 Bo sleeps a lot\n"
                                           "23 box 183 press 1186\n23 box 183 menu 3005\n"
                                           "23 box 183 text 1184 Cy hides\n23 box 183 press 1\n"
                                           "40 move 50 480\n41 press left\n42 release left\n"
                                           "43 box 183 press 1186\n43 box 183 menu 3005\n"
                                           "43 box 183 press 1268\n43 box 161 press 1\n43 box 162 press 1\n";
    const programrun::Finished run = programrun::Run(
        {KOVI_PROGRAM, "--headless", "--user", (work / "user").string(), "--seed", "3", "--frames", "300", "--input",
         (work / "profile.txt").string()},
        programrun::Environment({"XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "KOVI_ROOT", "KOVI_USER"},
                                {"XDG_CONFIG_HOME=" + (work / "config").string(),
                                 "XDG_RUNTIME_DIR=" + (work / "run").string(),
                                 "KOVI_ROOT=" + fs::path(KOVI_BUILD_ROOT).string()}),
        work / "output.txt");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("box \"Kovi Profile\""), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("box \"Return a Kovi Confirmation\""), std::string::npos) << run.output;

    EXPECT_FALSE(fs::exists(adopted / "Cy.pet"));
    ASSERT_TRUE(fs::exists(work / "user" / "Returned Kovi" / "Cy.pet")) << run.output;
    EXPECT_EQ(CommentIn(adopted / "Ace.pet"), "Ace likes the rain");
    EXPECT_EQ(CommentIn(adopted / "Bo.pet"), "Bo sleeps a lot");
    // The comment typed for a pet in the case goes with it when it is returned.
    EXPECT_EQ(CommentIn(work / "user" / "Returned Kovi" / "Cy.pet"), "Cy hides");
}

} // namespace
