// Two adopted pets come out on screens larger than the scene: the play area is the window the scene is shown in,
// and every pet that comes out stands with its feet inside it.
#include "ShellFixture.h"

#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/heredity/PetFile.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Match.h"
#include "Kovi/world/Oberon.h"
#include "Kovi/world/PetModule.h"
#include "Support/ProgramResources.h"

#include <cstring>
#include <map>
#include <set>

namespace shelltest {
namespace {

constexpr long kAnyScreenFrames = 700;
// Ten minutes at twenty frames a second.
constexpr long kTenMinutes = 12000;
constexpr int kMostFramesOut = 40;
// Going through its door a pet walks out of the room, and coming back it starts outside.
constexpr int kStateEnterPetDoor = 13;
constexpr int kStatePreExitPetDoor = 14;
constexpr int kStateExitPetDoor = 16;

// An adopted pet as the content tool makes it; answers its session identifier.
int16_t PetsOnAnyScreenMakePet(const fs::path& file, const char* kind, const char* seed)
{
    fs::create_directories(file.parent_path());
    EXPECT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "pet", "make", kind, file.string(), "--seed", seed}), 0);
    const std::vector<uint8_t> bytes = testfiles::ReadFile(file);
    LoadInfo info;
    KoviInfo record;
    PetReadOptions headerOnly;
    headerOnly.headerOnly = true;
    EXPECT_EQ(ReadPetBytes(std::string(bytes.begin(), bytes.end()), info, record, headerOnly), PetFileStatus::Ok);
    return info.id;
}

class PetsOnAnyScreenTest : public ShellTest, public ::testing::WithParamInterface<XPoint> {
protected:
    void BothPetsStandInsideThePlayArea(long frames);
};

TEST_P(PetsOnAnyScreenTest, BothPetsComeOutAndStandWithTheirFeetInsideThePlayArea)
{
    BothPetsStandInsideThePlayArea(kAnyScreenFrames);
}

TEST_P(PetsOnAnyScreenTest, BothPetsStayWithTheirFeetInsideThePlayAreaForTenMinutes)
{
    BothPetsStandInsideThePlayArea(kTenMinutes);
}

void PetsOnAnyScreenTest::BothPetsStandInsideThePlayArea(long frames)
{
    const XPoint screen = GetParam();
    const fs::path adopted = m_temp / "user" / "Adopted Kovi";
    const int16_t dog = PetsOnAnyScreenMakePet(adopted / "Rufus.pet", "adult", "11");
    const int16_t cat = PetsOnAnyScreenMakePet(adopted / "Mitten.pet", "adult", "12");
    // Both asked out at start-up, as a user who left them in the playpen finds them.
    uint8_t ids[16] = {};
    ids[0] = uint8_t(dog), ids[1] = uint8_t(uint16_t(dog) >> 8);
    ids[2] = uint8_t(cat), ids[3] = uint8_t(uint16_t(cat) >> 8);
    ASSERT_TRUE(g_DataFile.SetInstData("Pets in Playpen", ids, sizeof ids, CDataFile::kTypeBinary));
    g_DataFile.SetInstTLBool("First Time Run", false);

    Windows().ChangeDisplay(screen.x, screen.y);
    // The case and its door come from the program's own resources.
    ProgramResources resources;
    ASSERT_TRUE(resources.Loaded());
    StartAndRunClock();
    std::set<int16_t> seen;
    std::map<int16_t, int> framesOut;
    for (long frame = 0; frame < frames; ++frame) {
        Tick();
        const CShlGlobals* shl = Get_ShlGlobals();
        const XRect client = Windows().ClientRect(shl->mHwndCurrent);
        // The play area lies in the stage window, whatever the screen around it.
        XRect shown = shl->mShlRect;
        shown.Offset(shl->mStageOrigin.x, shl->mStageOrigin.y);
        ASSERT_TRUE(shown.left >= 0 && shown.top >= 0 && shown.right <= client.Width() &&
                    shown.bottom <= client.Height())
            << "frame " << frame << ": play area " << shown.right << "x" << shown.bottom << " in a window of "
            << client.Width() << "x" << client.Height();
        tlvector<VrelSprite*> pets;
        GetHostListInCurrentArea(pets, KoviMatch(eMatchAll), kHostAll);
        for (VrelSprite* sprite : pets) {
            auto* pet = dynamic_cast<PetSprite*>(sprite);
            if (!pet) continue;
            const int state = pet->GetCurrentState();
            if (state == kStateEnterPetDoor || state == kStatePreExitPetDoor || state == kStateExitPetDoor) continue;
            seen.insert(pet->GetSessionID());
            const XRect r = pet->GetDrawRect();
            SCOPED_TRACE(testing::Message() << "frame " << frame << ", pet " << pet->GetSessionID() << " at "
                                            << r.left << "," << r.top << "-" << r.right << "," << r.bottom << " in state "
                                            << pet->GetCurrentState() << ", the play area's bottom "
                                            << shl->mShlRect.bottom);
            // The feet: the bottom middle of what is drawn, on the floor of the play area.
            const XPoint feet((r.left + r.right) / 2, r.bottom - 1);
            const XRect& area = shl->mShlRect;
            const bool onFloor = feet.y >= area.top && feet.y < area.bottom;
            EXPECT_TRUE(onFloor);
            if (!onFloor) return;
            // A slow turn towards a hand beyond a side may carry a pet out for a moment; the walk's off-screen rule
            // then turns it straight back.
            const bool out = r.right <= area.left || r.left >= area.right;
            int& run = framesOut[pet->GetSessionID()];
            run = out ? run + 1 : 0;
            EXPECT_LE(run, kMostFramesOut);
            if (run > kMostFramesOut) return;
        }
    }
    EXPECT_EQ(seen.size(), 2u) << "both pets came out";
}

