#include "Kovi/world/Host.h"

#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/files/CDataFile.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/files/xdownload.h"
#include "Kovi/toys/Sprite_Foot.h"
#include "Kovi/toys/Sprite_Hole.h"
#include "Kovi/toys/ToySprite.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/DownloadInfo.h"
#include "Kovi/world/Match.h"
#include "Kovi/world/ReservedSessionIDs.h"
#include "Kovi/world/Oberon.h"
#include "Kovi/world/SceneFront.h"
#include "Kovi/world/VrelSprite.h"
#include "Platform/Trace.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int32_t Host::s_HostNest = 0;
uint32_t Host::s_ListChanges = 0;

namespace {

// Hosts whose last save failed; each is tried again after the frame.
std::vector<Host*>& FailedSaves()
{
    static std::vector<Host*> hosts;
    return hosts;
}

// Raises the nesting count for the length of a walk, even when a sprite throws.
struct NestGuard {
    NestGuard() { ++Host::s_HostNest; }
    ~NestGuard() { --Host::s_HostNest; }
};

void PutInt32(uint8_t* out, int32_t value)
{
    const uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}

int32_t GetInt32(const uint8_t* in)
{
    return static_cast<int32_t>(uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24);
}

// Copies a text into a fixed field, cut to fit and terminated.
template <size_t N>
void CopyText(char (&field)[N], const char* text)
{
    std::memset(field, 0, N);
    if (text) std::memcpy(field, text, strnlen(text, N - 1));
}

bool Overlap(const XRect& a, const XRect& b)
{
    return a.left < b.right && a.top < b.bottom && a.right > b.left && a.bottom > b.top;
}

int DepthKey(const VrelSprite& sprite) { return sprite.GetDrawRect().bottom + sprite.GetAddH() + sprite.GetDepth(); }

// Takes the entry at `from` out and puts it back so that it ends at `to`; the entries between shift by one.
void ListMove(tlvector<VrelSprite*>& list, int from, int to)
{
    VrelSprite* moving = list[from];
    if (from < to)
        for (int i = from; i < to; ++i) list[i] = list[i + 1];
    else
        for (int i = from; i > to; --i) list[i] = list[i - 1];
    list[to] = moving;
}

bool RunningAsScreenSaver()
{
    const CSSvGlobals* ssv = Get_SSvGlobals();
    return ssv && ssv->mRunning;
}

} // namespace

void VrelInfo::CopyVrelInfo(const VrelSprite& sprite)
{
    const LoadInfo& info = sprite.GetLoadInfo();
    CopyText(DName, info.DName);
    CopyText(name, info.name);
    itemNumber = info.itemNumber;
    sessionID = sprite.GetSessionID();
    drawRect = sprite.GetDrawRect();
    for (int i = 0; i < kAdjCount; ++i) adjValues[i] = sprite.GetAdjValue(EAdj(i));
}

void VrelInfo::FillVrelInfo(VrelSprite& sprite) const
{
    sprite.SetSessionID(sessionID);
    sprite.FixSessionID();
    sprite.SetDrawRect(drawRect);
    for (int i = 0; i < kAdjCount; ++i) sprite.SetAdjValue(EAdj(i), adjValues[i]);
}

void VrelInfo::Write(uint8_t* out) const
{
    std::memset(out, 0, kSize);
    std::memcpy(out, DName, sizeof DName);
    std::memcpy(out + 260, name, sizeof name);
    PutInt32(out + 520, itemNumber);
    out[524] = static_cast<uint8_t>(uint16_t(sessionID));
    out[525] = static_cast<uint8_t>(uint16_t(sessionID) >> 8);
    PutInt32(out + 528, drawRect.left);
    PutInt32(out + 532, drawRect.top);
    PutInt32(out + 536, drawRect.right);
    PutInt32(out + 540, drawRect.bottom);
    for (int i = 0; i < kAdjCount; ++i) PutInt32(out + 544 + 4 * i, adjValues[i]);
}

