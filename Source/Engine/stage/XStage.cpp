/*
 * Composes frames through up to three ports. Dirty areas from the sprites and from SetDirty first
 * rebuild the save port, which holds the background and the background sprites; the draw port then
 * gets that background back and the other sprites on top, and the changed rectangles are copied to
 * the screen port. While the presenter is not showing, those rectangles are only gathered in
 * mScreenBehind, and CatchUpScreen copies them later, before the draw port is replaced or drawn
 * over. mFullRedraw forces the background to be rebuilt whole, mCopyAll the whole screen area.
 */
#include "Engine/stage/XStage.h"

#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/stage/OpaquePainter.h"
#include "Engine/stage/XSprite.h"
#include "Platform/Clock.h"
#include "Platform/Presenter.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

XStage* g_Stage = nullptr;
float XStage::theirLastBrightness = 1.0f;

namespace {

XRect ScreenRect()
{
    const CShlGlobals* g = Get_ShlGlobals();
    return g ? g->mScreenRect : XRect(0, 0, 1024, 768);
}

XPoint StageOrigin()
{
    const CShlGlobals* g = Get_ShlGlobals();
    return g ? g->mStageOrigin : XPoint();
}

EShlMode ShlMode()
{
    const CShlGlobals* g = Get_ShlGlobals();
    return g ? g->mShlMode : eShlNormal;
}

int ScreenDepth()
{
    // The live screen port decides first, then the presenter, then the globals; 32 is the last
    // resort when none of them exists.
    if (XDrawPort::theirScreenDrawPort) return XDrawPort::theirScreenDrawPort->GetDepth();
    if (const platform::Presenter* p = platform::CurrentPresenter()) return p->ScreenDepth();
    const CShlGlobals* g = Get_ShlGlobals();
    return g ? g->mBitsPerPixel : 32;
}

// Integer division truncates toward zero, so one is taken off when there is a remainder and the
// signs differ: -10 / 64 gives 0 and becomes -1, while -64 / 64 divides evenly and stays -1.
int FloorDiv(int a, int b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

template <class From>
void AppendAll(XStageRegion& to, const From& from)
{
    for (int i = 0; i < from.GetCount(); ++i) to.RealAppend(from.GetRect(i));
}

// A plain rectangle of one colour: what the profiler moves about.
class ProfileSprite final : public XSprite {
public:
    explicit ProfileSprite(int colour) : mColour(colour) {}
    void Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw) override
    {
        XRect c;
        // Cutting the fill to both rectangles keeps the rule that a sprite changes nothing outside
        // its clip.
        c.Intersect(*clip, *where);
        if (!c.IsEmpty()) port->XFillRect(c, mColour);
    }

private:
    int mColour;
};

// This frame's sprites that paint all of an area, gathered before the background is restored.
struct OpaqueArea {
    XRect bounds;
    const std::vector<XRect>* holes = nullptr;
};

std::vector<std::pair<const XSprite*, XOpaquePainter*>>& Painters()
{
    // Being local to the function, the list is built on first use, so registering works however
    // early it happens. It holds plain pointers and owns neither sprites nor painters.
    static std::vector<std::pair<const XSprite*, XOpaquePainter*>> painters;
    return painters;
}

// The pieces of one sprite's draw, kept from one sprite to the next so that a frame allocates nothing for them.
std::vector<XRect>& FramePieces()
{
    static std::vector<XRect> pieces;
    return pieces;
}

std::vector<OpaqueArea>& FrameOpaqueAreas()
{
    static std::vector<OpaqueArea> areas;
    return areas;
}

// Restores r but for what the opaque areas from the k-th on paint over anyway.
template <class Restore>
void RestoreAround(const XRect& r, const std::vector<OpaqueArea>& opaque, size_t k, Restore&& restore)
{
    // Empty bands and holes are common in the recursion below and end here.
    if (r.IsEmpty()) return;
    // No opaque area is left to cut away, so this remainder is really visible background.
    if (k == opaque.size()) {
        restore(r);
        return;
    }
    const OpaqueArea& a = opaque[k];
    XRect inside;
    // With r (0, 0, 100, 100) and an area (20, 30, 60, 70), the calls below get the bands (0, 0,
    // 100, 30) and (0, 70, 100, 100), then the sides (0, 30, 20, 70) and (60, 30, 100, 70). The
    // middle is skipped but for its holes.
    inside.Intersect(r, a.bounds);
    if (inside.IsEmpty()) {
        RestoreAround(r, opaque, k + 1, restore);
        return;
    }
    // The bands above and below the area, then the pieces left and right of it, then its holes.
    RestoreAround(XRect(r.left, r.top, r.right, inside.top), opaque, k + 1, restore);
    RestoreAround(XRect(r.left, inside.bottom, r.right, r.bottom), opaque, k + 1, restore);
    RestoreAround(XRect(r.left, inside.top, inside.left, inside.bottom), opaque, k + 1, restore);
    RestoreAround(XRect(inside.right, inside.top, r.right, inside.bottom), opaque, k + 1, restore);
    if (a.holes)
        for (const XRect& hole : *a.holes) {
            XRect h;
            h.Intersect(hole, inside);
            // A hole goes on to k + 1 like the other pieces, because a later opaque area may still
            // cover it.
            RestoreAround(h, opaque, k + 1, restore);
        }
}

} // namespace

