/*
 * Keeps the clothing items listed for one ball model, at most one per slot, and puts them on and
 * takes them off. Apart from copy construction, items enter through AddTo, which empties the slot
 * and appends a copy, whether they come from a body description, slot specs, another set or a pet
 * being dressed. Flat items save the paint they cover, so they come off in the reverse of the
 * order they went on; added items save none. mBallFlags marks the balls covered by worn flat items
 * and is written both here and by the items themselves.
 */
#include "Model/clothes/Clothing.h"

#include "Engine/files/XLibraryList.h"
#include "Model/balls/XGlomz.h"
#include "Model/description/Zavev.h"
#include "Model/description/ZavevCache.h"
#include "Model/script/ScriptSprite.h"
#include "Platform/Trace.h"

#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Balls on which a back sock would sit under long trousers.
bool SockUnderLongPants(int baseBall, bool cat)
{
    return cat ? (baseBall == 41 || baseBall == 42) : (baseBall == 36 || baseBall == 12);
}

bool IsBackSock(EClothType type) { return type == kClothSockBackL || type == kClothSockBackR; }

// The first candidate found in neither name wins: with a double quote in the file name and no
// single quote in either, both names go between single quotes. InitFromLnz takes the first
// non-blank character as the delimiter, so the choice needs no record of its own.
void WriteItemLine(std::ostream& out, const ClothingInfo& item)
{
    // Any delimiter reads back; pick one the names do not hold.
    char delimiter = '"';
    for (char c : {'"', '\'', '|', '#', '<', '`'}) {
        delimiter = c;
        if (!std::strchr(item.moduleName, c) && !std::strchr(item.fileName, c)) break;
    }
    out << ClothingInfo::GetTypeName(item.type) << ' ' << delimiter << item.moduleName << delimiter << ' ' << delimiter
        << item.fileName << delimiter << '\n';
}

} // namespace

Clothing::Clothing(ZavevCache& cache, ESpecies species)
{
    const char* const sections[2] = {"[Flat Clothing]", "[Add Clothing]"};
    for (int kind = 0; kind < 2; ++kind) {
        if (!cache.SetFilePosition(sections[kind])) continue;
        while (const char* text = cache.GetNextLine()) {
            // Loading the item reads other files; keep the line.
            const std::string line(text);
            std::unique_ptr<ClothingInfo> item;
            if (kind == 0)
                item = std::make_unique<FlatClothingInfo>();
            else
                item = std::make_unique<AddClothingInfo>();
            // Set by InitFromLnz only for a line whose module is "none". Such a line clears what
            // an earlier line put in the slot, in either list; a line that merely failed to load
            // leaves the slot alone.
            EClothType empty = kClothNone;
            if (item->InitFromLnz(line.c_str(), species, empty))
                AddTo(*item, nullptr);
            else if (empty > kClothNone)
                RemoveSlot(empty);
        }
    }
}

Clothing::Clothing(const Clothing& other) : mFlat(other.mFlat), mAdded(other.mAdded)
{
    // The copied items still carry the original's model, texture base and saved paint. Without
    // this reset, taking the copy off would undo clothing that the original is wearing.
    for (FlatClothingInfo& item : mFlat) item.ClearBeingWorn();
    for (AddClothingInfo& item : mAdded) item.ClearBeingWorn();
}

void Clothing::PutOnAll(XGlomz& model, bool deferUpdate)
{
    bool any = false;
    for (FlatClothingInfo& item : mFlat)
        if (!item.IsWorn()) {
            item.PutOn(model);
            any = true;
        }
    for (AddClothingInfo& item : mAdded)
        if (!item.IsWorn()) {
            item.PutOn(model);
            any = true;
        }
    // With nothing newly put on there is no change to report; with deferUpdate the caller has to
    // make this call.
    if (any && !deferUpdate) model.ClothesAddGlomzChanged();
}

