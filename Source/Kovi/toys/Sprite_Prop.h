// A 2-D animated prop a scene brings on stage for a while; it leaves by itself when its animation is over.
// Props may keep others from starting, send others away, or bring others along when they start.
#pragma once
#include "Kovi/world/VrelSprite.h"

#include <vector>

// How a prop relates to another: 0 blocked by it, 1 sends it away, 2 brings it along.
enum EPropNeed : int32_t { ePropBlockedBy = 0, ePropSendsAway = 1, ePropBringsAlong = 2 };

class Sprite_Prop : public VrelSprite {
public:
    Sprite_Prop();
    ~Sprite_Prop() override;

    // Groups are "PropA", "PropB" ... (with `dayNight` "PropAd" by day and "PropAn" by night). With `paired` a
    // prop plays an even group `base` + a draw below `range` more times, then the odd group after it.
    void InitProp(short id, XLibraryList const* libs, const char* art, int groups, bool paired, int repeatBase,
                  int repeatRange, bool dayNight);

    // A prop already in one of the lists, or a need other than the three, is not added.
    void AddDependency(Sprite_Prop* other, EPropNeed need);
    void RemDependency(Sprite_Prop* other);

    // Brings the prop on stage with `count` groups in a row, unless it is already there or cannot start.
    void Start(int count);
    // Takes it off the stage.
    void Reset();
    void RunUpdate() override;

    // A prop with no group to draw, or a paired prop without a pair, cannot start.
    bool GetCanStart() const { return mGroups > 0 && (!mPaired || mGroups >= 2); }
    bool GetFinished() const { return mFinished; }
    int GetStartGroup() const { return mGroup; }
    int GetRepeatsLeft() const { return mRepeats; }
    // The art group of group index `index` in the current scene.
    std::string GroupName(int index) const;

private:
    using PropList = std::vector<XTSmartPtr<Sprite_Prop>>;
    void Play(int index, bool now);
    bool InAnyList(const Sprite_Prop* other) const;

    bool mDayNight = false;
    int mGroups = 0;
    bool mPaired = false;
    int mRepeatBase = 0;
    int mRepeatRange = 0;
    int mGroup = 0;
    int mRepeats = 0;
    bool mFinished = true;
    PropList mNeeds[3];
};
