// Clothing items and the Salon's closet on our real content: our collar module, our dog and cat, the closet's art.
#include "../behaviour/states/ScenarioSupport.h"
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/files/CDataFile.h"
#include "Engine/files/XLibraryList.h"
#include "Engine/files/xdownload.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/EventToken.h"
#include "Kovi/toys/Sprite_CClo.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/toys/Sprite_Clot.h"
#include "Kovi/world/CursorSprite.h"
#include "Kovi/world/DownloadInfo.h"
#include "Kovi/world/Match.h"
#include "Model/balls/XGlomz.h"
#include "Model/clothes/Clothing.h"
#include "Model/description/Zavev.h"
#include "Model/clothes/ClothingInfo.h"
#include "Engine/files/ModuleExports.h"
#include "Platform/Module.h"
#include "Support/GoldenPicture.h"
#include "Support/RenderTestSupport.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The same path serves twice in MakeCollar: to put the module's record in the catalogue and to
// build its item 0.
constexpr const char* kCollarModule = "\\Resource\\Clothes\\KoviCollar.clo";
// The collar's first ball as our clothing file gives it: the dog's neck ball and the cat's.
constexpr int kDogCollarBall = 54;
constexpr int kCatCollarBall = 36;

// One event a pet received. The pointers are not owned and serve only for comparing identity.
struct Seen {
    int event;
    VrelSprite* subject;
    VrelSprite* actor;
};

template <class Species>
class Sprite_ClotPet : public scenariotest::OurBreed<Species> {
public:
    // Records the event, then passes it to the breed's own handler, so the pet still reacts as it
    // would without the recording.
    void PushEvent(EventName event, VrelSprite* subject, VrelSprite* actor) override
    {
        seen.push_back({int(event), subject, actor});
        scenariotest::OurBreed<Species>::PushEvent(event, subject, actor);
    }
    std::vector<Seen> seen;
};
using Sprite_ClotDog = Sprite_ClotPet<DogSprite>;
using Cat = Sprite_ClotPet<CatSprite>;

// Our collar module built into the test program (a test program lends a loaded module none of its classes): its
// exports as the module's own source has them, its pack the one the build made.
uint32_t CollarVersion() { return platform::kModuleInterfaceVersion; }

// The library list is this function's to delete. That happens only after the records have been
// read through it, which is why the result is held in a variable first. The hat's module uses this
// export too.
int CollarLoadInfo(tlvector<LoadInfo>& records, ELoadType type, const char* path, XLibraryList* list)
{
    const bool added = XDownload::GetDefaultLoadInfoFromDLL(records, type, path, list);
    delete list;
    return added;
}

// Returns a new item that the caller owns. Unlike CollarLoadInfo, it does not delete the list but
// hands it on to InitDownload.
XDownload* CollarSprite(LoadInfo const& info, XLibraryList* list)
{
    auto* item = new Sprite_Clot_Flat;
    item->InitDownload(info, list);
    return item;
}

XDownload* CollarArt(LoadInfo const&, XLibraryList* list)
{
    return XDownload::GetFilmstripFromDLL("Sprite_KoviCollar", list);
}

// The hat's counterpart of CollarSprite; it builds the ball-model class, so DLLNew on the hat's
// module yields a Sprite_Clot_More.
XDownload* HatSprite(LoadInfo const& info, XLibraryList* list)
{
    auto* item = new Sprite_Clot_More;
    item->InitDownload(info, list);
    return item;
}

XDownload* HatArt(LoadInfo const&, XLibraryList* list) { return XDownload::GetFilmstripFromDLL("Sprite_KoviHat", list); }

// A closet whose own sounds are recorded.
class Closet : public Sprite_CClo {
public:
    // Nothing is played: the index is noted and an empty handle returned. Tests count the indexes
    // to see when the closet would have made a sound.
    DxSHandle PlaySoundIndex(int index, bool, int, int, int) const override
    {
        sounds.push_back(index);
        return DxSHandle();
    }
    // Mutable because PlaySoundIndex is const and still has to record.
    mutable std::vector<int> sounds;
};

// Gives each test a world with a Salon, a hand, a settable clock and the collar module registered
// in the program. Pets, items and the closet are owned here and not by the world, so they must be
// taken out of it or destroyed in the order TearDown keeps.
class ClothesTest : public worldtest::OurContentWorldTest {
protected:
    void SetUp() override
    {
        OurContentWorldTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked for here before going on.
        if (HasFatalFailure()) return;
        mPreviousClock = platform::SetClockSource(&mClock);
        // Modules are found under the shell's root, taken when the globals were made: ours is the built root.
        CShlGlobals* shell = Get_ShlGlobals();
        // The whole buffer is kept, since TearDown copies the same number of bytes back.
        std::memcpy(mSavedRoot, shell->mRootPath, sizeof mSavedRoot);
        std::snprintf(shell->mRootPath, sizeof shell->mRootPath, "%s", KOVI_BUILD_ROOT);
        mCollarPack = testfiles::ReadFile(std::string(KOVI_BUILD_ROOT) + "/../Content/collar/KoviCollar.pak");
        // Without the built pack the set-up ends here, before anything is registered.
        ASSERT_FALSE(mCollarPack.empty());
        // The registered name is the last part of kCollarModule, and the exports are looked up by
        // the names given here. The registration lasts as long as mCollarModule does.
        mCollarModule = std::make_unique<platform::StaticModuleRegistration>(platform::StaticModule{
            "KoviCollar.clo",
            {{"GetDLLVersion", reinterpret_cast<void*>(&CollarVersion)},
             {"GetLoadInfo", reinterpret_cast<void*>(&CollarLoadInfo)},
             {"GetSprite", reinterpret_cast<void*>(&CollarSprite)},
             {"GetFilmstrip", reinterpret_cast<void*>(&CollarArt)}},
            mCollarPack});
        mSalon = &MakeArea("Salon", true);
        mCursor = &MakeSprite<CursorSprite>("Cursor", 100, XRect(0, 0, 4, 4));
        VrelSprite::s_CursorSprite = mCursor;
        // These statics outlive a test, so a grab left by an earlier one would make the hand look
        // busy here.
        VrelSprite::s_UserGrab = nullptr;
        VrelSprite::s_UserStop = nullptr;
        // Without these two values the closet starts with no known names, so what an earlier test
        // stored cannot change which items count as new.
        g_DataFile.DelInstData(Sprite_CClo::kListSizeKey);
        g_DataFile.DelInstData(Sprite_CClo::kNameInfoKey);
    }
    // Order matters: sprites leave the world before they are destroyed, pets are told not to save
    // before their destructors run, and open libraries are freed while the collar module is still
    // registered.
    void TearDown() override
    {
        // An entry can be null, because some tests store the result of a dynamic_cast.
        for (auto& item : mItems)
            if (item) g_Oberon.RemVrel(*item);
        mItems.clear();
        mCloset.reset();
        for (auto& pet : mPets) {
            // Must be set before mPets.clear(), as it is the destructor that looks at it.
            pet->mPetFlags |= PetSprite::kDontSaveInDestructor;
            g_Oberon.RemVrel(*pet);
        }
        mPets.clear();
        Set_g_Case(nullptr);
        DownloadInfo::s_DownloadedToyz.Clear();
        if (CShlGlobals* shell = Get_ShlGlobals()) std::memcpy(shell->mRootPath, mSavedRoot, sizeof mSavedRoot);
        OurContentWorldTest::TearDown();
        // Libraries opened from the collar module are let go first; only then may its registration
        // end.
        XLibraryList::s_FreeDLLs();
        mCollarModule.reset();
        platform::SetClockSource(mPreviousClock);
    }

