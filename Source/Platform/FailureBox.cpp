#include "Platform/FailureBox.h"

#include <SDL.h>

namespace platform {

bool ShowFailureBox(const std::string& title, const std::string& text)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const bool shown = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) == 0;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return shown;
}

} // namespace platform