bool VrelInfo::Read(const uint8_t* in, size_t size)
{
    if (!in || size != kSize) return false;
    std::memcpy(DName, in, sizeof DName);
    DName[sizeof DName - 1] = 0;
    std::memcpy(name, in + 260, sizeof name);
    name[sizeof name - 1] = 0;
    itemNumber = GetInt32(in + 520);
    sessionID = static_cast<int16_t>(uint16_t(in[524] | in[525] << 8));
    drawRect = XRect(GetInt32(in + 528), GetInt32(in + 532), GetInt32(in + 536), GetInt32(in + 540));
    for (int i = 0; i < kAdjCount; ++i) adjValues[i] = GetInt32(in + 544 + 4 * i);
    return true;
}

bool VrelInfo::ReadList(const uint8_t* data, size_t size, int32_t count, tlvector<VrelInfo>& out)
{
    out.Clear();
    if (!data || count <= 0 || count > Host::kMaxSavedRecords) return false;
    if (size != size_t(count) * kSize) return false;
    out.SetCapacity(count);
    for (int32_t i = 0; i < count; ++i) out.Append().Read(data + size_t(i) * kSize, kSize);
    return true;
}

Host::Host() = default;

Host::~Host()
{
    auto& failed = FailedSaves();
    failed.erase(std::remove(failed.begin(), failed.end(), this), failed.end());
    mDying = true;
    if (!mHostInitialized) return;
    // The sprites leave first, so that nothing they do on their way out reaches a host that is going.
    // Held weakly: a sprite may take another one held here with it (a spray bottle its mist).
    std::vector<XTSmartPtr<VrelSprite>> held;
    for (VrelSprite*& slot : mSprites) {
        if (!slot) continue;
        held.emplace_back(slot);
        if (slot->mInHost.get() == this) slot->mInHost = nullptr, slot->SetHostArea(nullptr);
        slot = nullptr;
    }
    const CShlGlobals* g = Get_ShlGlobals();
    const bool shuttingDown = g && g->mShuttingDown;
    for (XTSmartPtr<VrelSprite>& sprite : held) {
        if (!sprite.get()) continue;
        if (shuttingDown)
            delete sprite.get();
        else
            sprite->SetShouldIBeDeleted(true);
    }
}

void Host::PersistContents() noexcept
{
    if (!mHostInitialized) return;
    try {
        const CShlGlobals* g = Get_ShlGlobals();
        if ((g && g->mShuttingDown) || mKeepContents) {
            SaveToyz(true);
        } else {
            SaveToyz(false);
            char key[512];
            if (HostKey(key, "OnceOnly")) g_DataFile.DelInstData(key);
        }
    } catch (...) {
        platform::Trace(platform::kTraceWarning, "the contents of host \"%s\" could not be kept", mName);
    }
}

void Host::RetryFailedSaves()
{
    std::vector<Host*> hosts;
    hosts.swap(FailedSaves());
    for (Host* host : hosts) {
        host->mSaveFailed = false;
        host->SaveToyz(true);
    }
}

void Host::MakeHostName()
{
    if (const auto* area = dynamic_cast<const Area*>(this)) {
        CopyText(mName, area->GetName());
        return;
    }
    const auto* sprite = dynamic_cast<const VrelSprite*>(this);
    if (!sprite) return;
    const char* item = sprite->GetLoadInfo().name;
    char suffix[16];
    const int suffixLength = std::snprintf(suffix, sizeof suffix, " %d", int(sprite->GetSessionID()));
    // An item name too long for the whole is cut, never the session ID that tells instances apart.
    const int room = int(sizeof mName) - 1 - suffixLength;
    const int itemLength = int(strnlen(item, sizeof sprite->GetLoadInfo().name));
    std::snprintf(mName, sizeof mName, "%.*s%s", std::min(itemLength, room), item, suffix);
}

bool Host::HostKey(char (&key)[512], const char* what) const
{
    const int n = std::snprintf(key, sizeof key, "Host %s's %s", mName, what);
    return n > 0 && size_t(n) < sizeof key;
}

