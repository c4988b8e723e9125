/*
 * Runs the sprites that stand on a host, which is either an area or another sprite holding them.
 * RunAlways records the draw rectangle and marks the film strip for an update, RunUpdate chooses
 * between following the cursor and physics, and UpdateFilmstripAndRect lets the strip change the
 * rectangle. SetDrawRect marks the sprite dirty and clips it into the current area, and a held
 * sprite passes its dirty regions up to its holder. Session IDs are kept distinct by searching
 * sprites, adopted pets and reserved numbers. Foley sounds come from one shared set, loaded on
 * first use.
 */
#include "Kovi/world/VrelSprite.h"

#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Ledge.h"
#include "Kovi/world/Match.h"
#include "Kovi/world/Oberon.h"
#include "Kovi/world/ReservedSessionIDs.h"
#include "Kovi/world/StochasticsManager.h"
#include "Platform/Random.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

// The array is sized by eAdjCount plus the 8 words at the end, so a new adjective needs its name
// inserted before "Negative"; without it the last entry would be null.
const char* const g_AdjectiveNames[eAdjCount + 8] = {
    "Type", "Chrz", "Toyz", "Prop", "Part", "3D", "Color", "Flavor", "Size", "Mass", "Friction", "Tasty", "Edible",
    "Fatty", "Liquid", "Drug", "Medicine", "Aphrodisiac", "Discipline", "Chew", "Tug", "Density", "Thickness", "Soft",
    "Fuzzy", "Round", "Bounce", "Swatty", "Pretty", "Vain", "Paint", "Groom", "BadNoisy", "NiceNoisy", "Flies",
    "Rideable", "Mouselike",
    // The words of the neighbouring enumerations that share the table.
    "Negative", "Neutral", "Positive", "None", "FirstBase", "SecondBase", "ThirdBase", "HomeRun"};

std::unique_ptr<XSound> VrelSprite::s_Sound;
// True only after the list has loaded; s_Sound alone may exist after a failed attempt.
bool VrelSprite::s_SoundInit = false;
XTSmartPtr<VrelSprite> VrelSprite::s_UserGrab;
XTSmartPtr<VrelSprite> VrelSprite::s_UserStop;
XTSmartPtr<VrelSprite> VrelSprite::s_CursorSprite;

namespace {

// The host as an area or as a sprite holding this one. Nearly every sprite stands in the current area: that
// host is answered by a comparison, where a cast through the virtual base cost a share of every frame (the
// areas are hosts, never sprites).
Area* HostArea(Host* host)
{
    Area* current = g_Oberon.GetCurrentArea();
    if (host && host == static_cast<Host*>(current)) return current;
    return dynamic_cast<Area*>(host);
}

static_assert(!std::is_base_of_v<VrelSprite, Area>, "an area that is also a sprite would need the casts below");

VrelSprite* HoldingSprite(Host* host)
{
    if (!host || host == static_cast<Host*>(g_Oberon.GetCurrentArea())) return nullptr;
    return dynamic_cast<VrelSprite*>(host);
}

constexpr int kGrabHistorySize = 8;
constexpr int kRectHistorySize = 5;
// FixSessionID replaces any lower ID, and the search in GetNewSessionID wraps back to this one
// after 32767.
constexpr int16_t kFirstSessionID = 100;
constexpr const char* kSharedSoundList = "\\Art\\AutoBuild\\Sounds_Global.txt";

// The C library's random number shifted right by 2, as every chance of the stage draws it.

// Whether `other` stands after `sprite` in the current area's draw order (every sprite, nested ones included).
bool ComesAfterInCurrentArea(const VrelSprite& sprite, const XSprite& other)
{
    Area* area = g_Oberon.GetCurrentArea();
    if (!area) return false;
    tlvector<VrelSprite*> list;
    area->GetHostList(list, Match(), kHostAll);
    int mine = -1, theirs = -1;
    for (int i = 0; i < list.GetCount(); ++i) {
        if (list[i] == &sprite) mine = i;
        if (static_cast<const XSprite*>(list[i]) == &other) theirs = i;
    }
    // A sprite missing from the list keeps -1, so the answer is true only when both were found.
    return mine >= 0 && theirs > mine;
}

bool ShuttingDown()
{
    const CShlGlobals* g = Get_ShlGlobals();
    return g && g->mShuttingDown;
}

} // namespace

