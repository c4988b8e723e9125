/*
 * Owns the one CShlGlobals object; NewGlobals keeps an existing one, and DeleteGlobals allows a
 * new one.
 */
#include "Engine/XPlatGlobals.h"

namespace {
CShlGlobals* g_ShlGlobals = nullptr;
}

CShlGlobals::CShlGlobals() = default;

CShlGlobals* Get_ShlGlobals() { return g_ShlGlobals; }

void NewGlobals()
{
    if (!g_ShlGlobals) g_ShlGlobals = new CShlGlobals();
}

void DeleteGlobals()
{
    delete g_ShlGlobals;
    g_ShlGlobals = nullptr;
}