INSTANTIATE_TEST_SUITE_P(Screens, PetsOnAnyScreenTest, ::testing::Values(XPoint(1280, 1024), XPoint(1920, 1080)),
                         [](const auto& info) {
                             return std::to_string(info.param.x) + "x" + std::to_string(info.param.y);
                         });

class MadePetsTest : public ShellTest {};

// The content tool writes a new pet's trick memory as the program forms it, so nothing of a made pet is mended
// when it comes out.
TEST_F(MadePetsTest, PetsMadeByTheContentToolComeOutWithNoTrickSlotToMend)
{
    const fs::path adopted = m_temp / "user" / "Adopted Kovi";
    const int16_t dog = PetsOnAnyScreenMakePet(adopted / "Rufus.pet", "adult", "11");
    const int16_t cat = PetsOnAnyScreenMakePet(adopted / "Mitten.pet", "adult", "12");
    uint8_t ids[16] = {};
    ids[0] = uint8_t(dog), ids[1] = uint8_t(uint16_t(dog) >> 8);
    ids[2] = uint8_t(cat), ids[3] = uint8_t(uint16_t(cat) >> 8);
    ASSERT_TRUE(g_DataFile.SetInstData("Pets in Playpen", ids, sizeof ids, CDataFile::kTypeBinary));
    g_DataFile.SetInstTLBool("First Time Run", false);
    platform::SetTraceSink([this](unsigned, const char* line) { m_traceLines.emplace_back(line); },
                           platform::kTraceShell | platform::kTraceError | platform::kTraceWarning);
    ProgramResources resources;
    ASSERT_TRUE(resources.Loaded());
    StartAndRunClock();
    std::set<int16_t> out;
    for (long frame = 0; frame < kAnyScreenFrames && out.size() < 2; ++frame) {
        Tick();
        tlvector<VrelSprite*> pets;
        GetHostListInCurrentArea(pets, KoviMatch(eMatchAll), kHostAll);
        for (VrelSprite* sprite : pets)
            if (auto* pet = dynamic_cast<PetSprite*>(sprite)) out.insert(pet->GetSessionID());
    }
    ASSERT_EQ(out.size(), 2u) << "both pets out of the case, their files read";
    for (const std::string& line : m_traceLines) EXPECT_EQ(line.find("were not valid"), std::string::npos) << line;
}

} // namespace
} // namespace shelltest