XStage::XStage() = default;

XStage::~XStage()
{
    delete mTilePort;
    delete mSavePort;
    delete mDrawPort;
}

void XStage::InitStage(bool makeSavePort, bool makeDrawPort)
{
    // Areas still owed to the screen are copied out of the present draw port, so this must run
    // before that port is deleted below.
    CatchUpScreen();
    const XRect screen = ScreenRect();
    delete mSavePort;
    mSavePort = nullptr;
    if (makeSavePort) {
        auto port = std::make_unique<XDrawPort>();
        switch (ShlMode()) {
        case eShlFullscreen:
            port->XInitPort(&screen, ScreenDepth(), false, true, false);
            break;
        case eShlBackground:
            port->XInitPort(&screen, ScreenDepth(), false, false, false);
            break;
        default:
            port->XInitPort(&screen, 24, false, true, true);
            break;
        }
        mSavePort = port.release();
    }
    delete mDrawPort;
    mDrawPort = nullptr;
    if (makeDrawPort) {
        // The draw port is larger than the screen by kMargin on each side, and the origin set
        // below makes stage coordinates land past that margin. Code that moves the origin has to
        // put it back.
        const XRect grown(screen.left - kMargin, screen.top - kMargin, screen.right + kMargin, screen.bottom + kMargin);
        auto port = std::make_unique<XDrawPort>();
        port->XInitPort(&grown, 24, true, true, true);
        port->SetOrigin(kMargin, kMargin);
        mDrawPort = port.release();
    }
    // New ports hold nothing of the current picture, so patching dirty areas would not be enough.
    mFullRedraw = true;
}

// Rebuilds just the ports that exist now, for the current screen rectangle, depth and mode.
void XStage::RedoStage() { InitStage(mSavePort != nullptr, mDrawPort != nullptr); }

void XStage::FillStage(EShlMode mode)
{
    mCopyAll = true;
    if (mode == eShlFullscreen && mSavePort) {
        CatchUpScreen();
        FillSeeThrough(*mSavePort, mSavePort->GetBounds());
    }
}

void XStage::FillSeeThrough(XDrawPort& port, const XRect& r)
{
    // The key is split into its three bytes, highest first, to make the colour.
    port.XFillRect(r, CXRGBColor(uint8_t(kSeeThroughKey >> 16), uint8_t(kSeeThroughKey >> 8), uint8_t(kSeeThroughKey)));
}

