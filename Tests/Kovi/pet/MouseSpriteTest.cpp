// The world's mice on the real world objects: their bodies and scripts from the built content root, lifting by the
// tail through the same input file a headless run reads, letting go and landing, being caught by a pet.
#include "Kovi/pet/MouseSprite.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/shell/HeadlessInput.h"
#include "Kovi/world/HandWorld.h"
#include "Model/description/Zavev.h"
#include "Platform/PathResolver.h"
#include "Support/DefaultPetSupport.h"
#include "Support/GoldenPicture.h"
#include "Support/InputPlayer.h"
#include "Support/ProgramResources.h"
#include "Support/RenderTestSupport.h"
#include "Support/TestBreed.h"

#include <fstream>
#include <sstream>

namespace worldtest {
namespace {

// A scene whose back wall meets the floor 80 pixels above the line things land on.
class Burrow : public FloorArea {
public:
    using FloorArea::FloorArea;
    // The point is ignored, so the wall meets the floor at one height right across the scene;
    // smaller y is higher up, hence the minus.
    int GetHorizonAt(const XPoint&) const override { return horizon - 80; }
};

// A pet whose every ball lies at one point.
class CatchingPet : public TestBreed<PetSprite> {
public:
    // The ball number is ignored, so whichever ball a mouse is attached to, it hangs from the same
    // known place and the test needs no real pose.
    XPoint GetBallPoint(int) override { return ball; }
    XPoint ball{300, 460};
};

// Puts the five mice of the global g_MouseSprite array into a burrow made the current scene, all
// of them starting in their holes. The array, g_Oberon and the path roots outlive a test, so
// TearDown has to undo everything SetUp does to them.
class MouseSpriteTest : public HandWorldTest {
protected:
    void SetUp() override
    {
        // The old roots are saved before SetRoots replaces them, and the new ones are in place
        // before the base set-up and the resources that follow.
        platform::PathResolver& resolver = platform::ThePathResolver();
        m_savedContent = resolver.ContentRoot();
        m_savedUser = resolver.UserRoot();
        resolver.SetRoots(KOVI_BUILD_ROOT, m_temp / "user");
        HandWorldTest::SetUp();
        m_resources = std::make_unique<ProgramResources>();
        // A failure here leaves SetUp at once, with m_burrow still null and no mice made. TearDown
        // runs all the same, so it has to cope with a half-built fixture.
        ASSERT_TRUE(m_resources->Loaded());
        m_areas.push_back(std::make_unique<Burrow>("Burrow"));
        // m_areas keeps ownership; m_burrow is a borrowed, typed pointer to the same scene.
        m_burrow = static_cast<Burrow*>(m_areas.back().get());
        g_Oberon.AddArea(*m_burrow);
        m_burrow->InitHost(eOpenAll, false, 0);
        g_Oberon.SetNextArea("Burrow");
        g_Oberon.RunTransitions();
        g_Oberon.MoveVrelToHost(*m_cursor, *m_burrow, -1);
        g_MouseSprite.SetSize(5);
        for (int i = 0; i < 5; ++i) {
            auto* mouse = new MouseSprite;
            g_MouseSprite[i] = mouse;
            // The argument runs 2000, 2010, 2020, 2030, 2040, so each mouse has a number of its
            // own. The slot decides the kind: 0 and 1 are mice, 2 to 4 cockroaches.
            mouse->InitMouseSprite(int16_t(2000 + 10 * i));
            mouse->GetGlobalStateMachine()->NewState(eMouseGSInHole);
        }
    }
    void TearDown() override
    {
        // Mice are first only marked; the sweep that follows acts on the marks. This happens
        // before the array is freed and while the resources and the base world still stand. An
        // empty slot is skipped.
        for (XTSmartPtr<MouseSprite>& mouse : g_MouseSprite)
            if (mouse) mouse->SetShouldIBeDeleted(true);
        g_Oberon.FixShouldIBeDeleted();
        g_MouseSprite.Free();
        m_resources.reset();
        HandWorldTest::TearDown();
        // Restored last, after the base tear-down, so the next test in the same process starts
        // from the roots it expects.
        platform::ThePathResolver().SetRoots(m_savedContent, m_savedUser);
    }

    // The mouse out of its hole, walking about, standing on the floor with its middle at (x, 470).
    MouseSprite& Outside(int index, int x = 300)
    {
        MouseSprite& mouse = *g_MouseSprite[index];
        mouse.GetGlobalStateMachine()->NewState(eMouseGSExplore);
        const XRect r = mouse.GetDrawRect();
        mouse.SetDrawPoint(XPoint(x, 470));
        // Moving the mouse must not resize it. This is an EXPECT because an ASSERT cannot be used
        // in a function that returns a value.
        EXPECT_EQ(mouse.GetDrawRect().Width(), r.Width());
        return mouse;
    }

