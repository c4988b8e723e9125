// Pets carrying sprites: what they may take, taking one while holding another, and letting go.
#include "Kovi/behaviour/engine/BehaviorTypes.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/ToySprite.h"
#include "Kovi/world/HandWorld.h"
#include "Support/TestBreed.h"

#include <cmath>
#include <functional>
#include <numbers>

namespace worldtest {
namespace {

// A pet whose every ball lies at one point.
class CarryingPet : public TestBreed<PetSprite> {
public:
    XPoint GetBallPoint(int) override { return ball; }
    // Starts at the centre of the default toy rectangle, 90 to 110 each way, so a toy is within
    // reach unless a test moves the ball.
    XPoint ball{100, 100};
};

// Puts one pet into the scene, opened as a host because attaching a sprite moves it into the pet.
// Toy() adds a new toy on each call, by default right where the pet's balls lie.
class CharacterSpriteAttachTest : public HandWorldTest {
protected:
    void SetUp() override
    {
        HandWorldTest::SetUp();
        m_pet = &Put<CarryingPet>(XRect(50, 50, 150, 150), "Pet");
        m_pet->SetPhysical(false);
        m_pet->InitHost(eOpenAll, false, 0);
    }
    ToySprite& Toy(const XRect& r = XRect(90, 90, 110, 110))
    {
        ToySprite& toy = Put<ToySprite>(r, "Toy");
        toy.SetPhysical(false);
        return toy;
    }
    CarryingPet* m_pet = nullptr;
};

// Attaching makes the toy the control sprite, moves it into the pet and marks the pet as its
// grabber. A second attach must undo all three for the first toy, which goes back to the area,
// before the second takes its place.
TEST_F(CharacterSpriteAttachTest, TakingASecondSpriteLetsGoOfTheFirst)
{
    ToySprite& first = Toy();
    ToySprite& second = Toy();
    m_pet->AttachSprite(&first, 3, 0, 0, nullptr, false, eStackModePlain);
    EXPECT_EQ(m_pet->GetControlSprite(), &first);
    EXPECT_EQ(first.GetInHost(), static_cast<Host*>(m_pet));
    EXPECT_EQ(first.GetGrabbing(), m_pet);
    EXPECT_TRUE(m_pet->IsSpriteBeingHeldByAPetOrMouse1(&first) == false) << "not held by another";

    m_pet->AttachSprite(&second, 3, 0, 0, nullptr, false, eStackModePlain);
    EXPECT_EQ(m_pet->GetControlSprite(), &second);
    EXPECT_EQ(first.GetInHost(), static_cast<Host*>(m_area));
    EXPECT_EQ(first.GetGrabbing(), nullptr);
    EXPECT_EQ(first.GetSpeed(), 0.0) << "speed -1 leaves the toy still";
    EXPECT_EQ(first.GetTarget(), m_pet);
    EXPECT_EQ(first.GetTargetRelation(), 3) << "let go by a pet facing forward";
    EXPECT_EQ(m_pet->mLastLetGo.get(), &first);
}

// What a dog carries on a ball is found on that ball and on no other: a toy in its mouth or its paws, a pup it
// carries by the scruff. A bowl it only eats from hangs on none, nor does anything once let go.
TEST_F(CharacterSpriteAttachTest, WhatADogCarriesIsFoundOnTheBallThatCarriesIt)
{
    m_pet->SetAdjValue(eAdjChrz, 1);
    const int mouth = m_pet->MapFromUBall(UBall(3)), paws = m_pet->MapFromUBall(UBall(20));
    // The rows expect a sprite on one ball and nothing on the other, which would contradict itself
    // if both mapped to the same number.
    ASSERT_NE(mouth, paws);
    ToySprite& toy = Toy();
    CarryingPet& pup = Put<CarryingPet>(XRect(80, 80, 120, 120), "Pup");
    pup.SetAdjValue(eAdjChrz, 1);
    pup.SetPhysical(false);
    const int pupNeck = pup.MapFromUBall(UBall(2));
    struct Row {
        const char* name;
        std::function<void()> carry;
        VrelSprite* onMouth;
        VrelSprite* onPaws;
    } const rows[] = {
        {"nothing carried", [] {}, nullptr, nullptr},
        {"a toy in the mouth", [&] { m_pet->AttachSprite(&toy, mouth, 0, -1, nullptr, true, eStackModePlain); },
         &toy, nullptr},
        {"a toy in the paws", [&] { m_pet->AttachSprite(&toy, paws, 0, -1, nullptr, true, eStackModePlain); },
         nullptr, &toy},
        {"a toy dropped",
         [&] {
             m_pet->AttachSprite(&toy, mouth, 0, -1, nullptr, true, eStackModePlain);
             // Speed -1 drops the toy without throwing it.
             m_pet->DetachSprites(-1, 666);
         },
         nullptr, nullptr},
        {"a pup by the scruff",
         [&] { m_pet->AttachSprite(&pup, mouth, 0, pupNeck, nullptr, true, eStackModePlain); }, &pup, nullptr},
        {"a bowl eaten from", [&] { m_pet->AttachSprite(&toy, mouth, 0, -1, nullptr, false, EStackMode(1)); },
         nullptr, nullptr},
    };
    // The rows share one pet and one toy, so each pass ends by letting go and the next starts with
    // nothing held.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.carry();
        EXPECT_EQ(m_pet->GetSpriteAttachedToBall(mouth), row.onMouth);
        EXPECT_EQ(m_pet->GetSpriteAttachedToBall(paws), row.onPaws);
        // The neck is the pup's own end of the hold. It must not pass for a carrying ball on the
        // dog, nor on the pup.
        for (int other : {-1, 0, pupNeck}) EXPECT_EQ(m_pet->GetSpriteAttachedToBall(other), nullptr) << other;
        EXPECT_EQ(pup.GetSpriteAttachedToBall(pupNeck), nullptr) << "the carried pup carries nothing";
        m_pet->DetachSprites(-1, 666);
    }
}

// A dog that will not give up what it holds: its own traits make it independent, so it is never stubborn.
class HoldingDog : public CarryingPet {
public:
    HoldingDog() { SetAdjValue(eAdjChrz, 1); }
    int GetTraitValue2(const CharacterSprite* character, BehaviorTrait trait) const override
    {
        // A null character stands for the dog itself, so it gets 100 as well; questions about
        // another character go to the base class.
        return character && character != this ? CarryingPet::GetTraitValue2(character, trait) : 100;
    }
};

// The hand pressing on the toy in a dog's mouth starts the dog's pull; on a toy in its paws the dog lets go.
TEST_F(CharacterSpriteAttachTest, TheHandsPressOnTheToyInADogsMouthStartsItsPull)
{
    HoldingDog& dog = Put<HoldingDog>(XRect(50, 50, 150, 150), "Dog");
    dog.SetPhysical(false);
    dog.InitHost(eOpenAll, false, 0);
    const int mouth = dog.MapFromUBall(UBall(3)), paws = dog.MapFromUBall(UBall(20));
    CShlGlobals* shell = Get_ShlGlobals();
    // Left down and right up is the press that the dog's tugging check reads.
    shell->mLeftButtonHistory[0] = true;
    shell->mRightButtonHistory[0] = false;
    for (const bool inMouth : {true, false}) {
        SCOPED_TRACE(inMouth ? "in the mouth" : "in the paws");
        ToySprite& rope = Toy();
        m_cursor->SetDrawPointForSpriteOnly(XPoint(100, 100));
        // The dog serves both passes, so the state and the tugging flag left by the first are
        // reset before the second.
        dog.NewState(0);
        dog.Perception().userTugging = false;
        dog.AttachSprite(&rope, inMouth ? mouth : paws, 0, -1, nullptr, true, eStackModePlain);
        ASSERT_EQ(dog.GetControlSprite(), &rope);
        dog.HandleUserTugging();
        EXPECT_EQ(dog.Perception().userTugging, inMouth);
        if (inMouth) {
            EXPECT_EQ(dog.GetCurrentState(), eStateTuggee);
            EXPECT_EQ(dog.Perception().target.get(), m_cursor);
            EXPECT_EQ(dog.GetControlSprite(), &rope) << "the dog keeps its end";
        } else {
            EXPECT_NE(dog.GetCurrentState(), eStateTuggee);
            EXPECT_EQ(dog.GetControlSprite(), nullptr) << "the hand has the toy";
        }
        dog.DetachSprites(-1, 666);
    }
    shell->mLeftButtonHistory[0] = false;
}

// A given angle is used as it is, in radians. The angle 666 asks for a random one, which the test
// predicts by drawing from the same seed first.
TEST_F(CharacterSpriteAttachTest, LettingGoWithASpeedThrowsAtTheAngleGivenOrAtARandomOneInRadians)
{
    ToySprite& toy = Toy();
    m_pet->AttachSprite(&toy, 3, 0, 0, nullptr, false, eStackModePlain);
    m_pet->DetachSprites(12, 2);
    EXPECT_EQ(toy.GetSpeed(), 12.0);
    EXPECT_EQ(toy.GetAngle(), 2.0);

    for (uint32_t seed : {1u, 7u, 99u, 2024u}) {
        m_pet->AttachSprite(&toy, 3, 0, 0, nullptr, false, eStackModePlain);
        platform::GlobalRandom().Seed(seed);
        // The draw becomes a step from 0 to 255, and steps from 128 up wrap to the negative half:
        // 200 becomes -56, which is -56 x pi / 128, about -1.37 radians.
        int step = (platform::GlobalRandom().Next() >> 2) % 256;
        if (step >= 128) step -= 256;
        // Seeded again so that the pet's own draw gives the number just predicted.
        platform::GlobalRandom().Seed(seed);
        m_pet->DetachSprites(8, 666);
        EXPECT_EQ(toy.GetSpeed(), 8.0);
        EXPECT_DOUBLE_EQ(toy.GetAngle(), step * std::numbers::pi / 128) << "one draw, on the 256-step circle";
        EXPECT_GE(toy.GetAngle(), -std::numbers::pi);
        EXPECT_LT(toy.GetAngle(), std::numbers::pi);
    }
    // The toy was let go in the last pass, so this call finds nothing to throw and the speed stays
    // at 8 instead of becoming 5.
    m_pet->DetachSprites(5, 0);
    EXPECT_EQ(toy.GetSpeed(), 8.0) << "nothing held, nothing let go";
}

// State 33 is the pounce. The toy and the reach stay the same between the first two checks, so the
// state alone turns the answer; the size limit holds even in a pounce.
TEST_F(CharacterSpriteAttachTest, OnlyAPounceTakesAToyFromTheHand)
{
    ToySprite& toy = Toy();
    toy.SetGrabbing(m_cursor, nullptr);
    EXPECT_FALSE(m_pet->IsSafeToAttachSprite(&toy, 3, 5));
    m_pet->NewState(33);
    ASSERT_EQ(m_pet->GetCurrentState(), 33);
    EXPECT_TRUE(m_pet->IsSafeToAttachSprite(&toy, 3, 5));
    toy.SetGrabbing(nullptr, nullptr);
    toy.SetAdjValue(eAdjSize, 100);
    EXPECT_FALSE(m_pet->IsSafeToAttachSprite(&toy, 3, 5)) << "too big to carry";
}

TEST_F(CharacterSpriteAttachTest, ABallCloseEnoughReachesEvenASpriteDrawnAsAPoint)
{
    ToySprite& dot = Toy(XRect(100, 100, 100, 100));
    struct Case {
        XPoint ball;
        bool reached;
    };
    // Each axis is compared on its own and the limit of 5 is included: (105, 105) is reached
    // though it lies about 7 away in a straight line, while (106, 100) is 6 off on one axis and is
    // not.
    const Case cases[] = {{{95, 100}, true}, {{94, 100}, false}, {{105, 105}, true}, {{106, 100}, false}};
    for (const Case& c : cases) {
        m_pet->ball = c.ball;
        EXPECT_EQ(m_pet->IsPositionSafeToAttachSprite(&dot, 3, 5), c.reached) << c.ball.x << "," << c.ball.y;
    }
}

TEST_F(CharacterSpriteAttachTest, NothingShutInAContainerIsTaken)
{
    VrelSprite& box = Put(XRect(0, 0, 200, 200), "Box");
    box.InitHost(eOpenAll, false, 0);
    ToySprite& toy = Toy();
    g_Oberon.MoveVrelToHost(toy, box, -1);
    // The reach of 50 is generous, so the refusal is due to the box and not to the distance.
    // AttachSprite must refuse too and leave the toy where it is.
    EXPECT_FALSE(m_pet->IsSafeToAttachSprite(&toy, 3, 50));
    m_pet->AttachSprite(&toy, 3, 0, 0, nullptr, false, eStackModePlain);
    EXPECT_EQ(m_pet->GetControlSprite(), nullptr);
    EXPECT_EQ(toy.GetInHost(), static_cast<Host*>(&box));
}

} // namespace
} // namespace worldtest
