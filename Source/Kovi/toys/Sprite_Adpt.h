// The adoption centre's counter: two name tags that each bring one candidate pet of a chosen breed onto the
// stage, "Adopt Now", which names and adopts the candidates shown, and "Go To", the scene chooser.
#pragma once
#include "Kovi/world/VrelSprite.h"

#include <memory>

class Area;
class Kovi5Filmstrip;
class PetSprite;
class Sprite_Door;

class Sprite_Adpt : public VrelSprite {
public:
    static constexpr uint16_t kClassID = 200;
    static constexpr int kTags = 2;
    static constexpr int kButtons = 4;
    // The candidates' icons by species and sex.
    enum EIcon { eCatFemale = 0, eCatMale, eDogFemale, eDogMale, eIcons };
    // Load-record flag of a candidate: shown for adoption, not the user's pet.
    static constexpr uint32_t kCandidateFlag = 0x200;
    enum EButton { eTag0 = 0, eTag1, eAdoptNow, eGoTo };
    struct Button {
        XRect rect;
        int32_t state = 0; // 0 idle, 1 held down, 2 released over it
        bool pressedLook = false;
    };

    Sprite_Adpt();
    ~Sprite_Adpt() override;
    uint16_t GetClassID() const override { return kClassID; }

    // On the stage of `area`, its buttons on the scene's counter.
    void InitAdpt(Area& area, int16_t sessionID);
    void RunClicks() override;
    void RunUpdate() override;
    void FixRects(bool force) override;
    void Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e) override;

    // Opens the breed menu for a name tag; the choice comes back as LoadKovi.
    void PickKovi(int tag);
    // The adoption certificate step: each candidate is named and, once pledged, saved as an adopted pet; then
    // the user goes home to the Family Room.
    void RunAdoptCertificate();
    // Removes both candidates from the stage.
    void KillKovi();
    // The name tags' pets (null where a tag has none), carried into the next scene.
    void GetIconList(tlvector<XTSmartPtr<VrelSprite>>& out) const;
    // Reloads the breed pictures after a breed folder changed.
    void LoadKoviBMPs();
    // Chooses the first free name tag for a pet loaded from elsewhere; false when both hold a pet.
    bool PickLoadKovi();
    // Brings out a candidate of breed (command - 3000) of the catalogue at the open name tag, shown when
    // `show`; answers whether a pet now stands there. A breed its module cannot build is reported when both
    // `show` and `warn` are set.
    virtual bool LoadKovi(int command, bool show, bool warn);
    PetSprite* GetTagPet(int tag) const;
    const Button& GetButton(int index) const { return mButtons[index]; }
    // Where a name tag's candidate shows its icon.
    const XRect& GetIconRect(int tag) const { return mIconRects[tag]; }
    // The frame of the counter's art that a button shows now, or of the icon bed of a name tag; -1 without art.
    int GetButtIndex(int button) const;
    int GetIconIndex(int tag) const;
    // The pet door at the counter's end, held in the counter's host; null when it could not be made.
    Sprite_Door* GetDoor() const;
    // Which icon a pet shows on its name tag.
    static EIcon IconFor(const PetSprite& pet);

    // How many breeds of the catalogue the menu offers.
    static int OfferedBreeds();

private:
    // The counter's art and the candidates' icons; what is missing leaves the counter plain.
    void LoadArt();
    void HandleButton(int button);

    Button mButtons[kButtons];
    XRect mIconRects[kTags];
    // Where the counter's own art stands: the drawn rectangle also holds the door.
    XRect mArtRect;
    Sprite_Door* mDoor = nullptr;
    std::unique_ptr<Kovi5Filmstrip> mIcons[eIcons];
    XTSmartPtr<PetSprite> mTags[kTags];
    int32_t mOpenTag = -1;
};

// The adoption centre's counter, or null while there is none; the adoption centre sets it.
extern XTSmartPtr<Sprite_Adpt> g_Adpt;
Sprite_Adpt* Get_g_Adpt();
