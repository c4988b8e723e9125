// The base of every goal: what a pet may want. One prototype per class lives in the behaviour registry; the
// goal's Filter says how much a pet wants it now, its Execute chooses and sets up the plan in the pet's goal token.
// Add-on modules build on this class: keep the virtual operations in their order.
//
// How to add a goal: a class Goal<Name> in goals/ whose default constructor calls Goal(class id, "name", true,
// kDefaultOwnerTag) and then SetFlagMask with its flags; Clone copies it. Its Filter (if it is proposed by the
// search at all) begins with `if (!PassesFilterGates(pet)) return 0;`, then tests the situation, writes the
// priority, targets and parameters and answers a weight. Its Execute, at status new, writes the plan number and
// the plan's parameters and targets into token.plan; at planSucceeded or planFailed it sets finished, or goes on
// to its next plan with GoalManager::RestartGoal. Register it in goals/DefaultGoals.cpp at its number and remove
// its placeholder row (the flag column moves into the constructor). Tests register goals of their own under a
// test owner tag, or stand in for a number with SBehaviorRegistry::ReplaceGoal.
#pragma once
#include "Engine/core/XDLink.h"
#include "Engine/files/xdownload.h"
#include "Kovi/behaviour/engine/BehaviorTypes.h"

#include <cstdint>

class CharacterSprite;
class GoalToken;
class VrelSprite;

class Goal : public XDownloadBase {
public:
    static constexpr int kFlagCount = 8;
    // The eight flags by place. A class constructor sets its own after the base constructor.
    // 0: the goal lines the pet up with its second target (see PetSprite::IsPetInAnAlignmentGoal).
    static constexpr int kAlignmentFlag = 0;
    // 1: no pause goal is put in front of this goal.
    static constexpr int kNoPauseBeforeFlag = 1;
    // 2: a running goal displaced by a higher one is saved aside.
    static constexpr int kKeepFlag = 2;
    // 3: while the running goal has it, the goal search adds nothing and no pause follows a goal.
    static constexpr int kBlockSearchFlag = 3;
    // 4: set by no goal; nothing reads it.
    static constexpr int kFifthFlag = 4;
    // 5 to 7: the filter gates let a paired pet, a newborn, an infant through.
    static constexpr int kAllowWhenPairedFlag = 5;
    static constexpr int kAllowNewbornFlag = 6;
    static constexpr int kAllowInfantFlag = 7;

    // The same flags as bits of one mask, for the tables that describe goal classes.
    enum FlagBits : unsigned {
        kAlignment = 1u << kAlignmentFlag,
        kNoPauseBefore = 1u << kNoPauseBeforeFlag,
        kKeep = 1u << kKeepFlag,
        kBlocksSearch = 1u << kBlockSearchFlag,
        kAllowWhenPaired = 1u << kAllowWhenPairedFlag,
        kAllowNewborn = 1u << kAllowNewbornFlag,
        kAllowInfant = 1u << kAllowInfantFlag,
    };

    Goal();
    Goal(short classID, const char* name, bool keep, unsigned long ownerTag);
    // Clones the library list; every other field, the registry index included, is copied.
    Goal(const Goal& other);
    Goal& operator=(const Goal&) = delete;
    ~Goal() override;

    virtual void Execute(CharacterSprite& pet, GoalToken& token);
    virtual Goal* Clone() const;
    // 0: the pet does not want the goal; otherwise its desire. May write the priority, replace the targets and set
    // the parameters, which the candidate then carries.
    virtual int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,
                       XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1,
                       int& parameter2, int& parameter3);

    // The same class from the same owner.
    bool operator==(const Goal& other) const { return mOwnerTag == other.mOwnerTag && mClassID == other.mClassID; }

    int32_t GetRegistryIndex() const { return mRegistryIndex; }
    void SetRegistryIndex(int32_t index) { mRegistryIndex = index; }
    const char* GetName() const { return mName; }
    uint32_t GetOwnerTag() const { return mOwnerTag; }
    int16_t GetClassID() const { return mClassID; }
    bool GetFlag(int flag) const { return flag >= 0 && flag < kFlagCount && mFlags[flag]; }
    int32_t GetParameter(int i) const { return i >= 0 && i < 3 ? mParameters[i] : -1; }
    bool GetAlignmentGoal() const { return mFlags[kAlignmentFlag]; }
    bool GetNoPauseBefore() const { return mFlags[kNoPauseBeforeFlag]; }
    bool GetKeepWhenInterrupted() const { return mFlags[kKeepFlag]; }
    bool GetBlocksGoalSearch() const { return mFlags[kBlockSearchFlag]; }
    bool GetAllowWhenPaired() const { return mFlags[kAllowWhenPairedFlag]; }
    bool GetAllowNewborn() const { return mFlags[kAllowNewbornFlag]; }
    bool GetAllowInfant() const { return mFlags[kAllowInfantFlag]; }
    // All eight flags as FlagBits.
    unsigned GetFlagMask() const;

    // The three gates every own Filter begins with: 0 for a paired pet (its paired pet number below 65535)
    // unless the goal allows it, then the same for a newborn and for an infant. False for a character that is
    // not a pet. A Filter starts with `if (!PassesFilterGates(pet)) return 0;`.
    bool PassesFilterGates(const CharacterSprite& pet) const;
    // The gates on the pet's three answers alone.
    bool PassesFilterGates(bool paired, bool newborn, bool infant) const;

protected:
    // Sets all eight flags from FlagBits; a class constructor calls it after the base constructor.
    void SetFlagMask(unsigned mask);
    void SetFlag(int flag, bool on)
    {
        if (flag >= 0 && flag < kFlagCount) mFlags[flag] = on;
    }

    int32_t mParameters[3] = {-1, -1, -1};
    bool mFlags[kFlagCount] = {false, false, true, false, false, false, false, false};
    const char* mName = "NOTAGOALNAME";
    int32_t mRegistryIndex = -1;
    uint32_t mOwnerTag = kDefaultOwnerTag;
    int16_t mClassID = 20000;
};
