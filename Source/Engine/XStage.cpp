#include "Engine/XStage.h"

XStage* g_Stage = nullptr;

// The stage's regions and ports come with the compositor.
void XStage::SetDirty(const XRect&, bool) {}

void XStage::RedoStage() { mFullRedraw = true; }

void XStage::FillStage(EShlMode) { mFullRedraw = true; }
