#include "Kovi/world/GlobalKoviData.h"

#include "Engine/draw/XDrawPort.h"
#include "Engine/stage/XCursor.h"
#include "Engine/stage/XStage.h"

#include <memory>

void InitGlobalKoviData()
{
    DeleteGlobalKoviData();
    auto cursor = std::make_unique<XCursor>();
    cursor->InitCursor();
    XCursor::theirCursor = cursor.release();
    auto screen = std::make_unique<XDrawPort>();
    screen->XInitScreenPort();
    screen.release();
    auto stage = std::make_unique<XStage>();
    stage->InitStage(true, true);
    g_Stage = stage.release();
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