void XStage::LoadTilePort(Kovi5Filmstrip& picture)
{
    // The old tile goes first, so a picture with empty bounds leaves the stage without one and the
    // background falls back to the fill colour.
    KillTilePort();
    const XRect bounds = picture.GetBounds();
    if (bounds.Width() > 0 && bounds.Height() > 0) {
        const XRect size(0, 0, bounds.Width(), bounds.Height());
        auto port = std::make_unique<XDrawPort>();
        port->XInitPort(&size, 24, false, true, false);
        picture.DrawFilmstripImage(0, port.get(), &size, nullptr);
        mTilePort = port.release();
    }
    mFullRedraw = true;
}

XStage::CoverFit XStage::FitCover(XPoint from, int width, int height)
{
    CoverFit fit;
    if (from.x <= 0 || from.y <= 0 || width <= 0 || height <= 0) return fit;
    // The larger factor leaves no part of the stage bare.
    fit.scale = std::max(double(width) / from.x, double(height) / from.y);
    // The overhang is split evenly between both sides, in target pixels. A 100 x 100 picture on a
    // 200 x 100 stage gets scale max(2, 1) = 2, so cutX is (200 - 200) / 2 = 0 and cutY is (200 -
    // 100) / 2 = 50.
    fit.cutX = (from.x * fit.scale - width) / 2;
    fit.cutY = (from.y * fit.scale - height) / 2;
    return fit;
}

void XStage::LoadCoverPort(Kovi5Filmstrip& picture, int width, int height)
{
    // The picture is first loaded at its own size and serves as the source for the scaling. The
    // early returns below leave that unscaled tile in place.
    LoadTilePort(picture);
    if (!mTilePort || width <= 0 || height <= 0) return;
    const XPoint from = mTilePort->GetSize();
    const int bytes = mTilePort->GetDepth() / 8;
    const uint8_t* src = mTilePort->GetBits();
    if (!src || bytes <= 0 || from.x <= 0 || from.y <= 0) return;
    const XRect size(0, 0, width, height);
    auto port = std::make_unique<XDrawPort>();
    port->XInitPort(&size, mTilePort->GetDepth(), false, true, false);
    uint8_t* dst = port->GetBits();
    if (!dst) return;
    const CoverFit fit = FitCover(from, width, height);
    const double scale = fit.scale, cutX = fit.cutX, cutY = fit.cutY;
    for (int y = 0; y < height; ++y) {
        // Each target row takes one source row, without blending. For a 100 x 100 picture on a 200
        // x 100 stage, row 0 reads (0 + 50) / 2 = 25 and row 99 reads 74. The clamp keeps rounding
        // at the edges from stepping outside the source.
        const int sy = std::clamp(int((y + cutY) / scale), 0, from.y - 1);
        uint8_t* out = dst + size_t(y) * size_t(port->GetRowBytes());
        const uint8_t* row = src + size_t(sy) * size_t(mTilePort->GetRowBytes());
        for (int x = 0; x < width; ++x) {
            const int sx = std::clamp(int((x + cutX) / scale), 0, from.x - 1);
            std::memcpy(out + size_t(x) * size_t(bytes), row + size_t(sx) * size_t(bytes), size_t(bytes));
        }
    }
    // src points into this port's pixels, so it can be released only after the copy loop.
    delete mTilePort;
    mTilePort = port.release();
    mFullRedraw = true;
}

void XStage::KillTilePort()
{
    delete mTilePort;
    mTilePort = nullptr;
}

