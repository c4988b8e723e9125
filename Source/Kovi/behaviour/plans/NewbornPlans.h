// A newborn turning or crawling a short way clear of the play area's edges, and nursing: the mother gives her
// newborn the nursing goal, lies down beside it and waits; the newborn waits for her to lie down, crawls to her
// and suckles; then both nurse together. Each side watches the other's plan step, so both keep in step or both
// give up.
#pragma once
#include "Kovi/behaviour/engine/SteppedPlan.h"

#define KOVI_NEWBORN_PLAN_CLASS(Name, planName)                                                                    \
    class Name final : public SteppedPlan {                                                                        \
    public:                                                                                                        \
        Name() : SteppedPlan(eNoPlan, planName, kDefaultOwnerTag) {}                                               \
        Plan* Clone() const override { return new Name(*this); }                                                   \
                                                                                                                   \
    protected:                                                                                                     \
        void Start(PetSprite& pet, PlanToken& token) override;                                                     \
        void Step(PetSprite& pet, PlanToken& token) override;                                                      \
    };

KOVI_NEWBORN_PLAN_CLASS(PlanNewbornCrawl, "newbornCrawl")
KOVI_NEWBORN_PLAN_CLASS(PlanNurse, "nurse")
#undef KOVI_NEWBORN_PLAN_CLASS

class PetSprite;

namespace newborn {

// ---- Crawling ----
constexpr int kTurnLeftAction = 34;
constexpr int kTurnRightAction = 33;
constexpr int kCrawlAction = 32;
// Each turning action turns the newborn this much more.
constexpr int kTurnStep = 2;
// A turn goes on while a draw is below this and fewer than this many turns were made; a crawl likewise.
constexpr int kGoOnPercent = 75;
constexpr int kMostTurns = 10;
constexpr int kMostCrawls = 4;
// The newborn keeps this many close distances clear of the edge it faces.
constexpr int kEdgeCloseDistances = 2;
// How the crawl starts, in a hundred: crawl below the first, else turn one way below the second (of a new draw).
constexpr int kCrawlStartPercent = 40;
constexpr int kTurnLeftPercent = 50;
inline int32_t& CrawlCountOf(PlanToken& token) { return token.values[0]; }
// Whether a newborn at `at`, facing `rotation`, is too near the edge it faces to crawl on.
bool NearEdgeAhead(PetSprite& pet, XPoint at, int rotation);

// ---- Nursing ----
constexpr int kMotherRole = 1;
// The mother lies this far above the newborn.
constexpr int kLieAbove = 55;
constexpr int kSeekSeconds = 15;
constexpr int kWaitSeconds = 20;
constexpr int kCrawlSeconds = 20;
// The step indexes each side waits for: the mother lying and waiting (step 5 on), the newborn suckling (step
// 11), the mother nursing (step 6).
constexpr int kMotherWaitsAbove = 19;
constexpr int kNewbornSucklesAbove = 43;
constexpr int kMotherNursesAbove = 23;
constexpr int kSettleAction = 434;
constexpr int kCallAction = 435;
constexpr int kCallOtherSideAction = 436;
constexpr int kNewbornWaitAction = 430;
constexpr int kNuzzleAction = 427;
constexpr int kSuckleAction = 359;
constexpr int kNurseAction = 357;
constexpr int kNurseOtherSideAction = 358;
// The z-order relation that keeps a suckling newborn against its mother.
constexpr int kAgainstMother = 3;
inline bool& NurseSideOf(PlanToken& token) { return token.flags[0]; }
inline int32_t& NurseActionOf(PlanToken& token) { return token.variables[0]; }

} // namespace newborn
