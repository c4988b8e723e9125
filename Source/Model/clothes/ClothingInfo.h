// Clothing slots, what identifies one clothing item, and the items themselves: flat clothing repaints balls
// of the model, added clothing hangs extra balls and lines on it.
#pragma once
#include "Engine/core/XStruct.h"
#include "Model/description/XSpeciesInfo.h"
#include "Model/description/Zavev.h"

#include <cstdint>

class XGlomz;
class XLibraryList;
class ZavevCache;

enum EClothType : int32_t {
    kClothNone = 0,
    kClothShirt = 1,
    kClothPant = 2,
    kClothSockFrontL = 3,
    kClothSockFrontR = 4,
    kClothSockBackL = 5,
    kClothSockBackR = 6,
    kClothTail = 7,
    kClothHat = 8,
    kClothHat2 = 9,
    kClothNoseThing = 10,
    kClothNoseThing2 = 11,
    kClothGlasses = 12,
    kClothEarringL = 13,
    kClothEarringR = 14,
    kClothEarringL2 = 15,
    kClothEarringR2 = 16,
    kClothPantLong = 17,
    // A name outside the table: it names no slot.
    kClothUnknown = 18,
    kClothTypeCount = 18,
};

struct ClothingSpec {
    EClothType type = kClothNone;
    char moduleName[64] = {};
    char fileName[128] = {};

    void Clear() { *this = ClothingSpec(); }
    EClothType GetClothType() const { return type; }
    // Only types 1 to 17 name a slot.
    bool HasSlot() const { return type > kClothNone && type < kClothTypeCount; }
};

class ClothingInfo : public ClothingSpec {
public:
    // Indexed by type; entry 0 has no name.
    static const char* const s_ClothType[kClothTypeCount];
    // 1 to 17 for an exact match, 18 for anything else.
    static EClothType GetType(const char* name);
    static const char* GetTypeName(EClothType type);
    // The variation seed of clothing files for a species.
    static uint32_t SeedOf(ESpecies species);

    ClothingInfo() = default;
    ClothingInfo(const ClothingInfo& other) = default;
    ClothingInfo& operator=(const ClothingInfo& other) = default;
    virtual ~ClothingInfo() = default;

    virtual void ClearBeingWorn();
    virtual const char* GetTag() const = 0;
    // Reads the next item of the current section; false at the end of the items (the type stays 0). The
    // base reads the type line and the texture list.
    virtual bool Parse(ZavevCache& cache, const XLibraryList* libs) = 0;
    // What wearing does to the worn-on model's body description, and how taking off undoes it.
    virtual void DoPutOn() = 0;
    virtual void DoTakeOff() = 0;
    virtual int DoGetBaseBall() const = 0;
    // A new item of the same kind with the same contents.
    virtual ClothingInfo* Clone() const = 0;

    // A clothing module by its bare file name among the installed clothes modules; names with a path are
    // refused. The caller owns the list; null when the module does not load.
    static XLibraryList* OpenToyDLL(const char* module);
    // Appends a copy of every item of the file whose type is the filter (every item for 0); true when the
    // list holds any item afterwards.
    static bool InitFromFile(tlvector<ClothingInfo*>& out, const char* file, const char* module, EClothType filter,
                             ESpecies species, const XLibraryList* libs);
    // The first such item (the caller owns it), or null.
    static ClothingInfo* InitFromFile(const char* file, const char* module, EClothType filter, ESpecies species,
                                      const XLibraryList* libs);
    // One line of a body description's clothing list. An empty slot ("none") gives false and its type.
    bool InitFromLnz(const char* line, ESpecies species, EClothType& emptySlot);
    void Clear();

    // Appends the item's textures to the model's list and changes the model; TakeOff undoes both.
    void PutOn(XGlomz& model);
    void TakeOff();

    bool IsWorn() const { return mWornOn != nullptr; }
    int CalcColorArea(int group, const Zavev& model) const;
    int CalcTextureIndex(int texture) const;

    XGlomz* mWornOn = nullptr;
    int32_t mTextureBase = -1;
    tlvector<TextureLookup> mTextures;
};

struct FlatBallRecord {
    int32_t ball = 0;
    int32_t color = 244;
    int32_t savedColor = 244;
    int32_t outlineColor = -1;
    int32_t fuzz = 0;
    int32_t outline = -1;
    int32_t sizeChange = 0;
    int32_t colorGroup = -1;
    int32_t texture = -1;
    tlvector<PaintBallInfo> paintBalls;
};

struct FlatLineRecord {
    ZavevInfo line;
    // The model line it replaced, -1 when none.
    int32_t replaced = -1;
};

class FlatClothingInfo : public ClothingInfo {
public:
    // Also forgets what a put-on added and saved.
    void ClearBeingWorn() override;
    const char* GetTag() const override { return "[Flat Clothing]"; }
    bool Parse(ZavevCache& cache, const XLibraryList* libs) override;
    void DoPutOn() override;
    void DoTakeOff() override;
    int DoGetBaseBall() const override { return mBalls.GetCount() ? mBalls[0].ball : 0; }
    ClothingInfo* Clone() const override { return new FlatClothingInfo(*this); }
    bool HasThisBall(int ball) const;

    int32_t mParsedBalls = -1;
    tlvector<FlatBallRecord> mBalls;
    tlvector<FlatBallRecord> mSavedBalls;
    tlvector<FlatLineRecord> mLines;
    tlvector<ZavevInfo> mSavedLines;
};

struct BallAttachInfo {
    void Init() { *this = BallAttachInfo(); }

    int32_t clothType = 0;
    int32_t positionScale = 256;
    int32_t sizeScale = 256;
    int32_t baseBallSize = 0;
    int32_t numBalls = -1;
    int32_t numLines = -1;
};

class AddClothingInfo : public ClothingInfo {
public:
    void ClearBeingWorn() override;
    const char* GetTag() const override { return "[Add Clothing]"; }
    bool Parse(ZavevCache& cache, const XLibraryList* libs) override;
    void DoPutOn() override;
    void DoTakeOff() override;
    int DoGetBaseBall() const override;
    ClothingInfo* Clone() const override { return new AddClothingInfo(*this); }
    // True when the ball is one of the extra balls the worn item placed.
    bool HasThisBall(int ball) const;

    BallAttachInfo mAttach;
    tlvector<int32_t> mColorSource;
    tlvector<BallAdd> mBalls;
    int32_t mFirstBall = -1;
    int32_t mBallCount = -1;
    tlvector<ZavevInfo> mLines;
    int32_t mFirstLine = -1;
    int32_t mLineCount = -1;
};