void XStage::CopyTilePort(XDrawPort& dst, const XRect& r)
{
    if (!mTilePort || r.IsEmpty()) return;
    const XPoint size = mTilePort->GetSize();
    const int w = size.x, h = size.y;
    if (w <= 0 || h <= 0) return;
    // The grid is the same wherever r lies, margin included, so a restored piece always matches its neighbours.
    const XPoint o = StageOrigin();
    // Finds the left edge of the tile that contains r.left. With w = 64, a zero origin and r.left
    // = -10 the result is -64; plain division would start at 0 and leave the ten columns in the
    // margin bare.
    const int x0 = FloorDiv(r.left + o.x, w) * w - o.x;
    const int y0 = FloorDiv(r.top + o.y, h) * h - o.y;
    for (int y = y0; y < r.bottom; y += h)
        for (int x = x0; x < r.right; x += w) {
            XRect part;
            part.Intersect(XRect(x, y, x + w, y + h), r);
            if (part.IsEmpty()) continue;
            XRect from = part;
            // Makes the part relative to its own tile, so a piece that starts in the middle of a
            // tile reads from the middle of the picture.
            from.Offset(-x, -y);
            mTilePort->XCopyBits(&dst, from, part);
        }
}

void XStage::CopySavePort(XDrawPort& dst, const XRect& r)
{
    if (mNoBackground || !mSavePort)
        dst.XFillRect(r, mFillColour);
    else
        mSavePort->XCopyBits(&dst, r, r);
}

void XStage::FillSavePort(const XRect& r)
{
    if (!mSavePort) return;
    // Fullscreen mode comes before the tile: there the save port is filled with the see-through
    // key even when a tile is loaded.
    if (ShlMode() == eShlFullscreen)
        FillSeeThrough(*mSavePort, r);
    else if (mTilePort)
        CopyTilePort(*mSavePort, r);
    else
        mSavePort->XFillRect(r, mFillColour);
}

void XStage::FillDrawPort(const XRect& r)
{
    if (!mDrawPort) return;
    // The fill overwrites pixels the screen may still be owed, so those are delivered first.
    CatchUpScreen();
    if (mSavePort)
        mSavePort->XCopyBits(mDrawPort, r, r);
    else if (mTilePort)
        CopyTilePort(*mDrawPort, r);
    else
        mDrawPort->XFillRect(r, mFillColour);
}

void XStage::SetDirty(const XRect& r, bool background)
{
    // Areas in the save region make the next frame rebuild the background itself and then pass on
    // to the screen region; areas in the screen region only get the existing background restored.
    if (background)
        mSaveRegion.RealAppend(r);
    else
        mScreenRegion.RealAppend(r);
}

void XStage::RestoreDrawRect(const XRect& r)
{
    // The save port is preferred because it also holds the background sprites; the bare tile
    // serves only when there is no save port.
    if (mSavePort && !mNoBackground)
        mSavePort->XCopyBits(mDrawPort, r, r);
    else if (mTilePort && !mNoBackground)
        CopyTilePort(*mDrawPort, r);
    else
        mDrawPort->XFillRect(r, mFillColour);
}

void XOpaquePainter::Register(const XSprite* sprite, XOpaquePainter* painter)
{
    // Removing any earlier entry keeps at most one painter for a sprite, so registering again
    // replaces it.
    Unregister(sprite);
    Painters().emplace_back(sprite, painter);
}

void XOpaquePainter::Unregister(const XSprite* sprite)
{
    auto& painters = Painters();
    std::erase_if(painters, [sprite](const auto& p) { return p.first == sprite; });
}

void XStage::RebuildSaveRect(const XRect& r)
{
    // Uses mSavePort without a check, so the caller must know it exists; DrawFrame tests it before
    // its rebuild loop.
    if (ShlMode() == eShlFullscreen)
        FillSeeThrough(*mSavePort, r);
    else if (mTilePort && !mNoBackground)
        CopyTilePort(*mSavePort, r);
    else
        mSavePort->XFillRect(r, mFillColour);
}

bool XStage::BrightnessActive() const
{
    const CShlGlobals* g = Get_ShlGlobals();
    if (g && g->mScreenSaverRunning) return false;
    // The last applied brightness counts too. Going from 0.5 back to 1.0, the first frame still
    // counts as active and is rebuilt whole at full brightness; that frame stores 1.0, and the
    // next one returns to patching.
    return !(mBrightness == 1.0f && theirLastBrightness == 1.0f);
}

