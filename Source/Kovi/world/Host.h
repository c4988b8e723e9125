// The container part of the stage: every area and every stage object is a Host. It keeps the sprites it holds in
// draw order, runs their frame from the top down, sorts them by depth, answers the queries pets and toys ask,
// fills itself once per edition with stock toys and keeps its contents between runs in the settings store.
// Add-on modules build on this class: keep the virtual operations in their order.
#pragma once
#include "Engine/core/XDLink.h"
#include "Engine/core/XStruct.h"
#include "Platform/XGeometry.h"

#include <cstdint>

class Match;
class ToySprite;
class VrelSprite;

// How far a host's contents take part in the frame.
enum EOpen : int32_t {
    eOpenShut = 0,   // always-run only
    eOpenTop = 1,    // clicks reach the topmost sprite only
    eOpenClicks = 2, // clicks reach every sprite
    eOpenAll = 3,    // clicks and updates reach every sprite
};

// The edition a host was filled for: 0 cat, 1 dog, 2 both (the shell's "Run Mode").
using ERunMode = int32_t;

// Query flags of GetHostList and GetHostSize.
enum : int {
    kHostFixedSpots = 1, // a fixed-spot host answers one entry per spot (null where free or failing)
    kHostAll = 2,        // every sprite, recursing into every held host
    kHostOpen = 4,       // as far as the open modes let the user see
    kHostUpdating = 8,   // only hosts that run updates
    kHostClearFirst = 16 // the output is emptied first (list forms only)
};

// The saved record of one held sprite: 692 bytes, little-endian.
struct VrelInfo {
    static constexpr size_t kSize = 692;
    static constexpr int kAdjCount = 37;

    char DName[260] = {};
    char name[260] = {};
    int32_t itemNumber = 0;
    int16_t sessionID = 0;
    XRect drawRect;
    int32_t adjValues[kAdjCount] = {};

    // From a sprite: its module path, item name and number, session ID, draw rectangle and adjectives.
    void CopyVrelInfo(const VrelSprite& sprite);
    // Onto a sprite: the session ID (made unique), the draw rectangle and the adjectives.
    void FillVrelInfo(VrelSprite& sprite) const;

    // The stored form. Read answers false, leaving the record as it was, unless size is exactly kSize; both
    // strings come back terminated.
    void Write(uint8_t* out) const;
    bool Read(const uint8_t* in, size_t size);
    // A saved list of `count` records: false, with `out` empty, unless count is 1 to Host::kMaxSavedRecords
    // and size is exactly count x kSize.
    static bool ReadList(const uint8_t* data, size_t size, int32_t count, tlvector<VrelInfo>& out);
};

class Host : public virtual XSmartObject {
public:
    Host();
    // Never saves: PersistContents must have run. Held sprites are deleted at once while the program shuts
    // down, else marked for the world manager to delete.
    ~Host() override;
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    virtual void RunClicks();
    virtual void RunAlways();
    virtual void RunUpdate();
    // Rebuilds the saved contents.
    virtual void LoadToyz();
    // Saves (true) or forgets (false) the contents; false when a write failed (it is tried again after the frame).
    virtual bool SaveToyz(bool save);
    // Moves the sprite in through the world manager; `from` is not used here.
    virtual bool MoveVrelInside(VrelSprite& sprite, VrelSprite* from);
    // Fills the host with its stock for the edition, once per edition.
    virtual void InitFillOnce();
    // The host's own stock; `changed` when the edition changed since it was last filled.
    virtual void RealFillOnce(ERunMode mode, bool changed);
    // A stock toy of "\Resource\Toyz\NAME.toy" placed at a point, or into a numbered spot; null when it cannot be
    // built or has no room.
    virtual ToySprite* InitFillToyz(const char* name, int number, const XPoint& where);
    virtual ToySprite* InitFillToyz(const char* name, int number, int spot);
    // Hooks after a sprite came in or went out.
    virtual void AddVrelExtraCode(VrelSprite& sprite);
    virtual void RemVrelExtraCode(VrelSprite& sprite);

    // Names the host, sets its mode and spots and fills it once.
    void InitHost(EOpen mode, bool fixedSpots, int spots);
    VrelSprite& AddVrel(VrelSprite& sprite, int spot);
    VrelSprite& RemVrel(VrelSprite& sprite);

    int GetHostList(tlvector<VrelSprite*>& out, const Match& match, int flags) const;
    int GetHostList(tlvector<XTSmartPtr<VrelSprite>>& out, const Match& match, int flags) const;
    int GetHostSize(const Match& match, int flags) const;
    int GetHostSize(int flags) const;

    // Sorts the held sprites by depth (a free-list host only) and compacts the free slots.
    void FixZOrder(bool force);
    // Drops the free slots of a free-list host, keeping the order: only the current scene is sorted each frame.
    void DropFreeSlots();
    // Places the sprite at `index` of the list against its target.
    void FixZFixes(int index, tlvector<VrelSprite*>& list);
    bool GetSpotOkay(int spot) const;
    // As many tabs as hosts are running now, for indenting trace lines.
    const char* GetHostTabs();

    // Saves what the host keeps, or forgets it, as its destruction would: run before a host is deleted and at
    // shutdown. Never throws.
    void PersistContents() noexcept;
    // Tries again every save that failed since the last call; run once after each frame.
    static void RetryFailedSaves();

    bool GetHostInitialized() const { return mHostInitialized; }
    const char* GetHostName() const { return mName; }
    EOpen GetOpenMode() const { return mOpen; }
    void SetOpenMode(EOpen mode) { mOpen = mode; }
    bool GetFixedSpots() const { return mFixedSpots; }
    bool GetKeepContents() const { return mKeepContents; }
    void SetKeepContents(bool on) { mKeepContents = on; }
    const tlvector<VrelSprite*>& GetHostSprites() const { return mSprites; }

    // Caps of the saved list: more records than this are not read.
    static constexpr int kMaxSavedRecords = 1024;
    static int32_t s_HostNest;
    // Raised whenever a host's list changes (a sprite in or out, a new order, a host made): what is kept from a
    // query holds while it stays the same.
    static uint32_t s_ListChanges;

protected:
    // "%s" of an area's name, "%s %d" of a sprite's item name and session ID, cut to fit.
    void MakeHostName();
    // "Host NAME's WHAT" into key; false when it does not fit (the host then has no settings).
    bool HostKey(char (&key)[512], const char* what) const;

    bool mHostInitialized = false;
    char mName[256] = {};
    bool mFixedSpots = false;
    bool mKeepContents = false;
    EOpen mOpen = eOpenShut;
    tlvector<VrelSprite*> mSprites;
    char mTabs[256] = {};

private:
    friend class VrelSprite;
    void AppendQuery(tlvector<VrelSprite*>& out, const Match& match, int flags) const;
    bool mSaveFailed = false;
    // Set while the host is destroyed: nothing more comes in.
    bool mDying = false;
};
