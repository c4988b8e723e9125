/*
 * Photographs the pets on the stage, shows the photo in a modeless box and builds postcards from
 * it. DoPhotoDialog picks the subject, captures a bitmap and gives it to AutoSave or to
 * ShowPhotoInDialog, whose box can retake it, save it or open the postcards box. Everything shares
 * one PhotoBoxes object. The boxes are given plain pointers to its ports, so a picture is detached
 * from its item before its port is freed. Manual and automatic saves both end in SavePhotoFile. A
 * box that closes itself is retired and freed later.
 */
#include "Kovi/dialogs/PhotoDialog.h"

#include "Engine/core/XStrings.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/files/LoadedModule.h"
#include "Engine/files/ResourcePack.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/stage/XStage.h"
#include "Engine/ui/XDialog.h"
#include "Engine/ui/XFileChooser.h"
#include "Engine/ui/XMessageBox.h"
#include "Kovi/dialogs/DialogProtocol.h"
#include "Kovi/dialogs/Wintrfce.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/shell/WarnErr.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Match.h"
#include "Kovi/world/Oberon.h"
#include "Kovi/world/VrelSprite.h"
#include "Platform/AtomicFile.h"
#include "Platform/DiskSpace.h"
#include "Platform/PathResolver.h"
#include "Platform/Trace.h"
#include "Platform/WindowSystem.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Too little room on the disk for a photo (its text is ours: the table had none).
constexpr ErrorType kErrPhotoLowDiskSpace = ErrorType(74);
constexpr int kErrorTitle = 5516;
constexpr int kErrorHead = 5513;
constexpr int kSizeQuestion = 7006;
constexpr int kPostcardTooLarge = 8355;
constexpr int kPhotoSound = 15;
constexpr int kEventPhoto = 48;
constexpr uint32_t kMsgUserQuery = 1024;
// High word of the answer to the user query: its low word is the snap button.
constexpr uint32_t kPhotoAnswerTag = 0x534B;
// Room left around the pets in a photo.
constexpr int kPhotoMargin = 10;
constexpr int kPostcardStep = 4;
// The preview's place on the stage: what lies under it is the card's background.
constexpr XRect kPostcardPlace(15, 150, 15 + kPostcardWidth, 150 + kPostcardHeight);
// Borders let the card through where they are this colour.
constexpr uint8_t kSeeThrough[3] = {255, 0, 255};
// User pictures larger than this are not read at all.
constexpr uintmax_t kMostPictureBytes = 64u << 20;

// A 24-bit picture, rows top first, 3 bytes (red, green, blue) a pixel.
struct Rgb {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    uint8_t* At(int x, int y) { return pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * 3; }
};

// Converts a bitmap to the top-first RGB form used for composing. If it cannot be opened or is not
// 24 bits deep, the result has size 0 by 0, and pasting that draws nothing.
Rgb ToRgb(const DibBlock& dib)
{
    Rgb out;
    std::unique_ptr<XDrawPort> port = BitmapFromDib(dib);
    if (!port || port->GetDepth() != 24) return out;
    out.width = port->GetSize().x, out.height = port->GetSize().y;
    out.pixels.resize(size_t(out.width) * size_t(out.height) * 3);
    const uint8_t* bits = port->GetBits();
    for (int y = 0; y < out.height; ++y) {
        // The port's rows are stored bottom first, each pixel blue, green, red.
        const uint8_t* row = bits + size_t(out.height - 1 - y) * size_t(port->GetRowBytes());
        for (int x = 0; x < out.width; ++x) {
            uint8_t* p = out.At(x, y);
            p[0] = row[x * 3 + 2], p[1] = row[x * 3 + 1], p[2] = row[x * 3];
        }
    }
    return out;
}

// The reverse of ToRgb: a header followed by rows stored bottom first in blue, green, red order.
// The block is zero filled at the start, so the padding bytes are zero.
DibBlock ToDib(Rgb& picture)
{
    XBitmapInfoHeader header;
    header.biWidth = picture.width;
    header.biHeight = picture.height;
    header.biBitCount = 24;
    // Bitmap rows are padded to a multiple of four bytes. A width of 2 needs 6 bytes and gets 8,
    // and a width of 3 needs 9 and gets 12.
    const size_t rowBytes = (size_t(picture.width) * 3 + 3) & ~size_t(3);
    header.biSizeImage = uint32_t(rowBytes * size_t(picture.height));
    DibBlock dib(sizeof header + header.biSizeImage, 0);
    std::memcpy(dib.data(), &header, sizeof header);
    for (int y = 0; y < picture.height; ++y) {
        uint8_t* row = dib.data() + sizeof header + size_t(picture.height - 1 - y) * rowBytes;
        for (int x = 0; x < picture.width; ++x) {
            const uint8_t* p = picture.At(x, y);
            row[x * 3] = p[2], row[x * 3 + 1] = p[1], row[x * 3 + 2] = p[0];
        }
    }
    return dib;
}

