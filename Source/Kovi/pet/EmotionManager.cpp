/*
 * Keeps a pet's feelings in a table of 30 entries, the live ones packed at the front, so a search
 * may stop at the first kind of -1. InitEmotions comes first: it sets the owner, without which
 * nothing is dispatched or printed. AddEmotion then merges or stores feelings, and UpdateEmotions,
 * called once a frame, hands them to the owner's DispatchEmotions. UpdateEmotions lowers no
 * strength itself; it removes an entry found at 0 or less.
 */
#include "Kovi/pet/EmotionManager.h"

#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/pet/WatchWindow.h"
#include "Platform/Trace.h"

#include <algorithm>

const char* const g_EmotionNames[kEmotionKindEnd] = {"NOTANEMOTIONNAME", "happy", "sad",      "gratitude",
                                                      "anger",            "crave", "fear",     "generous",
                                                      "jealous",          "pride", "shame"};

EmotionToken::EmotionToken(int kind, int strength, XTSmartPtr<VrelSprite> sprite1, XTSmartPtr<VrelSprite> sprite2)
    : InteractionToken(kind, sprite1, sprite2), strength(strength)
{
}

void EmotionToken::Initialize()
{
    InteractionToken::Initialize();
    handled = 0;
    strength = 0;
}

EmotionManager::EmotionManager()
{
    // The table has its full size from the start, so any index below kEntries can be used without
    // asking for the count.
    mTable.SetCapacity(kEntries);
    mTable.SetSize(kEntries);
}

EmotionManager::~EmotionManager() = default;

void EmotionManager::InitEmotions(CharacterSprite* owner)
{
    // An owner that is not a pet becomes null here.
    mOwner = dynamic_cast<PetSprite*>(owner);
    mCountdown = kFirstPass;
    mTable.Clear();
    mTable.SetSize(kEntries);
    PrintOutEmotions();
}

void EmotionManager::UpdateEmotions()
{
    // Counting down from 40, the first pass comes on the 40th call and later ones on every 20th.
    if (--mCountdown >= 1) return;
    mCountdown = kPassInterval;
    // The index moves on after a deletion too: the entry that slides into place i waits for the next pass.
    for (int i = 0; i < kEntries && mTable[i].kind != -1; ++i) {
        if (mTable[i].strength > 0) {
            if (mOwner) mOwner->DispatchEmotions(mTable[i]);
        } else {
            // With spent entries at 2 and 3, this pass removes the first and the other, now at 2,
            // goes 20 frames later.
            DeleteEmotion(i);
        }
    }
    PrintOutEmotions();
}

void EmotionManager::ClearEmotion(int index)
{
    if (index >= 0 && index < kEntries) mTable[index].Initialize();
}

void EmotionManager::CopyEmotion(int from, int to)
{
    if (from < 0 || from >= kEntries || to < 0 || to >= kEntries) return;
    mTable[to] = mTable[from];
}

void EmotionManager::AddEmotion(const EmotionToken& token)
{
    if (!token.GetSprite1() || !token.GetSprite2()) return;
    for (int i = 0; i < kEntries; ++i) {
        EmotionToken& entry = mTable[i];
        if (entry.kind == -1) {
            // Being on a ledge stops only new feelings; one already in the table has been merged
            // before this point.
            if (mOwner && mOwner->GetPetCurrentState1(mOwner) == eStateBeOnLedge) return;
            entry = token;
            // The copied token may carry a mark from elsewhere; the reaction has to see this entry
            // as new.
            entry.handled = 0;
            PrintOutEmotions();
            return;
        }
        if (entry.kind == token.kind && entry.GetSprite1() == token.GetSprite1() &&
            entry.GetSprite2() == token.GetSprite2()) {
            // Strengths do not add up: 40 on top of 70 leaves 70, and 90 makes it 90.
            entry.strength = std::max(entry.strength, token.strength);
            return;
        }
    }
    const char* label = mOwner ? mOwner->GetEmotionStringName(token.kind) : "";
    platform::Trace(platform::kTraceWarning | platform::kTraceBehaviour,
                    "## WARNING: Cannot add emotion %s, list is full!!", label);
}

void EmotionManager::DeleteEmotion(int index)
{
    if (index < 0 || index >= kEntries) return;
    // After the shift the last two places hold the same feeling, so the last one is blanked.
    for (int i = index; i + 1 < kEntries; ++i) mTable[i] = mTable[i + 1];
    mTable[kEntries - 1].Initialize();
    PrintOutEmotions();
}

int EmotionManager::GetEmotionValueTowardsSprite(int kind, VrelSprite* sprite)
{
    for (int i = 0; i < kEntries && mTable[i].kind != -1; ++i)
        if (mTable[i].kind == kind && mTable[i].GetSprite1() == sprite) return mTable[i].strength;
    return 0;
}

void EmotionManager::PrintOutEmotions()
{
    WatchWindow* window = mOwner ? mOwner->GetEmotionWatchWindow() : nullptr;
    if (!window) return;
    const KoviInfo* record = mOwner->GetKoviInfo();
    const LoadInfo& own = mOwner->GetLoadInfo();
    window->SetLine(0, "%s: %s %d", own.name, record && record->isFemale ? "female" : "male", int(own.id));
    auto name = [](const VrelSprite* sprite) { return sprite ? sprite->GetLoadInfo().name : ""; };
    // Entry i stands on line i + 1, below the pet's own line; empty entries write blanks over what
    // stood there.
    for (int i = 0; i < kEntries; ++i) {
        const EmotionToken& e = mTable[i];
        if (e.kind == -1)
            window->SetLine(i + 1, "%41s", "");
        else
            window->SetLine(i + 1, "%d: %s of %d of %s from %s", i, mOwner->GetEmotionStringName(e.kind), e.strength,
                            name(e.GetSprite1()), name(e.GetSprite2()));
    }
}

// Entries whose sprite a weak pointer has already nulled are left to run out.
void EmotionManager::DeleteAllEmotionsWithSprite(VrelSprite* sprite)
{
    if (!sprite) return;
    for (int i = 0; i < kEntries && mTable[i].kind != -1;) {
        if (mTable[i].GetSprite1() == sprite || mTable[i].GetSprite2() == sprite) {
            DeleteEmotion(i);
            // Another entry has moved into place i, so i must not advance; each deletion shortens
            // the live run, so the restarts end.
            i = 0;
        } else {
            ++i;
        }
    }
}

int EmotionManager::GetLiveCount() const
{
    int n = 0;
    while (n < kEntries && mTable[n].kind != -1) ++n;
    return n;
}
