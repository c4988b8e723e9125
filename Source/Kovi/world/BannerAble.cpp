#include "Kovi/world/BannerAble.h"

BannerAble::~BannerAble() = default;

bool BannerAble::GetBannerDataFromFile(const char*, tlvector<Banner>&) const { return false; }

Banner BannerAble::s_BEvent;
