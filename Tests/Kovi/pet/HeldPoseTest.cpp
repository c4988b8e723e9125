// Held up by the hand, our cat and dog hang by the scruff: every action the held state plays shows the body
// hanging down from the neck, not standing in the air.
#include "Kovi/pet/PetActionSupport.h"
#include "Model/balls/XGlomzData.h"

#include <algorithm>
#include <climits>
#include <string>

namespace pettest {
namespace {

// What the held state pushes while the hand holds a pet: the first pose, the newborn's, the proud pet's and
// every reaction it chooses while held.
constexpr int kHeldActions[] = {115, 116, 117, 119, 120, 121, 123, 124, 128, 129, 597, 598};

// How far a frame of the species' ball frames reaches up and down against how far it reaches from nose to tail.
struct Extent {
    int height;
    int length;
};

Extent FrameExtent(int kind, int frame)
{
    const std::string species = SpeciesName(kind);
    XGlomzData frames;
    frames.InitGlomzData(("\\KviFiles\\" + species + "\\").c_str(), species.c_str(), nullptr);
    frames._LoadGlomzHeader();
    int top = INT_MAX, bottom = INT_MIN, front = INT_MAX, back = INT_MIN;
    BallFrame* raw = frames.GetRawFramePtr(frame);
    for (int ball = 0; ball < frames.GetNumBalls(); ++ball) {
        const XPointRot3_16& p = raw->Balls()[ball];
        top = std::min<int>(top, p.y), bottom = std::max<int>(bottom, p.y);
        front = std::min<int>(front, p.z), back = std::max<int>(back, p.z);
    }
    frames.ReleaseRawFramePtr(frame);
    return {bottom - top, back - front};
}

class HeldPoseTest : public PetFixture {};

TEST_F(HeldPoseTest, EveryHeldActionShowsThePetHangingFromItsNeck)
{
    for (int kind : {0, 1}) {
        // The standing pose is long and low; hanging, the pet is taller than it is long.
        const Extent standing = FrameExtent(kind, 0);
        ASSERT_GT(standing.length, standing.height) << SpeciesName(kind);
        for (int action : kHeldActions) {
            SCOPED_TRACE(testing::Message() << SpeciesName(kind) << " held action " << action);
            TestPet& pet = MakePet(kind);
            pet.PushUAction(action);
            pet.ScriptSprite::PopScript();
            int first = -1, last = -1;
            pet.GetFirstAndLastFrames(&first, &last);
            ASSERT_GE(first, 0);
            for (int frame : {first, last}) {
                const Extent e = FrameExtent(kind, frame);
                EXPECT_GT(e.height, e.length) << "frame " << frame;
            }
        }
    }
}

} // namespace
} // namespace pettest
