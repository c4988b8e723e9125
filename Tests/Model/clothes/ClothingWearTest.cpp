// Clothes on our default cat and dog: the collar and hat of the installed KoviWear.clo module put on and taken
// off, drawn and compared with committed pictures, the slot rules of dropping clothes on a pet and clicking them
// off. KOVI_UPDATE_GOLDEN=1 rewrites the pictures instead of comparing.
#include "Engine/core/XApex.h"
#include "Engine/files/XLibraryList.h"
#include "Model/balls/XGlomz.h"
#include "Model/clothes/Clothing.h"
#include "Model/clothes/ClothingInfo.h"
#include "Model/description/Zavev.h"
#include "Model/script/ScriptSprite.h"
#include "Platform/PathResolver.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"
#include "Support/DefaultPetSupport.h"
#include "Support/GoldenPicture.h"
#include "Support/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Dresses the default cat and dog in items from an installed module and in small items built by
// hand, and checks what that does to the pet's tables, pictures and slots. Load() creates the
// description and the model, Item() reads clothes for the species chosen there, and Worn() reaches
// the clothing set inside the description, so a test calls Load() before these. Tables() flattens
// description and model into one list, taken before dressing and compared after undressing, so
// anything left behind shows as a difference. Sprite() joins in where a drop or a click has to
// find a ball. SetUp points shared state such as the content root and the trace output at the
// test, and TearDown puts the roots back and unhooks the trace.
constexpr const char* kModule = "KoviWear.clo";
// The two species number their balls differently, so each body part needs one index for the cat
// and one for the dog.
constexpr int kCatHead = 24, kCatNeck = 36, kDogHead = 52, kDogNeck = 54;

// Takes its species from a field instead of a loaded pet. Sprite() copies the fixture's mCat into
// it, and the heel rows of the slot test come out differently for cat and dog.
class PetSpriteDouble : public ScriptSprite {
public:
    bool GetIsKovi() const override { return true; }
    bool GetIsMauk() const override { return mCat; }
    bool mCat = false;
};

// Every value the put-on and take-off may touch, in one list.
std::vector<int64_t> Tables(Zavev& z, XGlomz& model)
{
    // Two lists are equal only if both length and values agree, so one paint ball too many is
    // noticed even when all the fixed arrays match.
    std::vector<int64_t> t;
    auto add = [&t](std::initializer_list<int64_t> values) { t.insert(t.end(), values); };
    add({z.mNumAddBalls, z.mNumAddBalls2, z.mNumLines, z.mNumLines2, z.mNumAddGroups, z.mNumUnusedGroups,
         z.mNumHeadBalls, z.GetNumTextures(), model.GetNumActiveAddedBalls()});
    for (int32_t c : z.mAreaCounts) add({c});
    // The loop runs over the whole arrays and not just the balls in use, so values left behind in
    // slots past the current end are caught too.
    for (int b = 0; b < Zavev::kMaxBalls; ++b) {
        add({z.mColor[b], z.mSavedColor[b], z.mOutlineColor[b], z.mOutline[b], z.mColorGroup[b], z.mFuzz[b],
             z.mBallSize[b], z.mBodyArea[b], z.mOmitted[b], z.mExtraFuzz[b], z.mTextureInfo[b].texture,
             z.mTextureInfo[b].rotate, model.GetBaseSize(b), model.GetSizeChange(b)});
        // Directions are stored as whole millionths to fit the integer list: 0.5 becomes 500000,
        // and anything finer is cut off.
        for (const PaintBallInfo& p : z.mTextureInfo[b].paintBalls)
            add({p.mDiameter, p.mColor, p.GetOutlineColor(), p.GetFuzz(), p.GetOutline(), p.mColorGroup, p.mTexture,
                 p.mDepth, int64_t(p.mDirection[0] * 1e6), int64_t(p.mDirection[1] * 1e6), int64_t(p.mDirection[2] * 1e6)});
        const BallLineList& l = z.mBallLines[b];
        add({l.count, l.drawOver, l.second});
        for (uint8_t line : l.lines) add({line});
        const BallAdd& a = z.mAddBalls[b];
        add({a.base, a.x, a.y, a.z, a.color, a.outlineColor, a.fuzz, a.colorGroup, a.outline, a.ballSize, a.bodyArea,
             a.addGroup, a.texture, a.sizeFrom});
    }
    for (const ZavevInfo& l : z.mLines)
        add({l.startBall, l.endBall, l.fuzz, l.startThickness, l.endThickness, l.color, l.leftColor, l.rightColor,
             l.outlineMode, l.drawOver});
    return t;
}