// Copies `from` with its top-left corner at (x, y), clipped; with `key` its see-through pixels are skipped.
void Paste(Rgb& to, Rgb& from, int x, int y, bool key)
{
    for (int sy = 0; sy < from.height; ++sy) {
        const int ty = y + sy;
        if (ty < 0 || ty >= to.height) continue;
        for (int sx = 0; sx < from.width; ++sx) {
            const int tx = x + sx;
            if (tx < 0 || tx >= to.width) continue;
            const uint8_t* p = from.At(sx, sy);
            if (key && std::equal(p, p + 3, kSeeThrough)) continue;
            std::copy_n(p, 3, to.At(tx, ty));
        }
    }
}

// On failure width and height are left untouched, so callers set them to 0 beforehand.
bool PictureSize(const DibBlock& dib, int& width, int& height)
{
    XBitmapInfoHeader header;
    if (!DibInfo(dib, header)) return false;
    width = header.biWidth, height = header.biHeight;
    return true;
}

// The size question with the photo's size in kilobytes; a table text with any other placeholder stays as it is.
std::string SizeQuestion(const DibBlock& photo)
{
    std::string text = KoviString(kSizeQuestion);
    const size_t at = text.find("%d");
    // The text is used as a format only if %d is its first and only percent sign. Replacing by
    // hand means a faulty table text cannot upset a formatting call.
    if (at == std::string::npos || text.find('%', at + 2) != std::string::npos || text.find('%') != at) return text;
    // The 14 bytes are the BMP file header, which is added when saving. A 300 by 200 photo has
    // 900-byte rows, 180000 bytes of pixels and a 40-byte header, so 180054 bytes are shown as
    // 180.
    return text.replace(at, 2, std::to_string((photo.size() + 14) / 1000));
}

DibBlock LoadBitmap(int id) { return LoadProgramBitmap(id); }

void ShowError(ErrorType error, const char* text = nullptr, uint32_t style = kMbOk | kMbIconInformation)
{
    WarnErr::ErrorMessageStr(error, text, kErrorTitle, kErrorHead, style);
}

fs::path PhotoFolder() { return platform::ThePathResolver().UserRoot() / "KoviPix"; }

// A pet that is not in the adopted list gets the largest value, so sorting by this index puts it
// after the adopted ones.
int AdoptedIndexOf(const VrelSprite* pet)
{
    const int index = KoviInfo::SessionIDtoIndex(pet->GetSessionID());
    return index < 0 ? INT32_MAX : index;
}

// The photo box, the postcards box and what they show. Boxes closed from their own procedure are kept until
// the next safe moment, as the procedure is still running in them.
struct PhotoBoxes {
    std::unique_ptr<XDialog> photo;
    std::unique_ptr<XDialog> postcards;
    std::vector<std::unique_ptr<XDialog>> retired;
    DibBlock picture;
    XTSmartPtr<VrelSprite> subject;
    // The last snap button used. The box reports it in its answer to the user query.
    int snapButton = kPhotoAgain;
    std::unique_ptr<XDrawPort> decoration;
    std::unique_ptr<XDrawPort> shown; // the photo as the box paints it
    // The postcards box.
    std::array<DibBlock, 4> borders;
    std::array<std::unique_ptr<XDrawPort>, 4> borderPictures;
    std::unique_ptr<XDrawPort> cardDecoration;
    DibBlock background;
    DibBlock cardPicture; // a picture chosen for the card; empty: the photo
    // The leftmost border in the strip, counted from 1. Three cells show four borders, so it is 1
    // or 2, while border below counts from 0.
    int strip = 1;
    int border = 1;
    XPoint offset;
    std::unique_ptr<XDrawPort> preview;
    // Procedures of these boxes running now: a box is freed only when none is.
    int running = 0;
};

PhotoBoxes& Boxes()
{
    static PhotoBoxes boxes;
    return boxes;
}

// Hides and ends a box, then keeps it in the retired list. The caller's pointer is null
// afterwards, so the box no longer counts as open, while a procedure still running in it keeps a
// valid object.
void Retire(std::unique_ptr<XDialog>& box)
{
    if (!box) return;
    if (platform::WindowSystem* windows = platform::Windows(); windows && windows->IsWindow(box->HostWindow()))
        windows->ShowWindow(box->HostWindow(), platform::ShowCommand::kHide);
    box->End(0);
    Boxes().retired.push_back(std::move(box));
}

void FreeRetired()
{
    // While any of the procedures is running this does nothing. DoPhotoDialog can be called from a
    // snap button inside the photo box, and clearing then could destroy the box whose code is
    // executing.
    if (Boxes().running == 0) Boxes().retired.clear();
}

// Counts a procedure as running for as long as it is in scope, so every early return also brings
// the count down again.
struct Running {
    Running() { ++Boxes().running; }
    ~Running() { --Boxes().running; }
};

int OutPetCount() { return int(CollectPhotoPets().shown.size()); }

void EnableSnapButtons(XDialog& d)
{
    const int pets = OutPetCount();
    // One pet is enough for another shot of it. Choosing another pet or taking all of them needs
    // at least two.
    d.EnableItem(kPhotoAgain, pets > 0);
    d.EnableItem(kPhotoOther, pets > 1);
    d.EnableItem(kPhotoBoth, pets > 1);
}

