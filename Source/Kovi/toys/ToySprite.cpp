/*
 * Builds a toy from its module's name, then switches its animation groups as it is grabbed,
 * dropped and moved between hosts. InitToy fixes the order of the set-up, and the name it leads to
 * becomes folder and file names for pictures, sounds and banners. Containers use a second
 * filmstrip, owned here: one call places and selects the away frame, a later one draws it in the
 * rectangle left behind.
 */
#include "Kovi/toys/ToySprite.h"

#include "Engine/core/XApex.h"
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/files/SafeFileName.h"
#include "Engine/files/XLibraryList.h"
#include "Kovi/world/BannerSprite.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Trace.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr const char* kToyArtRoot = "\\Art\\Sprites\\Toyz\\";

} // namespace

ToySprite::~ToySprite()
{
    delete mAwayFilmstrip;
    mAwayFilmstrip = nullptr;
}

void ToySprite::InitToy(bool isNew, Host* host)
{
    // The order matters: the resources are ready before the toy's own code runs, and the toy is
    // registered with the world before InitToyHostStuff. FixRects comes last, when the earlier
    // steps have settled the rectangle.
    InitVrelSprite(mLoadInfo, kToyType);
    SetDepth(0);
    SetHeldMarker(true);
    InitToyResources();
    InitToyExtraCode(isNew, host);
    g_Oberon.AddVrel(*this);
    InitToyHostStuff();
    FixRects(false);
}

std::string ToySprite::GetToyName() const
{
    char name[256] = {};
    HINSTANCE const* modules = GetLibraryList() ? GetLibraryList()->GetInstanceList() : nullptr;
    // An empty module list falls back on the null library; if that is null too, the zeroed buffer
    // gives an empty name.
    HINSTANCE module = modules && modules[0] ? modules[0] : XDownload::s_NullLibInstance;
    if (module) module->LoadString(1002, name, sizeof name);
    return name;
}

std::string ToySprite::GetToyFileName() const
{
    std::string name = GetToyName();
    // An empty result is refused again in LoadToyResources, so the toy is made without art rather
    // than failing.
    return IsSafeFileName(name) ? name : std::string();
}

void ToySprite::InitToyResources()
{
    const std::string name = GetToyFileName();
    LoadToyResources(name.c_str(), name.c_str());
}

void ToySprite::LoadToyResources(const char* folder, const char* file, bool mainArt)
{
    // The names come from a module: one that could leave the toy folder, or none at all, loads no art.
    if (!folder || !file || !IsSafeFileName(folder) || !IsSafeFileName(file)) {
        platform::Trace(platform::kTraceWarning, "toy %s: no usable name for its art", mLoadInfo.name);
        return;
    }
    char path[256];
    // The unique_ptr frees the filmstrip if loading throws. The path buffer lies outside the
    // lambda so that the trace below can name the file that failed.
    auto load = [&](const char* format) {
        std::snprintf(path, sizeof path, format, kToyArtRoot, folder, file);
        auto filmstrip = std::make_unique<Kovi5Filmstrip>(GetLibraryList());
        filmstrip->LoadFilmstrip(path);
        filmstrip->JumpCut(0);
        return filmstrip.release();
    };
    // An error from the main picture is not caught here and ends the set-up, unlike one from the
    // away picture.
    if (mainArt) SetFilmstrip(load("%s%s\\%s.spr"));
    delete mAwayFilmstrip;
    // Cleared before the load, so a load that throws leaves null and not a pointer to the deleted
    // filmstrip.
    mAwayFilmstrip = nullptr;
    // The away picture is only shown inside containers: without it the toy lives on and is drawn nowhere there.
    try {
        mAwayFilmstrip = load("%s%s\\%s_Away.spr");
    } catch (ErrorType) {
        platform::Trace(platform::kTraceWarning, "toy %s: no away art %s", mLoadInfo.name, path);
        XApex::ClearError();
    }
    std::snprintf(path, sizeof path, "%s%s\\Sounds_%s.txt", kToyArtRoot, folder, file);
    XSoundInit(path);
    std::snprintf(path, sizeof path, "%s%s\\BEvent_%s.txt", kToyArtRoot, folder, file);
    GetBannerDataFromFile(path, mBanners);
    // A toy's class name is its art folder's behind the "Sprite_" prefix.
    BannerSprite::LoadGlobalBCyclesOnce(mLoadInfo, (std::string("Sprite_") + folder).c_str(), GetLibraryList());
}

// Adjective 5 at -1 means no ball model; ToySprite3D sets it to 100 and so falls outside the 2-D
// groups.
bool ToySprite::GetAnimates2D() const { return mAnimateGrabDrop && mFilmstrip && GetAdjValue(EAdj(5)) == -1; }