// Holds one pet at a time. A second Load() replaces the description, the model and the sprite
// together, so references obtained from Worn(), Sprite() or Load() before it must not be used any
// more.
class ClothingWearTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rendertest::LoadBuiltPalette();
        platform::PathResolver& resolver = platform::ThePathResolver();
        // The resolver is shared by the whole process, so its roots are kept here and restored in
        // TearDown; otherwise later tests would look for their files in the build folder.
        mSavedContent = resolver.ContentRoot();
        mSavedUser = resolver.UserRoot();
        resolver.SetRoots(KOVI_BUILD_ROOT, mSavedUser);
        // A fixed seed makes anything drawn from the shared generator repeat from run to run,
        // which the picture comparison depends on.
        platform::GlobalRandom().Seed(1);
        // The sink holds a pointer to this fixture and writes into mTrace, so it has to be
        // unhooked in TearDown before the fixture is gone.
        platform::SetTraceSink([this](unsigned, const char* line) { mTrace.emplace_back(line); },
                               platform::kTraceError | platform::kTraceWarning | platform::kTraceNote);
        // The error code is static, so a value set by an earlier test would otherwise still be
        // there.
        XApex::theirError = kErrNone;
    }
    void TearDown() override
    {
        // Users go before what they use: the sprite was set up with the model, and the model was
        // loaded from the description.
        mSprite.reset();
        mModel = nullptr;
        mZavev.reset();
        XLibraryList::s_FreeDLLs();
        platform::SetTraceSink(nullptr);
        platform::ThePathResolver().SetRoots(mSavedContent, mSavedUser);
    }

    XGlomz& Load(bool cat, bool pet = true)
    {
        mCat = cat;
        mSprite.reset();
        mModel = nullptr;
        mZavev = std::make_unique<Zavev>();
        // Set before the pet is loaded, so that the loading already sees whether this is a pet.
        mZavev->mIsPet = pet;
        return pettest::LoadDefaultPet(*mZavev, mModel, cat);
    }

    // The set belongs to the description, so each Load() starts with a new one. Before the first
    // Load() mZavev is null and this must not be called.
    Clothing& Worn() { return *mZavev->GetClothing(); }

    // One item of our clothes module.
    std::unique_ptr<ClothingInfo> Item(const char* file)
    {
        // The library list lives only for this call, while the item returned goes on being used
        // after it.
        std::unique_ptr<XLibraryList> libs(ClothingInfo::OpenToyDLL(kModule));
        EXPECT_NE(libs, nullptr) << kModule << " is not installed in " << KOVI_BUILD_ROOT;
        // An ASSERT cannot be used in a function that returns a value, so a missing module gives
        // null here and the caller asserts on the item.
        if (!libs) return nullptr;
        // No slot type is asked for: kClothNone is passed, and the type comes back with the item,
        // shirt for a collar and hat for a hat, as the first test checks.
        return std::unique_ptr<ClothingInfo>(
            ClothingInfo::InitFromFile(file, kModule, kClothNone, mCat ? kSpeciesCat : kSpeciesDog, libs.get()));
    }
    std::unique_ptr<ClothingInfo> Collar() { return Item(mCat ? "CatCollar.txt" : "DogCollar.txt"); }
    std::unique_ptr<ClothingInfo> Hat() { return Item(mCat ? "CatHat.txt" : "DogHat.txt"); }

    BallState Pose(int frame, int turn) { return pettest::DefaultPose(*mZavev, frame, turn); }

    // The pet standing at a few turns, each centred in a cell as large as the largest pose.
    palettepng::Image Sheet(const std::vector<int>& turns)
    {
        return pettest::PoseSheet(*mModel, turns.size(), [&](size_t i) { return Pose(0, turns[i]); });
    }

    void Compare(const std::string& name, const palettepng::Image& actual)
    {
        palettepng::ExpectGolden(std::string(KOVI_TEST_FIXTURES) + "/Model/golden/" + name, actual);
    }

    // A pet sprite on the model, drawn at a fixed place in the standing pose.
    PetSpriteDouble& Sprite()
    {
        mSprite = std::make_unique<PetSpriteDouble>();
        mSprite->mCat = mCat;
        mSprite->InitScriptSprite(mModel.get(), 0, eScriptSpriteLight);
        // Shown and next state get the same pose, so the sprite is not caught between two poses.
        // The drop test takes its point from the next state.
        mSprite->GetShownBallState() = Pose(0, 64);
        mSprite->GetNextBallState() = Pose(0, 64);
        BallState s = Pose(0, 64);
        // The draw rect gets its size from this state's frame, read after the coordinates are
        // worked out; only the corner at 100, 100 is fixed.
        mModel->GetCartesianCoordinates(s);
        mSprite->SetDrawRect(XRect(100, 100, 100 + s.frameRect.Width(), 100 + s.frameRect.Height()));
        return *mSprite;
    }

    // Searches every line since SetUp or the last clear of mTrace, errors, warnings and notes
    // alike, so a test that repeats a step has to clear the list to be sure which round wrote the
    // line.
    bool Traced(const std::string& part) const
    {
        for (const std::string& line : mTrace)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    bool mCat = true;
    // Members are destroyed in reverse order, so sprite, model and description also go in the
    // order TearDown uses.
    std::unique_ptr<Zavev> mZavev;
    XTRefCountSmartPtr<XGlomz> mModel;
    std::unique_ptr<PetSpriteDouble> mSprite;
    std::vector<std::string> mTrace;
    std::filesystem::path mSavedContent, mSavedUser;
};