// The position kept for the box, when it would show it on the screen.
bool UsablePosition(const XRect& r)
{
    const CShlGlobals* shl = Get_ShlGlobals();
    const int width = shl ? shl->mScreenRect.Width() : 1024, height = shl ? shl->mScreenRect.Height() : 768;
    // Equal left and right edges mean that no position was kept. The top-left corner must be at
    // least 40 pixels inside the right and bottom edges: on a 1024 wide screen, left may be at
    // most 983.
    return r.left != r.right && r.left >= 0 && r.top >= 0 && r.left < width - 40 && r.top < height - 40;
}

// The photo in its frame: shrunk to fit when it is larger, else at its own size.
void ShowPhotoPicture(XDialog& d)
{
    PhotoBoxes& b = Boxes();
    // The item lets go of the old port first, because the next assignment to shown frees it.
    d.SetItemPicture(kPhotoFrame, nullptr);
    b.shown = b.picture.empty() ? nullptr : BitmapFromDib(b.picture);
    if (!b.shown) return;
    const XRect frame = d.ItemRect(kPhotoFrame);
    const bool larger = b.shown->GetSize().x > frame.Width() || b.shown->GetSize().y > frame.Height();
    d.SetItemPicture(kPhotoFrame, b.shown.get(), larger ? eStretchKeepShape : eStretchNone);
}

// Remembers the box's position, clears the shared globals, drops the photo and retires the box. It
// may be called from the box's own procedure, and also when no box is open.
void ClosePhotoBox()
{
    PhotoBoxes& b = Boxes();
    CDlgGlobals* dlg = Get_DlgGlobals();
    if (b.photo && dlg) {
        const XRect shown = b.photo->ScreenRect();
        // An empty rectangle is not kept, so the last good position survives for the next opening.
        if (!shown.IsEmpty()) dlg->mPhotoDialogPosition = shown;
    }
    if (dlg) {
        dlg->mPhotoDialogUp = false;
        dlg->mPhotoDialog = 0;
    }
    b.picture.clear();
    if (b.photo) {
        // Detached before shown and decoration are freed below, since the retired box lives on for
        // a while.
        b.photo->SetItemPicture(kPhotoFrame, nullptr);
        b.photo->SetItemPicture(kPhotoDecoration, nullptr);
    }
    Retire(b.photo);
    b.shown.reset();
    b.decoration.reset();
}

// Retires the postcards box and frees its borders, background and chosen picture. The photo stays
// in the shared state, so the photo box can come back with it.
void ClosePostcards(bool showPhotoBox)
{
    PhotoBoxes& b = Boxes();
    if (b.postcards) {
        b.postcards->SetItemPicture(kPostcardPreview, nullptr);
        b.postcards->SetItemPicture(kPostcardDecoration, nullptr);
    }
    Retire(b.postcards);
    for (auto& border : b.borders) border.clear();
    for (auto& picture : b.borderPictures) picture.reset();
    b.cardDecoration.reset();
    b.background.clear();
    b.cardPicture.clear();
    b.preview.reset();
    // The photo box was hidden when the postcards opened. It may have been closed since, hence the
    // second test.
    if (showPhotoBox && b.photo) b.photo->Show(false);
}

// "Select Photo Destination": a .bmp name in the photo folder or wherever the user goes in the user's folder.
std::optional<fs::path> ChooseDestination()
{
    std::error_code ec;
    fs::create_directories(PhotoFolder(), ec);
    XFileChooserOptions options;
    options.title = "Select Photo Destination";
    options.root = platform::ThePathResolver().UserRoot();
    options.folder = PhotoFolder();
    options.extensions = {".bmp"};
    options.save = true;
    const int limit = Get_DlgGlobals() ? Get_DlgGlobals()->mMaxAutoSavePhotos : 256;
    // The search runs 50 numbers past the auto save limit, so a name can still be offered when
    // auto save is full. If none is free, the -1 becomes 0 and the offer is kovi0.bmp, for which
    // SaveChosen asks before replacing.
    const int free = FirstFreePhotoNumber(PhotoFolder(), limit + 50);
    options.name = "kovi" + std::to_string(std::max(free, 0)) + ".bmp";
    BeginModalUI();
    std::optional<fs::path> chosen = XChooseFile(options);
    EndModalUI();
    if (!chosen) return std::nullopt;
    // Appended before the caller tests for an existing file, so the test sees the name that will
    // be written.
    if (chosen->extension().empty()) *chosen += ".bmp";
    return chosen;
}

// Saves where the user chose; an existing file is replaced only when the user says so.
bool SaveChosen(const DibBlock& dib)
{
    const std::optional<fs::path> where = ChooseDestination();
    if (!where) return false;
    std::error_code ec;
    bool replace = false;
    if (fs::exists(*where, ec)) {
        const std::string ask = where->filename().string() + " is there already. Do you want to replace it?";
        if (XMessageBox(platform::kNoWindow, ask, "Select Photo Destination", kMbYesNo | kMbIconQuestion) != kIdYes)
            return false;
        replace = true;
    }
    // With replace false, a file that turns up after the test above is still not overwritten. The
    // result is then false and the calling box stays open.
    return SavePhotoFile(*where, dib, replace);
}