XGlomz* Clothing::TakeOffAll()
{
    // Read before the loops, because TakeOff clears mWornOn.
    XGlomz* model = GetGlomzWornOn();
    bool any = false;
    // Last on, first off: an item saved what the ones before it painted.
    for (int i = mFlat.GetCount() - 1; i >= 0; --i)
        if (mFlat[i].IsWorn()) {
            mFlat[i].TakeOff();
            any = true;
        }
    for (int i = mAdded.GetCount() - 1; i >= 0; --i)
        if (mAdded[i].IsWorn()) {
            mAdded[i].TakeOff();
            any = true;
        }
    if (any && model) model->ClothesAddGlomzChanged();
    std::memset(mBallFlags, 0, sizeof mBallFlags);
    return model;
}

// Rebuilds the flags from the saved records of the worn flat items. This is needed after a single
// take-off, since DoTakeOff clears the flag of each ball it restores, even one that another item
// still covers. Items not put on have mParsedBalls at -1, and a saved record with ball -1 was
// never painted.
void Clothing::MarkClothedBalls()
{
    std::memset(mBallFlags, 0, sizeof mBallFlags);
    for (const FlatClothingInfo& item : mFlat) {
        if (item.mParsedBalls < 0) continue;
        for (const FlatBallRecord& saved : item.mSavedBalls)
            if (saved.ball >= 0 && saved.ball < XSpeciesInfo::kMaxBalls) mBallFlags[saved.ball] = 1;
    }
}

void Clothing::TakeOffFlat(int index)
{
    XGlomz* model = mFlat[index].mWornOn;
    if (!model) return;
    // With four worn items and index 1, items 3 and 2 come off, then 1; the reverse walk over
    // these indexes puts 2 and then 3 back. List order is thus kept, and each item saves afresh
    // the paint now beneath it.
    std::vector<int> later;
    for (int i = mFlat.GetCount() - 1; i > index; --i)
        if (mFlat[i].mWornOn == model) {
            mFlat[i].TakeOff();
            later.push_back(i);
        }
    mFlat[index].TakeOff();
    for (auto it = later.rbegin(); it != later.rend(); ++it) mFlat[*it].PutOn(*model);
    MarkClothedBalls();
}

void Clothing::RemoveFlat(int index)
{
    TakeOffFlat(index);
    mFlat.RemoveAt(index);
}

void Clothing::RemoveAdded(int index)
{
    // Added items hold no saved paint of the model, so the later ones need not come off first as
    // they do in TakeOffFlat.
    mAdded[index].TakeOff();
    mAdded.RemoveAt(index);
}

// The type may sit in either list, so both are searched. Stopping at the first match in each is
// enough because AddTo keeps one item to a slot. The model argument is not used: an item knows
// what it is worn on.
Clothing& Clothing::RemoveSlot(EClothType type, XGlomz*)
{
    for (int i = 0; i < mFlat.GetCount(); ++i)
        if (mFlat[i].type == type) {
            RemoveFlat(i);
            break;
        }
    for (int i = 0; i < mAdded.GetCount(); ++i)
        if (mAdded[i].type == type) {
            RemoveAdded(i);
            break;
        }
    return *this;
}

void Clothing::AddTo(const ClothingInfo& item, XGlomz* model)
{
    // A name outside the table names no slot: such an item cannot be kept one to a slot.
    if (!item.HasSlot()) {
        platform::Trace(platform::kTraceWarning, "#### WARNING: clothing '%s' has no slot of its own", item.fileName);
        return;
    }
    // The item may be one of this set's own, which emptying the slot destroys.
    const std::unique_ptr<ClothingInfo> kept(item.Clone());
    RemoveSlot(kept->type, model);
    // The item's class chooses the list. Appending puts a replacement at the end, so it goes on
    // after the items already there and its take-off comes first.
    ClothingInfo* copy = nullptr;
    if (const auto* flat = dynamic_cast<const FlatClothingInfo*>(kept.get()))
        copy = &mFlat.Append(*flat);
    else if (const auto* added = dynamic_cast<const AddClothingInfo*>(kept.get()))
        copy = &mAdded.Append(*added);
    if (!copy) return;
    // The copy is not worn on whatever the original is worn on.
    copy->ClearBeingWorn();
    // Without a model the item is only listed and waits for PutOnAll.
    if (model) copy->PutOn(*model);
}