void XStage::DrawSprites(const XSpriteList& sprites) { DrawFrame(sprites); }

void XStage::DrawFrame(const XSpriteList& list)
{
    const int count = list.Count();
    mLastBlits = 0;
    mLastPixels = 0;
    // Without a draw port nothing is consumed: the sprites' marks and the stage's regions stay as
    // they are.
    if (!mDrawPort) return;
    auto sprite = [&list](int i) -> XSprite& { return list[i]; };
    const platform::Presenter* presenter = platform::CurrentPresenter();
    // Having no presenter counts as being seen, so the frame is copied to the screen port
    // directly.
    const bool seen = !presenter || presenter->IsShowing();
    // Shown again, the screen first gets what the frames shown to nobody left out.
    if (seen) CatchUpScreen();

    mDrawPort->SetOrigin(kMargin, kMargin);
    for (int i = 0; i < count; ++i) {
        XSprite& s = sprite(i);
        s.MarkIfChanged();
        // A sprite that changed place must also uncover where it was, so its last rectangle joins
        // the old region. The dirty region below receives the new place.
        if (s.mDrawRect != s.mLastRect) s.mOldRegion.RealAppend(s.mLastRect);
        if (s.mMovedWord || s.mMoved) s.mDirtyRegion.RealAppend(s.mDrawRect);
    }

    // A darkened picture cannot be patched: it is rebuilt whole every frame.
    const bool dimmed = BrightnessActive();
    if (dimmed) mFullRedraw = true;

    if (mFullRedraw) {
        mFullRedraw = false;
        mCopyAll = true;
        // Without a save port there is no background to rebuild, and mCopyAll alone makes the draw
        // port be restored over the whole screen.
        if (mSavePort) {
            mSaveRegion.Clear();
            mSaveRegion.JustAppend(mSavePort->GetBounds());
            mDrawRegion.Clear();
            mDrawRegion.JustAppend(mSavePort->GetBounds());
        }
    } else {
        // Background changes handed to the stage itself (a background sprite that left, say) are rebuilt as
        // well; otherwise what left would stay in the background.
        mDrawRegion.Clear();
        for (int i = 0; i < mSaveRegion.GetCount(); ++i) mDrawRegion.JustAppend(mSaveRegion.GetRect(i));
        for (int i = 0; i < count; ++i) {
            XSprite& s = sprite(i);
            if (!s.mBackground || !s.mRedraw) continue;
            AppendAll(mSaveRegion, s.mOldRegion);
            AppendAll(mSaveRegion, s.mDirtyRegion);
            if (s.mRestoreBackground) {
                AppendAll(mDrawRegion, s.mOldRegion);
                AppendAll(mDrawRegion, s.mDirtyRegion);
            }
        }
    }

    // The background is rebuilt before any background sprite is drawn, since rebuilding afterwards
    // would wipe them out. Draw also cleans these sprites, so their areas reach the screen by way
    // of mSaveRegion and not through the sprite loop further down.
    if (mSaveRegion.GetCount() > 0 && mSavePort) {
        for (int i = 0; i < mDrawRegion.GetCount(); ++i) RebuildSaveRect(mDrawRegion.GetRect(i));
        for (int i = 0; i < count; ++i)
            if (sprite(i).mBackground) Draw(&sprite(i), mSavePort, mSaveRegion);
    }

    if (mCopyAll) {
        mCopyAll = false;
        // The whole screen replaces the gathered areas; adding the sprites' own would gain
        // nothing.
        const XRect screen = ScreenRect();
        mScreenRegion.Clear();
        mScreenRegion.JustAppend(screen);
        mDrawRegion.Clear();
        mDrawRegion.JustAppend(screen);
    } else {
        AppendAll(mScreenRegion, mSaveRegion);
        mDrawRegion.Clear();
        for (int i = 0; i < mScreenRegion.GetCount(); ++i) mDrawRegion.JustAppend(mScreenRegion.GetRect(i));
        for (int i = 0; i < count; ++i) {
            XSprite& s = sprite(i);
            if (!s.mRedraw) continue;
            AppendAll(mScreenRegion, s.mOldRegion);
            AppendAll(mScreenRegion, s.mDirtyRegion);
            // A sprite with this flag off still widens the screen region, but asks for no
            // background under it.
            if (s.mRestoreBackground) {
                AppendAll(mDrawRegion, s.mOldRegion);
                AppendAll(mDrawRegion, s.mDirtyRegion);
            }
        }
    }

    if (mScreenRegion.GetCount() > 0) {
        // What an opaque sprite paints over need not be restored first: every pixel of the draw region lies in
        // the screen region, and there the sprite draws all of its rectangle.
        std::vector<OpaqueArea>& opaque = FrameOpaqueAreas();
        opaque.clear();
        for (const auto& [who, painter] : Painters())
            for (int i = 0; i < count; ++i) {
                XSprite& s = sprite(i);
                if (&s != who) continue;
                OpaqueArea a;
                // A background sprite is already part of the save port, and a painter may decline
                // for this depth. Either way the area is restored as usual, and the search stops
                // since the sprite was found.
                if (s.mBackground || !painter->GetOpaqueArea(mDrawPort->GetDepth(), a.bounds, a.holes)) break;
                // The sprite is only taken to cover pixels within its draw rectangle, so a larger
                // claim is cut down before restoring is skipped for it.
                a.bounds.Intersect(a.bounds, s.mDrawRect);
                if (!a.bounds.IsEmpty()) opaque.push_back(a);
                break;
            }
        for (int i = 0; i < mDrawRegion.GetCount(); ++i)
            RestoreAround(mDrawRegion.GetRect(i), opaque, 0, [this](const XRect& r) { RestoreDrawRect(r); });
        // Sprites are drawn in list order, so later ones cover earlier ones.
        for (int i = 0; i < count; ++i)
            if (!sprite(i).mBackground) Draw(&sprite(i), mDrawPort, mScreenRegion);

        if (dimmed) {
            theirLastBrightness = mBrightness;
            // Works on the draw port's own pixels after all sprites are in. Patching such a
            // picture next frame would mix darkened and fresh pixels, which is why a dimmed frame
            // sets mFullRedraw above.
            mDrawPort->ApplyBrightness(mBrightness);
        }

        if (XDrawPort* screen = XDrawPort::theirScreenDrawPort) {
            XRect shown = screen->GetBounds();
            const XPoint o = screen->GetOrigin();
            // Taking off the origin turns the port's bounds into stage coordinates, in which the
            // dirty rectangles are kept.
            shown.Offset(-o.x, -o.y);
            for (int i = 0; i < mScreenRegion.GetCount(); ++i) {
                const XRect& r = mScreenRegion.GetRect(i);
                XRect c;
                c.Intersect(r, shown);
                if (c.IsEmpty()) continue;
                if (seen)
                    mDrawPort->XCopyBits(screen, c, c);
                else if (mScreenBehind.IsEmpty())
                    mScreenBehind = c;
                else
                    mScreenBehind.Union(c);
                ++mLastBlits;
                mLastPixels += c.Area();
            }
        }
    }

    mSaveRegion.Clear();
    mScreenRegion.Clear();
}