// A BMP the user chose, read whole through the checked reader; empty when it is not one.
DibBlock ReadUserBmp(const fs::path& path)
{
    std::error_code ec;
    const uintmax_t size = fs::file_size(path, ec);
    // The size is tested before the buffer is allocated, so a huge file costs neither memory nor
    // time.
    if (ec || size > kMostPictureBytes) return {};
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) return {};
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // Shrinks the buffer to what was really read, in case the file became shorter after its size
    // was taken.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
    DibBlock dib;
    if (ReadBmpBytes(bytes.data(), bytes.size(), dib) != kErrNone) return {};
    return dib;
}

// Composes the card anew from its layers and shows it. Call it after each change of border, offset
// or picture. A chosen picture takes precedence over the photo.
void RebuildPreview(XDialog& d)
{
    PhotoBoxes& b = Boxes();
    const DibBlock& shown = b.cardPicture.empty() ? b.picture : b.cardPicture;
    const DibBlock card = ComposePostcard(b.background, shown, b.offset, b.borders[size_t(b.border)]);
    // Detached first, because the assignment to preview frees the port the item was showing.
    d.SetItemPicture(kPostcardPreview, nullptr);
    b.preview = card.empty() ? nullptr : BitmapFromDib(card);
    if (b.preview) d.SetItemPicture(kPostcardPreview, b.preview.get(), eStretchKeepShape);
}

// Composes the card from the same layers as the preview, so the saved file matches what the user
// sees, at full size.
DibBlock CurrentCard()
{
    PhotoBoxes& b = Boxes();
    const DibBlock& shown = b.cardPicture.empty() ? b.picture : b.cardPicture;
    return ComposePostcard(b.background, shown, b.offset, b.borders[size_t(b.border)]);
}

void OpenPostcards();

// Handles the photo box. A command may close the box from in here, which is why closing only
// retires it and the reference d stays usable until the return.
bool PhotoProcedure(XDialog& d, XDialogEvent e, int id)
{
    const Running running;
    PhotoBoxes& b = Boxes();
    CShlGlobals* shl = Get_ShlGlobals();
    CDlgGlobals* dlg = Get_DlgGlobals();
    switch (e) {
    case XDialogEvent::kInit:
        if (dlg) {
            dlg->mPhotoDialogUp = true;
            // Only the corner is restored. The size comes from the dialog template.
            if (UsablePosition(dlg->mPhotoDialogPosition))
                d.MoveTo(XPoint(dlg->mPhotoDialogPosition.left, dlg->mPhotoDialogPosition.top));
        }
        if (shl) {
            d.CheckItem(kPhotoAutoSave, shl->mAutoSavePhotos);
            d.CheckItem(kPhotoBackground, shl->mPhotoHasBackground);
        }
        d.SetItemText(kPhotoQuestion, SizeQuestion(b.picture));
        EnableSnapButtons(d);
        if (const DibBlock decoration = LoadBitmap(kPhotoDecorationBitmap); !decoration.empty())
            b.decoration = BitmapFromDib(decoration);
        if (b.decoration) d.SetItemPicture(kPhotoDecoration, b.decoration.get(), eStretchKeepShape);
        ShowPhotoPicture(d);
        return true;
    case XDialogEvent::kCommand:
        switch (id) {
        case kPhotoAgain:
        case kPhotoOther:
        case kPhotoBoth:
            // Stored before the shot, because DoPhotoDialog reads this setting to decide whether
            // the stage background is in the picture.
            if (shl) shl->mPhotoHasBackground = d.IsItemChecked(kPhotoBackground);
            b.snapButton = id;
            // The distance from kPhotoAgain is the photo type, so the button ids must be
            // consecutive and in the order of the types.
            DoPhotoDialog(id - kPhotoAgain);
            // The box is refreshed only if it is still the open one. DoPhotoDialog may also have
            // left the photo empty, in which case the frame is cleared.
            if (b.photo.get() == &d) {
                d.SetItemText(kPhotoQuestion, SizeQuestion(b.picture));
                ShowPhotoPicture(d);
            }
            return true;
        case kPhotoSave: {
            if (shl) {
                shl->mAutoSavePhotos = d.IsItemChecked(kPhotoAutoSave);
                shl->mPhotoHasBackground = d.IsItemChecked(kPhotoBackground);
            }
            // A copy, so the saved bytes stay the same even if the current photo changes while the
            // file chooser is open.
            const DibBlock photo = b.picture;
            // A photo that could not be saved stays in the box.
            if (SaveChosen(photo)) ClosePhotoBox();
            return true;
        }
        case kPhotoCancel: ClosePhotoBox(); return true;
        case kPhotoPostcards: {
            int width = 0, height = 0;
            if (!PictureSize(b.picture, width, height)) return true;
            // A photo larger than the card is refused before the box is hidden, so the user still
            // has it to take another.
            if (width > kPostcardWidth || height > kPostcardHeight) {
                DoStringMessageBox(platform::kNoWindow, kPostcardTooLarge, "Postcards", kMbOk | kMbIconExclamation);
                return true;
            }
            if (platform::WindowSystem* windows = platform::Windows(); windows && windows->IsWindow(d.HostWindow()))
                windows->ShowWindow(d.HostWindow(), platform::ShowCommand::kHide);
            OpenPostcards();
            return true;
        }
        default: return false;
        }
    case XDialogEvent::kClose: ClosePhotoBox(); return true;
    case XDialogEvent::kMessage:
        if (uint32_t(id) == kMsgUserQuery) {
            d.SetMessageResult(intptr_t((kPhotoAnswerTag << 16) | uint32_t(b.snapButton)));
            return true;
        }
        // A pet came or went: what can be taken now. The photo itself is retaken only when the user asks.
        if (uint32_t(id) == platform::kMsgPrivateFirst) {
            EnableSnapButtons(d);
            return true;
        }
        return false;
    default: return false;
    }
}

