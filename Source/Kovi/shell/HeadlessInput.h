// Timed user input for headless runs, read from a text file: one event a line, "F move X Y", "F press left|right",
// "F release left|right", "F key NAME", "F double-click", "F goto SCENE", "F menu ID", F being the frame and X Y a
// point of the stage; "#" starts a comment. "goto" chooses the item of that name from the Go To menu, "menu" the
// item with that command number from the popup menu that is open. Fed to the headless window layer as if it came from the mouse and keyboard, just before the
// frame it names.
#pragma once
#include "Platform/WindowMessages.h"
#include "Platform/XGeometry.h"

#include <string>
#include <vector>

namespace platform {
class HeadlessWindowSystem;
}

class HeadlessInput {
public:
    enum class Kind { kMove, kPress, kRelease, kKey, kDoubleClick, kGoTo, kMenu };
    struct Event {
        long frame = 0;
        Kind kind = Kind::kMove;
        XPoint point;
        platform::MouseButton button = platform::MouseButton::kLeft;
        platform::Key key = platform::kKeyNone;
        std::string scene; // kGoTo
        int command = 0;   // kMenu
        int line = 0;      // in the file
    };

    // False, keeping nothing, when a line is bad; error names the line and what is wrong with it.
    bool Parse(const std::string& text, std::string* error);
    bool Load(const std::string& path, std::string* error);

    // Feeds every event not fed yet whose frame is at most `frame`, in file order for one frame; stage points
    // become screen points through the stage's place in the main window. True when it fed anything. A line
    // that cannot be done (a scene the Go To menu does not hold) ends the feeding and says why in Failure().
    bool Feed(platform::HeadlessWindowSystem& windows, long frame);
    // Why the input could not be played to its end; empty while it can.
    const std::string& Failure() const { return mFailure; }

    const std::vector<Event>& Events() const { return mEvents; }

private:
    std::vector<Event> mEvents;
    size_t mNext = 0;
    std::string mFailure;
};
