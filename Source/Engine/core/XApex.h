// The allocator pair and the error convention: every failure stores its number and detail in XApex,
// issues a trace line and throws the number as an ErrorType.
#pragma once
#include <cstddef>
#include <cstdint>
#include <source_location>

// The value is the error number; its message is string 5599 + n of the program's string table.
enum ErrorType : int32_t {
    kErrNone = 0,
    kErrOutOfMemory = 1,
    kErrGdi = 2,
    kErrLockHandle = 3,
    kErrResourceNotFound = 4,
    kErrResourceDidntLoad = 5,
    kErrFileNotFound = 6,
    kErrFileNotFound2 = 7,
    kErrReadingFile = 8,
    kErrDataCorruption = 9,
    kErrIncompatibleVersion = 10,
    kErrUndefined = 11,
    kErrUserInterruption = 12,
    kErrCopyOntoItself = 13,
    kErrAssetNotFound = 14,
    kErrSoundInit = 16,
    kErrMoveToReturned = 17,
    kErrCopyPet = 18,
    kErrPutAwayFirst = 19,
    kErrAdoptNeedsPetOut = 20,
    kErrNoWebBrowser = 21,
    kErrBrowserNoMemory = 22,
    kErrUrlFileNotFound = 23,
    kErrBrowserLaunch = 24,
    kErrDisplayPropertiesOpen = 26,
    kErrWallpaperNot8Bit = 27,
    kErrEmptyName = 28,
    kErrNameTaken = 29,
    kErrPhotoNoMemory = 30,
    kErrPhotoSave = 31,
    kErrNoPetToPhotograph = 32,
    kErrTooManyPhotos = 33,
    kErrBuildMenu = 34,
    kErrNot256Colors = 35,
    kErrBadFrame = 36,
    kErrPlaypenNeedsPet = 37,
    kErrNoPhotosHere = 38,
    kErrAdoptionKitMissing = 39,
    kErrMoveToRunaway = 40,
    kErrDogFilesMissing = 41,
    kErrCatFilesMissing = 42,
    kErrNoPcmConverter = 44,
    kErrBreedFileMissingOriginal = 45,
    kErrBreedFileMissingAdded = 46,
    kErrAdoptedFolderChanged = 47,
    kErrNoPcmConverterPanel = 48,
    kErrSoundCheckFailed = 49,
    kErrEightBitSoundCard = 50,
    kErrCantSave = 51,
    kErrConfirmCopy = 52,
    kErrRenamedExecutable = 53,
    kErrCopySucceeded = 55,
    kErrTwoMothers = 58,
    kErrSpayPregnant = 59,
    kErrRepeatOperation = 60,
    kErrImportNeedsSex = 61,
    kErrWebPlayKitMissing = 62,
    kErrNot8BitBmp = 63,
    kErrRleBmp = 64,
    kErrInvalidBmp = 65,
    kErrBmpWrongSize = 66,
    kErrSmallScreenArea = 67,
    kErrImportMissingBreed = 68,
    kErrImportDamaged = 69,
    kErrMissingAncestorBreed = 70,
    kErrAllPetsHidden = 71,
    kErrResolutionChange = 72,
    kErrReturnWhileOut = 73,
    kErrLowDiskSpace = 80,
};

constexpr int kErrorStringBase = 5599;

struct XApex {
    static ErrorType theirError;
    static ErrorType lastClearedError;
    static char theirErrorParamString1[1024];
    static char theirErrorParamString2[1024];

    // Detail texts: cut to fit their buffer, always terminated.
    static void SetParamString1(const char* text);
    static void SetParamString2(const char* text);
    static void SetParamNumber1(long value);

    // The error was handled where it was caught: it moves to lastClearedError.
    static void ClearError();
};

// Raises error n: stores it, traces "%s(%d) : Kovi Exception %d thrown" and throws it.
[[noreturn]] void KoviRaise(ErrorType n, std::source_location where = std::source_location::current());
// The same with a file name (or other text) as the detail.
[[noreturn]] void KoviRaiseText(ErrorType n, const char* detail,
                                std::source_location where = std::source_location::current());
// The same with a number written in decimal as the detail.
[[noreturn]] void KoviRaiseNumber(ErrorType n, long detail,
                                  std::source_location where = std::source_location::current());

// Zero-filled storage of at least one byte; failure raises error 1 with the size as detail.
void* KoviNew(size_t size);
// Takes back a block of KoviNew; null is ignored.
void KoviDelete(void* block);