// Handles the postcards box. Commands that change the card leave the switch with break, and then
// share the clamping and the rebuild at the end. Those that change nothing on it return at once.
bool PostcardsProcedure(XDialog& d, XDialogEvent e, int id)
{
    const Running running;
    PhotoBoxes& b = Boxes();
    switch (e) {
    case XDialogEvent::kInit: {
        b.strip = 1;
        b.border = 1;
        b.offset = XPoint(0, 0);
        for (size_t i = 0; i < 4; ++i) {
            b.borders[i] = LoadBitmap(kPostcardBorders[i]);
            // The strip shows each border on a white card.
            b.borderPictures[i] = b.borders[i].empty() ? nullptr : BitmapFromDib(ComposePostcard({}, {}, {}, b.borders[i]));
        }
        if (const DibBlock decoration = LoadBitmap(kPostcardDecorationBitmap); !decoration.empty())
            b.cardDecoration = BitmapFromDib(decoration);
        if (b.cardDecoration) d.SetItemPicture(kPostcardDecoration, b.cardDecoration.get(), eStretchKeepShape);
        d.MoveItem(kPostcardPreview, XRect(15, 150, 15 + kPostcardWidth, 150 + kPostcardHeight));
        // The stage is captured once at opening and kept, so the background stays the same during
        // editing. Without a stage it stays empty and the card is white.
        if (g_Stage) {
            tlvector<VrelSprite*> none;
            b.background = g_Stage->MakePicture(XSpriteList(none), kPostcardPlace, 1);
        }
        RebuildPreview(d);
        return true;
    }
    case XDialogEvent::kDrawItem: {
        const XDialog::DrawItemInfo& item = d.DrawItem();
        // Turns a strip cell into a border number. With strip at 2, the third cell gives 2 - 1 + 2
        // = 3, the last border. Numbers outside 0 to 3 are not drawn.
        const int slot = b.strip - 1 + (item.controlId - kPostcardBorderFirst);
        if (!item.port || slot < 0 || slot > 3) return true;
        item.port->XFillRect(item.rect, CXRGBColor(255, 255, 255));
        if (const XDrawPort* picture = b.borderPictures[size_t(slot)].get())
            DrawPicture(*item.port, item.rect, *picture,
                        PlacePicture(item.rect, picture->GetSize().x, picture->GetSize().y, eStretchKeepShape));
        // The black frame marks the border that is on the card now.
        if (slot == b.border) item.port->XFrameRect(item.rect, CXRGBColor(0, 0, 0));
        return true;
    }
    case XDialogEvent::kCommand: {
        int width = 0, height = 0;
        // The size limits how far the picture may move. It stays 0 by 0 when there is no picture
        // to measure.
        PictureSize(b.cardPicture.empty() ? b.picture : b.cardPicture, width, height);
        switch (id) {
        case kPostcardBack: b.strip = std::max(1, b.strip - 1); return true;
        case kPostcardForward: b.strip = std::min(2, b.strip + 1); return true;
        case kPostcardBorderFirst:
        case kPostcardBorderFirst + 1:
        case kPostcardBorderFirst + 2:
            b.border = std::clamp(b.strip - 1 + (id - kPostcardBorderFirst), 0, 3);
            break;
        // The arrows may push the offset past its limit for a moment. The clamp after the switch
        // brings it back: with a limit of 62, a step from 60 gives 64 and then 62.
        case kPostcardUp: b.offset.y -= kPostcardStep; break;
        case kPostcardDown: b.offset.y += kPostcardStep; break;
        case kPostcardLeft: b.offset.x -= kPostcardStep; break;
        case kPostcardRight: b.offset.x += kPostcardStep; break;
        case kPostcardBrowse: {
            XFileChooserOptions options;
            options.title = "Select Photo";
            const char* home = std::getenv("HOME");
            options.root = home && *home ? fs::path(home) : platform::ThePathResolver().UserRoot();
            options.folder = PhotoFolder();
            options.extensions = {".bmp"};
            BeginModalUI();
            const std::optional<fs::path> chosen = XChooseFile(options);
            EndModalUI();
            if (!chosen) return true;
            DibBlock picture = ReadUserBmp(*chosen);
            int w = 0, h = 0;
            // The card is not touched until the new picture has passed both tests, so a bad or
            // oversized file leaves everything as it was.
            if (picture.empty() || !PictureSize(picture, w, h)) {
                const std::string name = chosen->filename().string();
                ShowError(kErrInvalidBmp, name.c_str(), kMbOk | kMbIconExclamation);
                return true;
            }
            if (w > kPostcardWidth || h > kPostcardHeight) {
                DoStringMessageBox(platform::kNoWindow, kPostcardTooLarge, "Postcards", kMbOk | kMbIconExclamation);
                return true;
            }
            // The new picture starts centred. Its size replaces the old one in width and height,
            // since the clamp below must use the picture now on the card.
            b.cardPicture = std::move(picture);
            b.offset = XPoint(0, 0);
            width = w, height = h;
            break;
        }
        case kPostcardSave: {
            const DibBlock card = CurrentCard();
            // When the card is empty or was not saved, the box stays open with all its settings,
            // and the user can try again.
            if (card.empty() || !SaveChosen(card)) return true;
            ClosePostcards(true);
            return true;
        }
        case kPostcardCancel: ClosePostcards(true); return true;
        default: return false;
        }
        b.offset = ClampPostcardOffset(b.offset, width, height);
        RebuildPreview(d);
        return true;
    }
    case XDialogEvent::kClose: ClosePostcards(true); return true;
    default: return false;
    }
}

