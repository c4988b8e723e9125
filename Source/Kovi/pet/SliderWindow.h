// A developer window that shows a character's biorhythms as sliders and lets the developer set them.
#pragma once
#include <memory>
#include <string>

class CharacterSprite;
class XDialog;
enum class XDialogEvent;

class SliderWindow {
public:
    static constexpr int kMostSliders = 100;

    SliderWindow();
    // Saves where the window is and closes it.
    virtual ~SliderWindow();
    // Opens the box of `templateId` for the character; nothing opens while the screen saver runs.
    virtual void InitSliderWindow(short templateId, CharacterSprite* character, const char* title);
    // Brings each slider whose drive moved up to the character's value, once a frame.
    virtual void UpdateSliders();

    XDialog* GetDialog() const { return mDialog.get(); }
    CharacterSprite* GetCharacter() const { return mCharacter; }
    int GetIndex() const { return mIndex; }
    // Slider windows open now, in every character.
    static int GetOpenCount() { return s_openCount; }

private:
    static bool SliderProc(XDialog& dialog, XDialogEvent event, int id);

    CharacterSprite* mCharacter = nullptr;
    std::unique_ptr<XDialog> mDialog;
    int mValues[kMostSliders];
    int mIndex = 0;
    std::string mLocationKey;
    std::string mMinimizedKey;
    static int s_openCount;
};
