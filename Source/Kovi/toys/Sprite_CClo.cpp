/*
 * Runs a shelf of clothes that builds a new toy when an item is pressed and swallows clothes put
 * back on it. LoadClotData fills the parallel lists mItems, mNewMarks and mItemArt, and ItemAt
 * maps a visible slot to an index in them through mScrollColumn. FixRects places slots and
 * buttons, RunClicks turns presses into TakeItem and Scroll, and RunAlways counts emptied slots
 * down until they show their item again. Drawing uses a composed picture that is rebuilt when the
 * shelves change. InitCClo has to come first, as it creates the art and the host.
 */
#include "Kovi/toys/Sprite_CClo.h"

#include "Engine/core/XApex.h"
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/files/CDataFile.h"
#include "Engine/files/XLibraryList.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/files/xdownload.h"
#include "Engine/stage/XCursor.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/toys/ToySprite.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/DownloadInfo.h"
#include "Kovi/world/Match.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Trace.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

XTSmartPtr<Sprite_CClo> g_Closet;

constexpr EType kClosetType = 4;
constexpr const char* kClosetButtonArt[Sprite_CClo::eButtons] = {"ButtA", "ButtB"};
// Catalogue flag bits of an item: 2 offered, 1 not to be marked new.
constexpr uint32_t kOfferedFlag = 2;
constexpr uint32_t kNotNewFlag = 1;
// The lowest scroll column: two columns of empty shelf to the left of the first item.
constexpr int kFirstColumn = 2 - Sprite_CClo::kColumns;
// Items stand this far above their slot's bottom on every row.
constexpr int kStandAbove = 10;

using buttonhistory::NewPress, buttonhistory::NewRelease;

// Answers null both when the module throws and when it builds something other than a filmstrip;
// the error is cleared so that one bad item does not stop the rest from loading. The caller owns
// the result.
Kovi5Filmstrip* BuildArt(const LoadInfo& info)
{
    XDownload* built = nullptr;
    try {
        built = XDownload::DLLNew(kLoadTypeFilmstrip, info.DName, info.itemNumber);
    } catch (ErrorType) {
        XApex::ClearError();
        return nullptr;
    }
    auto* art = dynamic_cast<Kovi5Filmstrip*>(built);
    if (!art) delete built;
    return art;
}

} // namespace

Sprite_CClo* Get_g_Closet() { return g_Closet.get(); }

Sprite_CClo::Sprite_CClo() { XOpaquePainter::Register(this, this); }

Sprite_CClo::~Sprite_CClo()
{
    // The painter registration ends before anything it draws from is freed, and mArt goes before
    // mLibs because it was constructed with that list.
    XOpaquePainter::Unregister(this);
    KillClotData();
    delete mArt;
    delete mLibs;
}

void Sprite_CClo::InitCClo(int16_t id, const XLibraryList* libs)
{
    // The closet keeps its own clone and deletes it in the destructor, so the caller's list is not
    // tied to the closet's life.
    mLibs = libs ? libs->Clone() : nullptr;
    InitVrelSprite(LoadInfo(id, "Salon"), kClosetType);
    SetAdjValue(EAdj(6), 9);
    SetAdjValue(EAdj(7), 12);
    SetAdjValue(EAdj(8), 100);
    SetAdjValue(EAdj(9), 100);
    SetAdjValue(EAdj(10), 100);
    // Scenery: it stays where the scene put it, behind the pets, and is not saved with the scene.
    SetPhysical(false);
    SetSaveable(false);
    SetGrabable(false);
    SetDepth(-40000);
    mArt = new Kovi5Filmstrip(mLibs);
    try {
        mArt->LoadFilmstrip(kArt);
    } catch (ErrorType) {
        platform::Trace(platform::kTraceWarning, "the clothes closet has no art %s", kArt);
        // The closet still joins the scene without its art. FixRects then leaves the shelf and
        // button rectangles empty, so it shows nothing and takes neither presses nor drops.
        XApex::ClearError();
    }
    if (mArt->IsLoaded()) {
        const int size = mArt->GetCommentIndex("SizeA");
        if (size >= 0) {
            mArt->JumpCut(short(size));
            SetDrawRect(mArt->GetBounds("SizeA"));
        }
    }
    XSoundInit(Sprite_Case::kSoundList);
    g_Oberon.AddVrel(*this);
    InitHost(eOpenShut, false, 0);
    g_Closet = this;
    FixRects(false);
}

