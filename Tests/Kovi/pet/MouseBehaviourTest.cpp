// The mice's own behaviour on the real world objects: the gate that lets them out, the hole they go home to,
// cheese, danger and comfort, steering, and what they carry home.
#include "Kovi/behaviour/engine/BehaviorTrace.h"
#include "Kovi/pet/MouseSprite.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/Sprite_Food.h"
#include "Kovi/toys/Sprite_Lair.h"
#include "Kovi/world/HandWorld.h"
#include "Platform/Clock.h"
#include "Platform/PathResolver.h"
#include "Platform/Random.h"
#include "Support/ProgramResources.h"
#include "Support/TestBreed.h"

namespace worldtest {
namespace {

// Seconds in a day, the unit of the virtual clock's wall time.
constexpr int64_t kMouseBehaviourDay = 86400;
// The moment the program counts as first launched; the cockroach cases measure their days from
// here.
constexpr int64_t kMouseBehaviourFirstStart = 1700000000;

// A scene that may or may not have mice and cockroaches.
class Warren : public FloorArea {
public:
    using FloorArea::FloorArea;
    // The scene's answers come from plain fields, so a test can change them between two checks
    // without building another scene.
    bool GetHasMice() const override { return mice; }
    bool GetHasCockroaches() const override { return cockroaches; }
    int GetHorizonAt(const XPoint&) const override { return horizon; }
    bool mice = true, cockroaches = true;
    // Zero puts the floor line at the top of the scene, so it holds no mouse back until a test
    // lowers it.
    int horizon = 0;
};

// Food that crumbles: each crumb is a small edible sprite of its own, lying where the food lies.
class CrumblyFood : public Sprite_Food {
public:
    // Hands out the one crumb the test supplies, or null for food that has none left.
    VrelSprite* GetNewCrum() override { return crumb; }
    VrelSprite* crumb = nullptr;
};

// A pet whose drives and sleep the test sets.
class GrownPet : public TestBreed<PetSprite> {
public:
    // Age 30 counts as grown to the mice, while the danger test uses 19 for a young pet.
    GrownPet()
    {
        drives.SetSize(eBioCount);
        drives[eBioAge].SetVal(30);
    }
    tlvector<XBrain>* GetBiorhythms() const override { return &drives; }
    bool AreWeAsleep() const override { return asleep; }
    // Mutable because the const GetBiorhythms hands out a pointer through which the drives can be
    // changed.
    mutable tlvector<XBrain> drives;
    bool asleep = false;
};

// Puts five inhabitants in their holes in a scene of their own. In the tests below 0 and 1 behave
// as mice, and 2, 3 and 4 are used as cockroaches.
class MouseBehaviourTest : public HandWorldTest {
protected:
    void SetUp() override
    {
        platform::PathResolver& resolver = platform::ThePathResolver();
        m_savedContent = resolver.ContentRoot();
        m_savedUser = resolver.UserRoot();
        // Set before the base fixture runs, so that whatever it loads already uses these roots.
        resolver.SetRoots(KOVI_BUILD_ROOT, m_temp / "user");
        HandWorldTest::SetUp();
        m_resources = std::make_unique<ProgramResources>();
        ASSERT_TRUE(m_resources->Loaded());
        // Thirty days after the first launch, together with the frame count set below, leaves both
        // waiting times of the cockroaches behind. Tests that care about the limits set their own
        // values.
        m_clock.Set(0, kMouseBehaviourFirstStart + 30 * kMouseBehaviourDay);
        m_savedClock = platform::SetClockSource(&m_clock);
        CShlGlobals* g = Get_ShlGlobals();
        g->mTimeFirstLaunched = int32_t(kMouseBehaviourFirstStart);
        g->mFrameCount = MouseSprite::kCockroachFrames;
        g->mShlRect = XRect(0, 0, 1024, 768);
        m_areas.push_back(std::make_unique<Warren>("Warren"));
        // The list m_areas owns the scene; this pointer merely gives access to the fields of
        // Warren.
        m_warren = static_cast<Warren*>(m_areas.back().get());
        g_Oberon.AddArea(*m_warren);
        m_warren->InitHost(eOpenAll, false, 0);
        // The change of scene takes effect when the transitions are run, so the two calls belong
        // together.
        g_Oberon.SetNextArea("Warren");
        g_Oberon.RunTransitions();
        g_Oberon.MoveVrelToHost(*m_cursor, *m_warren, -1);
        m_lair = &MakeSprite<Sprite_Lair>("Lair", -1, XRect(600, 440, 640, 470));
        m_lair->InitHost(eOpenAll, false, 0);
        g_Oberon.MoveVrelToHost(*m_lair, *m_warren, -1);
        // The lair must be known to the scene and not just lie in it, because the mice get their
        // hole from it.
        m_warren->AddLair(m_lair);
        g_MouseSprite.SetSize(5);
        for (int i = 0; i < 5; ++i) {
            auto* mouse = new MouseSprite;
            g_MouseSprite[i] = mouse;
            mouse->InitMouseSprite(int16_t(2000 + 10 * i));
            // Every inhabitant starts at home; Outside brings one out when a test needs it.
            mouse->GetGlobalStateMachine()->NewState(eMouseGSInHole);
        }
    }
    void TearDown() override
    {
        // Sinks set by the tests capture a local vector by reference. It is gone by now, so the
        // sink must be removed before the mice are taken down and could trace anything more.
        BehaviorTrace::SetSink(nullptr);
        for (XTSmartPtr<MouseSprite>& mouse : g_MouseSprite)
            if (mouse) mouse->SetShouldIBeDeleted(true);
        // Carries out the deletions marked above while the list still exists; the list itself is
        // freed after that.
        g_Oberon.FixShouldIBeDeleted();
        g_MouseSprite.Free();
        m_resources.reset();
        // The clock source points at a member of this fixture, so the saved one must be back
        // before the fixture goes.
        platform::SetClockSource(m_savedClock);
        HandWorldTest::TearDown();
        platform::ThePathResolver().SetRoots(m_savedContent, m_savedUser);
    }

