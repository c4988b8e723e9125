/*
 * Shows one bitmap, scaled to 100 by 70, in the middle of the frame's own art. A path reaches
 * LoadPicture either from InitToyExtraCode, as the name kept in the settings, or as a file the
 * user picked, which is first copied into the frames folder. Both ways go on to ShowPictureFile,
 * which reads a program path, scales the DIB and builds the filmstrip that Draw uses. mPictFile
 * takes a name only after its picture has loaded, and the destructor stores or deletes that name
 * under the key the next start reads.
 */
#include "Kovi/toys/Sprite_Pict.h"

#include "Engine/core/XApex.h"
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/files/CDataFile.h"
#include "Engine/files/SafeFileName.h"
#include "Engine/files/XMemory.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/pictures/Xdib.h"
#include "Kovi/dialogs/PhotoDialog.h"
#include "Kovi/shell/KoviApp.h"
#include "Kovi/shell/ShellRequest.h"
#include "Kovi/shell/WarnErr.h"
#include "Kovi/toys/FurnitureSupport.h"
#include "Platform/AtomicFile.h"
#include "Platform/PathResolver.h"
#include "Platform/Trace.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kErrorTitle = 5500;
constexpr int kErrorHead = 5513;
// The kept name's room in the settings: a path of the program's, always terminated.
constexpr size_t kNameRoom = 260;
// Pictures larger than this are not read at all.
constexpr uintmax_t kMostPictureBytes = 16u << 20;
// Sixty characters of stem, up to four digits and ".bmp" make 68; with the 16 of kFramesFolder
// that is 84, well within kNameRoom.
constexpr size_t kLongestStem = 60;

std::vector<uint8_t> ReadWhole(const fs::path& path)
{
    std::error_code ec;
    const uintmax_t size = fs::file_size(path, ec);
    // A file of exactly 16 MiB is still read. One byte more, or a failed size query, gives the
    // empty vector that ReadFramePicture answers with kErrInvalidBmp.
    if (ec || size > kMostPictureBytes) return {};
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) return {};
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // After a short read the vector shrinks to the bytes that arrived, so zero padding cannot pass
    // for file content.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
    return bytes;
}

// A JPEG or PNG picture: the user is told the frame takes 8-bit bitmaps, not that the file is no picture.
bool OtherKindOfPicture(const std::vector<uint8_t>& bytes)
{
    static constexpr uint8_t kJpeg[] = {0xFF, 0xD8, 0xFF};
    static constexpr uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto startsWith = [&bytes](std::span<const uint8_t> mark) {
        // The size test must come first: std::equal would read past the end of a file shorter than
        // the mark.
        return bytes.size() >= mark.size() && std::equal(mark.begin(), mark.end(), bytes.begin());
    };
    return startsWith(kJpeg) || startsWith(kPng);
}

// The file's picture as an 8-bit DIB, or the error that refuses it (63 another depth or kind of picture,
// 64 compressed, 65 not a BMP).
ErrorType ReadFramePicture(const std::vector<uint8_t>& bytes, DibBlock& dib)
{
    if (bytes.empty()) return kErrInvalidBmp;
    // Asked before the BMP reader, whose errors other than kErrRleBmp all become kErrInvalidBmp
    // below.
    if (OtherKindOfPicture(bytes)) return kErrNot8BitBmp;
    const ErrorType e = ReadBmpBytes(bytes.data(), bytes.size(), dib);
    if (e == kErrRleBmp) return kErrRleBmp;
    if (e != kErrNone) return kErrInvalidBmp;
    XBitmapInfoHeader header;
    if (!DibInfo(dib, header)) return kErrInvalidBmp;
    return header.biBitCount == 8 ? kErrNone : kErrNot8BitBmp;
}

std::string ShownName(const fs::path& path) { return path.filename().string(); }

} // namespace

Sprite_Pict::Sprite_Pict() = default;