void Host::InitHost(EOpen mode, bool fixedSpots, int spots)
{
    MakeHostName();
    ++s_ListChanges;
    mFixedSpots = fixedSpots;
    mHostInitialized = true;
    mOpen = mode;
    if (fixedSpots) {
        mSprites.Free();
        mSprites.SetCapacity(std::max(spots, 0));
        mSprites.SetSize(std::max(spots, 0));
    }
    InitFillOnce();
}

void Host::RunClicks()
{
    if (!mHostInitialized || mSprites.GetCount() == 0 || mOpen < eOpenTop) return;
    NestGuard nest;
    for (int i = mSprites.GetCount() - 1; i >= 0; --i) {
        // A sprite's click may move sprites out of this host.
        if (i >= mSprites.GetCount() || !mSprites[i]) continue;
        mSprites[i]->RunClicks();
        if (mOpen == eOpenTop) break;
    }
}

void Host::RunAlways()
{
    if (!mHostInitialized || mSprites.GetCount() == 0) return;
    NestGuard nest;
    for (int i = mSprites.GetCount() - 1; i >= 0; --i)
        if (i < mSprites.GetCount() && mSprites[i]) mSprites[i]->RunAlways();
}

void Host::RunUpdate()
{
    if (!mHostInitialized || mSprites.GetCount() == 0 || mOpen != eOpenAll) return;
    NestGuard nest;
    for (int i = mSprites.GetCount() - 1; i >= 0; --i)
        if (i < mSprites.GetCount() && mSprites[i]) mSprites[i]->RunUpdate();
}

VrelSprite& Host::AddVrel(VrelSprite& sprite, int spot)
{
    if (sprite.mInHost.get() == this || mDying) return sprite;
    ++s_ListChanges;
    if (mFixedSpots) {
        // A spot outside the host takes the first free one, or a new one when all are taken.
        if (spot < 0 || spot >= mSprites.GetCount()) {
            spot = 0;
            while (spot < mSprites.GetCount() && mSprites[spot]) ++spot;
            if (spot == mSprites.GetCount()) mSprites.Append();
        }
        sprite.mHostIndex = spot;
        mSprites[spot] = &sprite;
    } else {
        sprite.mHostIndex = mSprites.GetCount();
        mSprites.Append(&sprite);
    }
    AddVrelExtraCode(sprite);
    if (sprite.mInHost.get() != this) sprite.mInHost = this;
    // Only a sprite that stands in a scene keeps to its floor and play area as its script moves it.
    sprite.SetHostArea(dynamic_cast<Area*>(this));
    sprite.AddInHostExtraCode(*this);
    return sprite;
}

VrelSprite& Host::RemVrel(VrelSprite& sprite)
{
    ++s_ListChanges;
    // The sprite's place in the list, as the last sort or its coming in left it, is looked at first: a scene
    // with many sprites (footprints come and go every step) no longer searches its list for each one that leaves.
    const int hint = sprite.mHostIndex;
    if (hint >= 0 && hint < mSprites.GetCount() && mSprites[hint] == &sprite)
        mSprites[hint] = nullptr;
    else
        for (VrelSprite*& slot : mSprites)
            if (slot == &sprite) {
                slot = nullptr;
                break;
            }
    RemVrelExtraCode(sprite);
    if (sprite.mInHost) sprite.mInHost = nullptr;
    sprite.SetHostArea(nullptr);
    sprite.RemInHostExtraCode(*this, nullptr, nullptr);
    return sprite;
}

