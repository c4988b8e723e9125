#include "Kovi/world/BannerSprite.h"

#include "Engine/core/XApex.h"
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/files/SafeFileName.h"
#include "Engine/files/XLibraryList.h"
#include "Engine/files/XMemory.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/games/MiniGameController.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/DownloadArea.h"
#include "Kovi/world/DownloadInfo.h"
#include "Kovi/world/Match.h"
#include "Kovi/world/Oberon.h"
#include "Platform/PathResolver.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Where the strip goes while a pet stands in the bottom one: under the menu bar, which is drawn over the
// scene's top.
constexpr int kTopStripOffset = 20;

XTSmartPtr<BannerSprite> theBanner;

constexpr int kColumns = 16;
constexpr int kFieldSize = 260;
// Palette entries of the fixed system colours.
constexpr int kWhiteIndex = 255;
constexpr int kBlackIndex = 0;
constexpr int kTransparentIndex = 253;

// The palette's darkest entry (or lightest, for dark captions) other than the caption colours themselves.
int CaptionShadowIndex(bool forDarkCaptions)
{
    auto light = [](int i) {
        const XRGBQuad& q = XAbstractDraw::theirIdealBitmap.colors[i];
        return 299 * q.red + 587 * q.green + 114 * q.blue;
    };
    int best = forDarkCaptions ? kWhiteIndex - 1 : kBlackIndex + 1;
    for (int i = kBlackIndex + 1; i < kWhiteIndex; ++i)
        if (i != kTransparentIndex && (forDarkCaptions ? light(i) > light(best) : light(i) < light(best))) best = i;
    return best;
}

// One number column: optional blanks and sign, digits, optional blanks; nothing else and within 32 bits.
bool ReadNumber(std::string_view column, int32_t& out)
{
    std::string text(column);
    const char* start = text.c_str();
    while (*start == ' ') ++start;
    if (!*start) return false;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(start, &end, 10);
    if (end == start || errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return false;
    while (*end == ' ') ++end;
    if (end != text.c_str() + text.size()) return false;
    out = int32_t(value);
    return true;
}

void CopyColumn(char (&field)[kFieldSize], std::string_view column)
{
    const size_t n = std::min(column.size(), size_t(kFieldSize - 1));
    if (n) std::memcpy(field, column.data(), n);
    field[n] = 0;
}

// The caption of one line, or false when the line is not a whole caption.
bool ReadCaption(std::string_view line, Banner& banner, BannerSprite::StringLookup lookup)
{
    std::string_view columns[kColumns];
    int count = 0;
    while (count < kColumns) {
        const size_t tab = line.find('\t');
        columns[count++] = line.substr(0, tab);
        if (tab == std::string_view::npos) break;
        line.remove_prefix(tab + 1);
    }
    // A zero byte would end the copied source early, leaving a caption with no source: a text table holds none.
    if (count < kColumns || columns[0].empty() || columns[1].empty() || columns[1].find('\0') != columns[1].npos)
        return false;
    // The last column ends at the line's end or at its next tab; what follows is not ours.
    int32_t numbers[kColumns - 2];
    for (int i = 0; i < kColumns - 2; ++i)
        if (!ReadNumber(columns[i + 2], numbers[i])) return false;
    int32_t stringNumber = 0;
    if (!ReadNumber(columns[0], stringNumber)) return false;

    banner = Banner();
    CopyColumn(banner.source, columns[1]);
    banner.kind = numbers[0];
    banner.flagCondition = numbers[1];
    banner.speciesCondition = numbers[2];
    banner.placeCondition = numbers[3];
    std::copy(numbers + 4, numbers + 11, banner.values);
    banner.chance = numbers[11];
    banner.duration = numbers[12];
    banner.value13 = numbers[13];
    // A chance below 1 could never be drawn and would divide by zero.
    if (banner.chance < 1) return false;

    std::string scratch;
    const char* text = lookup ? lookup(stringNumber, scratch) : nullptr;
    if (!text || !*text)
        platform::Trace(platform::kTraceWarning, ">>>>>>>>>> Missing String, ID = %d <<<<<<<<<<<<<<<<", stringNumber);
    CopyColumn(banner.text, text ? std::string_view(text) : std::string_view());
    return true;
}

// A picture caption names a module; only one that the content catalogue lists, under a name that stays inside
// the program's folders, is opened.
bool IsCataloguedModule(const char* source)
{
    if (!source || !*source) return false;
    std::vector<std::string> components;
    if (!platform::ThePathResolver().Split(source, components) || components.empty()) return false;
    for (const std::string& part : components)
        if (!IsSafeFileName(part)) return false;
    for (const DownloadInfo* list :
         {&DownloadInfo::s_DownloadedToyz, &DownloadInfo::s_DownloadedKovi, &DownloadInfo::s_DownloadedArea})
        for (const LoadInfo& info : *list)
            if (platform::SameNameIgnoringCase(std::string_view(info.DName, strnlen(info.DName, sizeof info.DName)),
                                               source))
                return true;
    return false;
}

} // namespace