TEST_F(ClothingWearTest, InstalledModuleLoadsThroughTheEngine)
{
    Load(true);
    std::unique_ptr<XLibraryList> libs(ClothingInfo::OpenToyDLL(kModule));
    ASSERT_NE(libs, nullptr);
    struct Row {
        const char* file;
        EClothType type;
        bool flat;
    } rows[] = {{"CatCollar.txt", kClothShirt, true},
                {"DogCollar.txt", kClothShirt, true},
                {"CatHat.txt", kClothHat, false},
                {"DogHat.txt", kClothHat, false}};
    for (const Row& row : rows) {
        // All four files are read for the cat species, the dog items included, and must still give
        // the type and kind in the table.
        std::unique_ptr<ClothingInfo> item(
            ClothingInfo::InitFromFile(row.file, kModule, kClothNone, kSpeciesCat, libs.get()));
        ASSERT_NE(item, nullptr) << row.file;
        EXPECT_EQ(item->type, row.type) << row.file;
        EXPECT_STREQ(item->moduleName, kModule);
        EXPECT_EQ(dynamic_cast<FlatClothingInfo*>(item.get()) != nullptr, row.flat) << row.file;
    }

    // A body description's clothing list names the items by module and file; written back, it reads the same.
    ClothingSpec specs[kClothTypeCount];
    // The slot keeps only the spec copied from the item; the item itself is destroyed at the end
    // of the statement.
    specs[kClothShirt] = *Collar();
    specs[kClothHat] = *Hat();
    Clothing& set = Worn();
    EXPECT_TRUE(set.LoadFromSlotSpecs(specs, kSpeciesCat));
    // This tells whether the slot is listed, not whether the model shows the item: it stays true
    // after TakeOffAll, while IsWorn on the item turns false.
    EXPECT_TRUE(set.IsBeingWorn(kClothShirt));
    EXPECT_TRUE(set.IsBeingWorn(kClothHat));
    std::ostringstream out;
    set.StreamOut(out);
    EXPECT_EQ(out.str(), "[Flat Clothing]\nShirt \"KoviWear.clo\" \"CatCollar.txt\"\n"
                         "[Add Clothing]\nHat \"KoviWear.clo\" \"CatHat.txt\"\n");
    ZavevCache cache;
    // out.str() returns a temporary, so the text is kept in a named string and the pointer handed
    // to the cache stays valid while the set is read from it.
    const std::string text = out.str();
    cache.SetupCache("\\Test\\List.txt", 1, nullptr, text.c_str());
    Clothing reread(cache, kSpeciesCat);
    ClothingSpec again[kClothTypeCount];
    reread.GetSlotSpecs(again);
    EXPECT_STREQ(again[kClothShirt].fileName, "CatCollar.txt");
    EXPECT_STREQ(again[kClothHat].fileName, "CatHat.txt");

    // A spec whose file is not in the module fails alone; the others still load.
    std::strcpy(specs[kClothGlasses].moduleName, kModule);
    std::strcpy(specs[kClothGlasses].fileName, "NoSuchGlasses.txt");
    specs[kClothGlasses].type = kClothGlasses;
    EXPECT_FALSE(set.LoadFromSlotSpecs(specs, kSpeciesCat));
    EXPECT_TRUE(Traced("#### ERROR: failed to open NoSuchGlasses.txt"));
    tlvector<ClothingSpec> listed;
    set.GetClothesSpecs(listed);
    // Shirt and hat were loaded a second time by this call, yet each is listed once, and the
    // failed glasses leave no entry.
    ASSERT_EQ(listed.GetCount(), 2);
    EXPECT_EQ(listed[0].type, kClothShirt);
    EXPECT_EQ(listed[1].type, kClothHat);
}