    // Builds a pet of class T, stands it at the point and makes sure it is in a scene. mPets owns
    // it, so the returned reference holds until the pet is popped or TearDown runs.
    template <class T>
    T& MakePet(XPoint at, const char* name)
    {
        auto pet = std::make_unique<T>();
        T& p = *pet;
        // Id and guid follow the number of pets alive: the first gets 3300 and guid byte 1, a
        // second beside it 3301 and 2. Once a pet is popped its numbers are used again.
        LoadInfo info(int16_t(3300 + mPets.size()), name);
        info.loadType = std::is_same_v<T, Sprite_ClotDog> ? kLoadTypeDog : kLoadTypeCat;
        info.guid.bytes[0] = uint8_t(mPets.size() + 1);
        p.SetUpBreed(info, false);
        scenariotest::StandAt(p, at);
        // Placed only if StandAt has not already put the pet in a scene.
        if (!p.GetInHost()) g_Oberon.MoveVrelToHost(p, *g_Oberon.GetCurrentArea(), -1);
        mPets.emplace_back(std::move(pet));
        return p;
    }
    // Our collar as the closet hands it out.
    Sprite_Clot_Flat& MakeCollar()
    {
        // The catalogue is filled only when it is empty, so several collars in one test share one
        // record. A test that has cleared the catalogue gets the record back with its next collar.
        if (!DownloadInfo::s_DownloadedToyz.GetCount())
            XDownload::GetLoadInfoFromDLL(DownloadInfo::s_DownloadedToyz, kLoadTypeToy, kCollarModule);
        XDownload* built = XDownload::DLLNew(kLoadTypeToy, kCollarModule, 0);
        auto* collar = dynamic_cast<Sprite_Clot_Flat*>(built);
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // here and handled below.
        EXPECT_NE(collar, nullptr);
        if (!collar) {
            // The object is of the wrong class or null, and deleting null does nothing. The static
            // collar gives the caller a valid reference, so the test can go on to its end and
            // report the failure.
            delete built;
            static Sprite_Clot_Flat none;
            return none;
        }
        collar->InitToy(true, nullptr);
        // From here mItems owns the collar, even after the collar has marked itself for deletion.
        mItems.emplace_back(collar);
        return *collar;
    }
    // What the pet wears is read from the working copy in its KoviInfo. The result can be null,
    // which WearsAFlatItem treats as wearing nothing.
    static Clothing* Worn(PetSprite& pet) { return pet.GetKoviInfo()->lnzInfo.mWorking.GetClothing(); }
    static bool WearsAFlatItem(PetSprite& pet) { return Worn(pet) && Worn(pet)->GetNumFlat() > 0; }

    // A second call destroys the earlier closet, so references from a previous round are dead
    // after it. Callers run one Frame before they look at the items.
    Closet& MakeCloset()
    {
        mCloset = std::make_unique<Closet>();
        mCloset->InitCClo(4900, nullptr);
        g_Oberon.MoveVrelToHost(*mCloset, *mSalon, -1);
        return *mCloset;
    }
    // One frame of the closet with the hand at `at`, as the frame driver records input.
    void Frame(XPoint at, bool left)
    {
        // Entry 0 is the current frame. Entries 0 to 8 move up to 1 to 9 and the oldest drops out;
        // the copy runs backward because source and target overlap.
        CShlGlobals* g = Get_ShlGlobals();
        std::copy_backward(g->mCursorHistory, g->mCursorHistory + 9, g->mCursorHistory + 10);
        std::copy_backward(g->mLeftButtonHistory, g->mLeftButtonHistory + 9, g->mLeftButtonHistory + 10);
        g->mCursorHistory[0] = at;
        g->mLeftButtonHistory[0] = left;
        // Clicks run before the regular pass, so a wait started by a click is already counted down
        // once within the same frame.
        mCloset->RunClicks();
        mCloset->RunAlways();
    }
    // A catalogue record of a clothing item no module offers.
    static LoadInfo Item(const char* name, int16_t classID, uint32_t flags)
    {
        // The class id and flags decide how the closet treats the record. In the shelves test ids
        // from 15101 on are clothing and 4101 is not; an unknown name with flags 2 is marked new,
        // one with flags 3 is shown unmarked, and flags 0 keeps the item off the shelves.
        LoadInfo info(classID, name);
        info.id = classID;
        info.loadType = kLoadTypeToy;
        info.itemNumber = 0;
        std::snprintf(info.DName, sizeof info.DName, "\\Resource\\Clothes\\%s.clo", name);
        info.flags = flags;
        return info;
    }
    // Writes the names as the closet keeps them: zero-filled fields of kNameSize bytes, one after
    // another, and their number under a key of its own. Copying at most kNameSize - 1 characters
    // leaves each field its ending zero.
    static void StoreNames(const std::vector<std::string>& names)
    {
        std::vector<char> bytes(names.size() * Sprite_CClo::kNameSize, 0);
        for (size_t i = 0; i < names.size(); ++i)
            std::strncpy(bytes.data() + i * Sprite_CClo::kNameSize, names[i].c_str(), Sprite_CClo::kNameSize - 1);
        g_DataFile.SetInstTLInt(Sprite_CClo::kListSizeKey, int(names.size()));
        g_DataFile.SetInstData(Sprite_CClo::kNameInfoKey, bytes.data(), bytes.size(), CDataFile::kTypeBinary);
    }

