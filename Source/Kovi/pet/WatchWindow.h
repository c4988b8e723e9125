// A developer window that shows lines of text about one pet (its goal stack, its emotions). The lines are
// kept even while no window is open, so the views can be read back.
#pragma once
#include "Platform/XGeometry.h"

#include <memory>
#include <string>
#include <vector>

class XDialog;

class WatchWindow {
public:
    // Lines 0 to 10; others are ignored.
    static constexpr int kMostLines = 11;

    WatchWindow();
    // Saves where the window is and closes it.
    virtual ~WatchWindow();
    // Opens the box under the keys numbered `id`; `top` -1 keeps the saved place, another value moves the box
    // there with its saved height.
    virtual void InitWatchWindow(short id, int top);
    virtual void SetLine(int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // Empty for a line never set.
    const std::string& GetLine(int line) const;
    int GetLineCount() const { return int(mLines.size()); }

    // Where the window is on the screen (all zero while closed).
    XRect GetRect() const;
    XDialog* GetDialog() const { return mDialog.get(); }
    const std::string& GetLocationKey() const { return mLocationKey; }
    const std::string& GetMinimizedKey() const { return mMinimizedKey; }

private:
    XRect mRect;
    std::unique_ptr<XDialog> mDialog;
    std::string mLocationKey;
    std::string mMinimizedKey;
    std::vector<std::string> mLines;
};