VrelSprite::VrelSprite()
{
    // -1 marks an adjective without a value, the same answer GetAdjValue gives for one out of
    // range.
    std::fill(std::begin(mAdjValues), std::end(mAdjValues), -1);
    mAdjValues[eAdjDensity] = 50;
    mAdjValues[eAdjThickness] = 0;
    mGrabHistory.reserve(kGrabHistorySize);
    mRectHistory.resize(kRectHistorySize);
}

VrelSprite::~VrelSprite()
{
    if (s_UserGrab.get() == this) s_UserGrab = nullptr;
    delete mFilmstrip;
    mFilmstrip = nullptr;
    // Sent while the ledge and the host link still exist, and skipped during shutdown.
    if (!ShuttingDown()) PushEventToAllKovi(11, this, this, this);
    delete mLedge;
    mLedge = nullptr;
    // A host that still lists the sprite forgets it: every slot goes null as if it had been taken out. The slot
    // at the sprite's own place is left to the host's RemVrel below, which then clears it without a second search.
    if (Host* host = mInHost) {
        // The slots below are cleared directly, not through the host's own removal, so the change
        // counter is raised by hand.
        ++Host::s_ListChanges;
        const int own = mHostIndex;
        for (int i = 0; i < host->mSprites.GetCount(); ++i)
            if (host->mSprites[i] == this && i != own) host->mSprites[i] = nullptr;
    }
    g_Oberon.RemVrel(*this);
}

void VrelSprite::DoInitDownload(LoadInfo const& info, XLibraryList* list)
{
    ScriptSprite::DoInitDownload(info, list);
    mLoadInfo = info;
    // The incoming id is a class number here: it moves to mClassID, and the copied record holds -1
    // in its place.
    mLoadInfo.id = -1;
    mClassID = static_cast<uint16_t>(info.id);
}

LoadInfo const& VrelSprite::SetLoadInfo(LoadInfo const& info)
{
    // Passing the sprite's own record skips the copying, since memcpy must not be given
    // overlapping memory.
    if (&info != &mLoadInfo) {
        mLoadInfo.id = info.id;
        mLoadInfo.guid = info.guid;
        // Only a class ID of 65535 lets the names, load type and stamp be replaced; other sprites
        // keep what they had, for instance from DoInitDownload. The test must come before mClassID
        // is set again below.
        if (mClassID == 65535) {
            std::memcpy(mLoadInfo.name, info.name, sizeof mLoadInfo.name);
            std::memcpy(mLoadInfo.BName, info.BName, sizeof mLoadInfo.BName);
            std::memcpy(mLoadInfo.DName, info.DName, sizeof mLoadInfo.DName);
            mLoadInfo.loadType = info.loadType;
            mLoadInfo.stamp = info.stamp;
        }
        if (GetIsKovi()) std::memcpy(mLoadInfo.name, info.name, sizeof mLoadInfo.name);
    }
    const CShlGlobals* g = Get_ShlGlobals();
    if (g && g->mScreenSaverRunning && GetIsKovi()) SetSessionID(GetNewSessionID(4000));
    mClassID = GetClassID();
    FixSessionID();
    return mLoadInfo;
}

void VrelSprite::InitVrelSprite(LoadInfo const& info, EType type)
{
    SetLoadInfo(info);
    SetAdjValue(eAdjType, type);
}

int16_t VrelSprite::FixSessionID()
{
    const int16_t id = GetSessionID();
    bool clash = id < kFirstSessionID;
    for (VrelSprite* sprite : g_Oberon.GetAllSprites())
        if (sprite != this && sprite->GetSessionID() == id) clash = true;
    // The search starts at the clashing ID itself, so 250 moves to the next free number above it,
    // while an ID of 5 starts at 100.
    if (clash) SetSessionID(GetNewSessionID(std::max(id, kFirstSessionID)));
    return GetSessionID();
}

