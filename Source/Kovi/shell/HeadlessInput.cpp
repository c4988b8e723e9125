/*
 * Turns a text script of timed input into events and replays them through the headless window
 * layer as the frame count advances. Parse sorts the events by frame but keeps the dialog-box
 * answers in a separate list in file order, which GiveBoxSteps passes to the dialog script. Feed
 * then walks the events with one cursor, turning each into mouse, key or menu activity, or holding
 * at a wait until the scene meets it. Cursor, accumulated delay and failure text persist between
 * calls, so Parse or Load must come first. A failure moves the cursor to the end, and nothing more
 * is fed.
 */
#include "Kovi/shell/HeadlessInput.h"

#include "Engine/files/XPlatGlobals.h"
#include "Engine/ui/XMenu.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Oberon.h"
#include "Kovi/shell/winmenu.h"
#include "Platform/HeadlessWindows.h"
#include "Platform/Trace.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Several spellings may share one key, as "ctrl" and "control" do.
struct KeyName {
    const char* name;
    platform::Key key;
};
// Names here must be lower case: ToKey lowers the script's word before comparing, so an entry with
// a capital would never match. Parse's message for a bad key lists the names separately and has to
// be kept in step.
constexpr KeyName kKeyNames[] = {
    {"return", platform::kKeyReturn}, {"enter", platform::kKeyReturn}, {"shift", platform::kKeyShift},
    {"control", platform::kKeyControl}, {"ctrl", platform::kKeyControl}, {"alt", platform::kKeyAlt},
    {"escape", platform::kKeyEscape}, {"esc", platform::kKeyEscape}, {"space", platform::kKeySpace},
    {"left", platform::kKeyLeft}, {"up", platform::kKeyUp}, {"right", platform::kKeyRight},
    {"down", platform::kKeyDown}, {"f1", platform::kKeyF1}, {"f10", platform::kKeyF10},
};