void ToySprite::QueueGroups(bool shown, const char* group, const char* then)
{
    if (!mFilmstrip) return;
    mFilmstrip->Reset(shown);
    if (group) mFilmstrip->PushGroup(group);
    if (then) mFilmstrip->PushGroup(then);
}

void ToySprite::RunClicksGrabbed(const char* group)
{
    VrelSprite::RunClicksGrabbed(group);
    if (GetAnimates2D()) {
        QueueGroups(true, group ? group : "GrabbedA");
        UpdateFilmstripAndRect();
    }
    // s_BEvent is shared by the whole class, so the toy grabbed last decides it; a toy without
    // banners leaves the old one.
    if (mBanners.GetCount() > 0) BannerAble::s_BEvent = mBanners[0];
}

void ToySprite::RunClicksDropped(const char* group, const char* resting)
{
    VrelSprite::RunClicksDropped(group, resting);
    if (GetAnimates2D())
        QueueGroups(false, group ? group : "DroppedA", resting ? resting : "RestingA");
    else
        ClipToPlaypen();
}

void ToySprite::AddInHostExtraCode(Host& host)
{
    VrelSprite::AddInHostExtraCode(host);
    // Adjectives 4 and 5 must both be unset, and a host that is open all round is left out.
    if (mFilmstrip && mAnimateGrabDrop && GetAdjValue(EAdj(4)) == -1 && GetAdjValue(EAdj(5)) == -1 &&
        host.GetOpenMode() != eOpenAll)
        UpdateFilmstripAndRect();
}

void ToySprite::RemInHostExtraCode(Host& host, const char* grabbed, const char* resting)
{
    VrelSprite::RemInHostExtraCode(host, grabbed, resting);
    if (!mFilmstrip || !mAnimateGrabDrop || GetAdjValue(EAdj(4)) != -1 || GetAdjValue(EAdj(5)) != -1) return;
    VrelSprite* grabber = GetGrabbing();
    const bool byCursor = grabber && grabber == s_CursorSprite.get();
    // A toy taken out by the cursor or under a control sprite shows its grabbed group; one that
    // leaves otherwise goes straight to rest.
    if (byCursor || GetControlSprite()) {
        QueueGroups(false, grabbed ? grabbed : "GrabbedA");
        if (byCursor) RunUpdateGrabbed();
    } else {
        QueueGroups(false, resting ? resting : "RestingA");
    }
}

void ToySprite::RunUpdate()
{
    VrelSprite::RunUpdate();
    UpdateFilmstripAndRect();
}

void ToySprite::MoveAwayFrameTo(int n, XRect& rect, XPoint& offset)
{
    // The frame counts from the start of the run: with "AwayA" at 12, n = 3 selects frame 15.
    // Without the run the rectangle stays as it was.
    const int first = mAwayFilmstrip ? mAwayFilmstrip->GetCommentIndex("AwayA") : -1;
    if (first < 0) return;
    MoreAwayFrameTo(short(first + n), rect, offset);
}

void ToySprite::MoreAwayFrameTo(short frame, XRect& rect, XPoint& offset)
{
    if (!mAwayFilmstrip || !mAwayFilmstrip->IsLoaded() || frame < 0 || frame >= mAwayFilmstrip->GetNumFrames())
        return;
    XRect r = mAwayFilmstrip->GetBounds(frame);
    const XPoint centre = rect.GetCenter(), own = r.GetCenter();
    r.Offset(centre.x - own.x, centre.y - own.y);
    // Centres the picture across and stands it on the bottom edge. In a rect 0 to 100 wide with
    // bottom 80, a 40 x 30 picture with offset 5, -2 lands at x 35 to 75, y 48 to 78.
    r.Offset(offset.x, rect.bottom + offset.y - r.bottom);
    if (r.right > rect.right) r.Offset(rect.right - r.right, 0);
    // The left edge is tested last and wins: a picture 120 wide in a rect from 0 to 100 ends at 0
    // to 120.
    if (r.left < rect.left) r.Offset(rect.left - r.left, 0);
    mAwayFilmstrip->JumpCut(frame);
    SetDrawRect(r);
    FixRects(false);
}

void ToySprite::DrawAwayFrameTo(XDrawPort* port)
{
    // Art without an "AwayA" run (or none at all) has no away picture to show.
    if (!port || !mAwayFilmstrip || !mAwayFilmstrip->IsLoaded() || mAwayFilmstrip->GetCommentIndex("AwayA") < 0)
        return;
    // MoreAwayFrameTo must have run before: it chose both this rectangle and the current frame.
    XRect where = GetDrawRect();
    mAwayFilmstrip->DrawFilmstripImage(short(mAwayFilmstrip->GetCurrentFrame()), port, &where, nullptr, 253);
}
