// Pets carrying sprites: what they may take, taking one while holding another, and letting go.
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/ToySprite.h"
#include "Kovi/world/HandWorld.h"
#include "Support/TestBreed.h"

#include <cmath>
#include <numbers>

namespace worldtest {
namespace {

// A pet whose every ball lies at one point.
class CarryingPet : public TestBreed<PetSprite> {
public:
    XPoint GetBallPoint(int) override { return ball; }
    XPoint ball{100, 100};
};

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
        int step = (platform::GlobalRandom().Next() >> 2) % 256;
        if (step >= 128) step -= 256;
        platform::GlobalRandom().Seed(seed);
        m_pet->DetachSprites(8, 666);
        EXPECT_EQ(toy.GetSpeed(), 8.0);
        EXPECT_DOUBLE_EQ(toy.GetAngle(), step * std::numbers::pi / 128) << "one draw, on the 256-step circle";
        EXPECT_GE(toy.GetAngle(), -std::numbers::pi);
        EXPECT_LT(toy.GetAngle(), std::numbers::pi);
    }
    m_pet->DetachSprites(5, 0);
    EXPECT_EQ(toy.GetSpeed(), 8.0) << "nothing held, nothing let go";
}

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
    EXPECT_FALSE(m_pet->IsSafeToAttachSprite(&toy, 3, 50));
    m_pet->AttachSprite(&toy, 3, 0, 0, nullptr, false, eStackModePlain);
    EXPECT_EQ(m_pet->GetControlSprite(), nullptr);
    EXPECT_EQ(toy.GetInHost(), static_cast<Host*>(&box));
}

} // namespace
} // namespace worldtest