void OpenPostcards()
{
    PhotoBoxes& b = Boxes();
    // Only one postcards box exists at a time, since its borders and preview are held in the
    // shared state.
    if (b.postcards) return;
    XDialogTemplate layout;
    if (!FindDialogTemplate(kPostcardsTemplate, layout)) {
        platform::Trace(platform::kTraceWarning, "#### WARNING: no dialog template %d", kPostcardsTemplate);
        return;
    }
    b.postcards = XDialog::CreateModeless(layout, PostcardsProcedure);
    b.postcards->Show(false);
}

// Auto save: the first free "kovi<n>.bmp" below the limit takes the photo. False when the box is to show it.
bool AutoSave(const DibBlock& photo)
{
    const CDlgGlobals* dlg = Get_DlgGlobals();
    const int limit = dlg ? dlg->mMaxAutoSavePhotos : 256;
    const fs::path folder = PhotoFolder();
    std::error_code ec;
    fs::create_directories(folder, ec);
    // A number taken meanwhile by another copy of the program moves the search on.
    for (int tries = 0; tries < 8; ++tries) {
        int n = FirstFreePhotoNumber(folder, limit + 50);
        // Auto save uses the numbers from 0 to limit - 1. With a limit of 256 the last name is
        // kovi255.bmp. A higher free number is refused even though the search can find it.
        if (n < 0 || n >= limit) {
            const std::string most = std::to_string(limit + 1);
            ShowError(kErrTooManyPhotos, most.c_str(), kMbOk | kMbIconExclamation);
            return false;
        }
        std::error_code failure;
        if (SavePhotoFile(folder / ("kovi" + std::to_string(n) + ".bmp"), photo, false, &failure)) return true;
        // Only a taken name is worth another try. After any other failure the photo goes to the
        // box, where the user can save it elsewhere.
        if (failure != std::errc::file_exists) return false;
    }
    return false;
}

} // namespace

// Lists the pets that can be photographed now, in the order of the adopted list. The wider list
// only sets anyOut, which lets the caller tell hidden pets from no pets. Without a current area
// both results stay empty.
PhotoPets CollectPhotoPets()
{
    PhotoPets pets;
    Area* area = g_Oberon.GetCurrentArea();
    if (!area) return pets;
    tlvector<VrelSprite*> all, direct;
    area->GetHostList(all, KoviMatch(eMatchAll), kHostAll | kHostClearFirst);
    area->GetHostList(direct, KoviMatch(eMatchAll), kHostClearFirst);
    pets.anyOut = all.GetCount() > 0;
    for (VrelSprite* pet : direct)
        if (pet && pet->GetPhotable() && !pet->GetIsBehindPetDoor()) pets.shown.push_back(pet);
    // A fixed order makes stepping to the next pet predictable. The stable sort keeps pets outside
    // the adopted list, which share one key, in their original order.
    std::stable_sort(pets.shown.begin(), pets.shown.end(),
                     [](const VrelSprite* a, const VrelSprite* b) { return AdoptedIndexOf(a) < AdoptedIndexOf(b); });
    return pets;
}

// Joins the bounds, adds the margin and cuts the result to the play area. Bounds of (100, 100,
// 200, 180) and (300, 120, 380, 220) join to (100, 100, 380, 220) and grow to (90, 90, 390, 230).
// Empty bounds are passed over, and if all are empty the result is too.
XRect PhotoRectangle(const std::vector<XRect>& bounds, const XRect& playArea)
{
    XRect r;
    bool first = true;
    for (const XRect& b : bounds) {
        if (b.IsEmpty()) continue;
        if (first) r = b;
        else r.Union(b);
        first = false;
    }
    if (first) return XRect();
    r = XRect(r.left - kPhotoMargin, r.top - kPhotoMargin, r.right + kPhotoMargin, r.bottom + kPhotoMargin);
    XRect fitted;
    fitted.Intersect(r, playArea);
    return fitted;
}

