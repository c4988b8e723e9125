// The carrying case: it follows the user from scene to scene and shows the pets (and icons) it carries. So far
// only what the shell and the world ask of it.
#pragma once
#include "Kovi/world/VrelSprite.h"

class Sprite_Case : public VrelSprite {
public:
    void InitCase(int16_t sessionID);
    // Clears the playpen of toys.
    void CleanUpPlaypen(bool all);
    void DestroyAllToys();
    // Copies the current names of the pets it shows from the adopted-pet list.
    void UpdateKoviNames();
    // The icon sprites it shows, appended to out; SetIconList takes them back after a change of scene.
    void GetIconList(tlvector<XTSmartPtr<VrelSprite>>& out) const;
    void SetIconList(const tlvector<XTSmartPtr<VrelSprite>>& icons);
    // Run after the world moved the case into the scene entered.
    void AreaMoveCode();
    // Brings adopted pet `number` out of the case.
    void LoadKovi(int number, bool, bool, bool);
    // How big the case is shown: 0 minimised, 2 the size used outside the adoption centre.
    int32_t GetCaseSize() const { return mCaseSize; }
    void SetCaseSize(int32_t size) { mCaseSize = size; }

private:
    tlvector<XTSmartPtr<VrelSprite>> mIcons;
    int32_t mCaseSize = 1;
};

// The global carrying case, or null while there is none; the world manager makes it at start-up.
extern XTSmartPtr<Sprite_Case> g_Case;
Sprite_Case* Get_g_Case();