void Clothing::AddTo(const Clothing& other)
{
    // Adding a set to itself would remove from and append to the lists while they are being
    // walked.
    if (&other == this) return;
    for (const FlatClothingInfo& item : other.mFlat) AddTo(item, nullptr);
    for (const AddClothingInfo& item : other.mAdded) AddTo(item, nullptr);
}

// Only the first listed item is asked, a flat one if there is one. The answer therefore stands for
// the whole set only while its items are worn together.
XGlomz* Clothing::GetGlomzWornOn() const
{
    if (mFlat.GetCount()) return mFlat[0].mWornOn;
    if (mAdded.GetCount()) return mAdded[0].mWornOn;
    return nullptr;
}

bool Clothing::IsBeingWorn(EClothType type) const
{
    for (const FlatClothingInfo& item : mFlat)
        if (item.type == type) return true;
    for (const AddClothingInfo& item : mAdded)
        if (item.type == type) return true;
    return false;
}

void Clothing::GetClothesSpecs(tlvector<ClothingSpec>& specs) const
{
    specs.Clear();
    for (const FlatClothingInfo& item : mFlat) specs.Append(static_cast<const ClothingSpec&>(item));
    for (const AddClothingInfo& item : mAdded) specs.Append(static_cast<const ClothingSpec&>(item));
}

void Clothing::GetSlotSpecs(ClothingSpec specs[kClothTypeCount]) const
{
    // Clearing first leaves blank specs for empty slots, which LoadFromSlotSpecs skips. Entry 0
    // stays blank because HasSlot starts at type 1.
    for (int type = 0; type < kClothTypeCount; ++type) specs[type].Clear();
    for (const FlatClothingInfo& item : mFlat)
        if (item.HasSlot()) specs[item.type] = item;
    for (const AddClothingInfo& item : mAdded)
        if (item.HasSlot()) specs[item.type] = item;
}

bool Clothing::LoadFromSlotSpecs(const ClothingSpec specs[kClothTypeCount], ESpecies species)
{
    // Items still worn come off first: dropped while worn, their balls and paint would stay on the model.
    TakeOffAll();
    mFlat.Free();
    mAdded.Free();
    bool all = true;
    for (int type = 1; type < kClothTypeCount; ++type) {
        // A spec without both names is an empty slot, not a failure. The slot an item lands in
        // comes from spec.type, not from its position in the array.
        const ClothingSpec& spec = specs[type];
        if (!spec.moduleName[0] || !spec.fileName[0]) continue;
        if (!LoadSlotSpec(spec, species)) {
            platform::Trace(platform::kTraceError, "#### ERROR: failed to open %s", spec.fileName);
            all = false;
        }
    }
    return all;
}

bool Clothing::LoadSlotSpec(const ClothingSpec& spec, ESpecies species)
{
    if (!spec.HasSlot()) return false;
    // The module has to stay open while the file is parsed. Being declared before the item, it is
    // also released after it.
    std::unique_ptr<XLibraryList> libs(ClothingInfo::OpenToyDLL(spec.moduleName));
    if (!libs) return false;
    std::unique_ptr<ClothingInfo> item(
        ClothingInfo::InitFromFile(spec.fileName, spec.moduleName, spec.type, species, libs.get()));
    if (!item) return false;
    AddTo(*item, nullptr);
    return true;
}

void Clothing::StreamOut(std::ostream& out) const
{
    if (mFlat.GetCount()) {
        // The same tag the constructor looks for; an empty list writes no section.
        out << "[Flat Clothing]\n";
        for (const FlatClothingInfo& item : mFlat) WriteItemLine(out, item);
    }
    if (mAdded.GetCount()) {
        out << "[Add Clothing]\n";
        for (const AddClothingInfo& item : mAdded) WriteItemLine(out, item);
    }
}

XPoint Clothing::PrepareForClothingEvent(ScriptSprite& sprite)
{
    XPoint point;
    if (XGlomz* model = sprite.GetGlomz())
        model->GetBallOffset(point, sprite.GetShownBallState(), sprite.GetDrawRect(), sprite.GetGlueBall(-1));
    return point;
}

