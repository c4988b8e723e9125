/*
 * Creates and frees the global cursor, screen port and stage; each is held by a unique_ptr until
 * its initialisation is done, so a throw halfway leaks nothing.
 */
#include "Kovi/world/GlobalKoviData.h"

#include "Engine/core/XMath.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/stage/XCursor.h"
#include "Engine/stage/XStage.h"
#include "Platform/Random.h"
#include "Platform/SoundRandom.h"

#include <memory>

namespace {

// Read only during InitGlobalKoviData, so it has to be set before that call.
bool g_KeepSeed = false;

} // namespace

void KeepRandomSeed(bool keep) { g_KeepSeed = keep; }

ErrorType InitGlobalKoviData()
{
    DeleteGlobalKoviData();
    auto cursor = std::make_unique<XCursor>();
    cursor->InitCursor();
    XCursor::theirCursor = cursor.release();
    // Both generators are copied before InitMath, which may reseed, and put back if the seed is to
    // be kept.
    const platform::Random kept = platform::GlobalRandom(), keptSound = platform::SoundRandom();
    InitMath();
    if (g_KeepSeed) {
        platform::GlobalRandom() = kept;
        platform::SoundRandom() = keptSound;
    }
    // The port registers itself as theirScreenDrawPort.
    auto screen = std::make_unique<XDrawPort>();
    screen->XInitScreenPort();
    screen.release();
    auto stage = std::make_unique<XStage>();
    stage->InitStage(true, true);
    g_Stage = stage.release();
    return kErrNone;
}

void DeleteGlobalKoviData()
{
    delete g_Stage;
    g_Stage = nullptr;
    // The port's destructor clears theirScreenDrawPort.
    delete XDrawPort::theirScreenDrawPort;
    delete XCursor::theirCursor;
    XCursor::theirCursor = nullptr;
}