void Host::AppendQuery(tlvector<VrelSprite*>& out, const Match& match, int flags) const
{
    const int need = out.GetCount() + mSprites.GetCount();
    if (need > out.GetCapacity()) out.SetCapacity(std::max(out.GetCount() * 2, need));
    const auto everyRecursing = [&] {
        for (VrelSprite* sprite : mSprites) {
            if (!sprite) continue;
            if (VrelSprite* passed = match.ScreenVrel(sprite)) out.Append(passed);
            if (sprite->mHostInitialized) sprite->AppendQuery(out, match, flags);
        }
    };
    if (flags & kHostAll) {
        everyRecursing();
    } else if (flags & kHostOpen) {
        if (mOpen == eOpenTop) {
            for (int i = mSprites.GetCount() - 1; i >= 0; --i) {
                VrelSprite* top = mSprites[i];
                if (!top) continue;
                if (VrelSprite* passed = match.ScreenVrel(top)) out.Append(passed);
                if (top->mHostInitialized) top->AppendQuery(out, match, flags);
                break;
            }
        } else if (mOpen == eOpenClicks || mOpen == eOpenAll) {
            everyRecursing();
        }
    } else if (flags & kHostUpdating) {
        if (mOpen == eOpenAll) everyRecursing();
    } else if (mFixedSpots && (flags & kHostFixedSpots)) {
        for (VrelSprite* sprite : mSprites) out.Append(sprite ? match.ScreenVrel(sprite) : nullptr);
    } else {
        for (VrelSprite* sprite : mSprites)
            if (sprite)
                if (VrelSprite* passed = match.ScreenVrel(sprite)) out.Append(passed);
    }
}

int Host::GetHostList(tlvector<VrelSprite*>& out, const Match& match, int flags) const
{
    if (flags & kHostClearFirst) out.Clear();
    const int before = out.GetCount();
    AppendQuery(out, match, flags & ~kHostClearFirst);
    return out.GetCount() - before;
}

int Host::GetHostList(tlvector<XTSmartPtr<VrelSprite>>& out, const Match& match, int flags) const
{
    tlvector<VrelSprite*> found;
    AppendQuery(found, match, flags & ~kHostClearFirst);
    if (flags & kHostClearFirst) out.Clear();
    const int need = out.GetCount() + found.GetCount();
    if (need > out.GetCapacity()) out.SetCapacity(std::max(out.GetCount() * 2, need));
    for (VrelSprite* sprite : found) out.Append() = sprite;
    return found.GetCount();
}

int Host::GetHostSize(const Match& match, int flags) const
{
    tlvector<VrelSprite*> found;
    AppendQuery(found, match, flags & ~kHostClearFirst);
    return found.GetCount();
}

int Host::GetHostSize(int flags) const { return GetHostSize(Match(), flags); }

bool Host::GetSpotOkay(int spot) const { return spot >= 0 && spot < mSprites.GetCount() && !mSprites[spot]; }

const char* Host::GetHostTabs()
{
    const int tabs = std::clamp<int>(s_HostNest, 0, int(sizeof mTabs) - 1);
    std::memset(mTabs, 0, sizeof mTabs);
    std::memset(mTabs, '\t', size_t(tabs));
    return mTabs;
}