void Clothing::FixupAfterClothingEvent(ScriptSprite& sprite, const XPoint& before)
{
    XGlomz* model = sprite.GetGlomz();
    if (!model) return;
    // The model must take in the changed clothes before the ball is measured again. If the glue
    // ball was at x 40 in the rectangle and is now at 43, the rectangle moves by -3.
    model->ClothesAddGlomzChanged();
    const XPoint now = PrepareForClothingEvent(sprite);
    XRect rect = sprite.GetDrawRect();
    rect.Offset(before - now);
    sprite.SetDrawRect(rect);
}

bool Clothing::PutOnNearestEmptySlot(ScriptSprite& pet, const tlvector<ClothingInfo*>& candidates, const XPoint& point)
{
    XGlomz* model = pet.GetGlomz();
    if (!model) return false;
    // The set does not change until AddTo below, so these hold for the whole search.
    const bool pantListed = IsBeingWorn(kClothPant), longListed = IsBeingWorn(kClothPantLong);
    const bool backSockListed = IsBeingWorn(kClothSockBackL) || IsBeingWorn(kClothSockBackR);
    const bool cat = pet.GetIsMauk();
    const XRect rect = pet.GetDrawRect();

    const ClothingInfo* best = nullptr;
    int bestDistance = 0;
    for (const ClothingInfo* candidate : candidates) {
        if (!candidate || !candidate->HasSlot() || IsBeingWorn(candidate->type)) continue;
        const EClothType type = candidate->type;
        // Short and long pants exclude each other: a listed Pant refuses Pant_Long, and a listed
        // Pant_Long refuses Pant.
        if ((type == kClothPantLong || longListed) && (type == kClothPant || pantListed)) continue;
        // Long pants are refused over any listed back sock, whereas a back sock is refused under
        // long pants only for the base balls named in SockUnderLongPants.
        if (type == kClothPantLong && backSockListed) continue;
        const int base = candidate->DoGetBaseBall();
        if (IsBackSock(type) && longListed && SockUnderLongPants(base, cat)) continue;
        const int distance = model->HitTestDistance(base, rect, pet.GetNextBallState(), point);
        // The strict comparison keeps the earlier candidate when two are equally near.
        if (!best || distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    if (!best) return false;
    // Measured before AddTo, which already alters the model.
    const XPoint before = PrepareForClothingEvent(pet);
    AddTo(*best, model);
    FixupAfterClothingEvent(pet, before);
    return true;
}

bool Clothing::RemoveItemFromPet(ScriptSprite& pet, int ball, ClothingSpec& removed)
{
    removed.Clear();
    if (!GetGlomzWornOn()) return false;
    XGlomz* model = pet.GetGlomz();
    const Zavev* z = model ? model->GetZavev() : nullptr;
    if (!z) return false;
    // The area decides which list is searched: extra balls belong to added items, the rest to flat
    // ones. An extra ball that no worn added item owns ends the search without trying the flat
    // items.
    const int area = z->GetBodyArea(ball);
    if (area == kAreaExtra || area == kAreaExtraHead) {
        for (int i = mAdded.GetCount() - 1; i >= 0; --i) {
            if (mAdded[i].mWornOn != model || !mAdded[i].HasThisBall(ball)) continue;
            const XPoint before = PrepareForClothingEvent(pet);
            // The spec is copied out before RemoveAdded destroys the item.
            removed = mAdded[i];
            RemoveAdded(i);
            FixupAfterClothingEvent(pet, before);
            return true;
        }
        return false;
    }
    if (!IsBallClothed(ball)) return false;
    // Searched from the end, since the flat item put on last is the one whose paint shows on a
    // shared ball.
    for (int i = mFlat.GetCount() - 1; i >= 0; --i) {
        if (mFlat[i].mWornOn != model || !mFlat[i].HasThisBall(ball)) continue;
        const XPoint before = PrepareForClothingEvent(pet);
        removed = mFlat[i];
        RemoveFlat(i);
        FixupAfterClothingEvent(pet, before);
        return true;
    }
    return false;
}