    MouseSprite& Mouse(int index) { return *g_MouseSprite[index]; }
    int Drive(MouseSprite& mouse, MouseBiorhythm which) { return mouse.GetDrive(which).GetVal(); }

    // A small edible toy lying on the floor at x.
    VrelSprite& PutCheese(int x, int y = 470)
    {
        // A box of 16 by 12 pixels centred on the given point. The fixture keeps ownership, which
        // is why tests clear the deletion mark when a mouse has taken the cheese home.
        VrelSprite& cheese = MakeSprite<VrelSprite>("Cheese", -1, XRect(x - 8, y - 6, x + 8, y + 6));
        cheese.SetAdjValue(eAdjType, 6);
        cheese.SetAdjValue(eAdjFlavor, 7);
        cheese.SetAdjValue(eAdjEdible, 100);
        cheese.SetAdjValue(eAdjSize, 10);
        g_Oberon.MoveVrelToHost(cheese, *m_warren, -1);
        return cheese;
    }

    // The pet's box is 100 by 60 pixels, centred on the point from which its distance to a mouse
    // is measured.
    GrownPet& PutPet(XPoint at)
    {
        GrownPet& pet = MakeSprite<GrownPet>("Pet", -1, XRect(at.x - 50, at.y - 30, at.x + 50, at.y + 30));
        g_Oberon.MoveVrelToHost(pet, *m_warren, -1);
        pet.SetPhysical(false);
        pet.InitHost(eOpenAll, false, 0);
        return pet;
    }

    // The mouse out exploring, standing at `at`, its drives at calm values.
    MouseSprite& Outside(int index, XPoint at)
    {
        MouseSprite& mouse = Mouse(index);
        // A fear of 20 is under the 50 at which any pet is a danger, so the mouse does not run
        // before the test begins.
        mouse.GetDrive(eMouseBio1).SetVal(20);
        mouse.GetGlobalStateMachine()->NewState(eMouseGSExplore);
        // Placed after the change of state, so that the test's position stands whatever entering
        // the new state did to it.
        mouse.SetDrawPoint(at);
        return mouse;
    }

