// A world test on our built content and the program's own resources (the state-name tables a pet loads), with a
// user folder of its own: what a test needs to make one of our real pets.
#pragma once
#include "WorldFixture.h"
#include "Platform/PathResolver.h"
#include "Support/ProgramResources.h"

#include <filesystem>
#include <memory>

namespace worldtest {

class OurContentWorldTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        platform::PathResolver& resolver = platform::ThePathResolver();
        mSavedContent = resolver.ContentRoot();
        mSavedUser = resolver.UserRoot();
        std::filesystem::create_directories(m_temp / "user" / "Adopted Kovi");
        resolver.SetRoots(KOVI_BUILD_ROOT, m_temp / "user");
        mProgram = std::make_unique<ProgramResources>();
        ASSERT_TRUE(mProgram->Loaded());
    }
    void TearDown() override
    {
        mProgram.reset();
        WorldTest::TearDown();
        platform::ThePathResolver().SetRoots(mSavedContent, mSavedUser);
    }

    std::unique_ptr<ProgramResources> mProgram;
    std::filesystem::path mSavedContent, mSavedUser;
};

} // namespace worldtest