tlvector<Banner> BannerSprite::s_BCycle;
std::set<std::string> BannerSprite::s_BCycleSources;

BannerSprite* Get_g_BannerSprite() { return theBanner.get(); }

BannerSprite::BannerSprite()
{
    mBanner.kind = mBanner.flagCondition = mBanner.speciesCondition = mBanner.placeCondition = -1;
    std::fill(std::begin(mBanner.values), std::end(mBanner.values), -1);
    mBanner.chance = mBanner.duration = mBanner.value13 = 0;
    s_BEvent = mBanner;
}

BannerSprite::~BannerSprite()
{
    delete mPicture;
    if (theBanner.get() == this) theBanner = nullptr;
}

void BannerSprite::InitBannerSprite(int16_t sessionID)
{
    InitVrelSprite(LoadInfo(sessionID, "Banner"), 4);
    SetPhysical(false);
    SetSaveable(false);
    LoadBannerFile("\\Art\\AutoBuild\\BCycle_Global.txt", GetLibraryListForBanner(), s_BCycle);
    GetBannerDataFromFile("\\Art\\AutoBuild\\BEvent_Global.txt", mBanners);
    theBanner = this;
}

void BannerSprite::AddBannerDataToBArray(char* text, tlvector<Banner>& list)
{
    if (text) AddBannerDataToBArray(std::string_view(text), list, &DownloadArea::EditionString);
}

void BannerSprite::AddBannerDataToBArray(std::string_view text, tlvector<Banner>& list, StringLookup lookup)
{
    while (!text.empty()) {
        const size_t end = text.find_first_of("\r\n");
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        Banner banner;
        if (!line.empty() && ReadCaption(line, banner, lookup)) list.Append(banner);
    }
}

bool BannerSprite::LoadBannerFile(const char* file, XLibraryList const* libraries, tlvector<Banner>& out)
{
    XMemory memory(libraries);
    bool loaded = false;
    try {
        loaded = file && *file && memory.XLoadFromFile(file, "rt", 0, false) == kErrNone;
    } catch (ErrorType) {
        XApex::ClearError();
    }
    const char* bytes = loaded ? static_cast<const char*>(memory.XLock()) : nullptr;
    if (!bytes) {
        platform::Trace(platform::kTraceWarning, "VrelSprite::GetBannerFromTxt() - Unable to load banner file!");
        return false;
    }
    // The block's size bounds the text: a table need not end in a zero byte.
    const std::string_view text(bytes, strnlen(bytes, size_t(std::max(memory.size, 0))));
    AddBannerDataToBArray(text, out, &DownloadArea::EditionString);
    memory.XUnlock();
    return true;
}