namespace {

// Works as a stack: each ReservedSessionIDs object adds its numbers at the end, and
// GetNewSessionID avoids all of them.
std::vector<int16_t> s_reservedSessionIDs;

} // namespace

ReservedSessionIDs::ReservedSessionIDs(const std::vector<int16_t>& ids) : mBefore(s_reservedSessionIDs.size())
{
    s_reservedSessionIDs.insert(s_reservedSessionIDs.end(), ids.begin(), ids.end());
}

// Cuts the list back to its length at construction, so these objects must end in the reverse order
// of their creation.
ReservedSessionIDs::~ReservedSessionIDs() { s_reservedSessionIDs.resize(mBefore); }

int16_t GetNewSessionID(int16_t start)
{
    tlvector<VrelSprite*> sprites(g_Oberon.GetAllSprites());
    int16_t candidate = start;
    const auto raise = [&candidate] {
        candidate = candidate >= INT16_MAX ? kFirstSessionID : int16_t(candidate + 1);
    };
    // Bounded so that a world with every identifier taken still ends.
    for (int pass = 0; pass <= INT16_MAX; ++pass) {
        // Raising the candidate can land on an ID already passed in the same round, so rounds
        // repeat until one finds no clash. With sprites holding 101 and 100 in that order and a
        // start of 100, the first round gives 101, the second 102, and the third confirms it.
        bool collided = false;
        for (VrelSprite* sprite : sprites)
            if (sprite->GetSessionID() == candidate) {
                raise();
                collided = true;
            }
        for (const LoadInfo& record : KoviInfo::s_AdoptedPetLoadInfo)
            if (record.id == candidate) {
                raise();
                collided = true;
            }
        for (const int16_t reserved : s_reservedSessionIDs)
            if (reserved == candidate) {
                raise();
                collided = true;
            }
        if (!collided) break;
    }
    return candidate;
}

const char* VrelSprite::GetInHostName() const
{
    const Host* host = mInHost;
    return host ? host->GetHostName() : nullptr;
}

Ledge* VrelSprite::SetLedge(Ledge* ledge)
{
    // The sprite owns its ledge and frees the old one; setting the same pointer again must not
    // delete it.
    if (ledge != mLedge) delete mLedge;
    mLedge = ledge;
    return mLedge;
}

void VrelSprite::SetFilmstrip(Kovi5Filmstrip* filmstrip)
{
    if (filmstrip != mFilmstrip) delete mFilmstrip;
    mFilmstrip = filmstrip;
    // Makes the next UpdateFilmstripAndRect ask the new strip for its rectangle.
    mFilmstripChanged = true;
}

int VrelSprite::GetAdjValue(EAdj adj) const { return adj >= 0 && adj < eAdjCount ? mAdjValues[adj] : -1; }

int VrelSprite::SetAdjValue(EAdj adj, int value)
{
    // An adjective out of range stores nothing, yet the value is still returned.
    if (adj >= 0 && adj < eAdjCount) mAdjValues[adj] = value;
    return value;
}

void VrelSprite::RunAlways()
{
    Host::RunAlways();
    mFrameFlag = true;
    mFilmstripChanged = true;
    mBounced = false;
    // The newest rectangle is at the front. Dropping the oldest first holds the history at 8
    // entries, within the reserved storage.
    if (mGrabHistory.size() >= kGrabHistorySize) mGrabHistory.pop_back();
    mGrabHistory.insert(mGrabHistory.begin(), GetDrawRect());
}

void VrelSprite::RunUpdate()
{
    Host::RunUpdate();
    // A sprite held by the cursor follows it, and one held by anything else does neither. Physics
    // is for a free sprite standing directly in an area, not inside another sprite.
    VrelSprite* holder = mGrabbing;
    if (holder && holder == s_CursorSprite.get())
        RunUpdateGrabbed();
    else if (!holder && GetPhysical() && HostArea(mInHost.get()))
        DoPhysics();
}

void VrelSprite::AddVrelExtraCode(VrelSprite&)
{
    if (auto* holder = HoldingSprite(mInHost.get())) holder->FixRects(true);
    SetDirty(true);
}