int Sprite_CClo::ItemAt(int slot) const
{
    if (slot < 0 || slot >= kSlots) return -1;
    // Slots run down each column before moving right. With three rows, scroll column 2 and slot 4
    // give item 10; scroll column -1 and slot 1 give -2, an empty place left of the first item.
    const int index = mScrollColumn * kRows + slot;
    return index >= 0 && index < int(mItems.size()) ? index : -1;
}

// ---- the shelves' contents ----

std::vector<std::string> Sprite_CClo::ParseNames(int32_t count, const uint8_t* bytes, size_t size)
{
    std::vector<std::string> names;
    // The block must be exactly count records of kNameSize bytes; anything else yields no names
    // rather than a partial list.
    if (!bytes || count <= 0 || count > kMaxNames || size != size_t(count) * kNameSize) return names;
    for (int i = 0; i < count; ++i) {
        const char* name = reinterpret_cast<const char*>(bytes) + size_t(i) * kNameSize;
        // The length is capped at kNameSize - 1, so a record without a terminator cannot run on
        // into the next one.
        names.emplace_back(name, strnlen(name, kNameSize - 1));
    }
    return names;
}

std::vector<std::string> Sprite_CClo::ReadStoredNames()
{
    const int count = g_DataFile.GetInstTLInt(kListSizeKey, 0);
    if (count <= 0) return {};
    // The stored count is checked before it sizes the buffer, so a damaged value cannot cause a
    // huge allocation.
    if (count > kMaxNames) {
        platform::Trace(platform::kTraceWarning, "\"%s\" is %d; the closet's stored names are not read", kListSizeKey,
                        count);
        return {};
    }
    std::vector<uint8_t> bytes(size_t(count) * kNameSize);
    // Exactly N names: a value of any other length is not ours.
    if (!g_DataFile.GetInstData(kNameInfoKey, bytes.data(), bytes.size(), CDataFile::kTypeBinary)) return {};
    return ParseNames(count, bytes.data(), bytes.size());
}

void Sprite_CClo::WriteNames() const
{
    // An empty list removes both entries. The count and the name block are written or removed
    // together, since ReadStoredNames accepts the block only at the length the count implies.
    if (mNames.empty()) {
        g_DataFile.DelInstData(kListSizeKey);
        g_DataFile.DelInstData(kNameInfoKey);
        return;
    }
    const size_t count = std::min(mNames.size(), size_t(kMaxNames));
    std::vector<char> bytes(count * kNameSize, 0);
    // The buffer starts zeroed, and snprintf cuts a long name and ends it with a terminator, which
    // gives the fixed records ParseNames expects.
    for (size_t i = 0; i < count; ++i)
        std::snprintf(bytes.data() + i * kNameSize, kNameSize, "%s", mNames[i].c_str());
    g_DataFile.SetInstTLInt(kListSizeKey, int(count));
    g_DataFile.SetInstData(kNameInfoKey, bytes.data(), bytes.size(), CDataFile::kTypeBinary);
}

void Sprite_CClo::KillClotData()
{
    // Raising the generation makes ShelvesPicture compose again, even if the new lists happen to
    // fill the same slots. The three lists share one index and must be emptied together; only
    // mItemArt holds pointers to free.
    ++mItemsGeneration;
    mItems.clear();
    mNewMarks.clear();
    for (Kovi5Filmstrip* art : mItemArt) delete art;
    mItemArt.clear();
}

