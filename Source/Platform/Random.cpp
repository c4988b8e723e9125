#include "Platform/Random.h"

namespace platform {

Random& GlobalRandom()
{
    static Random random;
    return random;
}

} // namespace platform
