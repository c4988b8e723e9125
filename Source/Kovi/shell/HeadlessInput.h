// Timed user input for headless runs, read from a text file: one event a line, "F move X Y", "F press left|right",
// "F release left|right", "F key NAME", "F double-click", "F goto SCENE", F being the frame and X Y a point of the
// stage; "#" starts a comment. "goto" chooses the item of that name from the Go To menu; "F menu ID" the item
// that sends command ID from the popup menu open then. Fed to the headless window layer as if it came from the
// mouse and keyboard, just before the frame it names.
// "F box TEMPLATE press|text|check|select|scroll ID [VALUE]" answers a dialog box: these lines are taken in
// file order (whatever their frame) by the boxes as they show; a box of another template fails the run.
// "F wait PET near X Y N|goal G|plan P|state S within M" holds the input from frame F until the pet (its name or
// its number in the behaviour trace) is out with its body within N pixels of stage point X Y, or runs goal G or
// plan P (a number or the registry's name), or is in state S; every later line then comes as many frames later as
// the wait lasted. A wait not met within M frames ends the run and says so.
#pragma once
#include "Engine/ui/XDialog.h"
#include "Platform/WindowMessages.h"
#include "Platform/XGeometry.h"

#include <string>
#include <vector>

namespace platform {
class HeadlessWindowSystem;
}

class HeadlessInput {
public:
    enum class Kind { kMove, kPress, kRelease, kKey, kDoubleClick, kGoTo, kMenu, kWait };
    // What a wait waits for.
    enum class Until { kNear, kGoal, kPlan, kState };
    struct Wait {
        std::string pet; // a name, or the pet's number
        Until until = Until::kNear;
        std::string what; // the goal, plan or state: a number or a name
        int distance = 0; // kNear, about `point`
        long within = 0;
    };
    struct Event {
        long frame = 0;
        Kind kind = Kind::kMove;
        XPoint point;
        platform::MouseButton button = platform::MouseButton::kLeft;
        platform::Key key = platform::kKeyNone;
        std::string scene; // kGoTo
        int command = 0;   // kMenu
        Wait wait;         // kWait
        int line = 0;      // in the file
    };

    // False, keeping nothing, when a line is bad; error names the line and what is wrong with it.
    bool Parse(const std::string& text, std::string* error);
    bool Load(const std::string& path, std::string* error);

    // Feeds every event not fed yet whose frame is at most `frame`, in file order for one frame; stage points
    // become screen points through the stage's place in the main window. True when it fed anything. A line
    // that cannot be done (a scene the Go To menu does not hold, a wait not met in time) ends the feeding and
    // says why in Failure(). A wait that is not met yet holds back every line after it.
    bool Feed(platform::HeadlessWindowSystem& windows, long frame);
    // Hands the box lines to the installed dialog script (once; Feed does it too).
    void GiveBoxSteps();
    // Why the input could not be played to its end; empty while it can.
    const std::string& Failure() const { return mFailure; }

    const std::vector<Event>& Events() const { return mEvents; }
    const std::vector<XBoxStep>& BoxSteps() const { return mBoxSteps; }
    // How many frames the waits met so far have put the lines after them back.
    long Delay() const { return mDelay; }

private:
    std::vector<Event> mEvents;
    std::vector<XBoxStep> mBoxSteps;
    bool mStepsGiven = false;
    size_t mNext = 0;
    long mDelay = 0;
    std::string mFailure;
};