    // Sized from the shell's own array, so the copies in SetUp and TearDown cover it exactly.
    char mSavedRoot[sizeof CShlGlobals::mRootPath] = {};
    // Declared before mCollarModule and therefore destroyed after it.
    std::vector<uint8_t> mCollarPack;
    std::unique_ptr<platform::StaticModuleRegistration> mCollarModule;
    platform::VirtualClock mClock{0, 1'700'000'000};
    platform::ClockSource* mPreviousClock = nullptr;
    worldtest::TestArea* mSalon = nullptr;
    CursorSprite* mCursor = nullptr;
    std::vector<std::unique_ptr<PetSprite>> mPets;
    // Owns the items made by MakeCollar and those the tests find in the hand, so an item marked
    // for deletion can still be examined.
    std::vector<std::unique_ptr<ToySprite>> mItems;
    std::unique_ptr<Closet> mCloset;
};

// ---- dressing ----

TEST_F(ClothesTest, OverlappingPetsAreOfferedTheItemInTheScenesListOrder)
{
    // Both pets stand on the same point, so only the scene's order can decide which of them is
    // dressed.
    Sprite_ClotDog& a = MakePet<Sprite_ClotDog>(XPoint(300, 400), "Ada");
    Sprite_ClotDog& b = MakePet<Sprite_ClotDog>(XPoint(300, 400), "Bo");
    // The order is read from the scene and not taken from the order of making, so the test holds
    // whichever way new sprites are put in.
    tlvector<VrelSprite*> order;
    mSalon->GetHostList(order, KoviMatch(), kHostClearFirst);
    ASSERT_EQ(order.GetCount(), 2);
    PetSprite* first = dynamic_cast<PetSprite*>(order[0]);
    PetSprite* second = first == &a ? static_cast<PetSprite*>(&b) : static_cast<PetSprite*>(&a);
    const XPoint at = a.GetDrawRect().GetCenter();
    ASSERT_TRUE(b.GetDrawRect().Contains(at));

    Sprite_Clot_Flat& one = MakeCollar();
    ASSERT_TRUE(one.DropOnPet(at));
    EXPECT_EQ(one.GetWearer(), first);
    EXPECT_TRUE(WearsAFlatItem(*first));
    EXPECT_FALSE(WearsAFlatItem(*second));

    // The first pet's collar slot is taken: the next collar passes it over.
    Sprite_Clot_Flat& two = MakeCollar();
    ASSERT_TRUE(two.DropOnPet(at));
    EXPECT_EQ(two.GetWearer(), second);

    Sprite_Clot_Flat& three = MakeCollar();
    EXPECT_FALSE(three.DropOnPet(at)) << "no pet has room left";
    EXPECT_EQ(three.GetWearer(), nullptr);
}

// The pet's rectangle counts its left and top edges as inside and its right and bottom edges as
// outside. A carrying case stops the item only if it covers the point and stands in front of the
// pet, and nothing is dressed outside the Salon.
TEST_F(ClothesTest, WhereTheItemIsLetGoDecidesWhetherThePetIsDressed)
{
    enum class CaseAt { kNone, kBehindPet, kInFrontOfPet };
    struct Row {
        const char* name;
        int dx, dy; // from the pet's draw rectangle's left top; -1 for its right or bottom edge
        CaseAt carryingCase;
        bool caseCoversPoint;
        bool inSalon;
        bool dressed;
    };
    const Row rows[] = {
        {"inside", 40, 40, CaseAt::kNone, false, true, true},
        {"left top corner", 0, 0, CaseAt::kNone, false, true, true},
        {"on the right edge", -1, 40, CaseAt::kNone, false, true, false},
        {"on the bottom edge", 40, -1, CaseAt::kNone, false, true, false},
        {"last pixel inside", -2, -2, CaseAt::kNone, false, true, true},
        {"over the case, pet behind it", 40, 40, CaseAt::kInFrontOfPet, true, true, false},
        {"over the case, pet in front of it", 40, 40, CaseAt::kBehindPet, true, true, true},
        {"pet behind the case, point off the case", 40, 40, CaseAt::kInFrontOfPet, false, true, true},
        {"outside the Salon", 40, 40, CaseAt::kNone, false, false, false},
    };
    MakeArea("Yard");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        g_Oberon.SetNextArea(row.inSalon ? "Salon" : "Yard");
        g_Oberon.RunTransitions();
        Sprite_ClotDog& dog = MakePet<Sprite_ClotDog>(XPoint(300, 400), "Rex");
        const XRect r = dog.GetDrawRect();
        // Negative offsets count back from the far edge: -1 gives r.right itself, just outside,
        // and -2 gives r.right - 1, the last pixel inside.
        const XPoint at(row.dx >= 0 ? r.left + row.dx : r.right + row.dx + 1,
                        row.dy >= 0 ? r.top + row.dy : r.bottom + row.dy + 1);
        std::unique_ptr<Sprite_Case> carryingCase;
        if (row.carryingCase != CaseAt::kNone) {
            carryingCase = std::make_unique<Sprite_Case>();
            // Either a small rectangle around the release point, or one that starts 10 to the
            // right of the pet and so misses the point.
            const XRect caseRect = row.caseCoversPoint ? XRect(at.x - 5, at.y - 5, at.x + 5, at.y + 5)
                                                       : XRect(r.right + 10, r.top, r.right + 60, r.bottom);
            carryingCase->SetDrawRect(caseRect);
            g_Oberon.MoveVrelToHost(*carryingCase, *g_Oberon.GetCurrentArea(), -1);
            // The case went in after the dog and so stands in front of it; moving the dog again
            // with the same -1 puts the dog before the case.
            if (row.carryingCase == CaseAt::kBehindPet) g_Oberon.MoveVrelToHere(dog, -1);
            Set_g_Case(carryingCase.get());
        }
        Sprite_Clot_Flat& collar = MakeCollar();
        EXPECT_EQ(collar.DropOnPet(at), row.dressed);
        EXPECT_EQ(WearsAFlatItem(dog), row.dressed);
        // The global pointer must be cleared before the row ends, because carryingCase is
        // destroyed with it.
        Set_g_Case(nullptr);
        if (carryingCase) g_Oberon.RemVrel(*carryingCase);
        dog.mPetFlags |= PetSprite::kDontSaveInDestructor;
        g_Oberon.RemVrel(dog);
        mPets.pop_back();
    }
}

// The clothing file holds one collar for each species; the pet's species, not its record's code, chooses.
TEST_F(ClothesTest, DogsWearTheDogDescriptionAndCatsTheCatOneAndTheWornItemLoadsAgain)
{
    // This collar is never dropped on a pet; it only shows that the module holds one description
    // for each species and that the two differ in their ball.
    Sprite_Clot_Flat& probe = MakeCollar();
    ASSERT_EQ(probe.GetDogList().GetCount(), 1);
    ASSERT_EQ(probe.GetCatList().GetCount(), 1);
    EXPECT_EQ(static_cast<FlatClothingInfo*>(probe.GetDogList()[0])->mBalls[0].ball, kDogCollarBall);
    EXPECT_EQ(static_cast<FlatClothingInfo*>(probe.GetCatList()[0])->mBalls[0].ball, kCatCollarBall);

    struct Row {
        const char* name;
        bool dog;
        ESpecies species;
        int ball;
    };
    const Row rows[] = {{"dog", true, kSpeciesDog, kDogCollarBall}, {"cat", false, kSpeciesCat, kCatCollarBall}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The casts give both arms of the conditional one type, so the pet can be used by
        // reference whatever its class.
        PetSprite& pet = row.dog ? static_cast<PetSprite&>(MakePet<Sprite_ClotDog>(XPoint(300, 400), "Rex"))
                                 : static_cast<PetSprite&>(MakePet<Cat>(XPoint(300, 400), "Tib"));
        EXPECT_EQ(Clot::SpeciesOf(pet), row.species);
        Sprite_Clot_Flat& collar = MakeCollar();
        ASSERT_TRUE(collar.DropOnPet(pet.GetDrawRect().GetCenter()));
        ASSERT_TRUE(WearsAFlatItem(pet));
        const FlatClothingInfo& worn = Worn(pet)->GetFlat(0);
        EXPECT_EQ(worn.mBalls[0].ball, row.ball);

        // What a pet file keeps of it finds the same description again.
        ClothingSpec specs[kClothTypeCount];
        // The array has one place for each clothing type, and the collar fills the one at
        // kClothShirt.
        Worn(pet)->GetSlotSpecs(specs);
        const ClothingSpec& spec = specs[kClothShirt];
        EXPECT_STREQ(spec.moduleName, "KoviCollar.clo");
        // The list belongs to the caller. It is declared before the reloaded description and so
        // outlives it.
        std::unique_ptr<XLibraryList> libs(ClothingInfo::OpenToyDLL(spec.moduleName));
        ASSERT_NE(libs, nullptr);
        // Module name, file name and type come from the kept spec, while the species comes from
        // the row. That is what leads to the dog's ball 54 or the cat's 36 again.
        std::unique_ptr<ClothingInfo> again(
            ClothingInfo::InitFromFile(spec.fileName, spec.moduleName, spec.type, row.species, libs.get()));
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(static_cast<FlatClothingInfo*>(again.get())->mBalls[0].ball, row.ball);
        pet.mPetFlags |= PetSprite::kDontSaveInDestructor;
        g_Oberon.RemVrel(pet);
        mPets.pop_back();
    }
}