void Sprite_CClo::LoadClotData()
{
    if (XCursor::theirCursor) XCursor::theirCursor->JumpCutToCursor(XCursor::kWait);
    mNames = ReadStoredNames();
    // These point into the download catalogue, so it must not change until the items have been
    // copied below.
    std::vector<const LoadInfo*> known, fresh;
    for (const LoadInfo& info : DownloadInfo::s_DownloadedToyz) {
        if (!(info.flags & kOfferedFlag) || !info.IsClothingSpec()) continue;
        const bool isKnown = std::any_of(mNames.begin(), mNames.end(), [&](const std::string& name) {
            return std::strncmp(name.c_str(), info.name, kNameSize) == 0;
        });
        (isKnown ? known : fresh).push_back(&info);
    }
    KillClotData();
    // New items go in the middle, between the two halves of the known ones. With 5 known and 2
    // new, three known come first, then the 2 new, then the last 2 known.
    const size_t firstHalf = (known.size() + 1) / 2;
    for (size_t i = 0; i < firstHalf; ++i) {
        mItems.push_back(*known[i]);
        mNewMarks.push_back(0);
    }
    for (const LoadInfo* info : fresh) {
        mItems.push_back(*info);
        mNewMarks.push_back((info->flags & kNotNewFlag) ? 0 : 1);
        // A new name is remembered at once, so the next load counts the item as known. Once the
        // list holds kMaxNames, further items still appear but are not remembered.
        if (int(mNames.size()) < kMaxNames) mNames.emplace_back(info->name, strnlen(info->name, kNameSize - 1));
    }
    for (size_t i = firstHalf; i < known.size(); ++i) {
        mItems.push_back(*known[i]);
        mNewMarks.push_back(0);
    }
    WriteNames();
    // A null is stored for an item whose art failed, which keeps the art at the same index as its
    // item.
    for (const LoadInfo& info : mItems) mItemArt.push_back(BuildArt(info));
    ++mItemsGeneration;
    // Starts the view around the middle of the list, where the new items were put. With 40 items,
    // four rows and six columns it is 10 / 2 - 3 = 2. A short list can give a negative column,
    // which ItemAt treats as empty shelf.
    mScrollColumn = (int(mItems.size()) / kRows) / 2 - kColumns / 2;
    if (CShlGlobals* g = Get_ShlGlobals()) g->mCursorJumpCutRequest = true;
}

// ---- layout and drawing ----

void Sprite_CClo::FixRects(bool force)
{
    const XRect here = GetDrawRect();
    // Called on each update, so it returns early unless the closet has moved or no shelf has been
    // laid out yet.
    if (!force && here == mLaidOutFor && !mShelf.IsEmpty()) return;
    mLaidOutFor = here;
    if (!mArt || !mArt->IsLoaded()) return;
    // The art places its parts on the stage; the closet may since have moved.
    mCloset = mArt->GetBounds("SizeA");
    // If the art puts the closet at left 40 and it now stands at 100, every part taken from the
    // art shifts right by 60.
    const XPoint moved(here.left - mCloset.left, here.top - mCloset.top);
    mCloset.Offset(moved);
    mShelf = mArt->GetBounds("ToysA");
    mShelf.Offset(moved);
    // The shelf's width is shared among one column fewer than there are, because the outer columns
    // hang over its edges by about half. With seven columns on a shelf 300 wide starting at 0, a
    // column is 51 wide, column 0 spans -27 to 24 and column 6 spans 279 to 330. Adding 1 makes up
    // for the remainder lost in the division.
    mColumnWidth = mShelf.Width() / (kColumns - 1) + 1;
    mRowHeight = mShelf.Height() / kRows + 1;
    for (int k = 0; k < kSlots; ++k) {
        const int c = k / kRows, r = k % kRows;
        XRect& slot = mSlotRects[k];
        slot.left = mShelf.left + c * mColumnWidth - mColumnWidth / 2 - 2;
        slot.right = mShelf.left + (c + 1) * mColumnWidth - mColumnWidth / 2 - 2;
        slot.top = mShelf.top + r * mRowHeight;
        slot.bottom = slot.top + mRowHeight;
    }
    for (int b = 0; b < eButtons; ++b) {
        // A button missing from the art gets an empty rectangle, which both Draw and RunClicks
        // skip.
        XRect r = mArt->GetCommentIndex(kClosetButtonArt[b]) >= 0 ? mArt->GetBounds(kClosetButtonArt[b]) : XRect();
        if (!r.IsEmpty()) r.Offset(moved);
        mButtons[b].rect = r;
    }
}

