#include "Kovi/games/MiniGameController.h"

#include "Platform/Trace.h"

void MiniGameController::StartGame()
{
    platform::Trace(platform::kTraceNote, "### Mini-game %d is not available yet", int(mKind));
}