// What a pet wears is its own: it stays on as the pet grows, is written into its file, and is on the pet again
// when the file is read at the next start; taken off, it stays off the same way.
TEST_F(ClothesTest, WhatAPetWearsStaysOnThroughGrowthASaveAndTheNextStart)
{
    Get_ShlGlobals()->mSavePets = true;
    // A pointer and not a reference, because each restart replaces the dog with a new object.
    Sprite_ClotDog* dog = &MakePet<Sprite_ClotDog>(XPoint(300, 400), "Rex");
    // The two lists run in parallel: the same index holds a pet's load record and its KoviInfo, as
    // the reading back below relies on.
    KoviInfo::s_AdoptedPetLoadInfo.Append(dog->GetLoadInfo());
    KoviInfo::s_AdoptedPetKoviInfo.Append(XTSmartPtr<KoviInfo>(dog->GetKoviInfo()));
    // Being listed as worn is not enough: the collar must be tied to the model the pet has now.
    // Growing or loading may leave a different model, and a collar still tied to the old one would
    // fail here.
    const auto wearsTheCollarOnItsModel = [](PetSprite& pet) {
        if (!WearsAFlatItem(pet)) return false;
        const FlatClothingInfo& worn = Worn(pet)->GetFlat(0);
        return worn.mBalls[0].ball == kDogCollarBall && worn.mWornOn == pet.GetGlomz() && worn.IsWorn();
    };
    // The pet written to its file, its lists emptied and the folder read again, as the program starts.
    const auto saveAndStartAgain = [&]() -> Sprite_ClotDog* {
        EXPECT_TRUE(dog->SavePetToDisk());
        // The pet has just been saved explicitly; the flag keeps its destructor from saving as
        // well.
        dog->mPetFlags |= PetSprite::kDontSaveInDestructor;
        g_Oberon.RemVrel(*dog);
        // The pet goes before the arrays are emptied, since it works with the KoviInfo they hold.
        mPets.pop_back();
        KoviInfo::DeallocateKoviInfoArray();
        KoviInfo::LoadAdoptedPets();
        EXPECT_EQ(KoviInfo::s_AdoptedPetLoadInfo.GetCount(), 1);
        // The lambda returns a pointer, so it cannot use ASSERT; null tells the caller, which
        // asserts on it.
        if (KoviInfo::s_AdoptedPetLoadInfo.GetCount() != 1) return nullptr;
        auto pet = std::make_unique<Sprite_ClotDog>();
        // The KoviInfo read from disk is attached before SetUpBreed, so the pet is set up on its
        // saved data. MakePet attaches none.
        pet->SetKoviInfo(KoviInfo::s_AdoptedPetKoviInfo[0].get());
        pet->SetUpBreed(KoviInfo::s_AdoptedPetLoadInfo[0], false);
        scenariotest::StandAt(*pet, XPoint(300, 400));
        if (!pet->GetInHost()) g_Oberon.MoveVrelToHost(*pet, *g_Oberon.GetCurrentArea(), -1);
        mPets.emplace_back(std::move(pet));
        return static_cast<Sprite_ClotDog*>(mPets.back().get());
    };

    ASSERT_TRUE(MakeCollar().DropOnPet(dog->GetDrawRect().GetCenter()));
    ASSERT_TRUE(wearsTheCollarOnItsModel(*dog));
    (*dog->GetBiorhythms())[eBioAge].SetVal(40);
    // The age was changed just above; this call brings the pet's model up to date with it, and the
    // collar has to be on the result.
    dog->UpdateZavevFileStuff();
    EXPECT_TRUE(wearsTheCollarOnItsModel(*dog)) << "after growing";

    dog = saveAndStartAgain();
    ASSERT_NE(dog, nullptr);
    EXPECT_TRUE(wearsTheCollarOnItsModel(*dog)) << "after the next start";

    // A click on the collar in the Salon takes it off; the next start finds the pet without it.
    CShlGlobals* g = Get_ShlGlobals();
    dog->SetBehindPetDoor(false);
    // A click is a button down now and up the frame before, so both history entries are set. The
    // point is the ball the collar sits on.
    g->mCursorHistory[0] = dog->GetBallPoint(kDogCollarBall);
    g->mLeftButtonHistory[0] = true;
    g->mLeftButtonHistory[1] = false;
    dog->RunClicks();
    g->mLeftButtonHistory[0] = false;
    // The collar taken off is in the hand; the test keeps it to put away.
    tlvector<VrelSprite*> inScene;
    // The item taken off is new to the test, so it is searched for in the current scene as the
    // flat item that the hand is holding.
    g_Oberon.GetCurrentArea()->GetHostList(inScene, Match(eMatchAll), kHostClearFirst);
    for (VrelSprite* sprite : inScene)
        if (auto* taken = dynamic_cast<Sprite_Clot_Flat*>(sprite); taken && taken->GetGrabbing() == mCursor)
            mItems.emplace_back(taken);
    ASSERT_FALSE(WearsAFlatItem(*dog)) << "the click took it off";
    dog = saveAndStartAgain();
    ASSERT_NE(dog, nullptr);
    EXPECT_FALSE(WearsAFlatItem(*dog)) << "after the start that follows";

    dog->mPetFlags |= PetSprite::kDontSaveInDestructor;
    g_Oberon.RemVrel(*dog);
    mPets.pop_back();
    // Emptied only after the dog is gone, so that neither the lists nor the adopted pet reach
    // another test.
    KoviInfo::DeallocateKoviInfoArray();
}