    platform::VirtualClock m_clock;
    platform::ClockSource* m_savedClock = nullptr;
    Warren* m_warren = nullptr;
    Sprite_Lair* m_lair = nullptr;
    std::unique_ptr<ProgramResources> m_resources;
    std::filesystem::path m_savedContent, m_savedUser;
};

// Mice and cockroaches pass different gates. A mouse needs a scene with mice, an uncovered hole
// and the right edition; a cockroach needs its own kind of scene, 24000 frames, seven days and no
// other one busy.
TEST_F(MouseBehaviourTest, TheGateLetsMiceAndCockroachesOutOnlyWhereAndWhenTheyMayBe)
{
    // Each row breaks one condition at a time or sits right on a limit: 24000 frames pass and
    // 23999 do not. For six days the clock is set to 6 * 86400 + 86395 = 604795 seconds, five
    // short of seven days, to show that part days are dropped.
    struct Case {
        const char* what;
        int index;
        bool mice, cockroaches, cover;
        int runMode;
        uint32_t frames;
        int64_t days;
        bool busy, expected;
    };
    const int kovi = CShlGlobals::kRunModeKovi, ruvo = CShlGlobals::kRunModeRuvo;
    const Case cases[] = {
        {"a mouse where mice live", 0, true, false, false, kovi, 0, 0, false, true},
        {"a mouse where no mice live", 1, false, true, false, kovi, 99999, 30, false, false},
        {"a mouse with its hole covered", 0, true, true, true, kovi, 99999, 30, false, false},
        {"a mouse in the dog edition", 1, true, true, false, ruvo, 99999, 30, false, false},
        {"a cockroach is not kept in by the cover", 2, false, true, true, kovi, 24000, 7, false, true},
        {"a cockroach in the dog edition", 3, false, true, false, ruvo, 24000, 7, false, true},
        {"a cockroach where none live", 2, true, false, false, kovi, 99999, 30, false, false},
        {"a cockroach one frame early", 4, true, true, false, kovi, 23999, 30, false, false},
        {"a cockroach one day early", 4, true, true, false, kovi, 99999, 6, false, false},
        {"a cockroach while another is busy", 2, true, true, false, kovi, 99999, 30, true, false},
    };
    CShlGlobals* g = Get_ShlGlobals();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_warren->mice = c.mice;
        m_warren->cockroaches = c.cockroaches;
        g->mCoverMouseHole = c.cover;
        g->mRunMode = c.runMode;
        g->mFrameCount = c.frames;
        // A few seconds short of the whole days, which count as the days before.
        m_clock.Set(0, kMouseBehaviourFirstStart + c.days * kMouseBehaviourDay + (c.days == 6 ? kMouseBehaviourDay - 5 : 0));
        // Number 3 serves as the other cockroach. In the row that sets it busy, number 2 is the
        // one asked.
        Mouse(3).SetBusy(c.busy);
        EXPECT_EQ(Mouse(c.index).TechnicalConstraintsOkay(), c.expected);
    }
}

TEST_F(MouseBehaviourTest, WithTheHoleCoveredAMouseStaysInAndACockroachHomeLiesBesideThePlayArea)
{
    CShlGlobals* g = Get_ShlGlobals();
    MouseSprite& mouse = Mouse(0);
    // The lair spans 600 to 640 and 440 to 470, so its middle is (620, 455).
    EXPECT_EQ(mouse.GetMouseHole()->GetDrawPoint(), XPoint(620, 455)) << "the middle of its lair";
    g->mCoverMouseHole = true;
    // A cockroach's home is 25 pixels left of the play area and halfway down it: 768 / 2 = 384.
    EXPECT_EQ(Mouse(2).GetMouseHole()->GetDrawPoint(), XPoint(-25, 384));

    VrelSprite& cheese = PutCheese(610);
    // With no fear and cheese close by, the covered hole is what keeps the mouse in over the next
    // 1500 frames.
    mouse.GetDrive(eMouseBio1).SetVal(0);
    mouse.CheeseJustTakenOut();
    Idle(1500);
    EXPECT_EQ(mouse.GetCurState(), eMouseWaitInHole);
    EXPECT_EQ(cheese.GetShouldIBeDeleted(), false);

    // Out already when the hole was covered, it has nowhere to flee to and explores on.
    MouseSprite& out = Outside(1, XPoint(300, 470));
    // Entering flight with the hole covered turns into exploring at once, within the same call.
    out.GetGlobalStateMachine()->NewState(eMouseGSFlee);
    EXPECT_EQ(out.GetGlobalStateMachine()->GetState(), eMouseGSExplore);
    // The highest fear is a danger by itself, so a mouse with an open hole would have reason to
    // run here.
    out.GetDrive(eMouseBio1).SetVal(100);
    Idle(3);
    EXPECT_EQ(out.GetGlobalStateMachine()->GetState(), eMouseGSExplore) << "danger cannot send it home";
}

TEST_F(MouseBehaviourTest, CheeseBesideACalmWaitingMouseBringsItToPeekAtTheCheese)
{
    std::vector<std::string> lines;
    BehaviorTrace::SetSink([&](const std::string& line) { lines.push_back(line); });
    VrelSprite& cheese = PutCheese(560);
    Get_ShlGlobals()->mShlMode = eShlAdoption;
    MouseSprite& mouse = Mouse(0);
    // A fear of 60 is moderate enough to be overcome: the call lowers it to 10 as the mouse goes
    // to peek.
    mouse.GetDrive(eMouseBio1).SetVal(60);
    mouse.CheeseJustTakenOut();
    EXPECT_EQ(mouse.GetCurState(), eMouseMightComeOut);
    EXPECT_EQ(mouse.GetCuriosity(), &cheese);
    EXPECT_EQ(Drive(mouse, eMouseBio1), 10) << "calmed at once";
    EXPECT_EQ(mouse.GetDrawPoint(), XPoint(620, 455)) << "it peeks out of its hole";
    ASSERT_FALSE(lines.empty());
    // The trace gives the mouse's index, then the old and the new state as numbers, and repeats
    // both as names after the hash sign.
    EXPECT_NE(lines.back().find("mouse 0 state 1 2 # waitInHole mightComeOut"), std::string::npos) << lines.back();

    // A frightened, a full or an already peeking mouse is not drawn out.
    struct Case {
        int fear, fill;
        MouseState state;
    };
    // One reason to refuse per row: fear of 90, a fill of 90, or a state other than waiting. The
    // state must be unchanged after the call.
    for (const Case& c : {Case{90, 0, eMouseWaitInHole}, Case{0, 90, eMouseWaitInHole}, Case{0, 0, eMouseLocomote}}) {
        MouseSprite& other = Mouse(1);
        other.NewState(c.state);
        other.GetDrive(eMouseBio1).SetVal(c.fear);
        other.GetDrive(eMouseBio2).SetVal(c.fill);
        other.CheeseJustTakenOut();
        EXPECT_EQ(other.GetCurState(), c.state);
    }
}

TEST_F(MouseBehaviourTest, WhatAMouseCarriesHomeIsGone)
{
    MouseSprite& mouse = Outside(0, XPoint(300, 470));
    VrelSprite& cheese = PutCheese(300);
    mouse.AttachSprite(&cheese, 10, E3DToyAttach(0), -1, nullptr, true, eStackModePlain);
    ASSERT_EQ(mouse.GetControlSprite(), &cheese);
    // Going into the hole is what uses up the load: the mouse lets go of it and the sprite is
    // marked for deletion.
    mouse.GetGlobalStateMachine()->NewState(eMouseGSInHole);
    EXPECT_EQ(mouse.GetCurState(), eMouseWaitInHole);
    EXPECT_EQ(mouse.GetControlSprite(), nullptr);
    EXPECT_TRUE(cheese.GetShouldIBeDeleted());
    cheese.SetShouldIBeDeleted(false); // the fixture owns it
}

TEST_F(MouseBehaviourTest, AMouseOutWhenTheUserLeavesTheSceneIsHomeWhenTheUserComesBack)
{
    MouseSprite& mouse = Outside(0, XPoint(300, 470));
    VrelSprite& cheese = PutCheese(300);
    mouse.AttachSprite(&cheese, 10, E3DToyAttach(0), -1, nullptr, true, eStackModePlain);
    // The mouse is left in mid-flight with its load, and the assertion after this makes sure that
    // it was not already home before the scene changes.
    mouse.GetGlobalStateMachine()->NewState(eMouseGSFlee);
    ASSERT_NE(mouse.GetGlobalStateMachine()->GetState(), eMouseGSInHole);
    g_Oberon.SetNextArea("Yard");
    g_Oberon.RunTransitions();
    g_Oberon.SetNextArea("Warren");
    g_Oberon.RunTransitions();
    // The mouse had no frames in which to run home, so the change of scene itself must have put it
    // there.
    EXPECT_EQ(mouse.GetGlobalStateMachine()->GetState(), eMouseGSInHole);
    EXPECT_EQ(mouse.GetInHost(), m_lair);
    EXPECT_EQ(mouse.GetControlSprite(), nullptr) << "it let go of what it carried";
    cheese.SetShouldIBeDeleted(false); // the fixture owns it
}

TEST_F(MouseBehaviourTest, AMouseHearsOfADestroyedSpriteFirstAndTurnsToItsNextCuriosity)
{
    MouseSprite& mouse = Outside(0, XPoint(300, 470));
    VrelSprite& cheese = PutCheese(400);
    // Made with new and not through the fixture, because this sprite really is deleted during the
    // test.
    auto* crumb = new VrelSprite;
    crumb->SetDrawRect(XRect(296, 466, 304, 474));
    g_Oberon.AddVrel(*crumb);
    g_Oberon.MoveVrelToHost(*crumb, *m_warren, -1);
    mouse.AttachSprite(crumb, 10, E3DToyAttach(0), -1, nullptr, true, eStackModePlain);
    // The doomed crumb is both carried and the object of curiosity, so two references have to be
    // dropped when it goes.
    mouse.SetCuriosity(crumb);
    crumb->SetShouldIBeDeleted(true);
    // The mouse must let go before the memory is released, so after this call neither pointer may
    // still lead to the crumb.
    g_Oberon.FixShouldIBeDeleted();
    EXPECT_EQ(mouse.GetControlSprite(), nullptr);
    // The cheese 100 pixels away is what is left to be curious about, so the mouse picks it in
    // place of the crumb.
    EXPECT_EQ(mouse.GetCuriosity(), &cheese) << "not left curious about nothing";
}

// Two separate rules: a fear of 50 or more makes a pet at any distance a danger, and below that a
// pet counts when it is grown, awake and within 200 pixels.
TEST_F(MouseBehaviourTest, FearOfFiftyMakesEveryPetADangerAndAGrownAwakePetNearbyFrightens)
{
    MouseSprite& mouse = Outside(0, XPoint(100, 470));
    GrownPet& pet = PutPet(XPoint(900, 470));
    struct Case {
        const char* what;
        int fear, age;
        XPoint at;
        bool asleep, danger;
    };
    // The mouse stands at x = 100, so a pet at 300 is 200 away and still a danger, while one at
    // 301 is just outside.
    const Case cases[] = {
        {"49, the pet far", 49, 30, XPoint(900, 470), false, false},
        {"50, the pet far", 50, 30, XPoint(900, 470), false, true},
        {"91 without a pet near", 91, 30, XPoint(900, 470), false, true},
        {"a grown pet at 200", 0, 30, XPoint(300, 470), false, true},
        {"a grown pet at 201", 0, 30, XPoint(301, 470), false, false},
        {"a young pet near", 0, 19, XPoint(200, 470), false, false},
        {"a sleeping pet near", 0, 30, XPoint(200, 470), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set afresh for each row, because asking about danger can itself raise the fear and would
        // spoil the next row.
        mouse.GetDrive(eMouseBio1).SetVal(c.fear);
        pet.drives[eBioAge].SetVal(c.age);
        pet.asleep = c.asleep;
        pet.SetDrawPoint(c.at);
        EXPECT_EQ(mouse.IsMouseInDanger(), c.danger);
        // A pet that frightens a calm mouse lifts its fear from 0 to somewhere from 50 to 99,
        // enough for the first rule to hold from then on.
        if (c.danger && c.fear == 0) {
            EXPECT_GE(Drive(mouse, eMouseBio1), 50);
            EXPECT_LE(Drive(mouse, eMouseBio1), 99);
        }
    }
}

// The distance kept is 100 pixels plus half the fear: 100 at no fear, 125 at 50 and 150 at 100. A
// pet is too close strictly inside it.
TEST_F(MouseBehaviourTest, ComfortDistanceGrowsWithFearAndSteeringNeverDividesByZero)
{
    MouseSprite& mouse = Outside(0, XPoint(100, 470));
    GrownPet& pet = PutPet(XPoint(199, 470));
    struct Comfort {
        int fear, x;
        bool close;
    };
    // With the mouse at 100, x = 199 is a distance of 99 and too close at no fear, while 200 is
    // exactly 100 and is not. At a fear of 50 the change falls between 224 and 225.
    for (const Comfort& c : {Comfort{0, 199, true}, Comfort{0, 200, false}, Comfort{100, 249, true},
                             Comfort{100, 250, false}, Comfort{50, 224, true}, Comfort{50, 225, false}}) {
        mouse.GetDrive(eMouseBio1).SetVal(c.fear);
        pet.SetDrawPoint(XPoint(c.x, 470));
        EXPECT_EQ(mouse.IsSpriteTooCloseForComfort(&pet), c.close) << c.fear << " " << c.x;
        // Null asks about the pets in general. With one pet in the scene the answer must match the
        // one for that pet.
        EXPECT_EQ(mouse.IsSpriteTooCloseForComfort(nullptr), c.close) << "any pet";
    }

    struct Steer {
        XPoint pet;
        MouseInterestLevel level;
        XTPoint<int> expected;
    };
    // A pet straight to the right adds the full weight of 100 along x, negative when steering
    // away. A pet on the mouse's own spot has no direction and adds nothing.
    for (const Steer& s : {Steer{XPoint(300, 470), eMouseInterestTowards, XTPoint<int>(100, 0)},
                           Steer{XPoint(300, 470), eMouseInterestAway, XTPoint<int>(-100, 0)},
                           Steer{XPoint(100, 470), eMouseInterestTowards, XTPoint<int>(0, 0)},
                           Steer{XPoint(100, 470), eMouseInterestAway, XTPoint<int>(0, 0)}}) {
        pet.SetDrawPoint(s.pet);
        XTPoint<int> sum(0, 0);
        mouse.ModifyVector(&sum, &pet, s.level, 100);
        EXPECT_EQ(sum.x, s.expected.x);
        EXPECT_EQ(sum.y, s.expected.y);
    }
    // The angle to the mouse's own position does not exist, and 32767 is returned to say so.
    XTPoint<int> same(mouse.GetDrawPoint().x, mouse.GetDrawPoint().y);
    EXPECT_EQ(mouse.MouseToPtAngle(&same), 32767);
}

TEST_F(MouseBehaviourTest, AfterThirtyStepsWithoutArrivingACuriousMouseLooksAroundAndAnotherGoesHome)
{
    VrelSprite& far = MakeSprite<VrelSprite>("Ball", -1, XRect(950, 460, 970, 480));
    far.SetAdjValue(eAdjType, 6);
    g_Oberon.MoveVrelToHost(far, *m_warren, -1);
    // The limit lies between these two values: at 49 the mouse gives up and heads home, at 50 it
    // stops to look around.
    for (int curiosity : {49, 50}) {
        SCOPED_TRACE(curiosity);
        MouseSprite& mouse = Outside(0, XPoint(100, 470));
        mouse.SetCuriosity(&far);
        mouse.GetDrive(eMouseBio3).SetVal(curiosity);
        mouse.GetDrive(eMouseBio0).SetVal(50);
        // One more than the thirty steps allowed, while the ball is still some 860 pixels away.
        mouse.SetStepCounter(31);
        // Empties the script stack so that Dispatch has to decide what to do next and does not
        // carry on with an earlier action.
        mouse.ResetStack(eResetHard, 5);
        mouse.Dispatch(false, false);
        if (curiosity == 49) {
            EXPECT_EQ(mouse.GetCurState(), eMouseLocomote);
            EXPECT_EQ(mouse.GetCuriosity(), mouse.GetMouseHole()) << "it heads home";
            EXPECT_EQ(mouse.GetStepCounter(), 0) << "walking afresh";
        } else {
            EXPECT_EQ(mouse.GetCurState(), eMouseLookAround);
        }
    }
}

TEST_F(MouseBehaviourTest, AMouseWalkingAwayFromThePetsStaysOnTheFloorAndNeverClimbsTheWall)
{
    // The wall meets the floor at 430; a toy up on the wall draws the mouse and a pet below it drives it up.
    m_warren->horizon = 430;
    VrelSprite& high = MakeSprite<VrelSprite>("Ball", -1, XRect(290, 90, 310, 110));
    high.SetAdjValue(eAdjType, 6);
    g_Oberon.MoveVrelToHost(high, *m_warren, -1);
    GrownPet& pet = PutPet(XPoint(300, 600));
    MouseSprite& mouse = Outside(0, XPoint(300, 470));
    mouse.SetCuriosity(&high);
    mouse.GetDrive(eMouseBio3).SetVal(90);
    mouse.GetDrive(eMouseBio1).SetVal(60);
    // Screen y grows downwards, so the highest point is the smallest y; 768 is the bottom of the
    // play area.
    int walked = 0, highest = 768;
    for (int frame = 0; frame < 200; ++frame) {
        Idle(1);
        // The pet follows underneath the mouse, so that moving away from it keeps meaning upwards,
        // towards the wall.
        pet.SetDrawPoint(XPoint(mouse.GetDrawPoint().x, 600));
        // Frames at home, or in which the mouse is not held to the floor line, say nothing about
        // walking and are not counted.
        if (mouse.GetGlobalStateMachine()->GetState() == eMouseGSInHole || !mouse.GetShouldIDoHorizon()) continue;
        ++walked;
        highest = std::min(highest, int(mouse.GetDrawRect().bottom));
    }
    // Guards against an empty success: a mouse that hardly walked would pass the next check
    // without proving anything.
    EXPECT_GT(walked, 20);
    EXPECT_GE(highest, 430) << "its feet stay on the floor";
}

TEST_F(MouseBehaviourTest, AMouseWalkingAtTheFootOfTheWallStandsWithItsPawsOnTheFloorLine)
{
    // Put out high on the wall, it is brought down to the floor line at 430; a toy up on the wall draws it on
    // along the foot of the wall.
    m_warren->horizon = 430;
    VrelSprite& high = MakeSprite<VrelSprite>("Ball", -1, XRect(290, 90, 310, 110));
    high.SetAdjValue(eAdjType, 6);
    g_Oberon.MoveVrelToHost(high, *m_warren, -1);
    GrownPet& pet = PutPet(XPoint(300, 600));
    // At y = 400 the mouse begins above the floor line at 430, so it has to be moved down before
    // the first measurement.
    MouseSprite& mouse = Outside(0, XPoint(300, 400));
    mouse.SetCuriosity(&high);
    mouse.GetDrive(eMouseBio3).SetVal(90);
    mouse.GetDrive(eMouseBio1).SetVal(60);
    int highestPaw = 768, walked = 0;
    for (int frame = 0; frame < 100; ++frame) {
        Idle(1);
        pet.SetDrawPoint(XPoint(mouse.GetDrawPoint().x, 600));
        // Positions count just while the mouse is held to the floor line.
        if (!mouse.GetShouldIDoHorizon()) continue;
        ++walked;
        for (int paw = eUBallPaw1; paw <= eUBallPaw4; ++paw)
            highestPaw = std::min(highestPaw, mouse.GetBallPoint(mouse.MapFromUBall(UBall(paw))).y);
    }
    ASSERT_GT(walked, 0);
    // Its paws, not its body, are brought down to the line: the highest of them stands on it.
    EXPECT_EQ(highestPaw, 430);
}

TEST_F(MouseBehaviourTest, AWaitingMouseComesOutForCheeseTakesItAndRunsHomeFromAPet)
{
    MouseSprite& mouse = Mouse(0);
    VrelSprite& cheese = PutCheese(480);
    GrownPet& pet = PutPet(XPoint(1000, 700));
    std::vector<std::string> lines;
    BehaviorTrace::SetSink([&](const std::string& line) { lines.push_back(line); });
    {
        lines.clear();
        // A fixed seed makes the mouse's choices the same on each run, so the frame limit below is
        // dependable.
        platform::GlobalRandom().Seed(3);
        mouse.GetGlobalStateMachine()->NewState(eMouseGSInHole);
        mouse.SetLureShy(false);
        // Far enough from the lair not to be a danger while the mouse makes up its mind.
        pet.SetDrawPoint(XPoint(1000, 700));
        pet.drives[eBioAge].SetVal(30);
        cheese.SetShouldIBeDeleted(false);
        bool peeked = false, took = false, fled = false, home = false;
        // Ends when the mouse is home with its catch, or after 3000 frames, in which case the
        // flags show which stage was not reached.
        for (int frame = 0; frame < 3000 && !home; ++frame) {
            Idle(1);
            peeked = peeked || mouse.GetCurState() == eMouseMightComeOut;
            // Runs once, in the first frame with the cheese in hold: the pet is put 150 pixels
            // away, inside the 200 at which a grown, awake pet frightens.
            if (!took && mouse.GetControlSprite() == &cheese) {
                took = true;
                // The pet walks up to 150 pixels from the mouse.
                pet.SetDrawPoint(XPoint(mouse.GetDrawPoint().x - 150, 470));
            }
            fled = fled || mouse.GetGlobalStateMachine()->GetState() == eMouseGSFlee;
            // Being in the hole counts after the cheese is taken; otherwise the mouse's starting
            // state would end the loop in its first frame.
            home = took && mouse.GetGlobalStateMachine()->GetState() == eMouseGSInHole;
        }
        EXPECT_TRUE(peeked);
        EXPECT_TRUE(took);
        EXPECT_TRUE(fled);
        EXPECT_TRUE(home);
        EXPECT_TRUE(cheese.GetShouldIBeDeleted()) << "the cheese went into the hole with the mouse";
        EXPECT_EQ(mouse.GetControlSprite(), nullptr);
        cheese.SetShouldIBeDeleted(false); // the fixture owns it
    }
    // The trace must tell the same story as the flags: global state 1 to 2 is leaving the hole,
    // and 3 to 1 is flight ending in it.
    bool out = false, in = false;
    for (const std::string& line : lines) {
        out = out || line.find("mouse 0 global 1 2") != std::string::npos;
        in = in || line.find("mouse 0 global 3 1") != std::string::npos;
    }
    EXPECT_TRUE(out && in) << "the trace shows it come out and flee home";
}

TEST_F(MouseBehaviourTest, AtFoodUnderItsNoseAMouseTakesCheeseWholeACrumbOfBigFoodAndNibblesTheRest)
{
    // The crumb, the food and the mouse all share the centre (400, 470), so the food is within
    // reach without a step.
    VrelSprite& crumb = MakeSprite<VrelSprite>("Crumb", -1, XRect(395, 465, 405, 475));
    crumb.SetAdjValue(eAdjEdible, 100);
    crumb.SetAdjValue(eAdjSize, 2);
    g_Oberon.MoveVrelToHost(crumb, *m_warren, -1);
    struct Case {
        const char* what;
        int toyz, size;
        bool crumbles, takesFood, takesCrumb;
    };
    // Size decides first: at 10 the food is carried off whole. At 50 it takes both the right kind
    // of food, 14 here, and a crumb to be had; kind 3 has a crumb ready and still gives none.
    const Case cases[] = {
        {"small cheese", 0, 10, false, true, false},
        {"big crumbly food", 14, 50, true, false, true},
        {"big food of another kind", 3, 50, true, false, false},
        {"big food that has no crumb left", 14, 50, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CrumblyFood& food = MakeSprite<CrumblyFood>("Food", -1, XRect(360, 430, 440, 510));
        food.SetAdjValue(eAdjFlavor, 7);
        food.SetAdjValue(eAdjEdible, 100);
        food.SetAdjValue(eAdjToyz, c.toyz);
        food.SetAdjValue(eAdjSize, c.size);
        food.crumb = c.crumbles ? &crumb : nullptr;
        g_Oberon.MoveVrelToHost(food, *m_warren, -1);
        MouseSprite& mouse = Outside(0, XPoint(400, 470));
        mouse.GetDrive(eMouseBio2).SetVal(0);
        mouse.SetCuriosity(&food);
        mouse.NewState(eMouseSniffingInterest);
        mouse.ResetStack(eResetHard, 5);
        mouse.Dispatch(false, false);
        // The cast gives null when the mouse carries nothing, so both comparisons below are then
        // false, as the nibbling rows expect.
        VrelSprite* carried = dynamic_cast<VrelSprite*>(mouse.GetControlSprite());
        EXPECT_EQ(carried == &food, c.takesFood);
        EXPECT_EQ(carried == &crumb, c.takesCrumb);
        if (carried) {
            EXPECT_EQ(mouse.GetCurState(), eMouseLocomote);
            EXPECT_EQ(mouse.GetCuriosity(), mouse.GetMouseHole()) << "off home with it";
            // Frees the mouse for the next row, which uses the same one again.
            mouse.DetachSprites(-1, 666);
        } else {
            EXPECT_NE(mouse.GetCurState(), eMouseLocomote) << "it stays to nibble";
        }
        // Takes the used food out of the scene by giving it to the cursor, so that it cannot
        // attract the mouse in the next row. The crumb goes back to the floor.
        g_Oberon.MoveVrelToHost(food, *m_cursor, -1);
        g_Oberon.MoveVrelToHost(crumb, *m_warren, -1);
    }
}

TEST_F(MouseBehaviourTest, APetSeesAMouseOutUnlessItWaitsOrWhenAskedPeeks)
{
    GrownPet& pet = PutPet(XPoint(200, 470));
    struct Case {
        MouseState state;
        bool peekingIsIn, out;
    };
    // Waiting is in under either question and walking is out under either. A peeking mouse is the
    // one case where the argument changes the answer.
    const Case cases[] = {{eMouseWaitInHole, false, false}, {eMouseWaitInHole, true, false},
                          {eMouseMightComeOut, false, true}, {eMouseMightComeOut, true, false},
                          {eMouseLocomote, true, true},     {eMouseSniffingInterest, false, true}};
    for (const Case& c : cases) {
        // The other four are made to wait, so the answer depends on mouse 0 alone.
        for (int i = 0; i < 5; ++i) Mouse(i).NewState(i == 0 ? c.state : eMouseWaitInHole);
        EXPECT_EQ(pet.AreAnyMiceOut(c.peekingIsIn), c.out) << c.state << " " << c.peekingIsIn;
    }
}

} // namespace
} // namespace worldtest