// The qualified call runs this class's version even when a derived class overrides
// AddVrelExtraCode.
void VrelSprite::RemVrelExtraCode(VrelSprite& sprite) { VrelSprite::AddVrelExtraCode(sprite); }

void VrelSprite::UpdateFilmstripAndRect()
{
    XRect rect = GetDrawRect();
    if (mFilmstripChanged) {
        // Cleared before the update, so the strip is asked once for each time RunAlways or
        // SetFilmstrip sets the flag.
        mFilmstripChanged = false;
        if (mFilmstrip && mFilmstrip->Update(rect)) {
            SetDrawRect(rect);
            if (auto* holder = HoldingSprite(mInHost.get())) holder->FixRects(true);
        }
    }
    FixRects(false);
}

void VrelSprite::SetDrawRect(const XRect& r)
{
    mMovedRect = true;
    // Reset before ClipToPlaypen runs, because that shifts a grab rectangle that is still set.
    mGrabRect = XRect();
    mDrawRect = r;
    SetDirty(true);
    ClipToPlaypen();
}

void VrelSprite::SetDirty(const XRegion& region, bool redraw)
{
    // A holder that is itself held passes the region on in turn, until a sprite without a holder
    // handles it.
    if (auto* holder = HoldingSprite(mInHost.get()))
        holder->SetDirty(region, redraw);
    else
        XSprite::SetDirty(region, redraw);
}

void VrelSprite::SetDirty(const XRect& r, bool redraw)
{
    if (auto* holder = HoldingSprite(mInHost.get()))
        holder->SetDirty(r, redraw);
    else
        XSprite::SetDirty(r, redraw);
}

void VrelSprite::SetDirty(bool redraw)
{
    auto* holder = HoldingSprite(mInHost.get());
    if (!holder) {
        XSprite::SetDirty(redraw);
        return;
    }
    if (mMoved) holder->SetDirty(GetDrawRect(), redraw);
    holder->SetDirty(mDirtyRegion, redraw);
}

void VrelSprite::SetShouldIBeDeleted(bool on)
{
    // A registered sprite is moved to the "Crib" area before the flag is set; if there is no such
    // area it stays where it is.
    if (on && mRegistered)
        if (Area* crib = g_Oberon.GetArea("Crib")) g_Oberon.MoveVrelToHost(*this, *crib, -1);
    XSprite::SetShouldIBeDeleted(on);
}

void VrelSprite::Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw)
{
    if (mFilmstrip) mFilmstrip->DrawFilmstripImage(short(mFilmstrip->GetCurrentFrame()), port, where, clip, 253);
}

void VrelSprite::SetUsed(VrelSprite* user)
{
    // A strip with a "UsedA" group plays it instead of letting the sprite be picked up.
    if (mFilmstrip && mFilmstrip->GetCommentIndex("UsedA") >= 0) {
        Stack* queue = mFilmstrip->GetQueue();
        // Queued only when nothing is waiting, so repeated use does not pile up animations, though
        // the sound plays each time.
        if (!queue || queue->GetRemaining() <= 0) {
            mFilmstrip->PushGroup("UsedA");
            mFilmstrip->PushGroup("RestingA");
        }
        PlayFoleySound(1, -1);
        return;
    }
    SetGrabbing(nullptr, user);
    if (mSpeed < 30.0) PlayFoleySound(1, -1);
}

bool VrelSprite::GetIsBefore(const XSprite& other, bool inList) const
{
    const auto* vrel = dynamic_cast<const VrelSprite*>(&other);
    if (!inList) return vrel && mDepthFix > vrel->mDepthFix;
    // The exact opposite of GetIsBehind in list mode, so it is also true when either sprite is
    // missing from the list.
    return !ComesAfterInCurrentArea(*this, other);
}

bool VrelSprite::GetIsBehind(const XSprite& other, bool inList) const
{
    const auto* vrel = dynamic_cast<const VrelSprite*>(&other);
    if (!inList) return vrel && mDepthFix < vrel->mDepthFix;
    return ComesAfterInCurrentArea(*this, other);
}

