// The developer windows' shared parts: the layouts of the watch and slider boxes (from the edition's resource
// module), and their placement kept per key in the settings store's instance data.
#pragma once
#include "Engine/ui/XDialog.h"

// Slider box: scroll bar 100 + i and number field 200 + i per drive; watch box: text line 1000 + n.
inline constexpr int kSliderDialogTemplate = 111;
inline constexpr int kWatchDialogTemplate = 112;
inline constexpr int kSliderBarBase = 100;
inline constexpr int kSliderFieldBase = 200;
inline constexpr int kWatchLineBase = 1000;
inline constexpr int kWatchLines = 11;

// False when the edition module lacks the layout or it is damaged.
bool GetDeveloperDialogTemplate(int id, XDialogTemplate& out);

// The saved rectangle (all zero when none or when the stored value is not 16 bytes) and minimised flag.
XRect LoadDeveloperWindowRect(const char* locationKey);
bool LoadDeveloperWindowMinimised(const char* minimisedKey);
// Stores where the box is when not minimised, and whether it is minimised.
void SaveDeveloperWindowPlacement(const XDialog& dialog, const char* locationKey, const char* minimisedKey);