void Host::FixZOrder(bool force)
{
    if (!mHostInitialized || mFixedSpots) return;
    ++s_ListChanges;
    // The work list is the host's own vector with its free slots dropped; each entry's rectangle and key are
    // read once, as nothing moves while the list is sorted. The scratch is shared: children sort after it is done.
    // Whether a sprite is scene furniture is worked out only for a pair out of order, which an already sorted
    // list (nearly every frame's) has none of: a cast per sprite per sort was a share of every frame.
    struct Entry {
        VrelSprite* sprite;
        XRect rect;
        int key;
        bool held;
        bool ground;
        mutable int8_t front;
        bool Front() const
        {
            if (front < 0) front = dynamic_cast<SceneFront*>(sprite) != nullptr;
            return front != 0;
        }
    };
    static std::vector<Entry> work;
    work.clear();
    for (VrelSprite* sprite : mSprites)
        if (sprite)
            work.push_back({sprite, sprite->GetDrawRect(), DepthKey(*sprite), sprite->mHeldMarker,
                            sprite->GetDepth() <= Sprite_Foot::kLayer, -1});
    const int n = int(work.size());
    // Overlapping sprites that nobody moved keep their order, so they do not swap back and forth; every other
    // neighbour pair sorts by depth key, equal keys keeping their order. A mark on the ground (a footprint under a
    // paw, a hole) sinks under whatever it overlaps: it is never drawn over a pet, and the marks left where pets
    // walk never change the order of the rest. A piece of the scene's own furniture (a table drawn again over what
    // stands behind it) never moves: whatever overlaps it is in front of it or behind it by its feet alone, so a pet
    // that walks behind the table goes behind it and one that comes out in front is drawn over it.
    const auto swaps = [force](const Entry& a, const Entry& b) {
        return a.key > b.key &&
               (force || a.held || b.held || b.ground || a.Front() || b.Front() || !Overlap(a.rect, b.rect));
    };
    // Sinking each sprite through its neighbours leaves the order that passes of neighbour swaps over the whole
    // list leave, but costs only the swaps: a raindrop that starts again at the top crosses the list once instead
    // of needing a pass for each place it moves.
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && swaps(work[size_t(j - 1)], work[size_t(j)]); --j)
            std::swap(work[size_t(j - 1)], work[size_t(j)]);
    mSprites.SetSize(n);
    for (int i = 0; i < n; ++i) mSprites[i] = work[size_t(i)].sprite;
    int marks = 0;
    for (VrelSprite* sprite : mSprites) {
        VrelSprite* target = sprite->mTarget;
        sprite->mPlacementMark = target && target->mInHost.get() == this;
        if (sprite->mPlacementMark) ++marks;
    }
    for (int round = 0; marks > 0 && round <= marks; ++round) {
        int index = 0;
        while (index < n && !mSprites[index]->mPlacementMark) ++index;
        if (index == n) break;
        mSprites[index]->mPlacementMark = false;
        FixZFixes(index, mSprites);
    }
    for (int i = 0; i < n; ++i) {
        VrelSprite* sprite = mSprites[i];
        sprite->Host::FixZOrder(false);
        sprite->mHostIndex = i;
        sprite->mHeldMarker = false;
    }
}

void Host::DropFreeSlots()
{
    if (mFixedSpots) return;
    const int count = mSprites.GetCount();
    int kept = 0;
    while (kept < count && mSprites[kept]) ++kept;
    if (kept == count) return;
    for (int i = kept + 1; i < count; ++i)
        if (VrelSprite* sprite = mSprites[i]) {
            sprite->mHostIndex = kept;
            mSprites[kept++] = sprite;
        }
    mSprites.SetSize(kept);
    ++s_ListChanges;
}

void Host::FixZFixes(int index, tlvector<VrelSprite*>& list)
{
    if (index < 0 || index >= list.GetCount()) return;
    VrelSprite* sprite = list[index];
    VrelSprite* target = sprite->mTarget;
    if (!target || target == sprite) return;
    int j = -1;
    for (int i = 0; i < list.GetCount(); ++i)
        if (list[i] == target) j = i;
    if (j < 0) return;
    switch (sprite->mTargetRelation) {
    case 0: // behind
        if (index > j) ListMove(list, index, j);
        break;
    case 1: // directly behind
        if (index != j - 1) ListMove(list, index, index < j ? j - 1 : j);
        break;
    case 2: // directly in front
        if (index != j + 1) ListMove(list, index, index < j ? j : j + 1);
        break;
    case 3: // in front
        if (index < j) ListMove(list, index, j);
        break;
    default: break;
    }
}

void Host::InitFillOnce()
{
    char key[512];
    if (!HostKey(key, "OnceOnly")) return;
    const CShlGlobals* g = Get_ShlGlobals();
    const ERunMode mode = g ? g->mRunMode : CShlGlobals::kRunModeKovi;
    const int32_t stored = g_DataFile.GetInstTLInt(key, -1);
    if (stored == -1)
        RealFillOnce(mode, false);
    else if (stored == CShlGlobals::kRunModeMauk && mode != CShlGlobals::kRunModeMauk)
        RealFillOnce(CShlGlobals::kRunModeRuvo, true);
    else if (stored == CShlGlobals::kRunModeRuvo && mode != CShlGlobals::kRunModeRuvo)
        RealFillOnce(CShlGlobals::kRunModeMauk, true);
    g_DataFile.SetInstTLInt(key, mode);
}

void Host::RealFillOnce(ERunMode, bool) {}