// Yields the closet's body first and then the visible items, with their places on the stage. The
// composed picture and the direct drawing both use it, so they cannot differ in content or order.
template <class F>
void Sprite_CClo::ForEachShelfPicture(F&& draw) const
{
    if (mArt && mArt->IsLoaded()) {
        const int body = mArt->GetCommentIndex("SizeA");
        if (body >= 0) draw(*mArt, short(body), GetDrawRect());
    }
    for (int k = 0; k < kSlots; ++k) {
        const int i = ItemAt(k);
        // A slot still counting down after its item was taken is left bare.
        if (i < 0 || mCountdown[k] != 0) continue;
        Kovi5Filmstrip* art = mItemArt[size_t(i)];
        const int first = art && art->IsLoaded() ? art->GetCommentIndex("AwayA") : -1;
        if (first < 0) continue;
        // One picture per shelf row.
        const short frame = short(first + k % kRows);
        if (frame >= art->GetNumFrames()) continue;
        const XRect b = art->GetBounds(frame);
        const XRect& slot = mSlotRects[k];
        XRect at(0, 0, b.Width(), b.Height());
        // The picture is centred across its slot and stands on a line above the slot's bottom:
        // with the bottom at 200, a picture 60 tall spans 130 to 190.
        at.Offset(slot.GetCenter().x - b.Width() / 2, slot.bottom - kStandAbove - b.Height());
        draw(*art, frame, at);
    }
}

