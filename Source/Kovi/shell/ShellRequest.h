// A deferred user-interface request: what a sprite or the engine wants shown while a frame is being drawn,
// queued on the application's command list and run right after the frame.
#pragma once
#include <cstdint>

class KoviInfo;
class VrelSprite;

enum EShellRequest : int32_t {
    eShlReqHelp = 0,
    eShlReqWebNews = 1,
    eShlReqWebAdopt = 2,
    eShlReqWebToys = 3,
    eShlReqAdoptCertificate = 4,
    eShlReqPhoto = 5,
    eShlReqErrorBox = 6,
    eShlReqWarningBox = 7,
    eShlReqPopupMenu = 8,
    eShlReqOwnerDrawnPopupMenu = 9,
    eShlReqBirth = 10,
    eShlReqGrowingUp = 11,
    eShlReqPerfectHappiness = 12,
    eShlReqLoadPicture = 13,
    eShlReqPetProfile = 14,
    eShlReqNotice = 15,
    eShlReqNoticeWithTitle = 16,
    eShlReqReAdopt = 17,
    eShlReqClose = 18,
    // Saves the pets whose save failed during the frame.
    eShlReqSavePets = 19,
    eShlReqLast = eShlReqSavePets,
};

// Plain values, copied as they stand; only the fields of its kind are read.
struct ShellRequest {
    int32_t kind = eShlReqHelp;
    uint32_t menu = 0;        // kinds 8 and 9
    int32_t index = 0;        // the pet index (kinds 10, 11, 12, 14) or the window (kind 18)
    VrelSprite* sprite = nullptr; // kind 13: the picture frame
    KoviInfo* record = nullptr;   // kind 17
};
