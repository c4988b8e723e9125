#include "Engine/Kovi5Filmstrip.h"

#include <cstring>
#include <strings.h>

bool Kovi5Filmstrip::IsJPG(const char* name)
{
    const char* dot = name ? std::strrchr(name, '.') : nullptr;
    return dot && (strncasecmp(dot, ".jpg", 4) == 0 || strncasecmp(dot, ".jpeg", 5) == 0);
}