// Goes through RunClicksDropped, the path of a real release, where other tests call DropOnPet
// directly. In the Yard the collar stays and the dog hears nothing; in the Salon the collar marks
// itself for deletion and the dog gets one event.
TEST_F(ClothesTest, LettingGoOverAPetDressesItAndTheItemLeavesOtherwiseItFalls)
{
    MakeArea("Yard");
    for (bool inSalon : {false, true}) {
        SCOPED_TRACE(inSalon ? "in the Salon" : "elsewhere");
        g_Oberon.SetNextArea(inSalon ? "Salon" : "Yard");
        g_Oberon.RunTransitions();
        Sprite_ClotDog& dog = MakePet<Sprite_ClotDog>(XPoint(300, 400), "Rex");
        Sprite_Clot_Flat& collar = MakeCollar();
        collar.SetDrawPoint(dog.GetDrawRect().GetCenter());
        collar.RunClicksDropped(nullptr, nullptr);
        EXPECT_EQ(collar.GetShouldIBeDeleted(), inSalon);
        int dressed = 0;
        for (const Seen& e : dog.seen)
            if (e.event == eEventClothingDropped) {
                ++dressed;
                // The collar is the event's subject and the hand its actor, although both
                // arguments of RunClicksDropped were null.
                EXPECT_EQ(e.subject, &collar);
                EXPECT_EQ(e.actor, mCursor);
            }
        EXPECT_EQ(dressed, inSalon ? 1 : 0);
        dog.mPetFlags |= PetSprite::kDontSaveInDestructor;
        g_Oberon.RemVrel(dog);
        mPets.pop_back();
    }
}

// ---- the closet ----

TEST_F(ClothesTest, StoredNamesAreReadOnlyWhenTheirLengthAndCountAgree)
{
    // Copies the characters without an ending zero; the zero-filled buffer supplies it.
    auto names = [](std::initializer_list<const char*> list) {
        std::vector<uint8_t> bytes(list.size() * Sprite_CClo::kNameSize, 0);
        size_t i = 0;
        for (const char* n : list) std::memcpy(bytes.data() + Sprite_CClo::kNameSize * i++, n, std::strlen(n));
        return bytes;
    };
    std::vector<uint8_t> two = names({"Kovi Collar", "Kovi Hat"});
    // One field with no zero in it at all. The reader must stop at the field's size, and the
    // expected name is one character shorter than the field.
    std::vector<uint8_t> unterminated(Sprite_CClo::kNameSize, 'x');
    struct Row {
        const char* name;
        int32_t count;
        const std::vector<uint8_t>* bytes;
        size_t size;
        std::vector<std::string> expected;
    };
    // The size must be exactly count * kNameSize. Two fields with a count of 3 or of 1 give no
    // names at all, not the part that would fit.
    const Row rows[] = {
        {"two names", 2, &two, two.size(), {"Kovi Collar", "Kovi Hat"}},
        {"count above the names", 3, &two, two.size(), {}},
        {"count below the names", 1, &two, two.size(), {}},
        {"no count", 0, &two, two.size(), {}},
        {"negative count", -2, &two, two.size(), {}},
        {"count over the cap", Sprite_CClo::kMaxNames + 1, &two, two.size(), {}},
        {"a name without its end", 1, &unterminated, unterminated.size(),
         {std::string(Sprite_CClo::kNameSize - 1, 'x')}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Sprite_CClo::ParseNames(row.count, row.bytes->data(), row.size), row.expected);
    }
    // The stored value must be exactly the count's length.
    StoreNames({"Kovi Collar", "Kovi Hat"});
    EXPECT_EQ(Sprite_CClo::ReadStoredNames(), (std::vector<std::string>{"Kovi Collar", "Kovi Hat"}));
    // Only the count changes, while the two names stay stored, so the pair no longer agrees and
    // nothing is read.
    g_DataFile.SetInstTLInt(Sprite_CClo::kListSizeKey, 3);
    EXPECT_TRUE(Sprite_CClo::ReadStoredNames().empty());
}

