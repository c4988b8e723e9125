// Shared by the body-description tests: a content root of their own, the diagnostics they cause, and loading
// a description from text written into that root.
#pragma once
#include "Engine/core/XApex.h"
#include "Model/description/Zavev.h"
#include "Platform/PathResolver.h"
#include "Platform/Trace.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// Gives each test a content and user root in a temporary folder, and loads body descriptions there
// from text through the program's own path lookup. A load writes the text under the content root,
// then has the description read it back by its program path, turning a thrown error into a return
// value. Warning traces collect in the fixture meanwhile. The roots and the trace sink are shared
// by the whole process, so they are set before a test and put back after it. A separate comparison
// checks two loaded descriptions table by table.
class LnzTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::PathResolver& resolver = platform::ThePathResolver();
        // Both roots have to be read before SetRoots replaces them, or TearDown would have nothing
        // to restore.
        mSavedContent = resolver.ContentRoot();
        mSavedUser = resolver.UserRoot();
        resolver.SetRoots(mTemp.Path() / "content", mTemp.Path() / "user");
        std::filesystem::create_directories(mTemp.Path() / "content");
        std::filesystem::create_directories(mTemp.Path() / "user");
        platform::SetTraceSink([this](unsigned, const char* line) { mWarnings.emplace_back(line); },
                               platform::kTraceWarning);
        // The error is static and would otherwise carry over from an earlier test in the same
        // process.
        XApex::theirError = kErrNone;
    }
    void TearDown() override
    {
        // The sink's lambda holds this fixture's address, so it must be gone before the fixture is
        // destroyed.
        platform::SetTraceSink(nullptr);
        platform::ThePathResolver().SetRoots(mSavedContent, mSavedUser);
    }

    // Writes a file under the content root by its program path ("\KviFiles\x.lnz").
    void Put(const std::string& programPath, const std::string& text)
    {
        std::string relative = programPath;
        // "\Test\Test.lnz" becomes "/Test/Test.lnz", then "Test/Test.lnz". The leading slashes
        // have to go: joining an absolute path to "content" would discard the folders before it
        // and write outside the temporary root.
        for (char& c : relative)
            if (c == '\\') c = '/';
        while (!relative.empty() && relative[0] == '/') relative.erase(0, 1);
        mTemp.Write(std::filesystem::path("content") / relative, text);
    }

    static std::string Fixture(const char* name)
    {
        // A fixture that cannot be opened gives an empty string, not an error.
        std::ifstream in(std::string(KOVI_TEST_FIXTURES) + "/Model/fixtures/lnz/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Loads text as the file \Test\<name>; the error raised, or kErrNone.
    ErrorType Load(Zavev& z, const std::string& text, uint32_t seed = 7, const char* name = "Test.lnz")
    {
        const std::string path = std::string("\\Test\\") + name;
        // A second load under the same name overwrites the first file. Warnings are not cleared
        // between loads, so they add up over the whole test.
        Put(path, text);
        try {
            z.LoadZavevFile(path.c_str(), nullptr, seed);
            return kErrNone;
        } catch (ErrorType e) {
            // Only a thrown ErrorType becomes a result; another exception passes on to the test
            // framework.
            return e;
        }
    }

    bool Warned(const std::string& part) const
    {
        for (const std::string& w : mWarnings)
            if (w.find(part) != std::string::npos) return true;
        return false;
    }

    // Made before SetUp and destroyed after TearDown, so the folder outlasts the time the roots
    // point into it.
    TempFolder mTemp;
    std::vector<std::string> mWarnings;
    std::filesystem::path mSavedContent, mSavedUser;
};

// Every table a description loads, compared field by field; paint-ball directions within the writer's
// six significant digits.
inline void ExpectSameTables(Zavev& a, Zavev& b)
{
    // EXPECT notes a difference and goes on, so one run can show several; ASSERT leaves this
    // function, but not the test that called it.
    EXPECT_EQ(a.mNumBaseBalls, b.mNumBaseBalls);
    EXPECT_EQ(a.mNumAddBalls, b.mNumAddBalls);
    EXPECT_EQ(a.mSpecies, b.mSpecies);
    EXPECT_EQ(a.mNumHeadBalls, b.mNumHeadBalls);
    for (int i = 0; i < 14; ++i) {
        SOneInt x, y;
        a.GetOneIntVal(i, x), b.GetOneIntVal(i, y);
        // The version may differ between the two. It is recognised by the address of its field, so
        // its place among the fourteen entries does not matter.
        if (x.field != &a.mVersion) {
            EXPECT_EQ(*x.field, *y.field) << x.key;
        }
    }
    for (int i = 0; i < 4; ++i) {
        SOneStr x, y;
        a.GetOneStrVal(i, x), b.GetOneStrVal(i, y);
        EXPECT_STREQ(x.field, y.field) << x.key;
        STwoInt p, q;
        a.GetTwoIntVal(i, p), b.GetTwoIntVal(i, q);
        EXPECT_EQ(*p.first, *q.first) << p.key;
        EXPECT_EQ(*p.second, *q.second) << p.key;
    }
    for (int i = 0; i < 2; ++i) {
        STwoInt p, q;
        a.GetTwoIntOneLineVal(i, p), b.GetTwoIntOneLineVal(i, q);
        EXPECT_EQ(*p.first, *q.first) << p.key;
        EXPECT_EQ(*p.second, *q.second) << p.key;
    }
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a.mKeyBalls[i], b.mKeyBalls[i]) << "key ball " << i;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(a.mEyes[i], b.mEyes[i]);
    const BallState& h = a.mHeadShot;
    const BallState& k = b.mHeadShot;
    // Comparing whole vectors makes a failure print both sets of values. A field added to one list
    // needs its counterpart at the same place in the other.
    EXPECT_EQ(std::vector<int>({h.frame, h.commonScale, h.rotationY, h.rotationZ, h.rotationX, h.headYaw, h.headPitch,
                                h.headRoll, h.lid[0], h.lid[1], h.lidTilt[0], h.lidTilt[1], h.lookX, h.lookY,
                                h.lookMode}),
              std::vector<int>({k.frame, k.commonScale, k.rotationY, k.rotationZ, k.rotationX, k.headYaw, k.headPitch,
                                k.headRoll, k.lid[0], k.lid[1], k.lidTilt[0], k.lidTilt[1], k.lookX, k.lookY,
                                k.lookMode}));
    EXPECT_EQ(a.mEyelidColor, b.mEyelidColor);
    EXPECT_EQ(a.mEyelidColorGroup, b.mEyelidColorGroup);
    // The loop below indexes both tables by this count, so a mismatch has to stop the comparison
    // here.
    ASSERT_EQ(a.mNumLines, b.mNumLines);
    for (int i = 0; i < a.mNumLines; ++i) {
        const ZavevInfo &x = a.mLines[i], &y = b.mLines[i];
        EXPECT_EQ(std::vector<int>({x.startBall, x.endBall, x.fuzz, x.startThickness, x.endThickness, x.color,
                                    x.leftColor, x.rightColor, x.outlineMode, x.drawOver}),
                  std::vector<int>({y.startBall, y.endBall, y.fuzz, y.startThickness, y.endThickness, y.color,
                                    y.leftColor, y.rightColor, y.outlineMode, y.drawOver}))
            << "line " << i;
    }
    // Goes through the whole fixed table, not just the whiskers in use, so values left in unused
    // entries count as differences too.
    for (int i = 0; i < Zavev::kMaxWhiskers; ++i) {
        EXPECT_EQ(a.mWhiskers[i].start, b.mWhiskers[i].start);
        EXPECT_EQ(a.mWhiskers[i].end, b.mWhiskers[i].end);
        EXPECT_EQ(a.mWhiskers[i].color, b.mWhiskers[i].color);
    }
    // Here too every slot is compared, including those beyond the balls the description defines.
    for (int ball = 0; ball < Zavev::kMaxBalls; ++ball) {
        SCOPED_TRACE("ball " + std::to_string(ball));
        EXPECT_EQ(a.mColor[ball], b.mColor[ball]);
        EXPECT_EQ(a.mOutlineColor[ball], b.mOutlineColor[ball]);
        EXPECT_EQ(a.mOutline[ball], b.mOutline[ball]);
        EXPECT_EQ(a.mColorGroup[ball], b.mColorGroup[ball]);
        EXPECT_EQ(a.mFuzz[ball], b.mFuzz[ball]);
        EXPECT_EQ(a.mBallSize[ball], b.mBallSize[ball]);
        EXPECT_EQ(a.mBodyArea[ball], b.mBodyArea[ball]);
        EXPECT_EQ(a.mOmitted[ball], b.mOmitted[ball]);
        EXPECT_EQ(a.mThin[ball], b.mThin[ball]);
        EXPECT_EQ(a.mFat[ball], b.mFat[ball]);
        // Only the number of lines at a ball is compared here, not which lines they are; the line
        // table itself was compared above.
        EXPECT_EQ(a.mBallLines[ball].count, b.mBallLines[ball].count);
        EXPECT_EQ(a.mBallLines[ball].drawOver, b.mBallLines[ball].drawOver);
        EXPECT_EQ(a.mBallWhiskers[ball].count, b.mBallWhiskers[ball].count);
        EXPECT_EQ(a.mTextureInfo[ball].texture, b.mTextureInfo[ball].texture);
        EXPECT_EQ(a.mTextureInfo[ball].rotate, b.mTextureInfo[ball].rotate);
        const auto& pa = a.mTextureInfo[ball].paintBalls;
        const auto& pb = b.mTextureInfo[ball].paintBalls;
        ASSERT_EQ(pa.GetCount(), pb.GetCount());
        for (int i = 0; i < pa.GetCount(); ++i) {
            EXPECT_EQ(pa[i].mDiameter, pb[i].mDiameter);
            EXPECT_EQ(pa[i].mColor, pb[i].mColor);
            EXPECT_EQ(pa[i].GetOutlineColor(), pb[i].GetOutlineColor());
            EXPECT_EQ(pa[i].GetFuzz(), pb[i].GetFuzz());
            EXPECT_EQ(pa[i].GetOutline(), pb[i].GetOutline());
            EXPECT_EQ(pa[i].mColorGroup, pb[i].mColorGroup);
            EXPECT_EQ(pa[i].mTexture, pb[i].mTexture);
            EXPECT_EQ(pa[i].mDepth, pb[i].mDepth);
            // Six significant digits turn 0.123456789 into 0.123457, about 0.0000002 off. The
            // tolerance covers such rounding for components of magnitude below 10.
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(pa[i].mDirection[c], pb[i].mDirection[c], 1e-5);
        }
    }
    for (int k = 0; k < a.mNumAddBalls; ++k) {
        const BallAdd &x = a.mAddBalls[k], &y = b.mAddBalls[k];
        EXPECT_EQ(std::vector<int>({x.base, x.x, x.y, x.z, x.color, x.outlineColor, x.fuzz, x.colorGroup, x.outline,
                                    x.ballSize, x.bodyArea, x.addGroup, x.texture, x.sizeFrom}),
                  std::vector<int>({y.base, y.x, y.y, y.z, y.color, y.outlineColor, y.fuzz, y.colorGroup, y.outline,
                                    y.ballSize, y.bodyArea, y.addGroup, y.texture, y.sizeFrom}))
            << "added ball " << k;
    }
    // Moves are compared by position, so the same moves in another order fail.
    ASSERT_EQ(a.mNumMoves, b.mNumMoves);
    for (int i = 0; i < a.mNumMoves; ++i) {
        const BallMove &x = a.mMoves[i], &y = b.mMoves[i];
        EXPECT_EQ(std::vector<int>({x.ball, x.dx, x.dy, x.dz, x.relative}),
                  std::vector<int>({y.ball, y.dx, y.dy, y.dz, y.relative}));
    }
    ASSERT_EQ(a.mNumProjections, b.mNumProjections);
    for (int i = 0; i < a.mNumProjections; ++i) {
        EXPECT_EQ(a.mProjections[i].first, b.mProjections[i].first);
        EXPECT_EQ(a.mProjections[i].second, b.mProjections[i].second);
        EXPECT_EQ(a.mProjections[i].percent, b.mProjections[i].percent);
    }
    EXPECT_EQ(a.mProjectsAddedBalls, b.mProjectsAddedBalls);
    EXPECT_EQ(a.mSizeFrom, b.mSizeFrom);
    EXPECT_EQ(a.mNumAddGroups, b.mNumAddGroups);
    EXPECT_EQ(a.mNumUnusedGroups, b.mNumUnusedGroups);
    // Compares only how many textures there are, not what each one is.
    EXPECT_EQ(a.GetNumTextures(), b.GetNumTextures());
}