TEST_F(ClothingWearTest, GoldenCatAndDog)
{
    for (bool cat : {true, false}) {
        Load(cat);
        const std::vector<int> turns = {64, 16, -32};
        auto collar = Collar();
        auto hat = Hat();
        ASSERT_TRUE(collar && hat);
        Worn().AddTo(*collar, mModel.get());
        mModel->ClothesAddGlomzChanged();
        Compare(cat ? "clothes_cat_collar.png" : "clothes_dog_collar.png", Sheet(turns));
        // The collar has to come off first, or the hat picture would show both items.
        Worn().RemoveSlot(kClothShirt);
        Worn().AddTo(*hat, mModel.get());
        // One call after the last change covers both the removed collar and the new hat.
        mModel->ClothesAddGlomzChanged();
        Compare(cat ? "clothes_cat_hat.png" : "clothes_dog_hat.png", Sheet(turns));
    }
}

// Each item on each pet, then off again: every table of the description and the model is as before, value for value.
TEST_F(ClothingWearTest, TakingOffRestoresTheModel)
{
    for (bool cat : {true, false})
        for (bool flat : {true, false}) {
            SCOPED_TRACE(std::string(cat ? "cat " : "dog ") + (flat ? "collar" : "hat"));
            Load(cat);
            auto item = flat ? Collar() : Hat();
            ASSERT_NE(item, nullptr);
            const std::vector<int64_t> before = Tables(*mZavev, *mModel);

            Worn().AddTo(*item, mModel.get());
            mModel->ClothesAddGlomzChanged();
            // Without this check an AddTo that did nothing would pass the comparison after the
            // take-off.
            EXPECT_NE(Tables(*mZavev, *mModel), before);
            const int neck = cat ? kCatNeck : kDogNeck;
            EXPECT_EQ(Worn().IsBallClothed(neck), flat);
            if (flat) {
                EXPECT_EQ(mZavev->mColor[neck], 103);
                EXPECT_EQ(mZavev->mTextureInfo[neck].paintBalls.GetCount(), 1);
            } else {
                const AddClothingInfo& hat = Worn().GetAdded(0);
                EXPECT_EQ(hat.mFirstBall, mZavev->mNumAddBalls2) << "the first slot after the description's own";
                EXPECT_EQ(hat.mBallCount, 4);
                EXPECT_EQ(hat.mLineCount, 2);
                // mFirstBall counts added balls only, while colours, body areas and line ends use
                // numbers over the whole model, so the base balls are added in front.
                const int first = mZavev->GetBaseBallCount() + hat.mFirstBall;
                EXPECT_EQ(mZavev->GetBodyArea(first), kAreaExtraHead) << "hung on the head";
                EXPECT_EQ(mZavev->mAddBalls[hat.mFirstBall].base, cat ? kCatHead : kDogHead);
                EXPECT_EQ(mZavev->mLines[hat.mFirstLine].startBall, first);
                EXPECT_EQ(mZavev->mLines[hat.mFirstLine].endBall, first + 1);
                EXPECT_TRUE(Traced("Real base ballsize is"));
            }

            EXPECT_EQ(Worn().TakeOffAll(), mModel.get());
            // The tables already match straight after TakeOffAll, whereas the RemoveSlot further
            // down is followed by ClothesAddGlomzChanged before they are compared.
            EXPECT_EQ(Tables(*mZavev, *mModel), before);
            EXPECT_FALSE(Worn().IsBallClothed(neck));
            EXPECT_TRUE(Worn().IsBeingWorn(flat ? kClothShirt : kClothHat)) << "still listed";

            // Put back on and written out, the description holds its own values, not the clothes'.
            Worn().PutOnAll(*mModel, false);
            std::ostringstream written;
            mZavev->StreamOut(written);
            // 103 is the colour the collar gives the neck, so this pattern in the text would mean
            // that the worn values had been written as the pet's own.
            EXPECT_EQ(written.str().find(" 103 105 "), std::string::npos);
            EXPECT_NE(Tables(*mZavev, *mModel), before) << "back on after writing";
            Worn().RemoveSlot(flat ? kClothShirt : kClothHat);
            mModel->ClothesAddGlomzChanged();
            EXPECT_EQ(Tables(*mZavev, *mModel), before);
        }
}