XDrawPort* Sprite_CClo::ShelvesPicture()
{
    // Holds what the composed picture depends on. Anything new that alters the shelves' look must
    // be added here or raise mItemsGeneration, or the old picture stays up.
    ShelvesState now;
    now.column = mScrollColumn;
    now.generation = mItemsGeneration;
    now.at = GetDrawRect();
    for (int k = 0; k < kSlots; ++k)
        if (ItemAt(k) >= 0 && mCountdown[k] == 0) now.shown |= 1u << k;
    if (mShelvesComposed && now == mShelvesState) return mShelves.get();
    // Set before composing, so a failed attempt is remembered as well: null is answered without
    // new work until the state changes.
    mShelvesComposed = true;
    mShelvesState = now;
    mShelves.reset();
    mShelvesCover.clear();
    mShelvesHoles.clear();
    XRect all;
    bool any = false;
    ForEachShelfPicture([&](Kovi5Filmstrip&, short, const XRect& at) {
        if (at.IsEmpty()) return;
        // Starting from the first picture keeps the default rectangle out of the union.
        if (!any) all = at;
        all.Union(at);
        any = true;
    });
    if (!any) return nullptr;
    // Composed twice, over black and over white: a pixel alike in both covers the wall, one left black and
    // white is not drawn at all. Any other mixes with the wall, and then the closet is drawn from its art.
    XRect size(0, 0, all.Width(), all.Height());
    auto overBlack = std::make_unique<XDrawPort>(), overWhite = std::make_unique<XDrawPort>();
    try {
        overBlack->XInitPort(&size, 24, false, true, false);
        overWhite->XInitPort(&size, 24, false, true, false);
    } catch (ErrorType) {
        XApex::ClearError();
        return nullptr;
    }
    if (!overBlack->GetBits() || !overWhite->GetBits()) return nullptr;
    std::memset(overWhite->GetBits(), 0xff, size_t(overWhite->GetByteSize()));
    for (XDrawPort* port : {overBlack.get(), overWhite.get()}) {
        // The origin lets the pictures be drawn at their stage coordinates into a port only as
        // large as their union.
        port->SetOrigin(-all.left, -all.top);
        ForEachShelfPicture([&](Kovi5Filmstrip& art, short frame, const XRect& at) {
            XRect where = at;
            art.DrawFilmstripImage(frame, port, &where, nullptr);
        });
    }
    const int rowBytes = overBlack->GetRowBytes(), height = size.bottom;
    std::vector<XRect> cover, holes;
    for (int y = 0; y < height; ++y) {
        // Rows lie bottom up in memory, so in a picture 100 high row 0 on the stage is row 99 of
        // the bits.
        const uint8_t* black = overBlack->GetBits() + size_t(height - 1 - y) * size_t(rowBytes);
        const uint8_t* white = overWhite->GetBits() + size_t(height - 1 - y) * size_t(rowBytes);
        // 1 covers the wall, 0 not drawn, -1 mixed with the wall.
        auto kind = [&](int x) {
            const uint8_t *b = black + 3 * x, *w = white + 3 * x;
            if (std::memcmp(b, w, 3) == 0) return 1;
            // A pixel of 10, 20, 30 in both ports is solid. One that reads 64 over black and 191
            // over white lets the wall through and counts as mixed.
            return b[0] == 0 && b[1] == 0 && b[2] == 0 && w[0] == 0xff && w[1] == 0xff && w[2] == 0xff ? 0 : -1;
        };
        for (int x = 0; x < size.right;) {
            const int covers = kind(x);
            // A single mixed pixel gives up the whole picture, since copying it would fix the
            // wall's share to black.
            if (covers < 0) return nullptr;
            int end = x + 1;
            while (end < size.right && kind(end) == covers) ++end;
            const XRect run(all.left + x, all.top + y, all.left + end, all.top + y + 1);
            std::vector<XRect>& into = covers ? cover : holes;
            // A run under the same run of the row above makes that rectangle one row taller.
            auto above = std::find_if(into.rbegin(), into.rend(), [&](const XRect& r) {
                return r.bottom == run.top && r.left == run.left && r.right == run.right;
            });
            if (above != into.rend())
                above->bottom = run.bottom;
            else
                into.push_back(run);
            x = end;
        }
    }
    // The undrawn pixels of this port are plain black, so callers may copy only the rectangles in
    // mShelvesCover.
    mShelves = std::move(overBlack);
    mShelvesCover = std::move(cover);
    mShelvesHoles = std::move(holes);
    mShelvesBounds = all;
    return mShelves.get();
}

bool Sprite_CClo::GetOpaqueArea(int depth, XRect& bounds, const std::vector<XRect>*& holes)
{
    if (depth != 24 || !ShelvesPicture()) return false;
    bounds = mShelvesBounds;
    // The caller receives a pointer to the closet's own list, which the next recomposition
    // replaces; it must not be kept.
    holes = &mShelvesHoles;
    return true;
}

void Sprite_CClo::Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e)
{
    if (!port) return;
    VrelSprite::Draw(clip, where, port, e);
    // The body and the items change only when the shelves do; the stage asks for them every frame the hand or a
    // pet passes, so they are copied from their composed picture rather than drawn from their art again.
    XDrawPort* shelves = port->GetDepth() == 24 ? ShelvesPicture() : nullptr;
    if (shelves) {
        for (const XRect& r : mShelvesCover) {
            XRect piece = r;
            if (clip) piece.Intersect(r, *clip);
            // Source and target rectangles are the same because the composed port's origin was set
            // to stage coordinates.
            if (!piece.IsEmpty()) shelves->XCopyBits(port, piece, piece);
        }
    } else {
        ForEachShelfPicture([&](Kovi5Filmstrip& art, short frame, const XRect& at) {
            XRect place = at;
            art.DrawFilmstripImage(frame, port, &place, clip);
        });
    }
    if (!mArt || !mArt->IsLoaded()) return;
    for (int b = 0; b < eButtons; ++b) {
        const int first = mArt->GetCommentIndex(kClosetButtonArt[b]);
        if (first < 0 || mButtons[b].rect.IsEmpty()) continue;
        XRect at = mButtons[b].rect;
        // The offset is 0 for the idle frame and 1 for the pressed one directly after it.
        mArt->DrawFilmstripImage(short(first + mButtons[b].offset), port, &at, clip);
    }
}