// Returns the lowest number from 0 to last, inclusive, whose file does not exist, or -1. A file
// whose state cannot be read counts as taken. A folder that does not exist gives 0.
int FirstFreePhotoNumber(const fs::path& folder, int last)
{
    for (int n = 0; n <= last; ++n) {
        std::error_code ec;
        if (!fs::exists(folder / ("kovi" + std::to_string(n) + ".bmp"), ec) && !ec) return n;
    }
    return -1;
}

void RemoveStalePhotoTemporaries()
{
    const auto ours = [](std::string_view name) { return platform::IsReplacementTemporary(name, ".bmp"); };
    platform::RemoveStaleTemporaries(PhotoFolder(), ours);
    platform::RemoveStaleTemporaries(PhotoFolder() / "Frames", ours);
}

// Writes a bitmap as a BMP file by putting a 14-byte file header in front of it. Low disk space
// and write errors are shown to the user here. A bad bitmap and a taken name are not, and only the
// return value and failure report them.
bool SavePhotoFile(const fs::path& path, const DibBlock& dib, bool replace, std::error_code* failure)
{
    if (failure) failure->clear();
    RemoveStalePhotoTemporaries();
    DibLayout layout;
    if (!GetDibLayout(dib.data(), dib.size(), layout)) {
        if (failure) *failure = std::make_error_code(std::errc::invalid_argument);
        return false;
    }
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    // If the free space cannot be found out, the check is skipped and the write itself decides.
    if (const std::optional<uint64_t> free = platform::FreeDiskBytes(folder); free && *free / 1024 < kLeastFreeKilobytes) {
        const std::string kilobytes = std::to_string(*free / 1024);
        ShowError(kErrPhotoLowDiskSpace, kilobytes.c_str(), kMbOk | kMbIconExclamation);
        if (failure) *failure = std::make_error_code(std::errc::no_space_on_device);
        return false;
    }
    std::vector<uint8_t> bytes(14 + dib.size());
    const uint32_t total = uint32_t(bytes.size()), bitsAt = uint32_t(14 + layout.bitsOffset);
    bytes[0] = 'B', bytes[1] = 'M';
    // The file size goes to offset 2 and the start of the pixels to offset 10, lowest byte first.
    // A total of 180054 is written as 56 BF 02 00 in hexadecimal. With a 40-byte header and no
    // palette the pixels start at 14 + 40 = 54.
    for (int i = 0; i < 4; ++i) bytes[2 + i] = uint8_t(total >> (8 * i)), bytes[10 + i] = uint8_t(bitsAt >> (8 * i));
    std::memcpy(bytes.data() + 14, dib.data(), dib.size());
    const std::error_code error = replace ? platform::ReplaceFileContents(path, bytes.data(), bytes.size())
                                          : platform::CreateFileWithContents(path, bytes.data(), bytes.size());
    if (failure) *failure = error;
    if (!error) return true;
    // No message here: AutoSave reads this error and goes on to another number.
    if (!replace && error == std::errc::file_exists) return false;
    const std::string why = std::to_string(error.value()) + " = " + error.message();
    ShowError(kErrPhotoSave, why.c_str(), kMbOk | kMbIconExclamation);
    return false;
}

XPoint ClampPostcardOffset(XPoint offset, int width, int height)
{
    // A photo wider (or taller) than the card's inside cannot move that way: it stays centred.
    const int x = std::max(0, 212 - width / 2), y = std::max(0, 149 - height / 2);
    return XPoint(std::clamp(offset.x, -x, x), std::clamp(offset.y, -y, y));
}

// Paints the card in layers: white, background, photo, border. The order matters, as each layer
// covers the ones before it, and only the border has see-through pixels. Any layer may be empty
// and is then left out. The photo is centred and then shifted by the offset.
DibBlock ComposePostcard(const DibBlock& background, const DibBlock& photo, XPoint offset, const DibBlock& border)
{
    Rgb card;
    card.width = kPostcardWidth, card.height = kPostcardHeight;
    card.pixels.assign(size_t(card.width) * size_t(card.height) * 3, 255);
    if (!background.empty()) {
        Rgb behind = ToRgb(background);
        Paste(card, behind, 0, 0, false);
    }
    if (!photo.empty()) {
        Rgb picture = ToRgb(photo);
        Paste(card, picture, kPostcardWidth / 2 + offset.x - picture.width / 2,
              kPostcardHeight / 2 + offset.y - picture.height / 2, false);
    }
    if (!border.empty()) {
        Rgb frame = ToRgb(border);
        Paste(card, frame, 0, 0, true);
    }
    return ToDib(card);
}

XDialog* GetPhotoDialog() { return Boxes().photo.get(); }
XDialog* GetPostcardsDialog() { return Boxes().postcards.get(); }
const DibBlock& CurrentPhoto() { return Boxes().picture; }