TEST_F(ClothesTest, NewItemsStandInTheMiddleOfTheShelvesAndJoinTheKnownNames)
{
    struct Row {
        const char* name;
        std::vector<std::string> known;
        std::vector<LoadInfo> catalogue;
        std::vector<std::string> order;
        std::vector<uint8_t> marks;
        int column;
    };
    // The toy and the item with flags 0 are left out, which makes nine shown from a catalogue of
    // eleven. The new ones come after the fourth of the seven known, at index 4 and 5. With nine
    // items the shelves start at column -1, with none at -2.
    const Row rows[] = {
        {"7 known and 2 new",
         {"K1", "K2", "K3", "K4", "K5", "K6", "K7"},
         {Item("K1", 15101, 2), Item("N1", 15102, 2), Item("K2", 15103, 2), Item("Toy", 4101, 2),
          Item("K3", 15104, 2), Item("K4", 15105, 2), Item("N2", 15106, 3), Item("K5", 15107, 2),
          Item("Hidden", 15108, 0), Item("K6", 15109, 2), Item("K7", 15110, 2)},
         {"K1", "K2", "K3", "K4", "N1", "N2", "K5", "K6", "K7"},
         {0, 0, 0, 0, 1, 0, 0, 0, 0},
         -1},
        {"no clothing", {}, {Item("Toy", 4101, 2)}, {}, {}, -2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DownloadInfo::s_DownloadedToyz.Clear();
        for (const LoadInfo& info : row.catalogue) DownloadInfo::s_DownloadedToyz.Append(info);
        // Both keys are removed or both written, as a count without its names would not be read.
        if (row.known.empty()) {
            g_DataFile.DelInstData(Sprite_CClo::kListSizeKey);
            g_DataFile.DelInstData(Sprite_CClo::kNameInfoKey);
        } else {
            StoreNames(row.known);
        }
        Closet& closet = MakeCloset();
        Frame(XPoint(0, 0), false);
        std::vector<std::string> order;
        for (const LoadInfo& info : closet.GetItems()) order.emplace_back(info.name);
        EXPECT_EQ(order, row.order);
        EXPECT_EQ(closet.GetNewMarks(), row.marks);
        EXPECT_EQ(closet.GetScrollColumn(), row.column);
        // Stored names keep their old order and new ones go at the end: K1 to K7, then N1 and N2,
        // although the shelves show N1 and N2 in the middle.
        std::vector<std::string> stored = row.known;
        for (const std::string& name : row.order)
            if (std::find(stored.begin(), stored.end(), name) == stored.end()) stored.push_back(name);
        EXPECT_EQ(Sprite_CClo::ReadStoredNames(), stored);
        // The starting value only fills the variable; what counts is whether the key exists. With
        // no names to keep, the closet must leave no count behind.
        int32_t count = -7;
        EXPECT_EQ(g_DataFile.GetInstData(Sprite_CClo::kListSizeKey, &count, 4, CDataFile::kTypeBinary),
                  !stored.empty());
    }
}

// The first frame steps at once and later steps come at every fourth, so nine items starting at -1
// go to 0, then 1 at frame 4 and 2 at frame 8. Frame 12 would step again but stays at 2, the last
// column allowed. To the left the limit is -3, with or without items.
TEST_F(ClothesTest, AHeldScrollButtonStepsAtOnceThenEveryFourthFrameWithinTheShelves)
{
    struct Row {
        const char* name;
        int items;
        int button;
        std::vector<int> columns; // after each frame the button is held, the first being the press
    };
    const Row rows[] = {
        {"right through nine items", 9, Sprite_CClo::eScrollRight, {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 2}},
        {"left through nine items", 9, Sprite_CClo::eScrollLeft, {-2, -2, -2, -2, -3, -3, -3, -3, -3}},
        {"right with no items", 0, Sprite_CClo::eScrollRight, {-1, -1, -1, -1, -1}},
        {"left with no items", 0, Sprite_CClo::eScrollLeft, {-3, -3, -3, -3, -3}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DownloadInfo::s_DownloadedToyz.Clear();
        for (int i = 0; i < row.items; ++i) {
            // Names must differ, as the closet tells items apart by name.
            const std::string name = "Item" + std::to_string(i);
            DownloadInfo::s_DownloadedToyz.Append(Item(name.c_str(), int16_t(15200 + i), 3));
        }
        Closet& closet = MakeCloset();
        Frame(XPoint(0, 0), false);
        const XRect button = closet.GetButton(row.button).rect;
        // An empty rectangle would put the pointer nowhere useful and make the checks below
        // meaningless.
        ASSERT_FALSE(button.IsEmpty());
        for (size_t f = 0; f < row.columns.size(); ++f) {
            // Half way the pointer slides off the button: it shows unpressed and keeps stepping.
            const bool off = f >= 5;
            Frame(off ? XPoint(button.left - 30, button.top - 30) : button.GetCenter(), true);
            EXPECT_EQ(closet.GetScrollColumn(), row.columns[f]) << "frame " << f;
            // State 1 means held, and it stays so with the pointer away; only the drawn offset
            // goes back to 0.
            EXPECT_EQ(closet.GetButton(row.button).state, 1);
            EXPECT_EQ(closet.GetButton(row.button).offset, off ? 0 : 1);
        }
        // Letting go over the button shows state 2 for one frame, and the next frame returns it to
        // 0. Neither of them scrolls any further.
        Frame(button.GetCenter(), false);
        EXPECT_EQ(closet.GetButton(row.button).state, 2) << "let go over the button";
        const int column = closet.GetScrollColumn();
        Frame(button.GetCenter(), false);
        EXPECT_EQ(closet.GetButton(row.button).state, 0);
        EXPECT_EQ(closet.GetScrollColumn(), column);
    }
}

TEST_F(ClothesTest, AButtonHeldWhileTheHandCarriesSomethingIsLetGo)
{
    DownloadInfo::s_DownloadedToyz.Clear();
    Closet& closet = MakeCloset();
    Frame(XPoint(0, 0), false);
    const XPoint on = closet.GetButton(Sprite_CClo::eScrollLeft).rect.GetCenter();
    Frame(on, true);
    ASSERT_EQ(closet.GetButton(Sprite_CClo::eScrollLeft).state, 1);
    // A non-null s_UserGrab is what marks the hand as carrying. It is reset right after the frame,
    // so nothing later finds the hand busy.
    VrelSprite::s_UserGrab = mCursor;
    Frame(on, true);
    VrelSprite::s_UserGrab = nullptr;
    EXPECT_EQ(closet.GetButton(Sprite_CClo::eScrollLeft).state, 0);
    EXPECT_EQ(closet.GetButton(Sprite_CClo::eScrollLeft).offset, 0);
}

TEST_F(ClothesTest, ATakenItemGoesToTheHandAndItsSlotRefillsAfterFourteenFramesUnlessScrolled)
{
    for (bool scroll : {false, true}) {
        SCOPED_TRACE(scroll ? "scrolled meanwhile" : "left alone");
        DownloadInfo::s_DownloadedToyz.Clear();
        // With no stored names the collar is new again in the second round, which the check for
        // its mark depends on.
        g_DataFile.DelInstData(Sprite_CClo::kListSizeKey);
        g_DataFile.DelInstData(Sprite_CClo::kNameInfoKey);
        XDownload::GetLoadInfoFromDLL(DownloadInfo::s_DownloadedToyz, kLoadTypeToy, kCollarModule);
        ASSERT_EQ(DownloadInfo::s_DownloadedToyz.GetCount(), 1);
        Closet& closet = MakeCloset();
        Frame(XPoint(0, 0), false);
        ASSERT_EQ(closet.GetItems().size(), 1u);
        EXPECT_EQ(closet.GetNewMarks()[0], 1);
        // One item: the start column is 0 / 2 - 2, so it shows in the third column's top slot.
        const int slot = 2 * Sprite_CClo::kRows;
        ASSERT_EQ(closet.ItemAt(slot), 0);
        const XPoint at = closet.GetSlotRect(slot).GetCenter();
        Frame(at, true);
        ToySprite* item = nullptr;
        // The click returns nothing, so the item is found as the clothing sprite that the hand
        // holds. Those already in mItems are skipped, since an item from the earlier round must
        // not be taken for the new one.
        for (VrelSprite* s : g_Oberon.GetAllSprites())
            if (s && s->GetIsClot() && s->GetGrabbing() == mCursor &&
                std::none_of(mItems.begin(), mItems.end(), [&](const auto& known) { return known.get() == s; }))
                item = dynamic_cast<ToySprite*>(s);
        ASSERT_NE(item, nullptr) << "the hand holds a clothing item";
        mItems.emplace_back(item);
        // Makes the item let go of the hand on each way out of the round: its end, the continue,
        // or a failed assertion. The item itself lives on in mItems.
        struct LetGo {
            ToySprite* item;
            ~LetGo() { item->SetGrabbing(nullptr, nullptr); }
        } letGo{item};
        // Set to 14 by the click; the press frame's own pass counted it down once.
        EXPECT_EQ(closet.GetCountdown(slot), Sprite_CClo::kRefillFrames - 1);
        EXPECT_EQ(closet.GetNewMarks()[0], 0);
        // Cleared after the press, so that only sounds made during the wait are counted.
        closet.sounds.clear();
        if (scroll) {
            // The hand puts the item down first: buttons work only for an empty hand.
            item->SetGrabbing(nullptr, nullptr);
            VrelSprite::s_UserGrab = nullptr;
            // A frame with the button up comes first; without it the next one would be a held
            // button and not a new press.
            Frame(at, false);
            Frame(closet.GetButton(Sprite_CClo::eScrollLeft).rect.GetCenter(), true);
            EXPECT_EQ(closet.GetCountdown(slot), 0) << "scrolling ends the wait";
            continue;
        }
        // The press left the count at 13. These twelve frames bring it to 1, and the single frame
        // after them brings it to 0, where the sound with index 1 is due exactly once.
        for (int f = 1; f < Sprite_CClo::kRefillFrames - 1; ++f) Frame(at, false);
        EXPECT_GT(closet.GetCountdown(slot), 0);
        EXPECT_EQ(std::count(closet.sounds.begin(), closet.sounds.end(), 1), 0);
        Frame(at, false);
        EXPECT_EQ(closet.GetCountdown(slot), 0);
        EXPECT_EQ(std::count(closet.sounds.begin(), closet.sounds.end(), 1), 1) << "the item shows again";
    }
}

TEST_F(ClothesTest, TheClosetTakesBackClothingAndRefusesOtherToys)
{
    DownloadInfo::s_DownloadedToyz.Clear();
    Closet& closet = MakeCloset();
    Frame(XPoint(0, 0), false);
    // The catalogue was cleared above, so this call also fills it again with the collar's record.
    Sprite_Clot_Flat& collar = MakeCollar();
    auto& toy = MakeSprite<ToySprite>("Ball", 4101, XRect(0, 0, 10, 10));
    const XPoint onShelf = closet.GetShelfRect().GetCenter();
    // Both sprites are put on the same spot, so the different answers come from what they are and
    // not from where they lie.
    for (VrelSprite* s : {static_cast<VrelSprite*>(&collar), static_cast<VrelSprite*>(&toy)}) s->SetDrawPoint(onShelf);
    EXPECT_EQ(closet.GetDropTest(collar), eDropTake);
    EXPECT_EQ(closet.GetDropTest(toy), eDropRefuse) << "a saved toy lies on the closet";
    toy.SetDrawPoint(XPoint(5, 5));
    // The pointer moves away together with the toy; off the closet the answer is eDropNo and no
    // longer a refusal.
    Frame(XPoint(5, 5), false);
    EXPECT_EQ(closet.GetDropTest(toy), eDropNo);

    EXPECT_FALSE(closet.MoveVrelInside(toy, mCursor));
    EXPECT_FALSE(toy.GetShouldIBeDeleted());
    // Clothing is accepted by marking it for deletion and noting its class id. The object stays
    // valid, because mItems still owns it.
    EXPECT_TRUE(closet.MoveVrelInside(collar, mCursor));
    EXPECT_TRUE(collar.GetShouldIBeDeleted());
    EXPECT_EQ(closet.GetTakenBack(), std::vector<uint16_t>{collar.GetClassID()});
}

// Only sprites in the scene are in question, so all three are moved into the Salon first. The
// ordinary toy must come through untouched.
TEST_F(ClothesTest, ClearingTheSceneOfClothesPutsEveryItemBack)
{
    DownloadInfo::s_DownloadedToyz.Clear();
    Closet& closet = MakeCloset();
    Sprite_Clot_Flat& one = MakeCollar();
    Sprite_Clot_Flat& two = MakeCollar();
    auto& toy = MakeSprite<ToySprite>("Ball", 4101, XRect(0, 0, 10, 10));
    for (VrelSprite* s : {static_cast<VrelSprite*>(&one), static_cast<VrelSprite*>(&two), static_cast<VrelSprite*>(&toy)})
        g_Oberon.MoveVrelToHost(*s, *mSalon, -1);
    closet.NukeClot();
    EXPECT_TRUE(one.GetShouldIBeDeleted());
    EXPECT_TRUE(two.GetShouldIBeDeleted());
    EXPECT_FALSE(toy.GetShouldIBeDeleted());
}

// The closet as the stage shows it: drawn in pieces over a plain wall, after each change the user makes. Every
// state is drawn on the same closet, so a picture kept from an earlier state shows up as a difference.
TEST_F(ClothesTest, TheClosetLooksTheSameDrawnInPiecesAfterScrollingTakingAndRefilling)
{
    DownloadInfo::s_DownloadedToyz.Clear();
    XDownload::GetLoadInfoFromDLL(DownloadInfo::s_DownloadedToyz, kLoadTypeToy, kCollarModule);
    ASSERT_EQ(DownloadInfo::s_DownloadedToyz.GetCount(), 1);
    // Nine items on the shelves: our collar under nine names.
    const LoadInfo collar = DownloadInfo::s_DownloadedToyz[0];
    // The copies keep the collar's class and module, so the nine items share one picture and
    // differ only in name.
    for (int n = 2; n <= 9; ++n) {
        LoadInfo copy = collar;
        std::snprintf(copy.name, sizeof copy.name, "Collar %d", n);
        DownloadInfo::s_DownloadedToyz.Append(copy);
    }
    rendertest::LoadBuiltPalette();
    Closet& closet = MakeCloset();
    Frame(XPoint(0, 0), false);
    ASSERT_EQ(closet.GetItems().size(), 9u);

    // The port covers the closet and every slot, in stage points.
    XRect area = closet.GetDrawRect();
    // Slots may reach beyond the closet's own rectangle, so each one is joined to the area to be
    // captured.
    for (int k = 0; k < Sprite_CClo::kSlots; ++k) area.Union(closet.GetSlotRect(k));
    // The port starts at (0, 0), so anything at negative coordinates would be cut off from the
    // picture.
    ASSERT_TRUE(area.left >= 0 && area.top >= 0);
    XDrawPort port;
    XRect bounds(0, 0, area.right, area.bottom);
    port.XInitPort(&bounds, 24, false, true, false);
    ASSERT_NE(port.GetBits(), nullptr);
    palettepng::Image sheet;
    // Paints the wall afresh, draws the closet in 3 by 4 = 12 clipped pieces, and adds the
    // captured area to the right of the sheet. An error at a seam between pieces therefore shows
    // up in the picture.
    auto drawInPieces = [&] {
        port.XFillRect(bounds, 20);
        // Uneven pieces, as a moving hand leaves them, that cut through the body, the items and the buttons.
        const int xs[] = {area.left, area.left + 37, area.left + area.Width() / 2 + 5, area.right};
        const int ys[] = {area.top, area.top + 61, area.top + area.Height() / 3 + 7, area.top + 2 * area.Height() / 3,
                          area.bottom};
        for (size_t i = 0; i + 1 < std::size(xs); ++i)
            for (size_t j = 0; j + 1 < std::size(ys); ++j) {
                XRect clip(xs[i], ys[j], xs[i + 1], ys[j + 1]);
                closet.Draw(&clip, nullptr, &port, eStackDrawPlain);
            }
        // The states side by side, left to right.
        const palettepng::Image shown = palettepng::Capture(port);
        const int w = area.Width(), h = area.Height();
        const int column = sheet.width;
        // Three bytes to a pixel. The sheet grows by one area width at each call, so a new image
        // is laid out and the old rows are copied into it.
        palettepng::Image wider{column + w, h, std::vector<uint8_t>(size_t(column + w) * size_t(h) * 3)};
        for (int y = 0; y < h; ++y) {
            // On the first call the sheet is empty and has no element whose address could be
            // taken.
            if (column)
                std::memcpy(&wider.rgb[size_t(y) * size_t(wider.width) * 3], &sheet.rgb[size_t(y) * size_t(column) * 3],
                            size_t(column) * 3);
            // The captured picture covers the whole port, so the row starts area.top + y lines
            // down and area.left pixels in.
            const uint8_t* row = &shown.rgb[(size_t(area.top + y) * size_t(shown.width) + size_t(area.left)) * 3];
            std::memcpy(&wider.rgb[(size_t(y) * size_t(wider.width) + size_t(column)) * 3], row, size_t(w) * 3);
        }
        sheet = std::move(wider);
    };

    drawInPieces(); // as filled: the nine in the middle
    // One pressed frame makes exactly one step; the released one after it ends the hold before the
    // held button could step again.
    Frame(closet.GetButton(Sprite_CClo::eScrollRight).rect.GetCenter(), true);
    Frame(closet.GetButton(Sprite_CClo::eScrollRight).rect.GetCenter(), false);
    drawInPieces(); // one column on
    // An item of the middle column is taken.
    const int slot = 2 * Sprite_CClo::kRows + 1;
    ASSERT_GE(closet.ItemAt(slot), 0);
    Frame(XPoint(0, 0), false);
    Frame(closet.GetSlotRect(slot).GetCenter(), true);
    ASSERT_GT(closet.GetCountdown(slot), 0);
    // The taken item is released from the hand and handed to mItems, which keeps it out of the
    // closet's next pictures and sees to its deletion.
    for (VrelSprite* s : g_Oberon.GetAllSprites())
        if (s && s->GetIsClot() && s->GetGrabbing() == mCursor) {
            s->SetGrabbing(nullptr, nullptr);
            mItems.emplace_back(dynamic_cast<ToySprite*>(s));
        }
    VrelSprite::s_UserGrab = nullptr;
    drawInPieces(); // the first item taken: its slot empty
    // The press has already used one of the frames, so a full kRefillFrames more is enough for the
    // slot to fill again.
    for (int f = 0; f < Sprite_CClo::kRefillFrames; ++f) Frame(XPoint(0, 0), false);
    ASSERT_EQ(closet.GetCountdown(slot), 0);
    drawInPieces(); // refilled
    // The sheet holds the four states from left to right and is compared with the stored picture
    // as a whole.
    palettepng::ExpectGolden(std::string(KOVI_TEST_FIXTURES) + "/Kovi/golden/closet_states.png", sheet);
}

// Our hat, the ball-model item: its balls stand on the one ball of its own model while it lies in the scene, and
// on the head of the dog or cat it is dropped on, each species taking its own description.
TEST_F(ClothesTest, TheHatIsMadeOfBallsOnItsOwnModelAndOnTheHeadOfTheDogOrCatItIsDroppedOn)
{
    const std::vector<uint8_t> pack = testfiles::ReadFile(std::string(KOVI_BUILD_ROOT) + "/../Content/hat/KoviHat.pak");
    ASSERT_FALSE(pack.empty());
    // Version and load record come from the same functions as the collar's, as neither of them
    // names a module. Only the sprite and the art are the hat's own.
    platform::StaticModuleRegistration hatModule(platform::StaticModule{
        "KoviHat.clo",
        {{"GetDLLVersion", reinterpret_cast<void*>(&CollarVersion)},
         {"GetLoadInfo", reinterpret_cast<void*>(&CollarLoadInfo)},
         {"GetSprite", reinterpret_cast<void*>(&HatSprite)},
         {"GetFilmstrip", reinterpret_cast<void*>(&HatArt)}},
        pack});
    constexpr const char* kHatModule = "\\Resource\\Clothes\\KoviHat.clo";
    // The hat's first ball as our clothing file gives it: on the dog's head ball and on the cat's.
    constexpr int kDogHead = 52, kCatHead = 24, kHatBalls = 4;
    // Added by hand, because MakeCollar, which would fill the catalogue with the collar, is not
    // used here.
    XDownload::GetLoadInfoFromDLL(DownloadInfo::s_DownloadedToyz, kLoadTypeToy, kHatModule);
    // Returns null when the module builds something else, and the callers assert on that.
    // Otherwise mItems owns the hat.
    auto makeHat = [&]() -> Sprite_Clot_More* {
        XDownload* built = XDownload::DLLNew(kLoadTypeToy, kHatModule, 0);
        auto* hat = dynamic_cast<Sprite_Clot_More*>(built);
        if (!hat) {
            delete built;
            return nullptr;
        }
        hat->InitToy(true, nullptr);
        mItems.emplace_back(hat);
        return hat;
    };

    Sprite_Clot_More* lying = makeHat();
    ASSERT_NE(lying, nullptr);
    ASSERT_EQ(lying->GetDogList().GetCount(), 1);
    ASSERT_EQ(lying->GetCatList().GetCount(), 1);
    EXPECT_EQ(lying->GetDogList()[0]->type, kClothHat);
    EXPECT_EQ(lying->GetCatList()[0]->type, kClothHat);
    ASSERT_NE(lying->GetZavev(), nullptr);
    // Its own model: the brim ball and the hat's four.
    EXPECT_EQ(lying->GetZavev()->GetBaseBallCount(), 1);
    // One base ball and the four added ones make 5.
    EXPECT_EQ(lying->GetZavev()->GetNumBallsInUse(), 1 + kHatBalls);
    EXPECT_FALSE(lying->GetDrawRect().IsEmpty());

    struct Row {
        const char* name;
        bool dog;
        int head;
    };
    for (const Row& row : {Row{"dog", true, kDogHead}, Row{"cat", false, kCatHead}}) {
        SCOPED_TRACE(row.name);
        PetSprite& pet = row.dog ? static_cast<PetSprite&>(MakePet<Sprite_ClotDog>(XPoint(300, 400), "Rex"))
                                 : static_cast<PetSprite&>(MakePet<Cat>(XPoint(300, 400), "Tib"));
        Zavev* body = pet.GetGlomz() ? pet.GetGlomz()->GetZavev() : nullptr;
        ASSERT_NE(body, nullptr);
        // Taken before the hat goes on, so that the growth by exactly four balls can be checked on
        // the pet's own model.
        const int before = body->GetNumBallsInUse();
        Sprite_Clot_More* hat = makeHat();
        ASSERT_NE(hat, nullptr);
        ASSERT_TRUE(hat->DropOnPet(pet.GetDrawRect().GetCenter()));
        ASSERT_NE(Worn(pet), nullptr);
        // The hat counts among the added items, where the collar counts among the flat ones.
        ASSERT_EQ(Worn(pet)->GetNumAdded(), 1);
        const AddClothingInfo& worn = Worn(pet)->GetAdded(0);
        EXPECT_EQ(worn.type, kClothHat);
        // The ball that carries the hat depends on the species: 52 on the dog, 24 on the cat.
        EXPECT_EQ(worn.mBalls[0].base, row.head);
        EXPECT_STREQ(worn.moduleName, "KoviHat.clo");
        EXPECT_EQ(body->GetNumBallsInUse(), before + kHatBalls);
        pet.mPetFlags |= PetSprite::kDontSaveInDestructor;
        g_Oberon.RemVrel(pet);
        mPets.pop_back();
    }
}

} // namespace