std::string Lower(std::string s)
{
    // The cast keeps bytes above 127 from reaching tolower as negative values, for which its
    // behaviour is undefined.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Accepts a word only when all of it is a decimal number from low to high; "12x" fails because the
// conversion stops at the x. On failure out keeps its old value.
bool ToLong(const std::string& word, long low, long high, long& out)
{
    if (word.empty()) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so a stale error would
    // reject a good number.
    errno = 0;
    const long n = std::strtol(word.c_str(), &end, 10);
    if (errno != 0 || *end != 0 || n < low || n > high) return false;
    out = n;
    return true;
}

// A letter or digit stands for itself; the other keys by name, letter case ignored.
bool ToKey(const std::string& word, platform::Key& key)
{
    // Both "a" and "A" give the key of the capital letter. A single punctuation mark falls through
    // to the table and fails there.
    if (word.size() == 1 && std::isalnum(static_cast<unsigned char>(word[0]))) {
        key = platform::Key(std::toupper(static_cast<unsigned char>(word[0])));
        return true;
    }
    const std::string lower = Lower(word);
    for (const KeyName& k : kKeyNames)
        if (lower == k.name) {
            key = k.key;
            return true;
        }
    return false;
}

// Unlike key names, button names must be in lower case. On failure the button is left unchanged.
bool ToButton(const std::string& word, platform::MouseButton& button)
{
    if (word == "left") button = platform::MouseButton::kLeft;
    else if (word == "right") button = platform::MouseButton::kRight;
    else return false;
    return true;
}

// The Go To menu's items that can be chosen, with their commands, the custom scenes' submenu included.
std::vector<std::pair<std::string, int>> GotoChoices()
{
    std::vector<std::pair<std::string, int>> choices;
    if (!g_WinMenu) return choices;
    // The main Go To menu is read before the custom scenes, so when two items share a text
    // ChooseScene takes the one from the main menu.
    for (uint32_t handle : {g_WinMenu->GetGotoMenu(), g_WinMenu->GetCustomSceneMenu()}) {
        const XMenu* menu = XMenu::Find(handle);
        if (!menu) continue;
        for (const XMenuItem& item : menu->Items()) {
            // Items that only open a submenu, separators and the placeholder for an empty custom
            // list are left out, since posting their ids would choose no scene.
            if (item.id == 0 || item.submenu || item.id == WinMenu::kGotoSeparator || item.id == WinMenu::kNoCustomScenes)
                continue;
            // An owner-drawn item's text is looked up through its item data instead of its
            // caption. Items without text are dropped, as a script could not name them.
            const char* text = item.ownerDrawn ? g_WinMenu->GetGotoText(item.itemData) : item.caption.c_str();
            if (text && *text) choices.emplace_back(text, item.id);
        }
    }
    return choices;
}

// The main window gets the command of the Go To item that names the scene, as when the user chooses it.
// Without such an item nothing happens and the answer says which names there are.
bool ChooseScene(platform::HeadlessWindowSystem& windows, const std::string& scene, std::string& failure)
{
    const CShlGlobals* shl = Get_ShlGlobals();
    const std::vector<std::pair<std::string, int>> choices = GotoChoices();
    for (const auto& [text, id] : choices)
        if (shl && scene == text) {
            // The command is posted, not run here: true means it is queued, and the scene changes
            // only once the pump handles the message. The name must match exactly, letter case
            // included.
            windows.PostMessage(shl->mMainWindow, platform::kMsgCommand, uintptr_t(id), 0);
            return true;
        }
    failure = "goto: the Go To menu has no \"" + scene + "\"; it holds: ";
    for (size_t i = 0; i < choices.size(); ++i) failure += (i ? ", " : "") + choices[i].first;
    if (choices.empty()) failure += "nothing";
    return false;
}

// The pet out in the scene that the wait names, by its number in the trace or its name; null while none is.
PetSprite* WaitedPet(const std::string& who)
{
    Area* area = g_Oberon.GetCurrentArea();
    if (!area) return nullptr;
    for (VrelSprite* sprite : area->GetHostSprites()) {
        auto* pet = dynamic_cast<PetSprite*>(sprite);
        // A pet already marked for deletion counts as gone, so a wait cannot be met by one that is
        // leaving.
        if (!pet || pet->GetShouldIBeDeleted()) continue;
        // The number is compared as text, so "07" does not find pet 7. If several pets match, the
        // first in the host list is taken.
        if (who == std::to_string(pet->GetSessionID()) || Lower(who) == Lower(pet->GetLoadInfo().name)) return pet;
    }
    return nullptr;
}

// A number, or a name as the registry gives it (letter case ignored).
bool Names(const std::string& what, int number, const char* name)
{
    // A null name, which callers pass when the number lies outside the registry, leaves the number
    // as the only possible match.
    return what == std::to_string(number) || (name && Lower(what) == Lower(name));
}

bool WaitMet(const HeadlessInput::Event& e)
{
    using Until = HeadlessInput::Until;
    const HeadlessInput::Wait& w = e.wait;
    PetSprite* pet = WaitedPet(w.pet);
    // A pet that is not out is no error yet: the wait goes on, so a script may wait for one that
    // has still to appear.
    if (!pet) return false;
    if (w.until == Until::kNear) {
        const XRect body = pet->GetDrawRect();
        // How far v lies outside [low, high).
        const auto outside = [](long v, long low, long high) { return v < low ? low - v : v >= high ? v - high + 1 : 0; };
        const long dx = outside(e.point.x, body.left, body.right), dy = outside(e.point.y, body.top, body.bottom);
        // Comparing squares avoids a root: offsets of 3 and 4 meet a distance of 5, as 25 <= 25. A
        // distance of 0 needs the point inside the rectangle.
        return dx * dx + dy * dy <= long(w.distance) * w.distance;
    }
    if (w.until == Until::kState) {
        // The range is checked before the name lookup, so a state outside the registry can still
        // be matched by its number.
        const int state = pet->GetCurrentState();
        return Names(w.what, state, state >= 0 && state < SBehaviorRegistry::GetStateCount()
                                        ? SBehaviorRegistry::GetStateClassName(state) : nullptr);
    }
    GoalManager* goals = pet->GetGoalManager();
    const GoalToken* top = goals ? goals->GetActiveGoalToken() : nullptr;
    // A goal still marked new, or one without a positive priority, does not count as running, for
    // goal and plan waits alike.
    if (!top || top->priority <= 0 || top->status == eGoalNew) return false;
    if (w.until == Until::kGoal)
        return Names(w.what, top->kind, top->kind >= 0 && top->kind < SBehaviorRegistry::GetGoalCount()
                                            ? SBehaviorRegistry::GetGoalStringName(top->kind) : nullptr);
    const int plan = top->plan.kind;
    // A plan counts only once it has a step index of 0 or more; a plan that is merely set does not
    // meet the wait.
    return plan >= 0 && top->plan.stepIndex >= 0 &&
           Names(w.what, plan,
                 plan < SBehaviorRegistry::GetPlanCount() ? SBehaviorRegistry::GetPlanStringName(plan) : nullptr);
}

// What a wait that was not met failed to see, for the run's failure.
std::string WaitNotMet(const HeadlessInput::Event& e)
{
    using Until = HeadlessInput::Until;
    const HeadlessInput::Wait& w = e.wait;
    std::string what;
    switch (w.until) {
    case Until::kNear:
        what = "come within " + std::to_string(w.distance) + " pixels of " + std::to_string(e.point.x) + " " +
               std::to_string(e.point.y);
        break;
    case Until::kGoal: what = "run goal " + w.what; break;
    case Until::kPlan: what = "run plan " + w.what; break;
    case Until::kState: what = "go into state " + w.what; break;
    }
    std::string failure = "line " + std::to_string(e.line) + ": wait: " + w.pet + " did not " + what + " within " +
                          std::to_string(w.within) + " frames";
    // The pet is looked up again so that the message tells an absent pet from one that was there
    // but did not do what was awaited.
    if (!WaitedPet(w.pet)) failure += " (no pet of that name or number is out)";
    return failure;
}

} // namespace