void XStage::Draw(XSprite* sprite, XDrawPort* port, XStageRegion& region)
{
    // Covers the draw rectangle together with the bounds of the dirty region, so an area dirtied
    // outside the rectangle is visited as well. `where` stays the bare draw rectangle.
    XRect whole = sprite->mDrawRect;
    const XRect& dirty = sprite->mDirtyRegion.GetBounds();
    if (whole.IsNull())
        whole = dirty;
    else if (!dirty.IsNull())
        whole.Union(dirty);
    XRect where = sprite->mDrawRect;

    // A sprite that moved is drawn once in full and the region is not consulted; DrawFrame has
    // already added its rectangle to the dirty region.
    if (sprite->mMoved) {
        XRect clip = whole;
        sprite->Draw(&clip, &where, port, eStackDrawPlain);
        sprite->SetClean();
        return;
    }
    // Only the areas that reach the sprite are visited: a frame of many small areas would otherwise cost every
    // sprite a pass over all of them. The pieces go to the sprite together: one that draws all of itself for any
    // piece (a pet) then draws once a frame, not once a piece.
    // Taken for this draw (a sprite's draw could come back here) and handed back after it.
    std::vector<XRect> pieces;
    pieces.swap(FramePieces());
    pieces.clear();
    bool thenWhole = false;
    region.ForEachOverlapping(whole, [&](const XRect& area) {
        XRect part;
        part.Intersect(whole, area);
        // Once one piece is the whole sprite, or the sprite changed all over, one draw does.
        if (sprite->mMovedWord || part == whole) {
            thenWhole = true;
            // Returning false ends the visit. Pieces gathered so far are still drawn, followed by
            // the whole.
            return false;
        }
        pieces.push_back(part);
        return true;
    });
    if (!pieces.empty() || thenWhole)
        sprite->DrawPieces(pieces.data(), int(pieces.size()), thenWhole ? &whole : nullptr, &where, port);
    // Handing the vector back keeps its capacity for the next sprite.
    pieces.swap(FramePieces());
    // Cleaned even when no area reached the sprite, so its marks do not carry over to the next
    // frame.
    sprite->SetClean();
}

