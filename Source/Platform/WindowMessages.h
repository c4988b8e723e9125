// Window handles, messages and their numbers: what the window layer delivers to a window procedure.
// The numbers are the ones the shell's window procedure switches on; stored nowhere, but kept stable.
#pragma once
#include <cstdint>
#include <functional>

#include "Platform/XGeometry.h"

namespace platform {

// 0 is "no window"; handles are never reused within a process, so a stale handle stays invalid.
using WindowHandle = uint32_t;
constexpr WindowHandle kNoWindow = 0;

enum MessageId : uint32_t {
    kMsgCreate = 1,
    kMsgDestroy = 2,
    kMsgSize = 5,
    kMsgKillFocus = 8,
    kMsgPaint = 15,
    kMsgClose = 16,
    kMsgQuit = 18,
    kMsgActivateApp = 28,
    // Second parameter: a WindowSizeLimits* to fill in (the window's size limits query).
    kMsgGetSizeLimits = 36,
    // The window moved or changed size (sent after the change).
    kMsgWindowMoved = 0x47,
    kMsgDisplayChange = 126,
    kMsgKeyDown = 256,
    kMsgKeyUp = 257,
    // Typed text, one character a message: first is its byte (text is UTF-8).
    kMsgChar = 258,
    kMsgCommand = 273,
    kMsgTimer = 275,
    kMsgMouseMove = 512,
    kMsgLeftDown = 513,
    kMsgLeftUp = 514,
    kMsgLeftDoubleClick = 515,
    kMsgRightDown = 516,
    kMsgRightUp = 517,
    kMsgRightDoubleClick = 518,

    // The screen saver's exchange with its launcher. They reach the program only as kMsgScreenSaverRequest from
    // the single-instance listener, which takes them from this user's processes and with kScreenSaverMarker.
    kMsgSsvActivate = 2135,   // first: marker | password-required flag
    kMsgSsvActive = 2136,     // to the launcher: the screen saver is up, or has ended
    kMsgSsvCreate = 2137,     // to itself: the screen-saver window is made
    kMsgSsvEnded = 2138,      // to the launcher: ended, or cannot start now
    kMsgSsvAskStable = 2139,  // answer 0 when no frame was drawn since the last end
    kMsgSsvReload = 2140,     // reload the screen-saver settings

    // The program's private messages; they travel on the private queue from any thread.
    kMsgPrivateFirst = 2141,
    kMsgWatcherDied = 2142,
    kMsgFolderChanged = 2143,
    kMsgComeForward = 2144,
    kMsgMenuClosed = 2145,
    kMsgDeferredWarning = 2146,
    kMsgBirthDialog = 2147,
    kMsgGrowingUpDialog = 2148,
    kMsgPerfectHappinessDialog = 2149,
    kMsgPendingNotice = 2150,
    kMsgPendingNoticeWithTitle = 2151,
    // A screen-saver message that came over the single-instance socket: first its first parameter, second its id.
    kMsgScreenSaverRequest = 2152,
    kMsgPrivateLast = 2152,
};

// First parameter of the program's own private messages; one without it is not ours.
constexpr uintptr_t kPrivateMarker = 0x84A50000u;
// The high 16 bits of a screen-saver message's first parameter; the low 16 bits carry its flag.
constexpr uintptr_t kScreenSaverMarker = 0x84A5u;
constexpr bool HasScreenSaverMarker(uintptr_t first) { return ((first >> 16) & 0xFFFF) == kScreenSaverMarker; }

// The frame clock's timer.
constexpr uintptr_t kFrameTimerId = 1003;
constexpr uint32_t kFrameTimerPeriodMs = 50;

// First parameter of kMsgSize.
enum SizeType : uintptr_t {
    kSizeRestored = 0,
    kSizeMinimised = 1,
};

// First parameter of mouse messages: buttons and modifier keys held at the time of the event.
enum MouseKeyFlags : uintptr_t {
    kMouseKeyLeft = 0x01,
    kMouseKeyRight = 0x02,
    kMouseKeyShift = 0x04,
    kMouseKeyControl = 0x08,
};

enum class MouseButton { kLeft, kRight };

// First parameter of key messages. Letters and digits use their upper-case character codes.
enum Key : uint32_t {
    kKeyNone = 0,
    kKeyBackspace = 0x08,
    kKeyTab = 0x09,
    kKeyReturn = 0x0D,
    kKeyShift = 0x10,
    kKeyControl = 0x11,
    kKeyAlt = 0x12,
    kKeyEscape = 0x1B,
    kKeySpace = 0x20,
    kKeyPageUp = 0x21,
    kKeyPageDown = 0x22,
    kKeyEnd = 0x23,
    kKeyHome = 0x24,
    kKeyLeft = 0x25,
    kKeyUp = 0x26,
    kKeyRight = 0x27,
    kKeyDown = 0x28,
    kKeyDelete = 0x2E,
    kKeyF1 = 0x70,
    kKeyF10 = 0x79,
};

// Second parameter of a key message for a held key's repeat.
constexpr intptr_t kKeyRepeatBit = intptr_t{1} << 30;

struct Message {
    WindowHandle window = kNoWindow;
    uint32_t id = 0;
    uintptr_t first = 0;
    intptr_t second = 0;
    uint32_t time = 0;      // the millisecond clock when it was posted or generated
    uint64_t sequence = 0;  // posting order across every queue of the process
};

// What a window may become: its smallest and largest size when the user drags a frame, and its size and
// top-left corner when maximised.
struct WindowSizeLimits {
    XPoint minTrack{0, 0};
    XPoint maxTrack{0, 0};
    XPoint maxSize{0, 0};
    XPoint maxPosition{0, 0};
};

// The parts of a main window around its client area: the sizing frame (each side), the caption and the menu bar.
struct WindowFrameSizes {
    int frameWidth = 0;
    int frameHeight = 0;
    int caption = 0;
    int menu = 0;
};

// Two 16-bit signed coordinates in one parameter (mouse positions, sizes, display sizes).
constexpr intptr_t PackPoint(int x, int y)
{
    return static_cast<intptr_t>(static_cast<uint32_t>(static_cast<uint16_t>(x)) |
                                 (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16));
}
constexpr XPoint UnpackPoint(intptr_t value)
{
    auto bits = static_cast<uint32_t>(value);
    return {static_cast<int16_t>(bits & 0xFFFF), static_cast<int16_t>(bits >> 16)};
}

using WindowProcedure = std::function<intptr_t(WindowHandle, uint32_t id, uintptr_t first, intptr_t second)>;

} // namespace platform