bool HeadlessInput::Parse(const std::string& text, std::string* error)
{
    // Everything is collected in locals and moved into the members at the end, so a bad line
    // leaves the input parsed before as it was.
    std::vector<Event> events;
    std::vector<XBoxStep> steps;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // The comment is cut before any word is read, so neither a scene name nor a box's text can
        // contain "#". Blank and comment lines still count in the line number.
        if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        // Always answers false, so a caller can report and leave in one statement. The error
        // pointer may be null.
        auto bad = [&](const std::string& what) {
            if (error) *error = "line " + std::to_string(number) + ": " + what;
            return false;
        };
        Event e;
        e.line = number;
        if (!ToLong(w[0], 0, LONG_MAX, e.frame)) return bad("the frame must be a number of 0 or more, not \"" + w[0] + "\"");
        if (w.size() < 2) return bad("an action must follow the frame");
        const std::string& action = w[1];
        // Counts the words after frame and action: "10 move 5 6" has 2, held in w[2] and w[3].
        const size_t arguments = w.size() - 2;
        if (action == "move") {
            long x = 0, y = 0;
            if (arguments != 2 || !ToLong(w[2], SHRT_MIN, SHRT_MAX, x) || !ToLong(w[3], SHRT_MIN, SHRT_MAX, y))
                return bad("move needs two whole numbers, X and Y");
            e.kind = Kind::kMove;
            e.point = XPoint(int(x), int(y));
        } else if (action == "press" || action == "release") {
            if (arguments != 1 || !ToButton(w[2], e.button)) return bad(action + " needs left or right");
            e.kind = action == "press" ? Kind::kPress : Kind::kRelease;
        } else if (action == "key") {
            if (arguments != 1 || !ToKey(w[2], e.key))
                return bad("key needs one key: a letter, a digit or return, shift, control, alt, escape, space, left, "
                           "up, right, down, f1, f10");
            e.kind = Kind::kKey;
        } else if (action == "goto") {
            // The scene's name is the rest of the line, blanks inside it kept.
            const size_t at = line.find("goto");
            // The frame has already been checked to be a number, so the first "goto" in the line
            // is the action, even if the scene's name contains the word too.
            std::string scene = line.substr(at + 4);
            scene.erase(0, scene.find_first_not_of(" \t"));
            // The carriage return is trimmed as well, because Load reads in binary and keeps it
            // from files with Windows line ends. A name of blanks alone ends up empty and is
            // refused below.
            scene.erase(scene.find_last_not_of(" \t\r") + 1);
            if (scene.empty()) return bad("goto needs the name of a scene");
            e.kind = Kind::kGoTo;
            e.scene = scene;
        } else if (action == "menu") {
            long id = 0;
            if (arguments != 1 || !ToLong(w[2], 1, 0xFFFF, id)) return bad("menu needs the command number of an item, 1 to 65535");
            e.kind = Kind::kMenu;
            e.command = int(id);
        } else if (action == "box") {
            static const std::pair<const char*, XBoxStep::Action> kActions[] = {
                {"press", XBoxStep::Action::kPress}, {"text", XBoxStep::Action::kText},
                {"check", XBoxStep::Action::kCheck}, {"select", XBoxStep::Action::kSelect},
                {"scroll", XBoxStep::Action::kScroll}, {"menu", XBoxStep::Action::kMenu}};
            XBoxStep step;
            long number = 0, control = 0;
            // At least three arguments are required before w[3] and w[4] are read. A box line
            // needs a valid frame like any other, though the frame is not stored in the step.
            if (arguments < 3 || !ToLong(w[2], 0, 0xFFFF, number) || !ToLong(w[4], INT_MIN, INT_MAX, control))
                return bad("box needs TEMPLATE press|text|check|select|scroll|menu ID [VALUE]");
            const auto* found = std::find_if(std::begin(kActions), std::end(kActions), [&](const auto& a) { return w[3] == a.first; });
            if (found == std::end(kActions)) return bad("box: unknown step \"" + w[3] + "\" (press, text, check, select, scroll or menu)");
            step.templateId = int(number);
            step.action = found->second;
            step.controlId = int(control);
            step.where = "line " + std::to_string(e.line);
            if (step.action == XBoxStep::Action::kText) {
                // The text is the rest of the line after the id, blanks inside it kept.
                std::istringstream rest(line);
                std::string skip;
                // Skips five words: frame, "box", template, step and id.
                for (int n = 0; n < 5; ++n) rest >> skip;
                std::getline(rest, step.value);
                // Only the one separating space is dropped; further leading blanks belong to the
                // text. The text may be empty.
                if (!step.value.empty() && step.value[0] == ' ') step.value.erase(0, 1);
                step.value.erase(step.value.find_last_not_of("\r") + 1);
            } else if (step.action == XBoxStep::Action::kPress || step.action == XBoxStep::Action::kMenu) {
                if (arguments != 3) return bad("box " + w[3] + " takes only the " + (step.action == XBoxStep::Action::kMenu ? "item's command" : "control's id"));
            } else {
                long value = 0;
                if (arguments != 4 || !ToLong(w[5], INT_MIN, INT_MAX, value)) return bad("box " + w[3] + " needs a number after the id");
                if (step.action == XBoxStep::Action::kCheck && value != 0 && value != 1) return bad("box check takes 0 or 1");
                // The value stays in its written form; the conversion above only checks that it is
                // a whole number.
                step.value = w[5];
            }
            steps.push_back(step);
            // Box lines never become events, so the sort by frame below does not reorder them.
            continue;
        } else if (action == "wait") {
            // wait PET near X Y N within M | wait PET goal|plan|state WHAT within M
            static const std::pair<const char*, Until> kUntil[] = {
                {"near", Until::kNear}, {"goal", Until::kGoal}, {"plan", Until::kPlan}, {"state", Until::kState}};
            const char* usage = "wait needs PET near X Y N, or PET goal|plan|state WHAT, then within FRAMES";
            // Guards the reads of w[3] and w[4]. The pet and the goal, plan or state are one word
            // each, so a pet whose name has a blank must be given by number.
            if (arguments < 5) return bad(usage);
            const auto* until =
                std::find_if(std::begin(kUntil), std::end(kUntil), [&](const auto& u) { return w[3] == u.first; });
            if (until == std::end(kUntil)) return bad(usage);
            e.kind = Kind::kWait;
            e.wait.pet = w[2];
            e.wait.until = until->second;
            size_t at = 4;
            if (e.wait.until == Until::kNear) {
                long x = 0, y = 0, distance = 0;
                if (arguments != 7 || !ToLong(w[4], SHRT_MIN, SHRT_MAX, x) || !ToLong(w[5], SHRT_MIN, SHRT_MAX, y) ||
                    !ToLong(w[6], 0, SHRT_MAX, distance))
                    return bad(usage);
                e.point = XPoint(int(x), int(y));
                e.wait.distance = int(distance);
                at = 7;
            } else {
                if (arguments != 5) return bad(usage);
                e.wait.what = w[4];
                at = 5;
            }
            // In "10 wait 1 near 50 60 5 within 200" the word "within" is w[7]; in "10 wait 1 goal
            // 4 within 200" it is w[5]. The exact argument counts above guarantee that w[at + 1]
            // exists.
            if (w[at] != "within" || !ToLong(w[at + 1], 1, LONG_MAX, e.wait.within)) return bad(usage);
        } else if (action == "double-click") {
            if (arguments != 0) return bad("double-click takes nothing more");
            e.kind = Kind::kDoubleClick;
        } else {
            return bad("unknown action \"" + action +
                       "\" (move, press, release, key, double-click, goto, menu, box or wait)");
        }
        events.push_back(e);
    }
    // Lines may come in any order of frames; within a frame they keep theirs.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.frame < b.frame; });
    // From here on nothing can fail. Progress, delay and failure start afresh, and the new box
    // steps count as not yet handed over.
    mEvents = std::move(events);
    mBoxSteps = std::move(steps);
    mStepsGiven = false;
    mNext = 0;
    mDelay = 0;
    mFailure.clear();
    return true;
}