std::vector<uint8_t> XStage::MakePicture(const XSpriteList& sprites, const XRect& r, int mode)
{
    if (r.IsEmpty()) return {};
    // Both ways need it: mode 0 draws over the draw port's picture.
    CatchUpScreen();
    // Any mode but 0 reads what the screen port holds, cut to its bounds, and ignores the sprite
    // list. Mode 0 draws the given sprites afresh.
    if (mode != 0) {
        XDrawPort* screen = XDrawPort::theirScreenDrawPort;
        if (!screen) return {};
        XRect shown = screen->GetBounds();
        const XPoint o = screen->GetOrigin();
        shown.Offset(-o.x, -o.y);
        XRect c;
        c.Intersect(r, shown);
        if (c.IsEmpty()) return {};
        return screen->MakePictureFromBuffer(c);
    }
    if (!mDrawPort) return {};
    // Moves the top left corner of r to the port's first pixel: with r.left = 300 the origin is
    // -300, and stage column 300 lands in column 0.
    mDrawPort->SetOrigin(-r.left, -r.top);
    mDrawPort->XFillRect(r, 245);
    for (int i = 0; i < sprites.Count(); ++i) {
        XSprite& s = sprites[i];
        XRect clip = s.GetDrawRect(), where = clip;
        // Draws directly and does not call SetClean, so the sprites' marks survive for the next
        // real frame.
        s.Draw(&clip, &where, mDrawPort, eStackDrawPlain);
    }
    std::vector<uint8_t> picture = mDrawPort->MakePictureFromBuffer(r);
    mDrawPort->SetOrigin(kMargin, kMargin);
    // The picture was drawn over pixels the next frame would otherwise keep.
    mFullRedraw = true;
    return picture;
}

