#include "Kovi/pet/SliderWindow.h"

#include "Engine/files/XPlatGlobals.h"
#include "Engine/ui/XDialog.h"
#include "Kovi/behaviour/engine/XBrain.h"
#include "Kovi/dialogs/DeveloperDialogs.h"
#include "Kovi/pet/CharacterSprite.h"
#include "Platform/Beep.h"

#include <algorithm>
#include <cstdlib>

int SliderWindow::s_openCount = 0;

namespace {

int DriveCount(const CharacterSprite* character)
{
    const tlvector<XBrain>* drives = character ? character->GetBiorhythms() : nullptr;
    return drives ? std::min(drives->GetCount(), SliderWindow::kMostSliders) : 0;
}

} // namespace

SliderWindow::SliderWindow() { std::fill(std::begin(mValues), std::end(mValues), -1); }

SliderWindow::~SliderWindow()
{
    if (!mDialog) return;
    SaveDeveloperWindowPlacement(*mDialog, mLocationKey.c_str(), mMinimizedKey.c_str());
    mDialog.reset();
    --s_openCount;
}

void SliderWindow::InitSliderWindow(short templateId, CharacterSprite* character, const char* title)
{
    const CShlGlobals* g = Get_ShlGlobals();
    if ((g && g->mScreenSaverRunning) || mDialog) return;
    mLocationKey = "Slider Window " + std::to_string(templateId) + " Location";
    mMinimizedKey = "Slider Window " + std::to_string(templateId) + " Minimized";
    mCharacter = character;
    XDialogTemplate layout;
    if (!GetDeveloperDialogTemplate(templateId, layout)) return;
    if (title && *title) layout.title = title;
    mDialog = XDialog::CreateModeless(layout, SliderProc, reinterpret_cast<intptr_t>(this));
    if (mDialog->HostWindow() == platform::kNoWindow) {
        mDialog.reset();
        return;
    }
    mIndex = s_openCount++;
    const XRect saved = LoadDeveloperWindowRect(mLocationKey.c_str());
    if (saved.right != saved.left) mDialog->MoveTo({saved.left, saved.top});
    mDialog->Show(LoadDeveloperWindowMinimised(mMinimizedKey.c_str()));
}

bool SliderWindow::SliderProc(XDialog& dialog, XDialogEvent event, int id)
{
    const auto* self = reinterpret_cast<const SliderWindow*>(dialog.Param());
    CharacterSprite* character = self ? self->mCharacter : nullptr;
    const int drives = DriveCount(character);
    if (event == XDialogEvent::kInit) {
        for (int i = 0; i < drives; ++i) {
            dialog.SetScrollRange(kSliderBarBase + i, 0, 100);
            dialog.SetScrollPos(kSliderBarBase + i, 50);
            dialog.SetItemText(kSliderFieldBase + i, "-1");
        }
        return true;
    }
    const int i = id - kSliderBarBase;
    if (event != XDialogEvent::kScroll || i < 0 || i >= drives) return false;
    const int value = std::atoi(dialog.ItemText(kSliderFieldBase + i).c_str());
    int moved = value;
    switch (dialog.ScrollRequest().code) {
    case XScrollCode::kLineLeft: moved = value - 1; break;
    case XScrollCode::kLineRight: moved = value + 1; break;
    case XScrollCode::kPageLeft: moved = value - 10; break;
    case XScrollCode::kPageRight: moved = value + 10; break;
    case XScrollCode::kThumbTrack: moved = dialog.ScrollRequest().thumb; break;
    }
    if (moved < 0 || moved > 100) {
        platform::Beep();
        return true;
    }
    if (moved != value) {
        dialog.SetItemText(kSliderFieldBase + i, std::to_string(moved));
        (*character->GetBiorhythms())[i].SetVal(moved);
    }
    return true;
}

void SliderWindow::UpdateSliders()
{
    if (!mDialog) return;
    const tlvector<XBrain>* drives = mCharacter ? mCharacter->GetBiorhythms() : nullptr;
    const int count = DriveCount(mCharacter);
    for (int i = 0; i < count; ++i) {
        const int value = (*drives)[i].GetVal();
        if (value == mValues[i]) continue;
        mDialog->SetScrollPos(kSliderBarBase + i, value);
        mDialog->SetItemText(kSliderFieldBase + i, std::to_string(value));
        mValues[i] = value;
    }
}
