#include "Kovi/world/GlobalKoviData.h"

#include "Engine/XDrawPort.h"

#include <memory>

void InitGlobalKoviData()
{
    DeleteGlobalKoviData();
    auto screen = std::make_unique<XDrawPort>();
    screen->XInitScreenPort();
    screen.release();
}

void DeleteGlobalKoviData()
{
    // The port's destructor clears theirScreenDrawPort.
    delete XDrawPort::theirScreenDrawPort;
}