// ---- the frame ----

void Sprite_CClo::TakeItem(int slot)
{
    const int i = ItemAt(slot);
    CShlGlobals* g = Get_ShlGlobals();
    if (i < 0 || !g) return;
    const LoadInfo info = mItems[size_t(i)];
    XDownload* built = XDownload::DLLNew(kLoadTypeToy, info.DName, info.itemNumber);
    auto* item = dynamic_cast<ToySprite*>(built);
    if (!item) {
        // An item its module cannot build is not handed out.
        delete built;
        return;
    }
    item->InitToy(true, nullptr);
    if (item->GetBanners().GetCount() > 0) BannerAble::s_BEvent = item->GetBanners()[0];
    item->SetDrawPoint(g->mCursorHistory[0]);
    if (VrelSprite* cursor = VrelSprite::s_CursorSprite.get()) item->SetGrabbing(cursor, nullptr);
    item->PlayFoleySound(0, -1);
    if (XCursor* hand = XCursor::theirCursor) {
        hand->JumpCutToCursor(0);
        hand->PushTransitionToNeutral(item->GetGrabCurs());
    }
    g_Oberon.MoveVrelToHost(*item, *this, -1);
    g_Oberon.MoveVrelToHere(*item, -1);
    g->mClickCountdown = 10;
    // The item stays in mItems, so the shelf never runs out: the slot is only hidden until its
    // countdown ends.
    mCountdown[slot] = kRefillFrames;
    mNewMarks[size_t(i)] = 0;
    SetDirty(true);
}

void Sprite_CClo::Scroll(int step)
{
    // The last column keeps at least one full column of items in view: ten items in two rows allow
    // columns up to 4. At either end the call returns without a sound.
    const int last = int(mItems.size()) / kRows - 1;
    int column = mScrollColumn;
    if (step < 0 && column > kFirstColumn) --column;
    if (step > 0 && column < last) ++column;
    if (column == mScrollColumn) return;
    mScrollColumn = column;
    PlaySoundIndex(0, false, 100, 0, 0);
    // Countdowns belong to slots, not items, so after a scroll they would hide the wrong items.
    std::fill(std::begin(mCountdown), std::end(mCountdown), 0);
    SetDirty(true);
}

void Sprite_CClo::ReleaseButtons()
{
    for (Button& b : mButtons)
        if (b.state == 1) {
            b.state = b.offset = 0;
            b.leftWhileHeld = false;
            Redraw(b);
        }
}

void Sprite_CClo::RunClicks()
{
    VrelSprite::RunClicks();
    CShlGlobals* g = Get_ShlGlobals();
    if (!g) return;
    // The released state lasts from the release until the next call.
    for (Button& b : mButtons)
        if (b.state == 2) b.state = 0;
    const VrelSprite* stop = s_UserStop;
    // While the user holds something, or another sprite has the user's attention, a held button is
    // let go so that it does not go on scrolling.
    if (s_UserGrab || (stop && stop != this)) {
        ReleaseButtons();
        return;
    }
    const XPoint at = g->mCursorHistory[0];
    if (NewPress(*g)) {
        // The outer slots reach past the shelf, so the shelf is tested first and their overhanging
        // parts do not answer.
        if (mShelf.Contains(at))
            for (int k = 0; k < kSlots; ++k)
                if (mSlotRects[k].Contains(at) && mCountdown[k] == 0 && ItemAt(k) >= 0) {
                    TakeItem(k);
                    break;
                }
        for (Button& b : mButtons) {
            if (!b.rect.IsEmpty() && b.rect.Contains(at)) {
                g->mClickCountdown = 10;
                b.state = 1;
                b.offset = 1;
                b.leftWhileHeld = false;
                // Restarting the count makes the first step come in this same call.
                mRepeat = 0;
                Redraw(b);
            } else if (b.state == 1) {
                b.state = b.offset = 0;
                Redraw(b);
            }
        }
    } else if (NewRelease(*g)) {
        for (Button& b : mButtons)
            if (b.state == 1) {
                b.state = b.rect.Contains(at) ? 2 : 0;
                b.offset = 0;
                b.leftWhileHeld = false;
                Redraw(b);
            }
    }
    // A held button shows unpressed while the pointer is off it; it keeps stepping all the same.
    for (Button& b : mButtons) {
        if (b.state != 1) continue;
        const bool off = !b.rect.Contains(at);
        if (off != b.leftWhileHeld) {
            b.leftWhileHeld = off;
            b.offset = off ? 0 : 1;
            Redraw(b);
        }
    }
    const bool left = mButtons[eScrollLeft].state == 1, right = mButtons[eScrollRight].state == 1;
    if (left || right) {
        // A held button steps on calls 1, 5, 9 and so on, so nine calls scroll three columns.
        if (mRepeat % 4 == 0) {
            if (left) Scroll(-1);
            if (right) Scroll(+1);
        }
        ++mRepeat;
    }
}

