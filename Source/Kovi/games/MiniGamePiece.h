// What every mini-game piece shares: it is put on the stage from one ".spr" file of the game's art, plays its
// groups by name, can be hidden, and the game waits on it by asking whether its queue of frames has run out.
#pragma once
#include "Kovi/world/VrelSprite.h"

#include <cstdint>

class XLibraryList;

class MiniGamePiece : public VrelSprite {
public:
    // The class identifier of every game and piece.
    static constexpr uint16_t kClassID = 209;
    // Pieces sort behind everything else on the ground; the puff and the notes in front of it.
    static constexpr int32_t kBehind = -50000;
    static constexpr int32_t kInFront = 20000;

    MiniGamePiece();
    uint16_t GetClassID() const override { return kClassID; }
    void Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e) override;
    // Pieces keep their place by depth alone, whatever overlaps them.
    void RunAlways() override;

    virtual void SetVisible(bool on);
    virtual bool GetVisible() const { return mVisible; }
    // Where the user reaches for the piece while the game runs: what the carrying case keeps clear of.
    virtual XRect ReachRect() { return GetDrawRect(); }

    // Identity (session ID, load name, load type 4), a clone of the list, the art of `file`, registered with the
    // world and moved into the current scene at `depth`. Art that does not load leaves the piece without
    // pictures: it draws nothing and is always idle.
    void InitPiece(int16_t sessionID, const char* loadName, const XLibraryList* list, const char* file,
                   int32_t depth);
    // Starts group `name` afresh where its frames stand (`show`: its first frame at once, else at the next
    // update); false, changing nothing, when the art lacks it. A piece draws nothing before its first group.
    bool PlayGroup(const char* name, bool show = true);
    // True when no frame is left in the queue (or there is no art).
    bool IsIdle() const;
    // The name of the group last started; empty before any.
    const char* GetPlayedGroup() const { return mPlayed; }

protected:
    bool mVisible = true;

private:
    char mPlayed[32] = {};
};

namespace minigamepiece {
// No piece, or one that has finished what it was doing.
inline bool Idle(const MiniGamePiece* piece) { return !piece || piece->IsIdle(); }
} // namespace minigamepiece