bool BannerSprite::LoadGlobalBCycles(LoadInfo const& info, const char* className, XLibraryList const* list)
{
    if (!className || !*className) {
        platform::Trace(platform::kTraceWarning, "# NOTE: empty class name given to BannerSprite::LoadGlobalBCycles");
        return false;
    }
    // The name becomes folder and file names: it must stay one plain component.
    if (!IsSafeFileName(className)) return false;
    char file[kFieldSize] = {};
    int written = -1;
    switch (info.loadType) {
    case kLoadTypeCat:
        written = std::snprintf(file, sizeof file, "\\KviFiles\\Cat\\%s\\BCycle_Cat_%s.txt", className, className);
        break;
    case kLoadTypeDog:
        written = std::snprintf(file, sizeof file, "\\KviFiles\\Dog\\%s\\BCycle_Dog_%s.txt", className, className);
        break;
    case kLoadTypeToy: {
        // A toy's class name carries a seven-letter prefix ("Sprite_") before the folder's name.
        if (std::strlen(className) <= 7) return false;
        const char* name = className + 7;
        written = std::snprintf(file, sizeof file, "\\Art\\Sprites\\Toyz\\%s\\BCycle_%s.txt", name, name);
        break;
    }
    default:
        return false;
    }
    if (written < 0 || size_t(written) >= sizeof file) return false;
    return LoadBannerFile(file, list, s_BCycle);
}

bool BannerSprite::LoadGlobalBCyclesOnce(LoadInfo const& info, const char* className, XLibraryList const* list)
{
    if (!className || !*className) return false;
    const std::string key = std::to_string(int(info.loadType)) + ":" + className;
    if (!s_BCycleSources.insert(key).second) return false;
    return LoadGlobalBCycles(info, className, list);
}

bool BannerSprite::RaiseEventCaption(int index)
{
    const BannerSprite* banner = Get_g_BannerSprite();
    if (!banner || index < 0 || index >= banner->mBanners.GetCount()) return false;
    s_BEvent = banner->mBanners[index];
    return true;
}

bool BannerSprite::GetCanIShowThis(const Banner& banner) const
{
    if (banner.kind == -1 || banner.flagCondition == -1 || banner.flagCondition == 2) return false;
    const CShlGlobals* g = Get_ShlGlobals();
    const int runMode = g ? g->mRunMode : CShlGlobals::kRunModeKovi;
    const int shellMode = g ? int(g->mShlMode) : int(eShlNormal);
    switch (banner.speciesCondition) {
    case -1:
        return false;
    case 1:
        if (runMode != CShlGlobals::kRunModeRuvo && runMode != CShlGlobals::kRunModeKovi) return false;
        break;
    case 2:
        if (runMode != CShlGlobals::kRunModeMauk && runMode != CShlGlobals::kRunModeKovi) return false;
        break;
    default:
        break;
    }
    switch (banner.placeCondition) {
    case -1:
        return false;
    case 1:
        return shellMode == eShlNormal;
    case 2:
        return shellMode == eShlAdoption;
    case 3:
        return shellMode == eShlAddOn;
    default:
        return true;
    }
}

void BannerSprite::ShowCaption(const Banner& banner)
{
    // The caption may live in a list that preparing it could reach: take a copy first.
    const Banner chosen = banner;
    // What the user reads, on the trace for the window tests.
    if (chosen.kind == 0) platform::Trace(platform::kTraceNote, "tip line: %s", chosen.text);
    mBanner = chosen;
    mTimeLeft = std::max(0, chosen.duration);
    mAppearance = 0;
    delete mPicture;
    mPicture = nullptr;
    if (mBanner.kind == 0)
        mPointSize = GetNewPointSize(mBanner);
    else if (mBanner.kind == 1)
        mPicture = GetNewFilmstrip(mBanner);
    SetDirty(true);
}

Banner& BannerSprite::SetBanner(const Banner& banner)
{
    ShowCaption(banner);
    return mBanner;
}

