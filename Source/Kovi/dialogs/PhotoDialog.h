// Photos of the pets out in the scene: taken from the stage, saved at once into the photo folder or kept in the
// modeless photo box, from which they are retaken, saved under a chosen name or framed as postcards.
#pragma once
#include "Engine/pictures/Xdib.h"
#include "Platform/XGeometry.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class XDialog;
class VrelSprite;

enum EPhotoType : int { ePhotoSubject = 0, ePhotoNextPet = 1, ePhotoAllPets = 2 };

// The photo box and its controls.
inline constexpr int kPhotoTemplate = 135;
inline constexpr int kPhotoSave = 1;
inline constexpr int kPhotoCancel = 2;
inline constexpr int kPhotoAgain = 1052;
inline constexpr int kPhotoOther = 1053;
inline constexpr int kPhotoBoth = 1054;
inline constexpr int kPhotoPostcards = 1267;
inline constexpr int kPhotoBackground = 1055;
inline constexpr int kPhotoAutoSave = 1051;
inline constexpr int kPhotoQuestion = 1109;
inline constexpr int kPhotoFrame = 1110;
inline constexpr int kPhotoDecoration = 1310;

// The postcards box and its controls.
inline constexpr int kPostcardsTemplate = 225;
inline constexpr int kPostcardSave = 4;
inline constexpr int kPostcardCancel = 3;
inline constexpr int kPostcardBack = 1303;
inline constexpr int kPostcardForward = 1268;
inline constexpr int kPostcardBorderFirst = 1305; // three owner-drawn buttons, 1305 to 1307
inline constexpr int kPostcardBrowse = 1304;
inline constexpr int kPostcardPreview = 1308;
inline constexpr int kPostcardDecoration = 1311;
inline constexpr int kPostcardUp = 1314;
inline constexpr int kPostcardRight = 1315;
inline constexpr int kPostcardLeft = 1316;
inline constexpr int kPostcardDown = 1317;

inline constexpr int kPostcardWidth = 432;
inline constexpr int kPostcardHeight = 306;
// Bitmap resources: the four borders in strip order, and the boxes' decorations.
inline constexpr int kPostcardBorders[4] = {230, 229, 227, 228};
inline constexpr int kPostcardDecorationBitmap = 233;
inline constexpr int kPhotoDecorationBitmap = 234;

// Below this a photo is not written (kilobytes free on its disk).
inline constexpr uint64_t kLeastFreeKilobytes = 512;

// The pets of the current scene a photo can show, in adopted-list order (visitors last), and whether any pet
// is out at all (some may be hidden behind a door or inside something).
struct PhotoPets {
    std::vector<VrelSprite*> shown;
    bool anyOut = false;
};
PhotoPets CollectPhotoPets();

// The photo's rectangle: the pet's (or all pets') bounds with a margin, kept within the play area.
XRect PhotoRectangle(const std::vector<XRect>& bounds, const XRect& playArea);

// The first n from 0 up with no "kovi<n>.bmp" in the folder, looking no further than `last`; -1 when all are taken.
int FirstFreePhotoNumber(const std::filesystem::path& folder, int last);

// Writes the DIB as a BMP file at `path` after the free-space check: error 74 (nothing written) when the disk
// has too little room, 31 with the system's reason when the write fails. With `replace` an existing file is
// replaced whole, once the new one is complete; without it an existing file is kept and the answer is false
// with EEXIST in `failure` and no box shown. True when the file was written.
bool SavePhotoFile(const std::filesystem::path& path, const DibBlock& dib, bool replace,
                   std::error_code* failure = nullptr);

// Removes what saves killed part way left in the photo folder and its frames folder: only the temporary names
// our saves give, and only those last written before this run.
void RemoveStalePhotoTemporaries();

// Postcards: the photo's offset kept so that the photo stays inside the card, and the card drawn from the
// scene behind it, the photo (centred, moved by the offset) and a border (its magenta pixels let through).
XPoint ClampPostcardOffset(XPoint offset, int width, int height);
DibBlock ComposePostcard(const DibBlock& background, const DibBlock& photo, XPoint offset, const DibBlock& border);

// The boxes while they are open (null otherwise), and the photo they show.
XDialog* GetPhotoDialog();
XDialog* GetPostcardsDialog();
const DibBlock& CurrentPhoto();
// Shows `photo` as the current photo in the photo box, opening the box when it is closed.
void ShowPhotoInDialog(DibBlock photo);
// Closes both boxes and frees the photo (at shutdown, or when a scene must not keep them).
void DestroyPhotoDialogs();