// Two flat items on one ball: whichever comes off first, the ball ends with its own values.
TEST_F(ClothingWearTest, OverlappingFlatItemsComeOffCleanly)
{
    Load(true);
    const std::vector<int64_t> before = Tables(*mZavev, *mModel);
    auto collar = Collar();
    ASSERT_NE(collar, nullptr);
    FlatClothingInfo scarf = static_cast<FlatClothingInfo&>(*collar);
    // A type of its own gives the scarf its own slot; as a second shirt it would replace the
    // collar instead of lying over it.
    scarf.type = kClothNoseThing;
    scarf.mBalls[0].color = 133;
    // Without lines the two items overlap on balls alone.
    scarf.mLines.Free();
    // With the collar off first, the neck must stay 133 and then return to the pet's own colour,
    // not to the 103 that was there when the scarf went on. With the scarf off first, 103 comes
    // back. The second round can reuse the pet because the first one ends with the tables
    // restored.
    for (EClothType first : {kClothShirt, kClothNoseThing}) {
        Worn().AddTo(*collar, mModel.get());
        Worn().AddTo(scarf, mModel.get());
        EXPECT_EQ(mZavev->mColor[kCatNeck], 133) << "the last on shows";
        Worn().RemoveSlot(first);
        EXPECT_EQ(mZavev->mColor[kCatNeck], first == kClothShirt ? 133 : 103);
        EXPECT_TRUE(Worn().IsBallClothed(kCatNeck));
        Worn().RemoveSlot(first == kClothShirt ? kClothNoseThing : kClothShirt);
        mModel->ClothesAddGlomzChanged();
        EXPECT_EQ(Tables(*mZavev, *mModel), before);
    }
}

// Dropping candidates on the pet: which one is put on, by the slot rules and the distance to the drop point.
TEST_F(ClothingWearTest, NearestEmptySlotFollowsTheSlotRules)
{
    struct Candidate {
        EClothType type;
        int ball;
    };
    // One drop: the types already listed, the candidates in the order they are offered, and the
    // type that should be put on, where kClothNone means that nothing may change.
    struct Row {
        const char* what;
        bool cat;
        std::vector<EClothType> listed;
        std::vector<Candidate> candidates;
        EClothType chosen;
    };
    // A heel number counts only for its own species: 41 on the cat, 36 and 12 on the dog. The rows
    // that swap 36 and 41 between the species prove it.
    const int catHeel = 41, dogHeel = 36, otherLeg = 2;
    // The drop point is ball 3, so in the first row the shirt is at distance 0 and beats the hat
    // on the head although the hat is offered first. Under long pants a back sock is refused only
    // when its ball is a heel; a front sock on the same ball is allowed.
    const std::vector<Row> rows = {
        {"nearest wins", true, {}, {{kClothHat, kCatHead}, {kClothShirt, 3}}, kClothShirt},
        {"tie keeps the earlier", true, {}, {{kClothGlasses, 3}, {kClothShirt, 3}}, kClothGlasses},
        {"taken slot skipped", true, {kClothShirt}, {{kClothShirt, 3}, {kClothHat, kCatHead}}, kClothHat},
        {"no long pants over pants", true, {kClothPant}, {{kClothPantLong, 3}}, kClothNone},
        {"no pants under long pants", false, {kClothPantLong}, {{kClothPant, 3}}, kClothNone},
        {"no long pants over a back sock", true, {kClothSockBackL}, {{kClothPantLong, 3}}, kClothNone},
        {"front sock under long pants", true, {kClothPantLong}, {{kClothSockFrontL, catHeel}}, kClothSockFrontL},
        {"cat back sock on a heel", true, {kClothPantLong}, {{kClothSockBackL, catHeel}}, kClothNone},
        {"cat back sock elsewhere", true, {kClothPantLong}, {{kClothSockBackR, otherLeg}}, kClothSockBackR},
        {"cat ball 36 is no heel", true, {kClothPantLong}, {{kClothSockBackR, 36}}, kClothSockBackR},
        {"dog back sock on a heel", false, {kClothPantLong}, {{kClothSockBackR, dogHeel}}, kClothNone},
        {"dog back sock on ball 12", false, {kClothPantLong}, {{kClothSockBackL, 12}}, kClothNone},
        {"dog ball 41 is no heel", false, {kClothPantLong}, {{kClothSockBackL, 41}}, kClothSockBackL},
        {"back sock without long pants", false, {}, {{kClothSockBackL, 12}}, kClothSockBackL},
        {"no slot of its own", true, {}, {{kClothUnknown, 3}}, kClothNone},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A new pet for each row, so that clothes from the row before do not take up slots.
        Load(row.cat);
        PetSpriteDouble& pet = Sprite();
        auto make = [](EClothType type, int ball) {
            FlatClothingInfo item;
            item.type = type;
            std::snprintf(item.fileName, sizeof item.fileName, "%s.txt", ClothingInfo::GetTypeName(type));
            FlatBallRecord r;
            r.ball = ball;
            r.color = r.savedColor = 123;
            item.mBalls.Append(r);
            return item;
        };
        // No model is handed in: for the slot rules it is enough that the type is listed.
        for (EClothType type : row.listed) Worn().AddTo(make(type, 10), nullptr);
        std::vector<FlatClothingInfo> items;
        // All items are stored before their addresses are taken below, because a growing vector
        // may move its elements and leave the pointers dangling.
        for (const Candidate& c : row.candidates) items.push_back(make(c.type, c.ball));
        tlvector<ClothingInfo*> candidates;
        // A null entry at the front must be passed over without ending the search.
        candidates.Append(nullptr);
        for (FlatClothingInfo& item : items) candidates.Append(&item);
        // Dropped on the rump.
        const XPoint point = mModel->GetBallPoint(pet.GetNextBallState(), pet.GetDrawRect(), 3);
        const bool put = Worn().PutOnNearestEmptySlot(pet, candidates, point);
        EXPECT_EQ(put, row.chosen != kClothNone);
        if (row.chosen != kClothNone) {
            EXPECT_TRUE(Worn().IsBeingWorn(row.chosen));
            EXPECT_EQ(Worn().GetNumFlat(), int(row.listed.size()) + 1);
            // The new item goes to the end of the list, behind those listed before.
            EXPECT_EQ(Worn().GetFlat(Worn().GetNumFlat() - 1).type, row.chosen);
            EXPECT_TRUE(Worn().GetFlat(Worn().GetNumFlat() - 1).IsWorn());
        } else {
            EXPECT_EQ(Worn().GetNumFlat(), int(row.listed.size())) << "nothing changed";
        }
    }
}

