// A pet for the jumping, docking and handling state tests: the test decides whether its script finishes and which
// cue is raised; what it pushes, the script lists it is given, its sounds and stack resets are recorded.
#pragma once
#include "../GoalTestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

namespace behaviourtest {

class JumpPet : public TestBreed<> {
public:
    JumpPet()
    {
        SetSessionID(7);
        goals = new RecordingGoalManager(this);
        SetGoalManager(goals);
        InitPetSprite_SetUtilitySprites();
        SetDrawRect(XRect(400, 400, 500, 470));
    }
    bool PopScript(int* result) override
    {
        ++pops;
        if (result) *result = finished ? kStepStackRanOut : 0;
        return false;
    }
    void PushUAction(int u) override { Log('U', u); }
    void PushCatAction(int a) override { Log('C', a); }
    void PushDogAction(int a) override { Log('D', a); }
    // Written plainly: prefixing a temporary string trips a false overlap warning of the compiler.
    void Log(char kind, int number)
    {
        std::string entry(1, kind);
        entry += std::to_string(number);
        log.push_back(entry);
    }
    void PushScriptElements(std::initializer_list<int32_t> elements) override { scripts.emplace_back(elements); }
    void MapAndPlayPetSound(PetSoundType s) override { sounds.push_back(s); }
    DxSHandle PlaySoundIndex(int index, bool, int, int, int) const override
    {
        soundIndexes.push_back(index);
        return DxSHandle();
    }
    bool GetIsDependent() const override { return dependent; }
    void ResetStack(ResetType type, int) override { log.push_back("reset" + std::to_string(type)); }
    // The horizon lies at y 0.
    bool IsPointAboveHorizon1(XPoint point) const override { return point.y < 0; }
    int GetSpriteRotation1(VrelSprite* sprite) const override
    {
        return sprite == this ? rotation : PetSprite::GetSpriteRotation1(sprite);
    }
    // Every ball hangs 30 pixels below the centre, moved right by its number.
    XPoint GetBallPoint(int ball) override { return GetDrawPoint() + XPoint(ball, 30); }
    // The walk ahead is not simulated: the ball stays where it starts, and no random number is drawn.
    XPoint GetBallPointAfterSimulation(int, int, int, int, XTPoint<int> from, int) override { return from; }
    void Cue(int cue) { mCueMask = cue < 0 ? 0 : 1u << cue; }
    bool Logged(const std::string& entry) const { return std::find(log.begin(), log.end(), entry) != log.end(); }
    int Reports(const char* status) const { return int(std::count(goals->calls.begin(), goals->calls.end(), status)); }

    RecordingGoalManager* goals;
    int rotation = 0;
    bool finished = true;
    int pops = 0;
    std::vector<std::string> log;
    std::vector<std::vector<int32_t>> scripts;
    std::vector<int> sounds;
    mutable std::vector<int> soundIndexes;
    bool dependent = false;
};

} // namespace behaviourtest
