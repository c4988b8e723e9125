// Our rope from our ball-toy module, held out by the hand beside our dog: the hand keeps the rope by its hand end
// and the rope's free end turns toward the dog, whichever side of the dog the hand is on.
#include "../behaviour/states/ScenarioSupport.h"
#include "Engine/files/XLibraryList.h"
#include "Engine/files/xdownload.h"
#include "Kovi/toys/ToySprite3D.h"
#include "Kovi/world/CursorSprite.h"
#include "Kovi/world/DownloadInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

class HandHeldRopeSceneTest : public worldtest::OurContentWorldTest {
protected:
    void SetUp() override
    {
        OurContentWorldTest::SetUp();
        if (HasFatalFailure()) return;
        // Modules are looked for under the shell's root, which it took from the path resolver before our content.
        CShlGlobals* shell = Get_ShlGlobals();
        std::snprintf(shell->mRootPath, sizeof shell->mRootPath, "%s",
                      platform::ThePathResolver().ContentRoot().string().c_str());
        Get_ShlGlobals()->mShlRect = XRect(0, 0, 1024, 768);
        MakeArea("Family Room", true);
        VrelSprite::s_CursorSprite = mCursor = &MakeSprite<CursorSprite>("Cursor", 100, XRect(0, 0, 4, 4));
        SBehaviorRegistry::Initialize();
    }
    void TearDown() override
    {
        if (mRope) {
            mRope->SetGrabbing(nullptr, nullptr);
            g_Oberon.RemVrel(*mRope);
            mRope.reset();
        }
        if (mDog) {
            scenariotest::RemovePet(*mDog);
            mDog.reset();
        }
        SBehaviorRegistry::Finalize();
        DownloadInfo::s_DownloadedToyz.Clear();
        OurContentWorldTest::TearDown();
        XLibraryList::s_FreeDLLs();
    }

    // Our dog standing at `at`, facing the viewer, with nothing to do.
    PetSprite& MakeDog(XPoint at)
    {
        mDog = std::make_unique<scenariotest::OurBreed<DogSprite>>();
        LoadInfo info(int16_t(201), "Dapple");
        info.guid.bytes[0] = 1;
        mDog->SetUpBreed(info, false);
        scenariotest::StandAt(*mDog, at);
        g_Oberon.MoveVrelToHere(*mDog, -1);
        return *mDog;
    }

    // The rope our module builds, lying in the scene around `at`; null when the module gave none.
    ToySprite3D* MakeRope(XPoint at)
    {
        const char* module = "\\Resource\\Toyz\\Kovi Ball Toys.toy";
        XDownload::GetLoadInfoFromDLL(DownloadInfo::s_DownloadedToyz, kLoadTypeToy, module);
        std::unique_ptr<XDownload> built(XDownload::DLLNew(kLoadTypeToy, module, 0));
        auto* rope = dynamic_cast<ToySprite3D*>(built.get());
        if (!rope) return nullptr;
        built.release();
        mRope.reset(rope);
        rope->InitToy(true, nullptr);
        g_Oberon.MoveVrelToHere(*rope, -1);
        rope->SetDrawPoint(at);
        return rope;
    }

    // One frame of the rope's passes with the hand at `at`, as the shell records it.
    void Frame(XPoint at, bool left)
    {
        scenariotest::PushHand(at, left, false);
        mCursor->SetDrawPointForSpriteOnly(at);
        mRope->RunAlways();
        mRope->RunClicks();
        mRope->RunUpdate();
        ++Get_ShlGlobals()->mFrameCount;
    }

    CursorSprite* mCursor = nullptr;
    std::unique_ptr<scenariotest::OurBreed<DogSprite>> mDog;
    std::unique_ptr<ToySprite3D> mRope;
};

TEST_F(HandHeldRopeSceneTest, TheRopeTheHandHoldsHangsFromTheHandAndPointsItsFreeEndAtTheDog)
{
    PetSprite& dog = MakeDog(XPoint(512, 420));
    const XPoint mouth = dog.GetBallPoint(dog.MapFromUBall(UBall(3)));
    struct Row {
        const char* where;
        XPoint hand;
    };
    const Row rows[] = {
        {"left of the dog, a little above its mouth", XPoint(mouth.x - 220, mouth.y - 40)},
        {"right of the dog, a little above its mouth", XPoint(mouth.x + 220, mouth.y - 40)},
        {"left of the dog, below its mouth", XPoint(mouth.x - 160, mouth.y + 60)},
        {"right of the dog, well above its mouth", XPoint(mouth.x + 150, mouth.y - 150)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.where);
        ASSERT_NE(MakeRope(row.hand), nullptr) << "our module's rope";
        ToySprite3D& rope = *mRope;
        // The hand takes the rope by its hand end, as a press on it does, and holds it still.
        const XPoint grip = rope.GetGrabBallPoint();
        Frame(grip, false);
        scenariotest::PushHand(grip, true, false);
        rope.SetGrabbing(mCursor, nullptr);
        rope.RunClicksGrabbed(nullptr);
        for (int i = 0; i < 40; ++i) Frame(row.hand, true);

        const XPoint hand = rope.GetGrabBallPoint(), end = rope.GetBallPoint(rope.GetMouthBall());
        EXPECT_LE(std::hypot(hand.x - row.hand.x, hand.y - row.hand.y), 2.0) << "the hand end sits on the hand";
        // The free end lies off the hand toward the dog's mouth.
        const double toDogX = mouth.x - row.hand.x, toDogY = mouth.y - row.hand.y;
        const double ropeX = end.x - hand.x, ropeY = end.y - hand.y;
        const double ropeLength = std::hypot(ropeX, ropeY);
        ASSERT_GT(ropeLength, 10.0) << "the rope has a length";
        const double cosine = (toDogX * ropeX + toDogY * ropeY) / (std::hypot(toDogX, toDogY) * ropeLength);
        EXPECT_GT(cosine, std::cos(15 * M_PI / 180)) << "free end at (" << end.x << ", " << end.y << "), hand at ("
                                                     << hand.x << ", " << hand.y << "), the dog's mouth at ("
                                                     << mouth.x << ", " << mouth.y << ")";
        // Let go where it is.
        Frame(row.hand, false);
        g_Oberon.RemVrel(rope);
        mRope.reset();
    }
}

} // namespace
