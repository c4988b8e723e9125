// The carrying case: it follows the user from scene to scene and is the control panel of the adopted pets. Its
// two name tags each hold one pet out in the scene, which comes out through the case's own pet door; its drawer
// hands out toys; it shows in three sizes, cut from a skin picture the user may change.
#pragma once
#include "Kovi/world/VrelSprite.h"

#include <span>
#include <string>
#include <vector>

class PetSprite;
class Sprite_Door;
class Kovi5Filmstrip;

// 0 minimised (no drawer), 1 open drawer, 2 the small bar without the pet door.
using ECaseSize = int32_t;

class Sprite_Case : public VrelSprite {
public:
    static constexpr uint16_t kClassID = 201;
    static constexpr int kSlots = 2;
    static constexpr int kButtons = 10;
    // The sounds of the case and of its closet.
    static constexpr const char* kSoundList = "\\Art\\Sprites\\Case\\Sounds_Case.txt";
    static constexpr int kColumns = 3;
    static constexpr int kRows = 3;
    static constexpr int kCells = kColumns * kRows;
    // A stored toy name, zero-padded.
    static constexpr int kNameSize = 260;
    // More stored names than this are taken for a damaged value.
    static constexpr int kMaxNames = 1024;
    // Frames a drawer cell stays empty after its toy was taken.
    static constexpr int kCellCountdown = 14;
    static constexpr const char* kDefaultSkin = "\\Skinz\\default.bmp";

    enum EButton {
        eTag0 = 0, eTag1, ePhoto, eGoTo, eGoTo2, eSmall, eBar, eThumb, eProfile0, eProfile1
    };
    struct Button {
        XRect rect;
        int32_t state = 0;  // 0 idle, 1 held down, 2 released over it
        int32_t offset = 0; // 1 while shown pressed
        bool leftWhileHeld = false;
        bool enabled = false;
    };

    Sprite_Case();
    // Writes the case's size, spot and skin; the door goes with the case.
    ~Sprite_Case() override;

    uint16_t GetClassID() const override { return kClassID; }
    void Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e) override;
    void FixRects(bool force) override;
    EDrop GetDropTest(const VrelSprite& dropped) const override;
    void RunClicksGrabbed(const char* group) override;
    void RunClicksDropped(const char* group, const char* other) override;
    void SetUsed(VrelSprite* user) override;
    void RunClicks() override;
    void RunAlways() override;
    // A slot whose pet has died is free again.
    void RunUpdate() override;
    bool MoveVrelInside(VrelSprite& sprite, VrelSprite* from) override;
    void AddVrelExtraCode(VrelSprite& sprite) override;

    // Identity "Case", its skin, size and spot from the settings, registered with the world, its host open to
    // clicks, its pet door in its host, and its drawer filled.
    void InitCase(int16_t sessionID);
    // Opens the menu of adopted pets for name tag `tag`; the choice comes back as LoadKovi.
    virtual void PickKovi(int tag);
    // Brings the adopted pet with that 16-bit identifier out through the pet door into the load slot (a free
    // one when none was chosen). False when it is out already, no slot is free, it is no adopted pet, its
    // species is not installed or its breed's module cannot build it (the last two shown with report set).
    virtual bool LoadKovi(int id, bool announce, bool report, bool);
    // Puts the scene's toys away into the case.
    virtual void CleanUpPlaypen(bool all);
    virtual void DestroyAllToys();
    // Chooses the first free slot for the next pet loaded; false when both hold a pet.
    bool PickLoadKovi();
    // Copies the current names of its slots' pets from the adopted-pet list.
    void UpdateKoviNames();
    // The two slots' pets (null where empty), carried into the next scene; SetIconList takes them back there
    // (nothing when the list is empty) and finds their adopted indices again.
    void GetIconList(tlvector<XTSmartPtr<VrelSprite>>& out) const;
    void SetIconList(const tlvector<XTSmartPtr<VrelSprite>>& icons);
    void FixIconList(PetSprite* oldPet, PetSprite* newPet);
    // Run after the world moved the case into the scene entered.
    void AreaMoveCode();
    // The adopted index of slot `tag`'s pet; -1 for an empty slot or a tag outside 0..1.
    int GetGlobalKoviIndex(int tag) const;
    PetSprite* GetSlotPet(int tag) const;
    int GetLoadSlot() const { return mLoadSlot; }
    Sprite_Door* GetDoor() const { return mDoor.get(); }

    // How big the case is shown; SetCaseSize stores it as it is, SetSize applies the rules and the layout and
    // answers the size in force.
    ECaseSize GetCaseSize() const { return mCaseSize; }
    void SetCaseSize(ECaseSize size) { mCaseSize = size; }
    ECaseSize SetSize(ECaseSize size);

    // Takes a picture (a path under the program's roots) as the skin; false keeps the old one.
    bool LoadSkin(const char* name);
    const char* GetSkinName() const { return mSkinName; }
    bool HasSkin() const { return mSkin != nullptr; }

    const Button& GetButton(int index) const { return mButtons[index]; }
    // The button's place on the stage (empty while it is not shown).
    XRect GetButtonRect(int index) const { return mButtons[index].rect; }
    // The drawer: the toys offered, their names and the stage rectangle of a cell.
    int GetDrawerCount() const { return int(mDrawer.size()); }
    const LoadInfo& GetDrawerToy(int index) const { return mDrawer[size_t(index)]; }
    const std::vector<std::string>& GetKnownNames() const { return mNames; }
    XRect GetCellRect(int cell) const;
    int GetCellCountdown(int cell) const { return mCountdown[cell]; }
    int GetFirstColumn() const { return mFirstColumn; }
    // Asks for the drawer to be built again at the next frame (the toy folder changed).
    void RequestReload() { mReload = true; }
    // The rectangle a toy is dropped into.
    XRect GetDropRect() const { return mDropRect; }

    // The toys the drawer always offers in a run mode (0 cats, 1 dogs, 2 both).
    static std::span<const char* const> DefaultToys(int runMode);
    // The stored drawer names: none unless "Case ListSize" is N > 0, N at most kMaxNames, and "Case NameInfo"
    // is exactly N names long.
    static std::vector<std::string> ReadStoredNames();
    // The names of a "Case NameInfo" value said to hold `count` of them; none unless the value is exactly that
    // long and the count lies in 1..kMaxNames. Each name ends within its entry.
    static std::vector<std::string> ParseNames(int32_t count, const uint8_t* bytes, size_t size);
    // After a pet left the adopted list: the case's pet indices follow.
    void FixGlobalKoviIndex();

