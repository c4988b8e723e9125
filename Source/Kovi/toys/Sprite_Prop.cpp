/*
 * Plays an animated prop's groups on stage and takes it off again when they run out. InitProp
 * loads the art and registers the prop; Start then checks the other props it depends on, queues
 * the first groups and moves it into the scene. From there RunUpdate drives it, using mRepeats and
 * mFinished to choose between another group and Reset, which sends the prop to the "Crib" area
 * until the next Start.
 */
#include "Kovi/toys/Sprite_Prop.h"

#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/files/XLibraryList.h"
#include "Kovi/toys/FurnitureSupport.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Oberon.h"

#include <algorithm>
#include <memory>

namespace {

constexpr int kPropDepth = -50000;

} // namespace

Sprite_Prop::Sprite_Prop()
{
    // Scenery: it neither falls, nor is taken, nor is saved with the scene that makes it.
    SetPhysical(false);
    SetClipable(false);
    SetGrabable(false);
    SetSaveable(false);
}

Sprite_Prop::~Sprite_Prop() = default;

void Sprite_Prop::InitProp(short id, XLibraryList const* libs, const char* art, int groups, bool paired,
                           int repeatBase, int repeatRange, bool dayNight)
{
    LoadInfo info(id, "Prop");
    info.loadType = kLoadTypeArea;
    InitVrelSprite(info, 3);
    SetDepth(kPropDepth);
    if (libs) {
        // The prop owns its own clone of the list, and this must happen before the filmstrip below
        // is built on it.
        delete mLibraryList;
        mLibraryList = libs->Clone();
    }
    auto filmstrip = std::make_unique<Kovi5Filmstrip>(mLibraryList);
    if (art) filmstrip->LoadFilmstrip(art);
    SetFilmstrip(filmstrip.release());
    mGroups = groups;
    mPaired = paired;
    mRepeatBase = repeatBase;
    mRepeatRange = repeatRange;
    mDayNight = dayNight;
    g_Oberon.AddVrel(*this);
}

std::string Sprite_Prop::GroupName(int index) const
{
    std::string name = "Prop";
    name += char('A' + index);
    if (mDayNight) {
        // Read afresh for each group, so a prop playing at nightfall goes on with night art. Index
        // 2 gives "PropCd" by day and "PropCn" by night; with no current area it counts as day.
        const Area* here = g_Oberon.GetCurrentArea();
        name += here && here->GetNight() ? 'n' : 'd';
    }
    return name;
}

bool Sprite_Prop::InAnyList(const Sprite_Prop* other) const
{
    for (const PropList& list : mNeeds)
        for (const auto& p : list)
            if (p.get() == other) return true;
    return false;
}

void Sprite_Prop::AddDependency(Sprite_Prop* other, EPropNeed need)
{
    // A prop stands in one list at most. To change its need, call RemDependency first, as a second
    // add is ignored.
    if (!other || need < 0 || need > 2 || InAnyList(other)) return;
    mNeeds[need].emplace_back(other);
}

void Sprite_Prop::RemDependency(Sprite_Prop* other)
{
    for (PropList& list : mNeeds)
        std::erase_if(list, [other](const XTSmartPtr<Sprite_Prop>& p) { return p.get() == other; });
}

void Sprite_Prop::Play(int index, bool now)
{
    if (!mFilmstrip) return;
    const std::string name = GroupName(index);
    if (now) {
        // An immediate start cuts to the group's first frame and takes over its bounds, so the
        // prop has the right rectangle before Start brings it on stage.
        const int first = mFilmstrip->GetCommentIndex(name.c_str());
        mFilmstrip->Reset(true);
        if (first >= 0) {
            mFilmstrip->JumpCut(short(first));
            SetDrawRect(mFilmstrip->GetBounds(short(first)));
        }
    }
    mFilmstrip->PushGroup(name.c_str());
}

void Sprite_Prop::Start(int count)
{
    if (GetIsInHere()) return;
    // With no groups, or a pair wanted of fewer than two, there is nothing to draw a group from.
    if (!GetCanStart()) return;
    // Entries whose prop is gone read as null and must be dropped first, since the loops below use
    // the pointers untested. The blocking test then precedes the other two, so a blocked start
    // moves nobody.
    for (PropList& list : mNeeds) std::erase_if(list, [](const XTSmartPtr<Sprite_Prop>& p) { return !p.get(); });
    for (const auto& p : mNeeds[ePropBlockedBy])
        if (p->GetIsInHere()) return;
    for (const auto& p : mNeeds[ePropSendsAway])
        if (p->GetIsInHere()) p->Reset();
    for (const auto& p : mNeeds[ePropBringsAlong])
        if (!p->GetIsInHere()) p->Start(1);
    if (!mPaired) {
        mGroup = furniture::Pick(mGroups);
        Play(mGroup, true);
        // The first group has already started, so a count of 3 queues two more, and a count of 0
        // still plays one.
        for (int i = 1; i < count; ++i) Play(furniture::Pick(mGroups), false);
    } else {
        // Picks an even group with its odd partner above it: 5 groups make two pairs, starting at
        // 0 or 2, and the fifth is not used.
        mGroup = 2 * furniture::Pick(mGroups / 2);
        mRepeats = furniture::Pick(mRepeatRange) + mRepeatBase;
        Play(mGroup, true);
    }
    mFinished = false;
    g_Oberon.MoveVrelToHere(*this, -1);
}

void Sprite_Prop::Reset()
{
    if (Area* crib = g_Oberon.GetArea("Crib")) g_Oberon.MoveVrelToHost(*this, *crib, -1);
}

void Sprite_Prop::RunUpdate()
{
    VrelSprite::RunUpdate();
    if (furniture::PlayedOut(mFilmstrip) && !mFinished) {
        if (!mPaired) {
            mFinished = true;
        } else if (mRepeats <= 0) {
            // With mRepeats at 2 and start group 0, the prop plays 0, 0, 0 and then 1. mFinished
            // is set as the closing group is queued, so the next time the strip runs out the prop
            // leaves.
            mFinished = true;
            Play(mGroup + 1, false);
        } else {
            // Each repeat plays the start group again.
            --mRepeats;
            Play(mGroup, false);
        }
    }
    if (furniture::PlayedOut(mFilmstrip) && mFinished) {
        Reset();
        return;
    }
    UpdateFilmstripAndRect();
}