    // A still pet in the burrow, its every ball where a mouse on the floor stands.
    CatchingPet& PutPet()
    {
        // The rectangle surrounds the ball point (300, 460), which lies 10 pixels above where
        // Outside puts a mouse by default. Each call makes another pet.
        CatchingPet& pet = MakeSprite<CatchingPet>("Pet", -1, XRect(250, 400, 350, 500));
        g_Oberon.MoveVrelToHost(pet, *m_burrow, -1);
        pet.SetPhysical(false);
        pet.InitHost(eOpenAll, false, 0);
        return pet;
    }

    // Feeds each scripted frame to the world and then calls check, so check sees the state that
    // this frame's input has already produced.
    void Play(const HeadlessInput& input, int frames, const std::function<void(int)>& check)
    {
        PlayInput(input, frames, [&](int frame, const InputFrame& now) {
            Frame(now.at, now.left, now.right);
            check(frame);
        });
    }

    Burrow* m_burrow = nullptr;
    std::unique_ptr<ProgramResources> m_resources;
    std::filesystem::path m_savedContent, m_savedUser;
};

TEST_F(MouseSpriteTest, TwoMiceAndThreeCockroachesWithTheirOwnBodiesAndScripts)
{
    const char* breeds[5] = {"Grey Mouse", "Sandy Mouse", "Cockroach", "Cockroach", "Cockroach"};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        MouseSprite& mouse = *g_MouseSprite[i];
        EXPECT_STREQ(mouse.GetLoadInfo().name, i >= 2 ? "Cockroach" : "Mouse");
        EXPECT_EQ(mouse.GetIsCockroach(), i >= 2);
        EXPECT_EQ(mouse.GetClassID(), 300);
        EXPECT_TRUE(mouse.GetIsMice() && mouse.GetIsChrz());
        ASSERT_NE(mouse.GetZavev(), nullptr);
        EXPECT_TRUE(mouse.GetZavev()->IsValid());
        EXPECT_STREQ(mouse.GetZavev()->mBreedName, breeds[i]);
        // Found under the lower-case path the mouse asks for.
        EXPECT_TRUE(mouse.GetTables().IsLoaded());
        EXPECT_EQ(mouse.GetInHost(), static_cast<Host*>(m_burrow));
        EXPECT_EQ(mouse.GetCurState(), eMouseWaitInHole);
        // Slot 0 is paired with slot 1, and every other slot with slot 0, so the cockroaches point
        // at the first mouse too.
        EXPECT_EQ(mouse.GetOther(), g_MouseSprite[i == 0 ? 1 : 0].get());
        EXPECT_EQ(mouse.IsMouseHoleCovered(), false);
        // A cockroach keeps its fear up longer.
        EXPECT_EQ((*mouse.GetBiorhythms())[0].GetVal(), 100);
    }
    // The flag is shared by all the mice, so it is raised only after the loop has seen every hole
    // uncovered.
    Get_ShlGlobals()->mCoverMouseHole = true;
    EXPECT_TRUE(g_MouseSprite[1]->IsMouseHoleCovered());
    EXPECT_FALSE(g_MouseSprite[2]->IsMouseHoleCovered()) << "a cockroach has no hole to cover";
    EXPECT_NE(g_MouseSprite[0]->GetZavev()->mDefaultScales[0], g_MouseSprite[1]->GetZavev()->mDefaultScales[0]);
}

TEST_F(MouseSpriteTest, LiftedByTheTailItDanglesAtTheCursorAndLetGoItFallsAndLands)
{
    MouseSprite& mouse = Outside(0);
    ASSERT_EQ(mouse.GetCurState(), eMouseLocomote);
    // Stands 200 pixels to the right, out of the way, as the untouched mouse whose pose the lifted
    // one is compared with.
    MouseSprite& other = Outside(1, 500);
    std::ifstream file(std::string(KOVI_TEST_FIXTURES) + "/Kovi/pet/mouse.txt");
    std::stringstream text;
    text << file.rdbuf();
    HeadlessInput input;
    std::string error;
    ASSERT_TRUE(input.Parse(text.str(), &error)) << error;

    bool landed = false, playedLanding = false;
    // In all four, -1 means "not yet", which lets the callback record the first occurrence and
    // ignore later ones.
    int landedAt = -1, afterLanding = -1, globalAfterLanding = -1, settledAt = -1;
    bool aboveAfterLanding = true;
    Play(input, 120, [&](int frame) {
        const XPoint cursor = Get_ShlGlobals()->mCursorHistory[0];
        // The input file has the mouse in hand from frame 2 to frame 20; frame 21 is the first one
        // after it is let go. A failed ASSERT in here leaves only this call of the lambda, and the
        // remaining frames still play.
        if (frame >= 2 && frame < 21) {
            ASSERT_EQ(mouse.GetCurState(), eMouseDangling) << frame;
            EXPECT_EQ(mouse.GetCaptor(), m_cursor);
            EXPECT_EQ(mouse.GetGrabbing(), m_cursor);
            EXPECT_EQ(mouse.GetBallPoint(MouseSprite::kTailBall), cursor) << "held by the tail end, frame " << frame;
        }
        if (frame == 21) {
            EXPECT_EQ(mouse.GetCurState(), eMousePostDangling);
            EXPECT_EQ(mouse.GetGrabbing(), nullptr);
            EXPECT_EQ(mouse.GetCaptor(), nullptr);
        }
        if (mouse.GetCurState() == eMousePostDangling && !landed) {
            landed = mouse.GetLanded();
            if (landed) landedAt = frame;
        }
        // This stands above the code that sets afterLanding, so it acts one frame later. If the
        // mouse leaves eMousePostDangling in frame 40, settledAt is set in frame 41 to 61, and the
        // poses are compared in frame 61.
        if (settledAt < 0 && afterLanding >= 0) settledAt = frame + 20;
        // Running on after landing, its pose comes back level to within the last few steps of the aim.
        if (frame == settledAt) {
            for (int f : {int(kFudgerTilt), int(kFudgerRoll)}) {
                EXPECT_LE(std::abs(mouse.GetFudger(f).GetValue() - other.GetFudger(f).GetValue()), 3) << "fudger " << f;
            }
        }
        // Takes one snapshot in the first frame after landing in which the mouse has left
        // eMousePostDangling. Later state changes do not disturb it.
        if (landed && afterLanding < 0 && mouse.GetCurState() != eMousePostDangling) {
            afterLanding = mouse.GetCurState();
            globalAfterLanding = mouse.GetGlobalStateMachine()->GetState();
            aboveAfterLanding = mouse.AmIAboveHorizon();
        }
        // Kept once true, since the landing action may be over long before the run ends.
        playedLanding = playedLanding || mouse.GetCurrentAction() == MouseSprite::kLandingAction;
    });
    EXPECT_TRUE(landed);
    EXPECT_GT(landedAt, 22) << "it fell for a while first";
    EXPECT_TRUE(playedLanding);
    EXPECT_FALSE(aboveAfterLanding);
    EXPECT_EQ(globalAfterLanding, eMouseGSExplore);
    EXPECT_EQ(afterLanding, eMouseLocomote) << "back on its feet it runs off";
    EXPECT_GE((*mouse.GetBiorhythms())[1].GetVal(), 45) << "being lifted frightens it";
    // Swung about while it hung, once down it settles as a mouse that was never lifted.
    EXPECT_GT(settledAt, 0);
    // With the check above it, this proves that the pose comparison really ran. A settledAt still
    // at -1, or beyond the 120 frames played, would have skipped it silently.
    EXPECT_LT(settledAt, 120);
}

TEST_F(MouseSpriteTest, AMouseInOrAtItsHoleCanBeNeitherLiftedNorCaught)
{
    CatchingPet& pet = PutPet();
    for (MouseState state : {eMouseWaitInHole, eMouseMightComeOut}) {
        SCOPED_TRACE(state);
        MouseSprite& mouse = *g_MouseSprite[0];
        mouse.NewState(state);
        // Under the hand, as if its hole were here.
        mouse.SetDrawPoint(XPoint(300, 470));
        // The hand is tried in the waiting state: one frame to bring the cursor over the mouse,
        // two with the left button down, and a last one to release it so that no press carries
        // over into the pet's part.
        if (state == eMouseWaitInHole) {
            Frame(XPoint(300, 470));
            Frame(XPoint(300, 470), true);
            Frame(XPoint(300, 470), true);
            EXPECT_EQ(mouse.GetCurState(), state);
            EXPECT_EQ(mouse.GetGrabbing(), nullptr);
            Frame(XPoint(300, 470));
        }
        EXPECT_FALSE(pet.IsSafeToAttachSprite(&mouse, 0, 100));
        // Attaching is tried even though the question before it was answered no, because
        // AttachSprite itself has to refuse and leave both pet and mouse unchanged.
        pet.AttachSprite(&mouse, 0, E3DToyAttach(0), -1, nullptr, false, eStackModePlain);
        EXPECT_EQ(pet.GetControlSprite(), nullptr);
        EXPECT_EQ(mouse.GetCaptor(), nullptr);
        EXPECT_EQ(mouse.GetCurState(), state);
    }
}

TEST_F(MouseSpriteTest, HeldByAPetAMousePlaysDeadAfterTwoToFourDanglesWhileACockroachKeepsDangling)
{
    // Slot 0 stands for the mice and slot 2 for the cockroaches; each pass gets a fresh pet.
    for (int index : {0, 2}) {
        SCOPED_TRACE(index);
        CatchingPet& pet = PutPet();
        MouseSprite& mouse = Outside(index);
        ASSERT_TRUE(pet.IsSafeToAttachSprite(&mouse, 0, 100));
        pet.AttachSprite(&mouse, 0, E3DToyAttach(0), -1, nullptr, false, eStackModePlain);
        ASSERT_EQ(mouse.GetCurState(), eMouseDangling);
        EXPECT_EQ(mouse.GetCaptor(), &pet);
        EXPECT_EQ((*mouse.GetBiorhythms())[1].GetVal(), 100);
        const bool cockroach = index >= 2;
        // Whatever depth it had, while held nothing pushes it under.
        mouse.SetDepth(0);
        // The loop stops as soon as the mouse leaves eMouseDangling. A mouse is expected to get
        // out by playing dead, while a cockroach must last all 400 frames.
        int frames = 0;
        for (; frames < 400 && mouse.GetCurState() == eMouseDangling; ++frames) {
            Idle(1);
            if (cockroach) {
                ASSERT_NE(mouse.GetDepth(), MouseSprite::kCockroachDepth) << "held, it is protected";
            }
        }
        if (cockroach) {
            EXPECT_EQ(mouse.GetCurState(), eMouseDangling) << "a cockroach never plays dead";
        } else {
            EXPECT_EQ(mouse.GetCurState(), eMousePlayDead);
            EXPECT_GE(mouse.GetDangleCount(), 2);
            EXPECT_LE(mouse.GetDangleCount(), 4);
        }
        // Let go, the captor is gone and the mouse drops.
        pet.DetachSprites(-1, 666);
        EXPECT_EQ(mouse.GetCaptor(), nullptr);
        if (cockroach) {
            // The captor is cleared by the detach itself, but the new state is looked for only
            // after a frame has run.
            Idle(1);
            EXPECT_EQ(mouse.GetCurState(), eMousePostDangling);
            Idle(60);
            // Which of its walking-about states it has reached is left open, so a range is tested.
            // That relies on the order of the MouseState enumerators from eMouseLocomote to
            // eMouseLookAround.
            EXPECT_GE(mouse.GetCurState(), eMouseLocomote);
            EXPECT_LE(mouse.GetCurState(), eMouseLookAround);
            EXPECT_EQ(mouse.GetDepth(), MouseSprite::kCockroachDepth) << "out of harm's way it sinks under all";
        }
    }
}

// Each body standing from the side and from the front, scurrying, hanging by the tail, landing and kicking.
TEST_F(MouseSpriteTest, EachBodyDrawsItsPoses)
{
    rendertest::LoadBuiltPalette();
    // Three pictures cover the five slots, because slots 3 and 4 have the same Cockroach body as
    // slot 2.
    const char* names[3] = {"mouse1.png", "mouse2.png", "cockroach.png"};
    // Each pair holds the two numbers handed to DefaultPose for one cell of the sheet. Adding,
    // dropping or reordering a pair changes the golden pictures of all three bodies.
    const int cells[][2] = {{0, 64}, {0, 0}, {2, 64}, {5, 64}, {8, 32}, {9, 64}, {10, 64}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        MouseSprite& mouse = *g_MouseSprite[i];
        ASSERT_NE(mouse.GetGlomz(), nullptr);
        const palettepng::Image sheet = pettest::PoseSheet(*mouse.GetGlomz(), std::size(cells), [&](size_t c) {
            return pettest::DefaultPose(*mouse.GetZavev(), cells[c][0], cells[c][1]);
        });
        palettepng::ExpectGolden(std::string(KOVI_TEST_FIXTURES) + "/Kovi/golden/" + names[i], sheet);
    }
}

} // namespace
} // namespace worldtest
