#include "Kovi/world/Oberon.h"

#include "Engine/XPlatGlobals.h"
#include "Kovi/world/Area.h"
#include "Platform/PathResolver.h"

Oberon g_Oberon;

Oberon::~Oberon() = default;

VrelSprite& Oberon::AddVrel(VrelSprite& sprite)
{
    for (VrelSprite* s : mAllSprites)
        if (s == &sprite) return sprite;
    mAllSprites.Append(&sprite);
    return sprite;
}

VrelSprite& Oberon::RemVrel(VrelSprite& sprite)
{
    for (int i = 0; i < mAllSprites.GetCount(); ++i)
        if (mAllSprites[i] == &sprite) {
            mAllSprites.RemoveAt(i);
            break;
        }
    return sprite;
}

void Oberon::AddArea(Area& area)
{
    for (Area* a : mAreas)
        if (a == &area) return;
    mAreas.Append(&area);
}

void Oberon::RemoveArea(Area& area)
{
    for (int i = 0; i < mAreas.GetCount(); ++i)
        if (mAreas[i] == &area) {
            mAreas.RemoveAt(i);
            break;
        }
    if (mCurrentArea == &area) mCurrentArea = nullptr;
    if (mNextArea == &area) mNextArea = nullptr;
}

Area* Oberon::GetArea(const char* name) const
{
    if (!name) return nullptr;
    for (Area* a : mAreas)
        if (platform::SameNameIgnoringCase(a->GetName(), name)) return a;
    return nullptr;
}

Area* Oberon::SetNextArea(const char* name)
{
    Area* area = GetArea(name);
    if (area) mNextArea = area;
    return area;
}

void Oberon::RunTransitions()
{
    if (!mNextArea) return;
    Area* next = mNextArea;
    mNextArea = nullptr;
    if (next == mCurrentArea) return;
    if (mCurrentArea) mCurrentArea->LeaveArea();
    mCurrentArea = next;
    if (CShlGlobals* g = Get_ShlGlobals()) g->mShlMode = next->GetShlMode();
    next->EnterArea();
}

bool Oberon::HandleWindozMessage(platform::WindowHandle window, uint32_t message, uintptr_t first, intptr_t second,
                                 intptr_t& result)
{
    return mCurrentArea && mCurrentArea->HandleWindozMessage(window, message, first, second, result);
}

// No sprite has a place on the screen yet.
void Oberon::FixSpritesOffscreen() {}
