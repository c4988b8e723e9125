#include "Kovi/world/Oberon.h"

#include "Engine/draw/XDrawPort.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/VrelSprite.h"
#include "Platform/PathResolver.h"

#include <cctype>

Oberon g_Oberon;

namespace {

std::string IconKey(const char* name)
{
    std::string key(name ? name : "");
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

} // namespace

Oberon::~Oberon() = default;

VrelSprite& Oberon::AddVrel(VrelSprite& sprite)
{
    for (VrelSprite* s : mAllSprites)
        if (s == &sprite) return sprite;
    mAllSprites.Append(&sprite);
    sprite.SetRegistered(true);
    return sprite;
}

void Oberon::MoveVrelToHost(VrelSprite& sprite, Host& host, int place) const
{
    if (sprite.GetInHost() == &host) return;
    if (Host* old = sprite.GetInHost()) old->RemVrel(sprite);
    host.AddVrel(sprite, place);
}

void Oberon::MoveVrelToHere(VrelSprite& sprite, int place) const
{
    if (mCurrentArea) MoveVrelToHost(sprite, *mCurrentArea, place);
}

void Oberon::DeleteMarkedVrels()
{
    for (int i = mAllSprites.GetCount() - 1; i >= 0; --i) {
        if (i >= mAllSprites.GetCount()) continue;
        VrelSprite* sprite = mAllSprites[i];
        if (!sprite->GetShouldIBeDeleted()) continue;
        sprite->PersistContents();
        // The destructor takes the sprite out of the list (and marks what it holds).
        delete sprite;
    }
}

void Oberon::PersistHosts()
{
    for (Area* area : mAreas) area->PersistContents();
    for (VrelSprite* sprite : mAllSprites) sprite->PersistContents();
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

XDrawPort* Oberon::LoadAreaIcon(const char* name) const
{
    auto it = mAreaIcons.find(IconKey(name));
    return it == mAreaIcons.end() ? nullptr : it->second.get();
}

void Oberon::SetAreaIcon(const char* name, std::unique_ptr<XDrawPort> icon)
{
    if (icon)
        mAreaIcons[IconKey(name)] = std::move(icon);
    else
        mAreaIcons.erase(IconKey(name));
}

void PushEventToAllKovi(int, VrelSprite*, VrelSprite*, VrelSprite*) {}