bool HeadlessInput::Load(const std::string& path, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot be read";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    // An empty file gives an empty text, which parses as input without events.
    return Parse(text.str(), error);
}

void HeadlessInput::GiveBoxSteps()
{
    XDialogScript* script = XDialogScript::Installed();
    // With no script installed the flag stays false, so a later call tries again; once handed
    // over, the steps are not added twice.
    if (!script || mStepsGiven) return;
    for (const XBoxStep& step : mBoxSteps) script->AddStep(step);
    mStepsGiven = true;
}

bool HeadlessInput::Feed(platform::HeadlessWindowSystem& windows, long frame)
{
    const CShlGlobals* shl = Get_ShlGlobals();
    XPoint origin;
    if (shl) {
        // Worked out anew at each call, so a moved window or stage is followed. With the client
        // area at (100, 80) and the stage at (0, 20) in it, "move 5 6" goes to (105, 106).
        const XPoint client = windows.ClientToScreen(shl->mHwndCurrent, {0, 0});
        origin = XPoint(client.x + shl->mStageOrigin.x, client.y + shl->mStageOrigin.y);
    }
    GiveBoxSteps();
    XDialogScript* script = XDialogScript::Installed();
    // A box that could not be answered as the input says ends the run.
    if (script && !script->Failure().empty() && mFailure.empty()) {
        // Copied only while no failure is recorded, so an earlier reason is kept and this branch
        // is taken once; later calls find no events left and answer false.
        mFailure = script->Failure();
        mNext = mEvents.size();
        return true;
    }
    const size_t first = mNext;
    // The delay is read again for each event, so a wait met in this call at once puts off the
    // lines behind it. Events whose frame has passed are fed now, not dropped.
    for (; mNext < mEvents.size() && mEvents[mNext].frame + mDelay <= frame; ++mNext) {
        const Event& e = mEvents[mNext];
        // Read for each event, so that a press following a move of the same frame lands where the
        // move went.
        const XPoint cursor = windows.CursorPosition();
        switch (e.kind) {
        case Kind::kWait: {
            const long since = frame - (e.frame + mDelay);
            if (!WaitMet(e)) {
                // The cursor stays on the wait, which is tested again at the next call. With frame
                // 100 and "within 60" it holds through frame 159; at 160 it fails unless it is met
                // then, as the condition is tested first.
                if (since < e.wait.within) return mNext != first;
                mFailure = WaitNotMet(e);
                mNext = mEvents.size();
                return true;
            }
            // The lines after the wait keep their distance from it.
            mDelay += since;
            break;
        }
        case Kind::kMove:
            windows.MoveMouse(XPoint(origin.x + e.point.x, origin.y + e.point.y));
            break;
        case Kind::kPress:
            windows.PressButton(e.button, cursor);
            break;
        case Kind::kRelease:
            windows.ReleaseButton(e.button, cursor);
            break;
        case Kind::kKey:
            // The key goes down and up within one event, so a script cannot hold it across other
            // lines.
            windows.PressKey(e.key);
            windows.ReleaseKey(e.key);
            break;
        case Kind::kDoubleClick:
            windows.Click(platform::MouseButton::kLeft, cursor);
            windows.Click(platform::MouseButton::kLeft, cursor);
            break;
        case Kind::kMenu:
            // The popup menu must already be open when this line falls due; the line does not wait
            // for it. The message tells a missing menu from a missing item.
            if (!g_WinMenu || !g_WinMenu->ChooseCommand(e.command)) {
                mFailure = "line " + std::to_string(e.line) + ": menu: " +
                           (g_WinMenu && g_WinMenu->IsMenuUp() ? "the open menu has no item " + std::to_string(e.command) + " that can be chosen"
                                                              : std::string("no popup menu is open"));
                mNext = mEvents.size();
                return true;
            }
            break;
        case Kind::kGoTo:
            if (!ChooseScene(windows, e.scene, mFailure)) {
                // ChooseScene has put its reason into mFailure; the line number is set in front of
                // it here.
                mFailure = "line " + std::to_string(e.line) + ": " + mFailure;
                mNext = mEvents.size();
                return true;
            }
            break;
        }
    }
    // Also true when the only progress was a wait being met. HeadlessRun::Idle moves the clock on
    // only after a false answer, so answering true while nothing advanced would stall the run.
    return mNext != first;
}