Sprite_Pict::~Sprite_Pict()
{
    if (!furniture::MayTouchInstanceData(*this)) return;
    const std::string key = furniture::InstanceKey(*this, "PictFile");
    const CShlGlobals* g = Get_ShlGlobals();
    if (g && g->mSavePets) {
        furniture::WriteByte(furniture::InstanceKey(*this, "Physical"), GetPhysical() ? 1 : 0);
        // The record is the full 260 bytes, zero-filled behind the name, to match the buffer
        // InitToyExtraCode reads into. A longer name is cut at 259 characters.
        char name[kNameRoom] = {};
        std::snprintf(name, sizeof name, "%s", mPictFile.c_str());
        g_DataFile.SetInstData(key.c_str(), name, sizeof name, CDataFile::kTypeBinary);
    } else {
        furniture::Delete(furniture::InstanceKey(*this, "Physical"));
        furniture::Delete(key);
    }
}

void Sprite_Pict::InitToyExtraCode(bool isNew, Host* host)
{
    ToySprite::InitToyExtraCode(isNew, host);
    uint8_t physical = 1;
    // With no stored byte the flag stays as it was; any value but 0 turns it on.
    if (furniture::ReadByte(furniture::InstanceKey(*this, "Physical"), physical)) SetPhysical(physical != 0);
    char name[kNameRoom] = {};
    const std::string key = furniture::InstanceKey(*this, "PictFile");
    if (g_DataFile.GetInstData(key.c_str(), name, sizeof name, CDataFile::kTypeBinary, true)) {
        // The stored bytes are not relied on to end in a null, and LoadPicture takes a C string.
        name[kNameRoom - 1] = '\0';
        if (*name && LoadPicture(name, false)) return;
    }
    LoadPicture(nullptr, false);
}

// Works on local copies throughout and replaces mPicture only in its last steps, so any failure on
// the way leaves the picture shown before in place.
bool Sprite_Pict::ShowPictureFile(const char* programPath, bool warnSize)
{
    const platform::ResolvedPath where = platform::ThePathResolver().ResolveForReading(programPath);
    if (!where.Ok()) return false;
    DibBlock dib;
    const std::vector<uint8_t> bytes = ReadWhole(where.path);
    if (ReadFramePicture(bytes, dib) != kErrNone) return false;
    XBitmapInfoHeader header;
    DibInfo(dib, header);
    XMemory picture;
    picture.XAllocate(long(dib.size()), 0);
    std::memcpy(picture.XLock(), dib.data(), dib.size());
    picture.XUnlock();
    // The scaling ignores proportions: a 400 by 400 picture is squeezed to 100 by 70. Only a fresh
    // choice warns about it; a kept picture is scaled silently at each start.
    if (header.biWidth != kPictureWidth || header.biHeight != kPictureHeight) {
        if (warnSize)
            WarnErr::ErrorMessageStr(kErrBmpWrongSize, ShownName(where.path).c_str(), kErrorTitle, kErrorHead,
                                     0x30);
        if (!XResizeDib(&picture, XRect(0, 0, kPictureWidth, kPictureHeight))) return false;
    }
    // The filmstrip reads BMP files: the DIB goes back behind a file header.
    const auto* resized = static_cast<const uint8_t*>(picture.XLock());
    DibLayout layout;
    // The size is taken again here because scaling changes the block. Without a valid layout there
    // is no offset to the pixels, and the picture is given up once the lock is released.
    const bool whole = resized && GetDibLayout(resized, size_t(picture.size), layout);
    std::vector<uint8_t> file(14 + (whole ? size_t(picture.size) : 0));
    if (whole) std::memcpy(file.data() + 14, resized, size_t(picture.size));
    picture.XUnlock();
    if (!whole) return false;
    // The file header is 14 bytes, so offsets within the DIB move up by 14. With a 40-byte info
    // header and 256 four-byte colours the pixels start at 1064 in the DIB and at 1078 in the
    // file.
    const uint32_t total = uint32_t(file.size()), bitsAt = uint32_t(14 + layout.bitsOffset);
    file[0] = 'B', file[1] = 'M';
    // Both fields are little-endian, lowest byte first: 1078 is 0x436 and is written as 36 04 00
    // 00. The four reserved bytes between them stay zero from the vector.
    for (int i = 0; i < 4; ++i) file[2 + i] = uint8_t(total >> (8 * i)), file[10 + i] = uint8_t(bitsAt >> (8 * i));
    XMemory bmp;
    bmp.XAllocate(long(file.size()), 0);
    std::memcpy(bmp.XLock(), file.data(), file.size());
    bmp.XUnlock();
    auto shown = std::make_unique<Kovi5Filmstrip>(nullptr);
    try {
        shown->LoadBMP(&bmp, true);
    } catch (ErrorType) {
        // The failure is answered with false, so the error state is cleared here and does not
        // outlast it.
        XApex::ClearError();
        return false;
    }
    mPicture = std::move(shown);
    SetDirty(true);
    return true;
}

