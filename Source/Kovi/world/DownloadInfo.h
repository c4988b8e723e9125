// The content catalogue: the toys, clothes, breeds and areas that the add-on modules offer.
#pragma once

class DownloadInfo {
public:
    // Builds every list by scanning the module folders.
    static void LoadAll();
};