TEST_F(ClothingWearTest, ClickingTakesOffWhatIsWornThere)
{
    Load(true);
    PetSpriteDouble& pet = Sprite();
    auto collar = Collar();
    auto hat = Hat();
    ASSERT_TRUE(collar && hat);
    FlatClothingInfo scarf = static_cast<FlatClothingInfo&>(*collar);
    scarf.type = kClothNoseThing;
    // The name tells the scarf from the collar it was copied from when the removed item is
    // reported.
    std::strcpy(scarf.fileName, "Scarf.txt");
    Worn().AddTo(*collar, mModel.get());
    Worn().AddTo(scarf, mModel.get());
    Worn().AddTo(*hat, mModel.get());
    mModel->ClothesAddGlomzChanged();
    // Taken while all three items are on, then compared again after the scarf and the hat have
    // come off.
    const XPoint glue = Clothing::PrepareForClothingEvent(pet);

    ClothingSpec removed;
    EXPECT_FALSE(Worn().RemoveItemFromPet(pet, 3, removed)) << "the rump wears nothing";
    // After a miss the caller's spec still says kClothNone, so it can be told from a removed item.
    EXPECT_EQ(removed.type, kClothNone);
    EXPECT_EQ(Worn().GetNumFlat() + Worn().GetNumAdded(), 3);

    // Both flat items repaint the neck: the one added last comes off first.
    ASSERT_TRUE(Worn().RemoveItemFromPet(pet, kCatNeck, removed));
    EXPECT_EQ(removed.type, kClothNoseThing);
    EXPECT_STREQ(removed.fileName, "Scarf.txt");
    EXPECT_TRUE(Worn().IsBeingWorn(kClothShirt));
    EXPECT_EQ(mZavev->mColor[kCatNeck], 103) << "the collar shows again";

    // The hat owns four balls from mFirstBall on. The third is clicked here, so a hit need not be
    // on the first.
    const int hatBall = mZavev->GetBaseBallCount() + Worn().GetAdded(0).mFirstBall + 2;
    ASSERT_TRUE(Worn().RemoveItemFromPet(pet, hatBall, removed));
    EXPECT_EQ(removed.type, kClothHat);
    EXPECT_STREQ(removed.fileName, "CatHat.txt");
    EXPECT_EQ(Worn().GetNumAdded(), 0);
    EXPECT_EQ(mZavev->mNumAddBalls, mZavev->mNumAddBalls2);
    // The glue ball keeps its place on the screen while the model changes.
    EXPECT_EQ(Clothing::PrepareForClothingEvent(pet), glue);

    ASSERT_TRUE(Worn().RemoveItemFromPet(pet, kCatNeck, removed));
    EXPECT_EQ(removed.type, kClothShirt);
    EXPECT_FALSE(Worn().RemoveItemFromPet(pet, kCatNeck, removed)) << "nothing listed";
}