// Makes the photo current, then refreshes the open box or creates one. The picture is stored
// first, because the box's procedure reads it from the shared state when it starts.
void ShowPhotoInDialog(DibBlock photo)
{
    PhotoBoxes& b = Boxes();
    b.picture = std::move(photo);
    if (b.photo) {
        b.photo->SetItemText(kPhotoQuestion, SizeQuestion(b.picture));
        ShowPhotoPicture(*b.photo);
        EnableSnapButtons(*b.photo);
        b.photo->Show(false);
        return;
    }
    XDialogTemplate layout;
    if (!FindDialogTemplate(kPhotoTemplate, layout)) {
        platform::Trace(platform::kTraceWarning, "#### WARNING: no dialog template %d", kPhotoTemplate);
        return;
    }
    b.snapButton = kPhotoAgain;
    b.photo = XDialog::CreateModeless(layout, PhotoProcedure);
    if (CDlgGlobals* dlg = Get_DlgGlobals()) dlg->mPhotoDialog = b.photo->HostWindow();
    b.photo->Show(false);
}

void DestroyPhotoDialogs()
{
    // The postcards box goes first and is told not to bring back the photo box, which is closed
    // next.
    ClosePostcards(false);
    ClosePhotoBox();
    FreeRetired();
    Boxes().subject = nullptr;
}

// Takes a photo and saves or shows it. An error ends it early with a message. From there on the
// subject is remembered, so the next call can stay with the same pet or move to the next one.
void DoPhotoDialog(int photoType)
{
    PhotoBoxes& b = Boxes();
    FreeRetired();
    const PhotoPets pets = CollectPhotoPets();
    if (pets.shown.empty()) {
        ShowError(pets.anyOut ? kErrAllPetsHidden : kErrNoPetToPhotograph);
        return;
    }
    const Area* area = g_Oberon.GetCurrentArea();
    if (area && platform::SameNameIgnoringCase(area->GetName(), "Adoption Center")) {
        ShowError(kErrNoPhotosHere);
        return;
    }
    auto at = std::find(pets.shown.begin(), pets.shown.end(), b.subject.get());
    // The earlier subject may have left or hidden itself, and then the first pet takes its place.
    if (at == pets.shown.end()) at = pets.shown.begin();
    // Moves on by one and wraps round: with three pets and the last as subject, the first comes
    // next. With a single pet the subject stays.
    if (photoType == ePhotoNextPet && pets.shown.size() > 1) at = ++at == pets.shown.end() ? pets.shown.begin() : at;
    VrelSprite* subject = *at;
    b.subject = subject;

    if (VrelSprite* cursor = VrelSprite::s_CursorSprite) cursor->PlayFoleySound(kPhotoSound, -1);
    std::vector<XRect> bounds;
    if (photoType == ePhotoAllPets)
        for (VrelSprite* pet : pets.shown) bounds.push_back(pet->GetDrawRect());
    else
        bounds.push_back(subject->GetDrawRect());
    const CShlGlobals* shl = Get_ShlGlobals();
    const XRect rect = PhotoRectangle(bounds, shl ? shl->mShlRect : XRect(0, 0, 1024, 768));

    // The old photo is dropped before the new one is taken, so a failed shot cannot leave it
    // behind as the current one.
    b.picture.clear();
    DibBlock photo;
    if (g_Stage && !rect.IsEmpty()) {
        // The screen port is closed below only if this call returned zero, which keeps opening and
        // closing paired.
        const bool opened = !XDrawPort::OpenScreenDrawPort();
        if (shl && shl->mPhotoHasBackground) {
            tlvector<VrelSprite*> none;
            photo = g_Stage->MakePicture(XSpriteList(none), rect, 1);
        } else {
            // The pets alone, back to front as the stage draws them.
            tlvector<VrelSprite*> order;
            if (area) const_cast<Area*>(area)->GetHostList(order, KoviMatch(eMatchAll), kHostClearFirst);
            tlvector<VrelSprite*> shown;
            // The stage's order is used because pets.shown is sorted by list index and would draw
            // overlapping pets wrongly. All shown pets are in the list whatever the photo type, so
            // a neighbour within the rectangle appears too.
            for (VrelSprite* pet : order)
                if (std::find(pets.shown.begin(), pets.shown.end(), pet) != pets.shown.end()) shown.Append(pet);
            photo = g_Stage->MakePicture(XSpriteList(shown), rect, 0);
        }
        if (opened) XDrawPort::CloseScreenDrawPort();
    }
    // The pets are told after the capture, so whatever they do about it is not in this photo. The
    // event is sent even when the capture gave nothing.
    PushEventToAllKovi(kEventPhoto, VrelSprite::s_CursorSprite, Get_EmptySprite(), nullptr);
    if (photo.empty()) {
        ShowError(kErrPhotoNoMemory);
        return;
    }
    // A saved photo needs no box. If auto save is off or fails, the photo is shown instead and is
    // not lost.
    if (shl && shl->mAutoSavePhotos && AutoSave(photo)) return;
    ShowPhotoInDialog(std::move(photo));
}