bool VrelSprite::GetIsInside(const VrelSprite& container) const
{
    Host* host = mInHost;
    if (!host || dynamic_cast<Area*>(host)) return false;
    auto* holder = dynamic_cast<VrelSprite*>(host);
    if (!holder) return false;
    // Climbs from holder to holder: for a sprite in a box in a case, the box is compared first and
    // then asked whether it is inside the case. An area ends the climb with false.
    return holder == &container || holder->GetIsInside(container);
}

bool VrelSprite::GetIsInHere() const
{
    Area* area = HostArea(mInHost.get());
    return area && area == g_Oberon.GetCurrentArea();
}

// The host part must be initialized before its sprites are counted, so that test comes first.
bool VrelSprite::GetContainsPet() const { return mHostInitialized && GetHostSize(KoviMatch(), 0) > 0; }

void VrelSprite::ClipToPlaypen()
{
    if (!GetClipable()) return;
    auto* area = HostArea(mInHost.get());
    if (!area) return;
    XRect bounds;
    if (Area* current = g_Oberon.GetCurrentArea())
        current->GetWorldBoundary(bounds);
    else if (const CShlGlobals* g = Get_ShlGlobals())
        bounds = g->mShlRect;
    // Without a play area there is nothing to keep the sprite inside.
    if (bounds.IsEmpty()) return;
    XRect r = mDrawRect;
    // Right and bottom are corrected before left and top, so a sprite too large for the bounds
    // ends aligned at the top left. In bounds 0 to 640, one spanning 0 to 700 moves to -60 and
    // then back to 0.
    if (r.right > bounds.right) r.Offset(bounds.right - r.right, 0);
    if (r.bottom > bounds.bottom) r.Offset(0, bounds.bottom - r.bottom);
    if (r.left < bounds.left) r.Offset(bounds.left - r.left, 0);
    if (r.top < bounds.top) r.Offset(0, bounds.top - r.top);
    if (r == mDrawRect) return;
    const int dx = r.left - mDrawRect.left, dy = r.top - mDrawRect.top;
    mMovedRect = true;
    // Assigned directly because SetDrawRect would reset the grab rectangle, which is instead
    // shifted below by the same distance.
    mDrawRect = r;
    SetDirty(true);
    if (!mGrabRect.IsNull()) {
        XRect grab = mGrabRect;
        grab.Offset(dx, dy);
        SetGrabRect(grab);
    }
}

void VrelSprite::AddInHostExtraCode(Host& host)
{
    VrelSprite* carryingCase = Get_g_Case();
    // Putting a sprite into the case is reported with its previous grabber, taking it out with the
    // current one; without that sprite no event is sent.
    if (mPreviousGrabber && carryingCase && &host == static_cast<Host*>(carryingCase))
        PushEventToAllKovi(1, this, mPreviousGrabber, nullptr);
}

void VrelSprite::RemInHostExtraCode(Host& host, const char*, const char*)
{
    VrelSprite* carryingCase = Get_g_Case();
    if (mGrabbing && carryingCase && &host == static_cast<Host*>(carryingCase))
        PushEventToAllKovi(0, this, mGrabbing, nullptr);
}

DxSHandle VrelSprite::PlaySoundIndex(int index, bool loop, int volume, int pan, int frequency) const
{
    XSoundFX fx;
    fx.mLoop = loop;
    fx.mVolume = volume;
    fx.mPan = pan;
    fx.mFrequency = frequency;
    return const_cast<VrelSprite*>(this)->XSoundPlay(index, fx, this);
}

bool VrelSprite::LoadSharedSounds()
{
    // With a sink in place the sounds go there, so the shared list need not be loaded.
    if (theirFoleySink) return true;
    if (!s_SoundInit) {
        // A list that failed is tried again in a later frame, not for every bounce of this one.
        static uint32_t failedFrame = UINT32_MAX;
        const CShlGlobals* g = Get_ShlGlobals();
        const uint32_t frame = g ? g->mFrameCount : 0;
        // Without shell globals the frame stays 0, so a failed list is not tried again until
        // FreeSharedSounds drops s_Sound.
        if (failedFrame == frame && s_Sound) return false;
        if (!s_Sound) s_Sound = std::make_unique<XSound>();
        s_SoundInit = s_Sound->XSoundInit(kSharedSoundList);
        if (!s_SoundInit) failedFrame = frame;
    }
    return s_SoundInit;
}

