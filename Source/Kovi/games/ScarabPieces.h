// The scarab game's pieces: the scarabs that crawl out of four vases and are crunched by the hand or the pet,
// the smoke a crunch leaves, the cobra beside the vases, each vase's closed and opening lid, and the counter panel
// (a background and six icons) that shows one icon per crunch. Only the scarab has rules of its own.
#pragma once
#include "Kovi/games/MiniGamePiece.h"

#include <cstdint>

class MG_ScarabCrunchy;
class XLibraryList;

// The pieces whose identifier is the panel's rather than the game's.
inline constexpr uint16_t kScarabPanelClassID = 212;

// Left where a scarab was crunched, until that scarab comes out again.
class Sprite_ScarabSmoke : public MiniGamePiece {
public:
    Sprite_ScarabSmoke();
    // The art comes from the loose file: the smoke keeps no module list.
    void Init(int16_t sessionID);
    void RunUpdate() override;
};

class Sprite_Scarab : public MiniGamePiece {
public:
    static constexpr const char* kFile = "\\Art\\Sprites\\MiniGames\\Scarab.spr";

    Sprite_Scarab(int index, MG_ScarabCrunchy* game);
    ~Sprite_Scarab() override;
    void Init(int16_t sessionID, const XLibraryList* list);
    // Also drops the smoke it left and puts it back at its vase's start point.
    void SetVisible(bool on) override;
    // Back at its vase, showing its still picture.
    void ReturnToVase(int vase);
    // Walks, then is crunched by the one pet or the hand, or gets away off the stage.
    void RunUpdate() override;

    int GetIndex() const { return mIndex; }
    XPoint GetPoint() const { return mPoint; }
    // Puts the scarab's corner somewhere else; the next step starts from there.
    void SetPoint(XPoint at) { mPoint = at; }
    Sprite_ScarabSmoke* GetSmoke() const { return mSmoke; }
    // Where the scarab of vase `index` comes out.
    static XPoint StartPoint(int index);
    // The court below the scarab's vase, down to the stage's bottom, where it crawls.
    XRect ReachRect() override;

private:
    const char* StillGroup() const { return mStill; }
    XRect StillRect() const;
    void Crunch();
    void DropSmoke();

    int mIndex;
    MG_ScarabCrunchy* mGame;
    XPoint mPoint;
    XPoint mTraced{-1000, -1000};
    Sprite_ScarabSmoke* mSmoke = nullptr;
    char mStill[32] = {};
};

class Sprite_MrCobra : public MiniGamePiece {
public:
    enum { kEnter, kExit, kHappy, kIdle1, kIdle2 };
    explicit Sprite_MrCobra(MG_ScarabCrunchy* game);
    void Init(int16_t sessionID, const XLibraryList* list);
    void PlayAnim(int n);
    void RunUpdate() override;

private:
    MG_ScarabCrunchy* mGame;
};

// A vase's lid popping off: shown once its vase is chosen, and it stays so.
class Sprite_VaseLid : public MiniGamePiece {
public:
    explicit Sprite_VaseLid(int index);
    void Init(int16_t sessionID, const XLibraryList* list);
    void PlayAnim();
    void RunUpdate() override;
    void Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e) override;
    int GetIndex() const { return mIndex; }
    // The group number the pop plays: the first two vases have each other's.
    static int PopNumber(int index);

private:
    int mIndex;
};

// A vase with its lid on, as it stands until it is chosen.
class Sprite_StaticVaseLid : public MiniGamePiece {
public:
    explicit Sprite_StaticVaseLid(int index);
    void Init(int16_t sessionID, const XLibraryList* list);
    void PlayAnim(int n);
    void RunUpdate() override;
    int GetIndex() const { return mIndex; }

private:
    int mIndex;
};

class Sprite_ScarabCrunchyButton : public MiniGamePiece {
public:
    explicit Sprite_ScarabCrunchyButton(int index);
    uint16_t GetClassID() const override { return kScarabPanelClassID; }
    virtual void Init(int16_t sessionID, const XLibraryList* list);
    void RunUpdate() override;
    int GetIndex() const { return mIndex; }

private:
    int mIndex;
};

class Sprite_ScarabCrunchyBackground : public MiniGamePiece {
public:
    Sprite_ScarabCrunchyBackground();
    uint16_t GetClassID() const override { return kScarabPanelClassID; }
    virtual void Init(int16_t sessionID, const XLibraryList* list);
};

// The counter panel. It is never on the stage itself: the game runs its update, and it shows one icon per crunch
// while it is shown.
class Sprite_ScarabCrunchDisplay : public VrelSprite {
public:
    static constexpr int kIcons = 6;

    Sprite_ScarabCrunchDisplay();
    ~Sprite_ScarabCrunchDisplay() override;
    uint16_t GetClassID() const override { return kScarabPanelClassID; }
    virtual void Init(int16_t sessionID, const XLibraryList* list);
    virtual void Show(bool shown);
    virtual void SetCount(int n);
    virtual int GetCount() const { return mCount; }
    void RunUpdate() override;
    void Draw(XRect*, XRect*, XDrawPort*, EStackDraw) override {}

    bool GetShown() const { return mShown; }
    Sprite_ScarabCrunchyButton* GetIcon(int i) const { return i >= 0 && i < kIcons ? mIcons[i] : nullptr; }
    Sprite_ScarabCrunchyBackground* GetBackground() const { return mBackground; }

private:
    Sprite_ScarabCrunchyButton* mIcons[kIcons] = {};
    Sprite_ScarabCrunchyBackground* mBackground = nullptr;
    int32_t mCount = 0;
    bool mShown = false;
};