namespace {

// A stock toy of "\Resource\Toyz\NAME.toy", or null.
ToySprite* BuildStockToy(const char* name, int number)
{
    char path[CShlGlobals::kPathSize];
    const int n = std::snprintf(path, sizeof path, "%s%s%s", "\\Resource\\Toyz\\", name ? name : "", ".toy");
    if (n <= 0 || size_t(n) >= sizeof path) return nullptr;
    XDownload* built = XDownload::DLLNew(kLoadTypeToy, path, number);
    auto* toy = dynamic_cast<ToySprite*>(built);
    if (!toy) delete built;
    return toy;
}

} // namespace

ToySprite* Host::InitFillToyz(const char* name, int number, int spot)
{
    if (mFixedSpots && (spot < 0 || spot >= mSprites.GetCount())) return nullptr;
    if (spot >= 0 && spot < mSprites.GetCount() && mSprites[spot]) return nullptr;
    ToySprite* toy = BuildStockToy(name, number);
    if (!toy) return nullptr;
    toy->InitToy(true, nullptr);
    g_Oberon.MoveVrelToHost(*toy, *this, spot);
    return toy;
}

ToySprite* Host::InitFillToyz(const char* name, int number, const XPoint& where)
{
    if (mFixedSpots && GetHostSize(0) >= mSprites.GetCount()) return nullptr;
    ToySprite* toy = BuildStockToy(name, number);
    if (!toy) return nullptr;
    toy->InitToy(true, nullptr);
    // Made in the air, the toy falls at its first update, before its picture would size it: with no size it lands
    // on no ledge and is drawn nowhere. It takes the size of the frame it shows now.
    if (const Kovi5Filmstrip* strip = toy->GetFilmstrip(); strip && strip->IsLoaded()) {
        const XRect frame = strip->GetBounds(short(strip->GetCurrentFrame()));
        toy->SetDrawRect(XRect(0, 0, frame.Width(), frame.Height()));
    }
    toy->SetDrawPoint(where);
    MoveVrelInside(*toy, nullptr);
    return toy;
}

bool Host::MoveVrelInside(VrelSprite& sprite, VrelSprite*)
{
    g_Oberon.MoveVrelToHost(sprite, *this, -1);
    return true;
}

void Host::AddVrelExtraCode(VrelSprite&) {}

void Host::RemVrelExtraCode(VrelSprite&) {}

bool Host::SaveToyz(bool save)
{
    const CShlGlobals* g = Get_ShlGlobals();
    if (!mHostInitialized || !g || !g->mStartupComplete || RunningAsScreenSaver()) return true;
    char sizeKey[512], listKey[512];
    if (!HostKey(sizeKey, "ListSize") || !HostKey(listKey, "VrelInfo")) return true;
    std::vector<uint8_t> bytes;
    int32_t count = 0;
    auto append = [&](const VrelInfo& record) {
        bytes.resize(bytes.size() + VrelInfo::kSize);
        record.Write(bytes.data() + bytes.size() - VrelInfo::kSize);
        ++count;
    };
    // Toys are what a host keeps.
    auto kept = [](VrelSprite* sprite) {
        return sprite && sprite->GetIsToyz() && sprite->GetSaveable() && !(sprite->GetLoadInfo().flags & 0x200);
    };
    if (save) {
        for (VrelSprite* sprite : mSprites) {
            if (!kept(sprite)) continue;
            VrelInfo record;
            record.CopyVrelInfo(*sprite);
            append(record);
        }
        // A hole is made anew at each start, so a toy buried in one would be lost with it: a hole that holds toys
        // is listed after everything on the ground, as a "Hole" record centred on its place and wide enough to
        // take in its toys, and its toys after it, which is how they come back buried.
        if (dynamic_cast<Area*>(this))
            for (VrelSprite* sprite : mSprites) {
                auto* hole = dynamic_cast<Sprite_Hole*>(sprite);
                if (!hole) continue;
                std::vector<VrelSprite*> buried;
                for (VrelSprite* toy : hole->GetHostSprites())
                    if (kept(toy)) buried.push_back(toy);
                if (buried.empty()) continue;
                const XPoint place = hole->GetPlace();
                int64_t reachX = 1, reachY = 1;
                for (VrelSprite* toy : buried) {
                    const XRect& r = toy->GetDrawRect();
                    reachX = std::max(reachX, std::abs((int64_t(r.left) + r.right) / 2 - place.x) + 1);
                    reachY = std::max(reachY, std::abs((int64_t(r.top) + r.bottom) / 2 - place.y) + 1);
                }
                VrelInfo record;
                std::strcpy(record.name, "Hole");
                record.drawRect = XRect(int(place.x - reachX), int(place.y - reachY), int(place.x + reachX),
                                        int(place.y + reachY));
                append(record);
                for (VrelSprite* toy : buried) {
                    VrelInfo buriedRecord;
                    buriedRecord.CopyVrelInfo(*toy);
                    append(buriedRecord);
                }
            }
    }
    if (count == 0) {
        g_DataFile.DelInstData(sizeKey);
        g_DataFile.DelInstData(listKey);
        return true;
    }
    const bool written = g_DataFile.SetInstData(listKey, bytes.data(), bytes.size(), CDataFile::kTypeBinary) &&
                         g_DataFile.SetInstTLInt(sizeKey, count);
    if (written) return true;
    platform::Trace(platform::kTraceWarning, "the contents of host \"%s\" could not be saved; trying again", mName);
    if (!mSaveFailed) {
        mSaveFailed = true;
        FailedSaves().push_back(this);
    }
    return false;
}