private:
    // Without a skin the case keeps one size at the bottom left of the play area, the door at its right end.
    void Place();
    // The pet comes in through the door by the pet-door states.
    void WalkOutOfDoor(PetSprite& pet, bool announce) const;
    // The frame of the body in this size and the skin's origin on the stage.
    short SizeFrame() const;
    XPoint SkinOrigin() const;
    XRect PartRect(const char* group, int index) const;
    short GetButtIndex(int button) const;
    // Re-centres the case on `centre` with the size's frame.
    void CentreOn(XPoint centre);
    void BuildDrawer();
    void FixDrawerScroll();
    void WriteNames() const;
    Kovi5Filmstrip* BuildIcon(const LoadInfo& info) const;
    void ClearIcons();
    void TakeToyFromCell(int cell);
    void PressTag(int tag);
    void HandleButton(int button);
    void PlayCaseSound(int index) const;
    bool AnySlotInDoorStates() const;

    XTSmartPtr<PetSprite> mSlots[kSlots];
    int32_t mAdoptedIndex[kSlots] = {-1, -1};
    int32_t mLoadSlot = -1;
    XTSmartPtr<Sprite_Door> mDoor;
    ECaseSize mCaseSize = 1;
    Kovi5Filmstrip* mSkin = nullptr;
    char mSkinName[kNameSize] = {};
    Button mButtons[kButtons];
    XRect mDropRect;
    std::vector<uint16_t> mPutAwayClasses;
    std::vector<LoadInfo> mDrawer;
    std::vector<Kovi5Filmstrip*> mIcons;
    std::vector<std::string> mNames;
    XPoint mCellOffset[kCells];
    int32_t mCountdown[kCells] = {};
    int32_t mCellWidth = 50;
    int32_t mCellHeight = 54;
    int32_t mFirstColumn = 0;
    int32_t mLastColumn = 0;
    int32_t mThumb = 0;
    bool mReload = true;
    bool mInitialised = false;
};

// The global carrying case, or null while there is none; the world manager makes it at start-up.
extern XTSmartPtr<Sprite_Case> g_Case;
// A weak pointer: null once the case is gone.
Sprite_Case* Get_g_Case();
void Set_g_Case(Sprite_Case* carryingCase);
