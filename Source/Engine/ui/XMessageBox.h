// Message boxes of the dialog toolkit: a text, an icon and one of the standard button sets, shown modally and
// answered with the button chosen. Styles and results keep the numbers the program's code passes around.
#pragma once
#include "Platform/WindowMessages.h"

#include <cstdint>
#include <string>

enum XMessageBoxStyle : uint32_t {
    kMbOk = 0x0,
    kMbOkCancel = 0x1,
    kMbYesNoCancel = 0x3,
    kMbYesNo = 0x4,
    kMbRetryCancel = 0x5,
    kMbButtonMask = 0xF,

    kMbIconStop = 0x10,
    kMbIconQuestion = 0x20,
    kMbIconExclamation = 0x30,
    kMbIconInformation = 0x40,
    kMbIconMask = 0xF0,

    kMbDefaultButton2 = 0x100,
    kMbDefaultButton3 = 0x200,
    kMbDefaultMask = 0xF00,

    kMbTaskModal = 0x2000,
    kMbTopmost = 0x40000,
};

// Results, which are also the ids of the buttons that give them.
enum XMessageBoxResult : int {
    kIdOk = 1,
    kIdCancel = 2,
    kIdRetry = 4,
    kIdYes = 6,
    kIdNo = 7,
};

// Control ids of a message box's text and icon.
constexpr int kMessageBoxTextId = 0xFFFF;
constexpr int kMessageBoxIconId = 20;

// Shows the box over `owner` (kNoWindow: the stage window) and answers the button chosen. Closing the box
// answers Cancel when it has one, else OK when that is its only button, else No. Unknown button sets show OK.
int XMessageBox(platform::WindowHandle owner, const std::string& text, const std::string& title, uint32_t style);
