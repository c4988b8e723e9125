#include "Kovi/world/DownloadInfo.h"

// The module folders are not scanned yet: the catalogue stays empty.
void DownloadInfo::LoadAll() {}