void VrelSprite::FreeSharedSounds()
{
    s_Sound.reset();
    // Must be cleared together with s_Sound, because PlayFoley uses the pointer on the strength of
    // this flag alone.
    s_SoundInit = false;
}

void VrelSprite::PlayFoley(int index)
{
    if (index < 0) return;
    if (theirFoleySink)
        theirFoleySink(*this, index);
    else if (s_SoundInit)
        s_Sound->XSoundPlay(index, GetScriptSoundFX(), this);
}

int VrelSprite::FoleyEntry(EFoleySound sound, EFlavor flavour)
{
    // Columns: flavour 8; 10, 17, 19, 21; 11, 12, 23; 13; any other. Each entry is a base and a count.
    struct Pick {
        int base, count;
    };
    // Rows are sounds 0 to 4, and no count may be 0, since it divides the random draw.
    static constexpr Pick kContact[5][5] = {
        {{42, 3}, {35, 4}, {45, 3}, {39, 3}, {26, 2}}, {{29, 3}, {16, 7}, {32, 3}, {23, 3}, {26, 2}},
        {{10, 6}, {0, 5}, {10, 6}, {5, 5}, {26, 2}},   {{50, 8}, {48, 2}, {58, 4}, {50, 2}, {48, 2}},
        {{29, 3}, {16, 7}, {32, 3}, {23, 3}, {26, 2}},
    };
    int column = 4;
    switch (flavour) {
    case 8: column = 0; break;
    case 10: case 17: case 19: case 21: column = 1; break;
    case 11: case 12: case 23: column = 2; break;
    case 13: column = 3; break;
    default: break;
    }
    if (sound >= 0 && sound <= 4) {
        const Pick p = kContact[sound][column];
        // Sound 0 with flavour 8 has base 42 and count 3, so it answers 42, 43 or 44.
        return p.base + platform::GameDraw() % p.count;
    }
    // Sounds outside the table have entries only for flavours without a column of their own.
    if (column != 4) return -1;
    switch (sound) {
    case 15: return 62;
    case 16: return 63;
    case 17: return 65 + platform::GameDraw() % 4;
    case 18: return 64;
    case 19: return 69;
    case 20: return 70;
    case 21: return 71;
    default: return -1;
    }
}

void VrelSprite::PlayFoleySound(EFoleySound sound, EFlavor flavour)
{
    if (!LoadSharedSounds()) return;
    // Sound 1 plays a ground sound in addition to the entry chosen below.
    if (sound == 1) PlaySurfaceContactSound();
    if (flavour == -1) flavour = GetAdjValue(eAdjFlavor);
    const int entry = FoleyEntry(sound, flavour);
    if (entry < 0) return;
    // Stops this sprite's running sounds before 17 or 18 starts; a sink is left to handle that
    // itself.
    if ((sound == 17 || sound == 18) && !theirFoleySink && s_SoundInit) s_Sound->XSoundStopGroup(this);
    PlayFoley(entry);
}

void VrelSprite::PlaySurfaceContactSound()
{
    // Does not load the list itself: PlayFoleySound has done that before calling.
    if (!theirFoleySink && !s_SoundInit) return;
    Area* area = g_Oberon.GetCurrentArea();
    if (!area) return;
    const int surface = area->GetSurfaceAdjAt(GetDrawPoint());
    // Surface 0 draws from entries 79 to 85, surfaces 1 and 2 from 72 to 78, and others stay
    // silent.
    if (surface == 0)
        PlayFoley(79 + platform::GameDraw() % 7);
    else if (surface == 1 || surface == 2)
        PlayFoley(72 + platform::GameDraw() % 7);
}

bool VrelSprite::percentChance(int percent) const { return platform::GameChance(percent); }

bool VrelSprite::percentChance(int percent, const char* label) const
{
    if (!mStochastics) return percentChance(percent);
    // Registered before the lookup so that the label is known; the roll then uses the manager's
    // value for it, not percent directly.
    mStochastics->RegisterLabel(label, percent);
    return percentChance(mStochastics->GetLabelValue(label));
}