void Sprite_CClo::RunAlways()
{
    VrelSprite::RunAlways();
    // A requested refill is carried out here, before the countdowns run. They are cleared first
    // because the slots are about to hold other items.
    if (mRefill) {
        mRefill = false;
        std::fill(std::begin(mCountdown), std::end(mCountdown), 0);
        KillClotData();
        LoadClotData();
        SetDirty(true);
    }
    for (int& countdown : mCountdown) {
        // The sound and the redraw come in the call that takes the countdown from 1 to 0, just as
        // the item becomes visible again.
        if (countdown == 1) {
            PlaySoundIndex(1, false, 100, 0, 0);
            SetDirty(true);
        }
        if (countdown > 0) --countdown;
    }
}

void Sprite_CClo::RunUpdate()
{
    VrelSprite::RunUpdate();
    FixRects(false);
}

// ---- taking clothes back ----

EDrop Sprite_CClo::GetDropTest(const VrelSprite& dropped) const
{
    const CShlGlobals* g = Get_ShlGlobals();
    // Without the globals the pointer is put far outside any shelf, so only the sprite's own point
    // counts.
    const XPoint pointer = g ? g->mCursorHistory[0] : XPoint(INT32_MIN, INT32_MIN);
    auto& sprite = const_cast<VrelSprite&>(dropped);
    if (!mShelf.Contains(sprite.GetDrawPoint()) && !mShelf.Contains(pointer)) return eDropNo;
    // Something holding a pet is not taken. Other sprites qualify if they can go in the case or
    // are not saved with the scene.
    if ((sprite.GetCaseable() || !sprite.GetSaveable()) && !sprite.GetContainsPet()) return eDropTake;
    return dynamic_cast<Area*>(GetInHost()) ? eDropRefuse : eDropNo;
}

bool Sprite_CClo::MoveVrelInside(VrelSprite& sprite, VrelSprite* from)
{
    // Clothes are not kept as contents: their class is noted once in mTakenBack and the sprite is
    // marked for deletion, which leaves it usable for the sound below. Anything else is turned
    // away with false.
    if (!sprite.GetIsClot()) return false;
    const uint16_t classID = sprite.GetClassID();
    if (std::find(mTakenBack.begin(), mTakenBack.end(), classID) == mTakenBack.end()) mTakenBack.push_back(classID);
    sprite.SetShouldIBeDeleted(true);
    if (from) sprite.PlayFoleySound(1, -1);
    return true;
}

void Sprite_CClo::NukeClot()
{
    Area* area = g_Oberon.GetCurrentArea();
    if (!area) return;
    // The clothes are gathered before being handled. Passing null as the source takes them back
    // without the sound.
    tlvector<VrelSprite*> clothes;
    area->GetHostList(clothes, ClotMatch(), kHostClearFirst);
    for (VrelSprite* sprite : clothes)
        if (sprite) MoveVrelInside(*sprite, nullptr);
}