void Host::LoadToyz()
{
    if (!mHostInitialized) return;
    char sizeKey[512], listKey[512];
    if (!HostKey(sizeKey, "ListSize") || !HostKey(listKey, "VrelInfo")) return;
    const int32_t count = g_DataFile.GetInstTLInt(sizeKey, 0);
    if (count <= 0) return;
    if (count > kMaxSavedRecords) {
        platform::Trace(platform::kTraceWarning, "host \"%s\" lists %d saved items; none is loaded", mName, count);
        return;
    }
    std::vector<uint8_t> bytes(size_t(count) * VrelInfo::kSize);
    // The read asks for exactly this size: a value of any other length is not read.
    if (!g_DataFile.GetInstData(listKey, bytes.data(), bytes.size(), CDataFile::kTypeBinary)) return;
    tlvector<VrelInfo> records;
    if (!VrelInfo::ReadList(bytes.data(), bytes.size(), count, records)) return;
    std::vector<int16_t> savedIDs;
    for (const VrelInfo& record : records) savedIDs.push_back(record.sessionID);
    const ReservedSessionIDs keep(savedIDs);
    Area* area = dynamic_cast<Area*>(this);
    // The hole last made from a record, and its rectangle: a toy listed after it that lies inside lies buried.
    Sprite_Hole* hole = nullptr;
    XRect holeRect;
    for (const VrelInfo& record : records) {
        if (std::strcmp(record.name, "Hole") == 0) {
            if (area) {
                const XRect& r = record.drawRect;
                hole = area->MakeHoleHere(
                    XPoint(int((int64_t(r.left) + r.right) / 2), int((int64_t(r.top) + r.bottom) / 2)));
                holeRect = r;
            }
            continue;
        }
        if (!DownloadInfo::FindLoadInfo(kLoadTypeToy, DownloadInfo::_MatchByDLL(record.DName, record.itemNumber)))
            continue;
        XDownload* built = XDownload::DLLNew(kLoadTypeToy, record.DName, record.itemNumber);
        auto* toy = dynamic_cast<ToySprite*>(built);
        if (!toy) {
            delete built;
            continue;
        }
        record.FillVrelInfo(*toy);
        toy->InitToy(false, this);
        toy->LoadToyz();
        const XRect& r = record.drawRect;
        const XPoint middle(int((int64_t(r.left) + r.right) / 2), int((int64_t(r.top) + r.bottom) / 2));
        if (hole && holeRect.Contains(middle)) hole->MoveVrelInside(*toy, nullptr);
        else MoveVrelInside(*toy, nullptr);
    }
}
