// A developer window that shows a pet's biorhythms as sliders; opened only when the settings ask for it.
#pragma once

class PetSprite;

class SliderWindow {
public:
    virtual ~SliderWindow() = default;
    virtual void InitSliderWindow(int resource, PetSprite* pet, const char* title);
    // Brings the sliders up to the pet's values, once a frame.
    virtual void UpdateSliders();

    int GetUpdateCount() const { return mUpdates; }

private:
    PetSprite* mPet = nullptr;
    int mUpdates = 0;
};
