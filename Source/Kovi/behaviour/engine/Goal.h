// The base of every goal: what a pet may want. One prototype per class lives in the behaviour registry; the
// goal's Filter says how much a pet wants it now, its Execute chooses and sets up the plan in the pet's goal token.
// Add-on modules build on this class: keep the virtual operations in their order.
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
    // Flag 2: a running goal displaced by a higher one is saved aside.
    static constexpr int kKeepFlag = 2;
    // Flag 3: while the running goal has it, the goal search adds nothing.
    static constexpr int kBlockSearchFlag = 3;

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

protected:
    int32_t mParameters[3] = {-1, -1, -1};
    bool mFlags[kFlagCount] = {false, false, true, false, false, false, false, false};
    const char* mName = "NOTAGOALNAME";
    int32_t mRegistryIndex = -1;
    uint32_t mOwnerTag = kDefaultOwnerTag;
    int16_t mClassID = 20000;
};