TEST_F(ClothingWearTest, AddingToATakenSlotReplacesTheWornItem)
{
    Load(false);
    const std::vector<int64_t> before = Tables(*mZavev, *mModel);
    auto hat = Hat();
    ASSERT_NE(hat, nullptr);
    Worn().AddTo(*hat, mModel.get());
    AddClothingInfo bigger = static_cast<AddClothingInfo&>(*hat);
    // The odd colour on the last ball shows which of the two hats is on the model afterwards.
    bigger.mBalls[3].color = 53;
    Worn().AddTo(bigger, mModel.get());
    ASSERT_EQ(Worn().GetNumAdded(), 1);
    const AddClothingInfo& worn = Worn().GetAdded(0);
    EXPECT_EQ(worn.mFirstBall, mZavev->mNumAddBalls2) << "the old hat's slots were freed first";
    EXPECT_EQ(mZavev->mColor[mZavev->GetBaseBallCount() + worn.mFirstBall + 3], 53);
    // Its own item again: the slot is emptied, and a copy taken before that goes back on.
    Worn().AddTo(Worn().GetAdded(0), mModel.get());
    // The item is fetched anew from here on, since the slot was emptied and filled again and the
    // earlier reference may no longer point at it.
    ASSERT_EQ(Worn().GetNumAdded(), 1);
    EXPECT_TRUE(Worn().GetAdded(0).IsWorn());
    EXPECT_STREQ(Worn().GetAdded(0).fileName, "DogHat.txt");
    EXPECT_EQ(Worn().GetAdded(0).mFirstBall, mZavev->mNumAddBalls2);
    Worn().TakeOffAll();
    EXPECT_EQ(Tables(*mZavev, *mModel), before);

    // Not worn: nothing comes off and the model is not rebuilt.
    Clothing copy(Worn());
    EXPECT_EQ(copy.TakeOffAll(), nullptr);
    EXPECT_FALSE(copy.GetAdded(0).IsWorn());
}

// An item hung in the middle comes off as holes; the last one shortens the tables.
TEST_F(ClothingWearTest, HolesInTheMiddleAndShorterTablesAtTheEnd)
{
    Load(true);
    const std::vector<int64_t> before = Tables(*mZavev, *mModel);
    auto hat = Hat();
    ASSERT_NE(hat, nullptr);
    AddClothingInfo second = static_cast<AddClothingInfo&>(*hat);
    // A second hat type, so that both hats can be worn at once instead of one replacing the other.
    second.type = kClothHat2;
    Worn().AddTo(*hat, mModel.get());
    Worn().AddTo(second, mModel.get());
    const int own = mZavev->mNumAddBalls2, body = mZavev->GetBaseBallCount();
    EXPECT_EQ(mZavev->mNumAddBalls, own + 8);
    // The second hat's balls begin at own + 4 and its lines name them by number, so the first
    // hat's four slots cannot be closed up. They are marked empty instead: no body area, omitted,
    // and a line start of -1.
    Worn().RemoveSlot(kClothHat);
    EXPECT_EQ(mZavev->mNumAddBalls, own + 8) << "the first hat's slots stay as holes";
    EXPECT_EQ(mZavev->GetBodyArea(body + own), kAreaNone);
    EXPECT_TRUE(mZavev->mOmitted[body + own]);
    EXPECT_EQ(mZavev->mLines[mZavev->mNumLines2].startBall, -1);

    // A new item fits into the holes.
    Worn().AddTo(*hat, mModel.get());
    // List order and ball order part here: the hat added again is second in the list, behind the
    // one that stayed, but takes the earlier ball slots.
    EXPECT_EQ(Worn().GetAdded(1).mFirstBall, own);
    Worn().TakeOffAll();
    mModel->ClothesAddGlomzChanged();
    EXPECT_EQ(Tables(*mZavev, *mModel), before);
}

