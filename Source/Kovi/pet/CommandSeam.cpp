#include "Kovi/pet/CommandSeam.h"

#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/pet/PetSprite.h"

#include <cstring>

namespace {

std::string NameOf(const VrelSprite* sprite)
{
    const char* name = sprite ? sprite->GetLoadInfo().name : nullptr;
    return name && *name ? name : "-";
}

} // namespace

void CommandSeam::Describe(const PetSprite& pet, int state, std::string& command, std::string& args)
{
    const PetPerception& p = pet.Perception();
    switch (state) {
    case eStateLocomote:
        command = "Loco";
        if (p.locomotionTarget) {
            args = NameOf(p.locomotionTarget.get());
        } else {
            const XPoint at = pet.GetLocomoteDestination();
            args = std::to_string(at.x) + "," + std::to_string(at.y);
        }
        return;
    case eStateBounceDock:
        command = "Dock";
        args = NameOf(p.target.get()) + "," + std::to_string(p.dockBall);
        return;
    case eStateMetascript:
        command = "Act";
        args = std::to_string(p.action);
        return;
    case eStateDropSprite:
        // A walk to a point leaves no target: what is let go of is what the pet holds (read only).
        command = "DropSprite";
        args = NameOf(p.target ? p.target.get()
                               : dynamic_cast<const VrelSprite*>(const_cast<PetSprite&>(pet).GetControlSprite()));
        return;
    default: break;
    }
    // Other commands by their state's class, without the common prefix.
    const char* name = SBehaviorRegistry::GetStateClassName(state);
    command = name ? name : std::to_string(state);
    if (command.rfind("State", 0) == 0 && command.size() > 5) command.erase(0, 5);
    args = NameOf(p.target.get());
}
