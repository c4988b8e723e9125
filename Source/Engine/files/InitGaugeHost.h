// What the start-up gauge needs of the window layer: the waiting input, the cursor and the splash window's bar.
// The shell installs one while the splash screen is up; without one the gauge only counts.
#pragma once
#include "Platform/XGeometry.h"

class InitGaugeHost {
public:
    virtual ~InitGaugeHost() = default;

    // Drops every waiting keyboard message and every waiting mouse message (moves and buttons).
    virtual void RemoveWaitingInput() = 0;
    virtual bool KeyOrButtonWaiting() = 0;
    virtual bool MouseMoveWaiting() = 0;
    // Screen coordinates.
    virtual XPoint CursorPosition() = 0;

    // The whole bar of the splash screen; empty when there is none.
    virtual XRect GaugeRect() = 0;
    // The bar now ends at `right`: repaint `invalid` and update the splash window at once.
    virtual void ShowGauge(int right, const XRect& invalid) = 0;
};

// Null removes the host.
void SetInitGaugeHost(InitGaugeHost* host);
InitGaugeHost* GetInitGaugeHost();
