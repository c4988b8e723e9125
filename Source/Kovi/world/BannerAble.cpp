/*
 * Reads caption tables through the owner's own module list, appending to the caller's list.
 */
#include "Kovi/world/BannerAble.h"

#include "Engine/files/XMemory.h"
#include "Kovi/world/BannerSprite.h"
#include "Platform/Trace.h"

BannerAble::~BannerAble() = default;

bool BannerAble::GetBannerDataFromFile(const char* file, tlvector<Banner>& out) const
{
    return BannerSprite::LoadBannerFile(file, GetLibraryListForBanner(), out);
}

// Starts with kind -1, so no event caption shows until one is raised.
Banner BannerAble::s_BEvent;