// For a kept path, false means the frame fell back to the default picture or, if that fails too,
// to none. For a chosen file, false leaves the current picture and both names untouched.
bool Sprite_Pict::LoadPicture(const char* path, bool chosen)
{
    if (!chosen) {
        // A kept name outside the program's folders, or one that no longer reads, shows our picture.
        if (path && *path && ShowPictureFile(path, false)) {
            mPictFile = path;
            return true;
        }
        mPictFile.clear();
        if (!ShowPictureFile(kDefaultPicture, false)) mPicture.reset();
        return false;
    }
    if (!path || !*path) return false;
    const fs::path source(path);
    const std::vector<uint8_t> bytes = ReadWhole(source);
    DibBlock dib;
    // Checked before anything is written, so a file of the wrong kind never leaves a copy in the
    // frames folder.
    if (const ErrorType refused = ReadFramePicture(bytes, dib)) {
        WarnErr::ErrorMessageStr(refused, ShownName(source).c_str(), kErrorTitle, kErrorHead, 0x30);
        return false;
    }
    // The copy takes a plain name of its own in the frames folder; a file already there is never replaced,
    // but the same picture chosen again is taken as it is.
    std::string stem = MakeSafeFileName(source.stem().string(), kLongestStem);
    if (stem.empty()) stem = "Picture";
    std::string kept;
    RemoveStalePhotoTemporaries();
    // Tries Cat.bmp, then Cat2.bmp, Cat3.bmp and so on up to Cat1000.bmp. Only a name taken by
    // different contents moves on to the next number; any other error ends the attempt.
    for (int n = 1; n <= 1000 && kept.empty(); ++n) {
        const std::string name = (n == 1 ? stem : stem + std::to_string(n)) + ".bmp";
        const platform::ResolvedPath where =
            platform::ThePathResolver().ResolveForWriting(std::string(kFramesFolder) + name, true);
        if (!where.Ok()) return false;
        const std::error_code error = platform::CreateFileWithContents(where.path, bytes.data(), bytes.size());
        if (!error || (error == std::errc::file_exists && ReadWhole(where.path) == bytes)) {
            kept = name;
        } else if (error != std::errc::file_exists) {
            const std::string why = std::to_string(error.value()) + " = " + error.message();
            WarnErr::ErrorMessageStr(kErrPhotoSave, why.c_str(), kErrorTitle, kErrorHead, 0x30);
            return false;
        }
    }
    if (kept.empty()) return false;
    const std::string programPath = std::string(kFramesFolder) + kept;
    // Shows the copy, not the source, so the user sees now what the next start will load.
    if (!ShowPictureFile(programPath.c_str(), true)) return false;
    mPictFile = programPath;
    // Kept in memory only: the destructor does not store it, so it is empty again after a restart.
    mChosenFrom = source;
    return true;
}

void Sprite_Pict::Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e)
{
    ToySprite::Draw(clip, where, port, e);
    if (!mPicture || !where) return;
    // The picture sits in the middle of the frame.
    const XPoint centre = where->GetCenter();
    // Adding 1 before halving on the far side keeps the full size if a dimension is ever odd.
    // Around a centre of (200, 150) the picture covers 150 to 250 across and 115 to 185 down.
    XRect inside(centre.x - kPictureWidth / 2, centre.y - kPictureHeight / 2, centre.x + (kPictureWidth + 1) / 2,
                 centre.y + (kPictureHeight + 1) / 2);
    mPicture->DrawFilmstripImage(0, port, &inside, clip, 253);
}

void Sprite_Pict::RunClicksClicked()
{
    ShellRequest request;
    request.kind = eShlReqLoadPicture;
    request.sprite = this;
    g_KoviApp.QueueOrRun(request);
}
