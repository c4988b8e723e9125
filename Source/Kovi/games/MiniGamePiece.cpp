/*
 * Puts a mini-game's piece on the stage and plays its art by group name. InitPiece comes first,
 * since it loads the filmstrip that PlayGroup, IsIdle and Draw work on. PlayGroup then queues a
 * group's frames, and IsIdle tells the game when they have run out. A piece whose art failed to
 * load stays in the scene, undrawn and idle.
 */
#include "Kovi/games/MiniGamePiece.h"

#include "Engine/core/Stack.h"
#include "Engine/core/XApex.h"
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/files/XLibraryList.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Trace.h"

#include <cstdio>
#include <memory>

MiniGamePiece::MiniGamePiece()
{
    SetClipable(false);
    SetGrabable(false);
    SetPhotable(false);
    SetPhysical(false);
    SetSaveable(false);
    SetCaseable(false);
}

void MiniGamePiece::SetVisible(bool on)
{
    if (mVisible != on) SetDirty(true);
    mVisible = on;
}

void MiniGamePiece::InitPiece(int16_t sessionID, const char* loadName, const XLibraryList* list, const char* file,
                              int32_t depth)
{
    LoadInfo info(sessionID, loadName);
    info.loadType = kLoadTypeArea;
    InitVrelSprite(info, 4);
    delete mLibraryList;
    // The clone belongs to this piece and must exist before the filmstrip below is built on it.
    mLibraryList = list ? list->Clone() : nullptr;
    auto art = std::make_unique<Kovi5Filmstrip>(mLibraryList);
    bool loaded = false;
    try {
        loaded = art->LoadFilmstrip(file);
    } catch (ErrorType) {
        XApex::ClearError();
    }
    if (loaded) {
        SetFilmstrip(art.release());
    } else {
        platform::Trace(platform::kTraceWarning, "mini-game: no art %s", file);
    }
    g_Oberon.AddVrel(*this);
    g_Oberon.MoveVrelToHere(*this, -1);
    SetDepth(depth);
}

bool MiniGamePiece::PlayGroup(const char* name, bool show)
{
    Kovi5Filmstrip* art = GetFilmstrip();
    // Tested before anything changes, so an unknown name leaves the current group playing and its
    // name in place.
    if (!art || art->GetCommentIndex(name) < 0) return false;
    // Keeps at most 31 characters, so GetPlayedGroup can return a shortened name; the art calls
    // below use the full one.
    std::snprintf(mPlayed, sizeof mPlayed, "%s", name);
    art->Reset(false);
    art->PushGroup(name);
    SetDrawRect(art->GetBounds(name));
    if (show) UpdateFilmstripAndRect();
    return true;
}

void MiniGamePiece::RunAlways()
{
    VrelSprite::RunAlways();
    SetHeldMarker(true);
}

bool MiniGamePiece::IsIdle() const
{
    Kovi5Filmstrip* art = GetFilmstrip();
    Stack* queue = art ? art->GetQueue() : nullptr;
    // Missing art or a missing queue counts as finished, so a game waiting on this piece is not
    // held up.
    return !queue || queue->GetRemaining() <= 0;
}

void MiniGamePiece::Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e)
{
    // An empty first character in mPlayed means no group has been started yet.
    if (!GetFilmstrip() || !mVisible || !mPlayed[0]) return;
    VrelSprite::Draw(clip, where, port, e);
}
