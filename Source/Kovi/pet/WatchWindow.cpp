#include "Kovi/pet/WatchWindow.h"

#include <cstdarg>
#include <cstdio>

void WatchWindow::SetLine(int line, const char* format, ...)
{
    if (line < 0 || line >= kMostLines || !format) return;
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (size_t(line) >= mLines.size()) mLines.resize(size_t(line) + 1);
    mLines[size_t(line)] = text;
}

const std::string& WatchWindow::GetLine(int line) const
{
    static const std::string none;
    return line >= 0 && size_t(line) < mLines.size() ? mLines[size_t(line)] : none;
}