// Worn textures join the description's list; an item whose textures are not last leaves holes that go once
// nothing follows them.
TEST_F(ClothingWearTest, TexturesJoinTheListAndLeaveHoles)
{
    Load(true);
    const int own = mZavev->GetNumTextures();
    auto withTextures = [](EClothType type, std::initializer_list<const char*> names) {
        FlatClothingInfo item;
        item.type = type;
        for (const char* name : names) std::strcpy(item.mTextures.Append().name, name);
        FlatBallRecord r;
        r.ball = 3;
        // Texture numbers in a record count within the item: 0 means its first texture, which on
        // the pet has the number mTextureBase + 0.
        r.texture = 0;
        item.mBalls.Append(r);
        return item;
    };
    Worn().AddTo(withTextures(kClothShirt, {"a.bmp", "b.bmp"}), mModel.get());
    // This hat has no balls; its single texture is there to follow the shirt's two, which get own
    // and own + 1, so it gets own + 2.
    AddClothingInfo hat;
    hat.type = kClothHat;
    std::strcpy(hat.mTextures.Append().name, "c.bmp");
    Worn().AddTo(hat, mModel.get());
    EXPECT_EQ(Worn().GetFlat(0).mTextureBase, own);
    EXPECT_EQ(Worn().GetAdded(0).mTextureBase, own + 2);
    ASSERT_EQ(mZavev->GetNumTextures(), own + 3);
    EXPECT_STREQ(mZavev->GetTexture(own + 2).name, "c.bmp");
    EXPECT_EQ(mZavev->mTextureInfo[3].texture, -1) << "a texture that did not load is none";

    Worn().RemoveSlot(kClothShirt);
    ASSERT_EQ(mZavev->GetNumTextures(), own + 3) << "later numbers stay";
    // The freed entry keeps its place with an empty name, because moving c.bmp down would make the
    // hat's number wrong.
    EXPECT_STREQ(mZavev->GetTexture(own).name, "");
    EXPECT_STREQ(mZavev->GetTexture(own + 2).name, "c.bmp");
    Worn().RemoveSlot(kClothHat);
    // The count drops by three at once: with c.bmp gone, the two holes before it are at the end as
    // well.
    EXPECT_EQ(mZavev->GetNumTextures(), own);
}

TEST_F(ClothingWearTest, ModelsThatAreNotPets)
{
    Load(true, false);
    const std::vector<int64_t> before = Tables(*mZavev, *mModel);
    auto collar = Collar();
    ASSERT_NE(collar, nullptr);
    Worn().AddTo(*collar, mModel.get());
    EXPECT_TRUE(Traced("#### ERROR: can't put FlatClothing on non-kovi!"));
    EXPECT_EQ(Tables(*mZavev, *mModel), before);
    // The refused collar changed nothing, so taking off must not write back values that were never
    // saved.
    Worn().TakeOffAll();
    EXPECT_EQ(Tables(*mZavev, *mModel), before);

    // The first added ball sits on ball 0 with no offsets of its own (the breed's hat offset still applies);
    // colours take shade 2 of their ramp.
    auto hat = Hat();
    ASSERT_NE(hat, nullptr);
    auto& item = static_cast<AddClothingInfo&>(*hat);
    // 15 lies in the ramp that begins at 10, so shade 2, counted from 0, gives the 12 expected
    // below.
    item.mBalls[0].color = 15;
    Worn().AddTo(item, mModel.get());
    const AddClothingInfo& worn = Worn().GetAdded(0);
    const BallAdd& first = mZavev->mAddBalls[worn.mFirstBall];
    // The -3 in y is the breed's hat offset; the item's own offsets are dropped for the first
    // ball.
    EXPECT_EQ(std::vector<int>({first.base, first.x, first.y, first.z, first.color, first.outlineColor}),
              std::vector<int>({0, 0, -3, 0, 12, 132}));
    EXPECT_EQ(mZavev->mAddBalls[worn.mFirstBall + 3].color, 102);
    Worn().TakeOffAll();
    EXPECT_EQ(Tables(*mZavev, *mModel), before);
}

// A scale of 0 in a clothing file or a description has no factor: the item goes on unscaled, with a warning.
TEST_F(ClothingWearTest, ZeroScalesPlaceUnscaled)
{
    // Each row sets one of the four scales to 0 and leaves the others usable, so every one of them
    // is tried alone.
    struct Row {
        int baseBallSize, sizeScale, defaultScale0, defaultScale1;
    } rows[] = {{0, 125, 90, 125}, {17, 0, 90, 125}, {17, 125, 0, 125}, {17, 125, 90, 0}};
    for (const Row& row : rows) {
        Load(true);
        mZavev->mDefaultScales[0] = row.defaultScale0;
        mZavev->mDefaultScales[1] = row.defaultScale1;
        auto hat = Hat();
        ASSERT_NE(hat, nullptr);
        auto& item = static_cast<AddClothingInfo&>(*hat);
        item.mAttach.baseBallSize = row.baseBallSize;
        item.mAttach.sizeScale = row.sizeScale;
        // Cleared after loading, so that the warning looked for can only come from this AddTo.
        mTrace.clear();
        Worn().AddTo(item, mModel.get());
        EXPECT_TRUE(Traced("has a scale of 0")) << row.baseBallSize << ' ' << row.sizeScale;
        EXPECT_EQ(Worn().GetAdded(0).mBallCount, 4);
        mModel->ClothesAddGlomzChanged();
        // The picture is thrown away; drawing the unscaled hat just has to run to its end.
        Sheet({64});
        Worn().RemoveSlot(kClothHat);
    }
}

} // namespace