void XStage::CatchUpScreen()
{
    XDrawPort* screen = XDrawPort::theirScreenDrawPort;
    // While either port is missing, the owed rectangle is kept for a later call.
    if (mScreenBehind.IsEmpty() || !screen || !mDrawPort) return;
    // Where no frame copied, the screen port already holds what the draw port does: the rectangle around what
    // was left out may be copied whole.
    XRect shown = screen->GetBounds();
    const XPoint o = screen->GetOrigin();
    shown.Offset(-o.x, -o.y);
    XRect c;
    c.Intersect(mScreenBehind, shown);
    // Forgotten even when nothing of it lies on the screen, or every later call would try it
    // again.
    mScreenBehind = XRect();
    if (c.IsEmpty()) return;
    // The copy uses stage coordinates on both ports, so the draw port must have its usual origin.
    mDrawPort->SetOrigin(kMargin, kMargin);
    mDrawPort->XCopyBits(screen, c, c);
}

void XStage::DrawProfile(int still, int moving, int frames)
{
    if (!mDrawPort) return;
    still = std::max(still, 0);
    moving = std::max(moving, 0);
    frames = std::max(frames, 0);
    platform::Random& random = platform::GlobalRandom();
    const XRect screen = ScreenRect();
    // The largest rectangle is 8 + 192 = 200 on a side. On a screen 1024 wide spanX is 819, so a
    // left edge is at most 818 and a right edge 1018. The lower bound of 1 prevents a remainder by
    // zero on small screens.
    const int spanX = std::max(screen.Width() - 205, 1), spanY = std::max(screen.Height() - 205, 1);

    std::vector<std::unique_ptr<ProfileSprite>> owned;
    // Borrows the sprites that `owned` keeps alive, in the same order: the still ones first, the
    // moving ones from index `still` on.
    std::vector<XSprite*> list;
    for (int i = 0; i < still + moving; ++i) {
        auto s = std::make_unique<ProfileSprite>(10 + random.Next() % 140);
        const int left = screen.left + random.Next() % spanX, top = screen.top + random.Next() % spanY;
        s->SetDrawRect(XRect(left, top, left + 8 + random.Next() % 193, top + 8 + random.Next() % 193));
        list.push_back(s.get());
        owned.push_back(std::move(s));
    }

    int blits = 0;
    int64_t pixels = 0;
    const uint32_t start = platform::MillisecondClock();
    for (int f = 0; f < frames; ++f) {
        for (int i = still; i < still + moving; ++i) {
            XRect r = list[i]->GetDrawRect();
            const int dx = random.Next() % 9 - 4, dy = random.Next() % 9 - 4;
            // The new position is clamped first and the old one taken off, so a rectangle at the
            // border stops there and keeps its size.
            r.Offset(std::clamp(r.left + dx, screen.left, screen.left + spanX) - r.left,
                     std::clamp(r.top + dy, screen.top, screen.top + spanY) - r.top);
            list[i]->SetDrawRect(r);
        }
        DrawFrame(XSpriteList(list.data(), static_cast<int>(list.size())));
        // DrawFrame resets its counters at each call, so they are summed here after every frame.
        blits += mLastBlits;
        pixels += mLastPixels;
    }
    // Unsigned subtraction stays right across one wrap of the clock: from 4294967290 to 10 gives
    // 16.
    const uint32_t elapsed = platform::MillisecondClock() - start;

    platform::Trace(platform::kTraceDraw, "Stage's Sprite Drawing Profiler:");
    platform::Trace(platform::kTraceDraw, "    Frames:       %d", frames);
    platform::Trace(platform::kTraceDraw, "    Average Time: %d", frames ? static_cast<int>(elapsed / frames) : 0);
    platform::Trace(platform::kTraceDraw, "    Total Blits:  %d", blits);
    // The sum is kept in 64 bits and capped here, because the trace prints it as an int.
    const int totalPixels = static_cast<int>(std::min<int64_t>(pixels, INT32_MAX));
    platform::Trace(platform::kTraceDraw, "    Total Pixels: %d\n", totalPixels);
    // The profile's rectangles are gone: the next frame starts from a clean stage.
    mFullRedraw = true;
}