bool BannerSprite::ChooseCycleCaption()
{
    const int count = s_BCycle.GetCount();
    if (count < 1) return false;
    for (int tries = 0;; ++tries) {
        if (tries > 4 * count) {
            platform::Trace(platform::kTraceWarning, "BannerSprite::Update() - We've been looking for a banner waaaaay to long!");
            // The fallback still keeps to the edition and the place.
            if (!GetCanIShowThis(s_BCycle[0])) return false;
            ShowCaption(s_BCycle[0]);
            return true;
        }
        if (mCyclePosition == 0)
            for (int i = 0; i < count; ++i) {
                const int a = platform::GameDraw() % count;
                const int b = platform::GameDraw() % count;
                std::swap(s_BCycle[a], s_BCycle[b]);
            }
        mCyclePosition = (std::max(mCyclePosition, 0) + 1) % count;
        const Banner& candidate = s_BCycle[mCyclePosition];
        if (GetCanIShowThis(candidate) && candidate.chance >= 1 && platform::GameDraw() % candidate.chance == 0) {
            ShowCaption(candidate);
            return true;
        }
    }
}

void BannerSprite::RunAlways()
{
    VrelSprite::RunAlways();
    if (mTimeLeft < std::max(1, mBanner.duration - 28) && GetCanIShowThis(s_BEvent)) {
        ShowCaption(s_BEvent);
        s_BEvent.kind = -1;
        return;
    }
    if (mTimeLeft == 0 && ChooseCycleCaption()) return;
    if (mTimeLeft > 0) --mTimeLeft;
    if (mAppearance < 4) {
        ++mAppearance;
        SetDirty(true);
    }
}

void BannerSprite::RunUpdate()
{
    VrelSprite::RunUpdate();
    SetDepth(30000);
    SetHeldMarker(true);
    const CShlGlobals* g = Get_ShlGlobals();
    if (!g) return;
    XRect strip = g->mShlRect;
    strip.top = strip.bottom - kStripHeight;
    const Area* here = g_Oberon.GetCurrentArea();
    if (here && here->GetName() && std::strcmp(here->GetName(), "Fullscreen") == 0) {
        strip.Offset(0, -kFullscreenLift);
        mStripAtTop = false;
    } else {
        // A caption hides nothing: it moves to the other end of the play area when it would cover a pet where
        // it stands and that end is free, and stays there until it would cover one there.
        XRect top = g->mShlRect;
        top.top += kTopStripOffset;
        top.bottom = top.top + kStripHeight;
        auto hidesAPet = [here](const XRect& r) {
            if (!here) return false;
            tlvector<VrelSprite*> sprites;
            here->GetHostList(sprites, KoviMatch(eMatchAll), kHostClearFirst);
            for (VrelSprite* sprite : sprites)
                if (sprite && sprite->GetDrawRect().Intersects(r)) return true;
            return false;
        };
        // A game in play keeps its board and controls up in the scene, where the user must reach them.
        if (MiniGameController::RunningHere())
            mStripAtTop = false;
        else if (hidesAPet(mStripAtTop ? top : strip) && !hidesAPet(mStripAtTop ? strip : top))
            mStripAtTop = !mStripAtTop;
        if (mStripAtTop) strip = top;
    }
    if (GetDrawRect() == strip) return;
    SetDrawRect(strip);
    mPointSize = GetNewPointSize(mBanner);
    SetDirty(true);
}

XRect BannerSprite::GetTextSpace() const
{
    XRect space = GetDrawRect();
    space.top += 3;
    space.left += 4, space.top += 4, space.right -= 4, space.bottom -= 4;
    const CShlGlobals* g = Get_ShlGlobals();
    // The adoption centre and the add-on scenes keep room for their corner buttons.
    if (g && (g->mShlMode == eShlAdoption || g->mShlMode == eShlAddOn)) space.left += 18, space.right -= 18;
    return space;
}

int BannerSprite::GetNewPointSize(const Banner& banner)
{
    if (banner.kind != 0) return mPointSize;
    const XRect space = GetTextSpace();
    XDrawPort measure;
    auto fits = [&](int size) {
        const XRect r = measure.GetTextRect(banner.text, 0, -size);
        return r.Width() < space.Width() && r.Height() < space.Height();
    };
    int size = std::clamp(int(mPointSize), kSmallestPointSize, kLargestPointSize);
    if (!fits(size)) {
        while (size > kSmallestPointSize && !fits(size)) --size;
    } else {
        while (size < kLargestPointSize && fits(size + 1)) ++size;
    }
    return size;
}

