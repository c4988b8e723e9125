/*
 * Formats behaviour events as single text lines and sends them to one target, a file or a sink.
 * Open and SetSink both go through Close first, so a new target replaces the old one. The line
 * methods put the numbers first and take names, where they print them, as a trailing remark; all
 * of them finish in Write.
 */
#include "Kovi/behaviour/engine/BehaviorTrace.h"

#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/pet/CharacterSprite.h"

#include <cerrno>
#include <cstring>

namespace {

// Null and empty names both become "-", so a null never reaches %s and the field is not left
// blank.
const char* OrNone(const char* name) { return name && *name ? name : "-"; }

} // namespace

bool BehaviorTrace::Open(const std::string& path, std::string* error)
{
    // Closing comes before the attempt, so a failed Open leaves the trace off rather than on its
    // former target. Mode "w" empties a file that already exists.
    Close();
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    // Line by line, so a run that stops early keeps what it traced.
    std::setvbuf(file, nullptr, _IOLBF, 0);
    theirFile = file;
    theirOn = true;
    return true;
}

void BehaviorTrace::SetSink(std::function<void(const std::string&)> sink)
{
    Close();
    theirSink = std::move(sink);
    // Asks the stored function, because the parameter has been moved from.
    theirOn = bool(theirSink);
}

void BehaviorTrace::Close()
{
    if (theirFile) std::fclose(theirFile);
    theirFile = nullptr;
    theirSink = nullptr;
    theirOn = false;
}

// Without shell globals the frame is 0. BehaviorChecker measures its spans with this same count.
long BehaviorTrace::Frame()
{
    const CShlGlobals* shl = Get_ShlGlobals();
    return shl ? long(shl->mFrameCount) : 0;
}

void BehaviorTrace::StateLine(const CharacterSprite& pet, int from, int to)
{
    // snprintf cuts a longer line at 255 characters instead of overrunning the buffer.
    char line[256];
    std::snprintf(line, sizeof line, "%ld %d state %d %d # %s %s", Frame(), int(pet.GetSessionID()), from, to,
                  OrNone(SBehaviorRegistry::GetStateClassName(from)), OrNone(SBehaviorRegistry::GetStateClassName(to)));
    Write(line);
}

void BehaviorTrace::MouseLine(int mouse, const char* machine, int from, int to, const char* fromName,
                              const char* toName)
{
    char line[256];
    std::snprintf(line, sizeof line, "%ld mouse %d %s %d %d # %s %s", Frame(), mouse, machine, from, to,
                  OrNone(fromName), OrNone(toName));
    Write(line);
}

void BehaviorTrace::GoalLine(const CharacterSprite& pet, GoalEvent event, int slot, int goal, int priority)
{
    // Indexed by GoalEvent, so the words must keep the order of the enum: kResume is 3 and gives
    // "resume". A new event needs its word here.
    static const char* const kVerbs[] = {"add", "start", "interrupt", "resume", "finish", "delete"};
    const char* verb = kVerbs[int(event)];
    // The registry is asked only for numbers inside its range; goal -1 is still traced, with "-"
    // for its name.
    const char* name = goal >= 0 && goal < SBehaviorRegistry::GetGoalCount() ? SBehaviorRegistry::GetGoalStringName(goal)
                                                                             : nullptr;
    char line[256];
    std::snprintf(line, sizeof line, "%ld %d goal %s %d %d %d # %s", Frame(), int(pet.GetSessionID()), verb, slot,
                  goal, priority, OrNone(name));
    Write(line);
}

void BehaviorTrace::PlanLine(const CharacterSprite& pet, int plan, int step, int status)
{
    const char* name = plan >= 0 && plan < SBehaviorRegistry::GetPlanCount() ? SBehaviorRegistry::GetPlanStringName(plan)
                                                                             : nullptr;
    char line[256];
    std::snprintf(line, sizeof line, "%ld %d plan %d %d %d # %s", Frame(), int(pet.GetSessionID()), plan, step,
                  status, OrNone(name));
    Write(line);
}

void BehaviorTrace::GoalProcessingLine(const CharacterSprite& pet, bool on)
{
    // Two numbers and fixed words need at most 42 characters, even with a 64-bit long.
    char line[64];
    std::snprintf(line, sizeof line, "%ld %d goals %s", Frame(), int(pet.GetSessionID()), on ? "on" : "off");
    Write(line);
}

void BehaviorTrace::CommandLine(const CharacterSprite& pet, const char* command, const std::string& args)
{
    char line[256];
    // The arguments come last, so spaces in them cannot shift another field.
    std::snprintf(line, sizeof line, "%ld %d cmd %s %s", Frame(), int(pet.GetSessionID()), OrNone(command),
                  args.empty() ? "-" : args.c_str());
    Write(line);
}

// With neither target set the line is dropped, so a line method called while the trace is off does
// its formatting for nothing.
void BehaviorTrace::Write(const char* line)
{
    if (theirFile) std::fprintf(theirFile, "%s\n", line);
    if (theirSink) theirSink(line);
}
