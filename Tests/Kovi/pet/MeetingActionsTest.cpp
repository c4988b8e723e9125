// What two pets play when they meet, in our cat's and dog's scripts: both halves of every pair wait for each other
// and then last equally long, so that the two pets end their exchange together; alone, a half waits. The contacted
// pet's looks and the greetings of the user and of a new kind of pet exist and end; the balls a meeting docks by
// exist.
#include "PetActionSupport.h"

namespace pettest {
namespace {

// A pet of ours whose partner in a dialog is the one the test names.
class MeetingActionsPairPet : public TestPet {
public:
    XSprite* GetSpritePtrFromGenericType(EScriptSpriteToken token) override
    {
        return token == 3 ? partner : TestPet::GetSpritePtrFromGenericType(token);
    }
    MeetingActionsPairPet* partner = nullptr;
};

class MeetingActionsTest : public PetFixture {
protected:
    MeetingActionsPairPet& MakePairPet(int kind)
    {
        auto pet = std::make_unique<MeetingActionsPairPet>();
        pet->SetAdjValue(eAdjChrz, kind);
        pet->InitScriptSprite(nullptr, 0, eScriptSpriteFull);
        const std::string file = std::string("\\KviFiles\\") + SpeciesName(kind) + "\\" + SpeciesName(kind) + ".scp";
        pet->LoadScripts(file.c_str(), nullptr);
        auto record = std::make_unique<KoviInfo>();
        pet->SetKoviInfo(record.get());
        records.push_back(std::move(record));
        pets.push_back(std::move(pet));
        return *pets.back();
    }

    std::vector<std::unique_ptr<KoviInfo>> records;
    std::vector<std::unique_ptr<MeetingActionsPairPet>> pets;
};

int FramesAlone(TestPet& pet, int action, int most)
{
    pet.ResetStack(eResetHard, 5);
    pet.PopScript();
    pet.PushStoredAction(action, 0, false);
    int frames = 0;
    while (!(pet.PopScript() & kStepStackRanOut) && frames < most) ++frames;
    return frames;
}

TEST_F(MeetingActionsTest, BothHalvesOfEachMeetingPairWaitForEachOtherAndEndTogether)
{
    const int pairs[][2] = {{307, 308}, {311, 312}, {313, 314}, {315, 316}, {317, 318},
                            {321, 322}, {323, 324}, {339, 340}, {349, 350}};
    for (int kind : {0, 1}) {
        MeetingActionsPairPet& a = MakePairPet(kind);
        MeetingActionsPairPet& b = MakePairPet(kind);
        a.partner = &b;
        b.partner = &a;
        for (const auto& pair : pairs) {
            for (bool firstLeads : {true, false}) {
                SCOPED_TRACE(testing::Message() << SpeciesName(kind) << " pair " << pair[0] << "/" << pair[1]
                                                << (firstLeads ? "" : ", the second half starting first"));
                const int first = a.MapFromUAction(pair[0]), second = b.MapFromUAction(pair[1]);
                ASSERT_NE(a.GetTables().GetAction(first), nullptr);
                ASSERT_NE(b.GetTables().GetAction(second), nullptr);
                for (MeetingActionsPairPet* pet : {&a, &b}) {
                    pet->ResetStack(eResetHard, 5);
                    pet->PopScript();
                }
                MeetingActionsPairPet& leader = firstLeads ? a : b;
                MeetingActionsPairPet& follower = firstLeads ? b : a;
                leader.PushStoredAction(firstLeads ? first : second, 0, false);
                // The leader waits for its partner as long as it takes.
                for (int i = 0; i < 30; ++i) EXPECT_FALSE(leader.PopScript() & kStepStackRanOut);
                follower.PushStoredAction(firstLeads ? second : first, 0, false);
                int framesA = -1, framesB = -1;
                for (int frame = 0; frame < 100 && (framesA < 0 || framesB < 0); ++frame) {
                    if (framesA < 0 && (a.PopScript() & kStepStackRanOut)) framesA = frame;
                    if (framesB < 0 && (b.PopScript() & kStepStackRanOut)) framesB = frame;
                }
                ASSERT_GE(framesA, 0);
                ASSERT_GE(framesB, 0);
                // The halves are of one length; the pet that waited leaves its waiting block a step or two
                // after its partner hands over.
                EXPECT_LE(std::abs(framesA - framesB), 2);
            }
        }
        for (int u : {1, 266, 468, 398, 399, 502, 505}) {
            SCOPED_TRACE(testing::Message() << SpeciesName(kind) << " UAction " << u);
            ASSERT_NE(a.GetTables().GetAction(a.MapFromUAction(u)), nullptr);
            EXPECT_LT(FramesAlone(a, a.MapFromUAction(u), 500), 500);
        }
        for (int ball : {10, 16, 29}) EXPECT_GE(a.MapFromUBall(UBall(ball)), 0) << SpeciesName(kind) << " ball " << ball;
    }
}

} // namespace
} // namespace pettest