Kovi5Filmstrip* BannerSprite::GetNewFilmstrip(Banner& banner)
{
    if (mPicture != nullptr) {
        delete mPicture;
        mPicture = nullptr;
    }
    banner.kind = -1;
    if (!IsCataloguedModule(banner.source)) return nullptr;
    Kovi5Filmstrip* picture = nullptr;
    try {
        HINSTANCE module = CShlGlobals::LoadAndCheckLibrary(banner.source, false);
        if (!module) return nullptr;
        XLibraryListSmall libraries(module);
        picture = new Kovi5Filmstrip(&libraries);
        if (!picture->LoadBMP(banner.text, false, true)) {
            delete picture;
            return nullptr;
        }
        picture->JumpCut(0);
        banner.kind = 1;
        return picture;
    } catch (ErrorType) {
        XApex::ClearError();
        delete picture;
        return nullptr;
    }
}

void BannerSprite::DrawCaptionText(XDrawPort& port, const XRect& r, bool dark, const XRect* piece) const
{
    // A shadow of the opposite shade keeps the caption readable on light and dark floors alike.
    XRect shadow = r;
    shadow.Offset(1, 1);
    port.XDrawText(mBanner.text, &shadow, CaptionShadowIndex(dark), -1, 8, -mPointSize, 0, piece);
    port.XDrawText(mBanner.text, const_cast<XRect*>(&r), dark ? kBlackIndex : kWhiteIndex, -1, 8, -mPointSize, 0,
                   piece);
}

XDrawPort* BannerSprite::CaptionPicture(const XRect& strip, bool dark)
{
    const int colour = dark ? kBlackIndex : kWhiteIndex;
    const XPoint size(strip.Width(), strip.Height());
    if (size.x <= 0 || size.y <= 0) return nullptr;
    if (mCaption && mCaptionSize == size && mCaptionPointSize == mPointSize && mCaptionColour == colour &&
        mCaptionText == mBanner.text)
        return mCaption.get();
    auto picture = std::make_unique<XDrawPort>();
    XRect bounds(0, 0, size.x, size.y);
    picture->XInitPort(&bounds, 8, false, true, false);
    if (!picture->GetBits()) return nullptr;
    picture->XFillRect(bounds, int(XDrawPort::kTransparent));
    DrawCaptionText(*picture, bounds, dark);
    mCaption = std::move(picture);
    mCaptionSize = size;
    mCaptionPointSize = mPointSize;
    mCaptionColour = colour;
    mCaptionText = mBanner.text;
    return mCaption.get();
}

void BannerSprite::Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw)
{
    if (!port || mAppearance == 0 || mAppearance == 3) return;
    XRect r = where ? *where : GetDrawRect();
    r.top += 3;
    if (mBanner.kind == 0) {
        const CShlGlobals* g = Get_ShlGlobals();
        const bool dark = g && g->mDarkCaptions;
        // A pet moving under the strip has the stage redraw pieces of it every frame: only the piece is drawn.
        // Palette text is copied from the caption drawn once; text blended into what lies under it (the stage's
        // ports) is blended afresh within the piece alone, from the lines the text drawing keeps rendered.
        XRect piece = r;
        if (clip) piece.Intersect(r, *clip);
        if (piece.IsEmpty()) return;
        XDrawPort* picture = port->GetDepth() == 8 ? CaptionPicture(r, dark) : nullptr;
        if (!picture) {
            DrawCaptionText(*port, r, dark, clip);
            return;
        }
        XRect from = piece;
        from.Offset(-r.left, -r.top);
        picture->XCopyBitsTransparent(port, from, piece);
    } else if (mBanner.kind == 1 && mPicture) {
        const XRect bounds = mPicture->GetBounds(short(0));
        XRect at(0, 0, bounds.Width(), bounds.Height());
        at.Offset(r.left + (r.Width() - at.Width()) / 2, r.top + (r.Height() - at.Height()) / 2);
        mPicture->DrawFilmstripImage(0, port, &at, clip, kTransparentIndex);
    }
}
