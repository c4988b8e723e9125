// A pet door: pets come out of the carrying case through it, and the pets' door goals find doors by their Type
// adjective (2). Its flap swings open forwards or backwards as a pet passes and shuts by itself once the swing has
// played, unless held open; its lock follows the shell's "Want Door Locked", so a click on the lock of one door
// locks them all. Art: "\Art\Sprites\NAME\NAMEDoor.spr" ("DoorA", "OpenForwA"/"OpenA", "OpenBackA"/"BackA",
// "ShutForwA", "ShutBackA", "LockA"); sounds "\Art\Sprites\Door\Sounds_Door.txt".
#pragma once
#include "Kovi/world/VrelSprite.h"

// 0 shut; 1 open forwards (a pet comes out); any other value open backwards (2 while a pet goes in).
enum EDoorOpen : int32_t { eDoorClosed = 0, eDoorOpenOut = 1, eDoorOpenIn = 2 };

class Sprite_Door : public VrelSprite {
public:
    static constexpr uint16_t kClassID = 204;
    static constexpr EType kDoorType = 2;
    // The neutral cursor shape a click that opens the door shows.
    static constexpr int kOpenCursor = 7;

    uint16_t GetClassID() const override { return kClassID; }
    // Identity from the id and the door's name, its art and sounds, registered with the world, its host open to
    // every frame.
    void InitDoor(int16_t sessionID, const char* name);

    // The rectangle pets pass through: the door's drawn rectangle unless one was set. Its centre is the point the
    // pets line up with.
    XRect GetOpeningRect() const;
    void SetOpeningRect(const XRect& rect) { mOpening = rect; }
    XPoint GetDoorPoint() const { return GetOpeningRect().GetCenter(); }
    // The lock. Setting it sets the shell's door-lock setting too, which every door follows.
    bool GetLatched() const { return mLocked; }
    void SetLatched(bool on);
    int32_t GetDoorMode() const { return mMode; }
    void SetDoorMode(int32_t mode) { mMode = mode; }
    // Opens the door (1 forwards, other values backwards), held open while `holdOpen`; 0 only lets go of a hold
    // and the door shuts once its swing has played. Answers the open state.
    virtual EDoorOpen SetOpen(EDoorOpen open, bool holdOpen);
    EDoorOpen GetOpen() const { return mOpen; }
    bool GetHeldOpen() const { return mHoldOpen; }
    // Ends any swing at once: shut, showing "DoorA".
    void SetDone();
    // An inactive door (the case at its smallest) neither updates nor takes pets; made active again it is shut.
    bool GetActive() const { return mActive; }
    void SetActive(bool on);
    // The lock's frame now, and the first and last of its "LockA" run (-1 without art).
    int GetLockFrame() const { return mLockFrame; }
    int GetFirstLockFrame() const { return mFirstLock; }
    int GetLastLockFrame() const { return mLastLock; }
    const XRect& GetLockRect() const { return mLockRect; }

    void RunClicks() override;
    void RunUpdate() override;
    void FixRects(bool force) override;
    bool MoveVrelInside(VrelSprite& sprite, VrelSprite* from) override;
    void Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e) override;

private:
    bool SwingDone();
    void ShowShut();
    void PlayDoorSound(int first, int count);

    XRect mOpening;
    bool mLocked = false;
    bool mHoldOpen = false;
    bool mActive = true;
    int32_t mMode = 0;
    EDoorOpen mOpen = eDoorClosed;
    int mFirstLock = -1, mLockFrame = -1, mLastLock = -1;
    XRect mLockRect;
    XRect mFixedFor;
};
