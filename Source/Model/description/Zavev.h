// One parsed body description: the tables the ball model draws a character from (ball colours and sizes,
// added balls, lines, whiskers, paint balls, textures, moves, shape values), loaded from `.lnz` text and
// written back in the same form.
#pragma once
#include "Engine/core/XDLink.h"
#include "Engine/core/XStruct.h"
#include "Model/balls/PaintBallInfo.h"
#include "Model/balls/XGlomz.h"
#include "Model/description/XSpeciesInfo.h"
#include "Model/description/ZavevCache.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

class Clothing;
class ClothingAdjustment;
class XFurInfo;
class XGlomzDataBase;
class XLibraryList;
class XTexture;
class ZavevLine;

// A line drawn between two balls.
struct ZavevInfo {
    int32_t startBall = 0;
    int32_t endBall = 0;
    int32_t fuzz = 0;
    int32_t startThickness = 100;
    int32_t endThickness = 100;
    // -1: the start ball's colour.
    int32_t color = -1;
    int32_t leftColor = 244;
    int32_t rightColor = 244;
    int32_t outlineMode = 0;
    // Drawn only once both end balls are drawn.
    uint8_t drawOver = 0;
};

// The lines that hang on one ball; line numbers are bytes.
struct BallLineList {
    static constexpr int kMax = 32;
    int32_t count = 0;
    uint8_t lines[kMax] = {};
    uint8_t drawOver = 0;
    uint8_t second = 0;
};

struct WhiskerInfo {
    int32_t start = 0;
    int32_t end = 0;
    int32_t color = 0;
};

struct BallWhiskerList {
    static constexpr int kMax = 8;
    int32_t count = 0;
    uint8_t whiskers[kMax] = {};
};

struct BallMove {
    int32_t ball = 0;
    int32_t dx = 0;
    int32_t dy = 0;
    int32_t dz = 0;
    int32_t relative = 0;
};

// An added ball: the fields of an "[Add Ball]" line.
struct BallAdd {
    int32_t base = -1;
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    int32_t color = 248;
    int32_t outlineColor = -1;
    int32_t fuzz = 0;
    int32_t colorGroup = -1;
    int32_t outline = -1;
    int32_t ballSize = 0;
    int32_t bodyArea = 0;
    int32_t addGroup = 0;
    int32_t texture = -1;
    int32_t sizeFrom = -1;
};

struct BallProject {
    int32_t first = 0;
    int32_t second = 0;
    int32_t percent = 0;
};

struct TextureInfo {
    int32_t texture = -1;
    bool rotate = true;
    tlvector<PaintBallInfo> paintBalls;
};

// One entry of the texture list. An entry whose picture did not load keeps its place (and its name) with no
// texture, so later numbers stay the same.
struct TextureLookup {
    TextureLookup() = default;
    TextureLookup(const TextureLookup& other);
    TextureLookup& operator=(const TextureLookup& other);
    ~TextureLookup();

    // 0 no colour treatment, 1 without ramp, 10 r + 10 for ramp r: the colour a texture line writes.
    int32_t ColorCode() const;

    char name[260] = {};
    bool recolor = false;
    int32_t ramp = -1;
    int32_t width = 256;
    int32_t height = 256;
    XTexture* texture = nullptr;
};

// How added clothing is scaled as it is placed: positions by `position`, ball sizes by `size`, then the breed's
// offsets when it has them.
struct XtraGlomzScale {
    double position = 1.0;
    double size = 1.0;
    bool offset = false;
    int32_t dx = 0;
    int32_t dy = 0;
    int32_t dz = 0;
};

struct SOneInt {
    const char* key;
    int32_t* field;
};
struct SOneStr {
    const char* key;
    char* field;
    int32_t size;
    // The text "X" means none.
    bool xMeansNone;
};
struct STwoInt {
    const char* key;
    int32_t* first;
    int32_t* second;
};

class Zavev : public XSpeciesInfo {
public:
    static constexpr int kMaxLines = 512;
    // A ball's line list holds line numbers as bytes.
    static constexpr int kMaxLineNumber = 256;
    static constexpr int kMaxWhiskers = 16;
    static constexpr int kMaxMoves = 512;
    static constexpr int kMaxProjections = 512;
    static constexpr int kNumColorGroups = 15;
    static constexpr int kNumAddGroups = 16;
    static constexpr int kMaxTextureSize = 4096;
    // The end of the copy kept in pet files.
    static constexpr uint32_t kCachedTextMark = 0x03BBCCAA;

    explicit Zavev(const XLibraryList* libs = nullptr);
    Zavev(const Zavev&) = delete;
    Zavev& operator=(const Zavev&) = delete;
    ~Zavev() override;

    bool IsBallPartOf(int ball, ETrait trait) const override;

    void SetDefaults();
    // Also forgets the module list, the frame data, the cache and the cached text.
    void SetDefaultsAndClear();

    // Raises the loader's error for a missing file and 9 for a description that cannot be read.
    void LoadZavevFile(const char* name, XGlomzDataBase* frames, uint32_t seed);
    void ReallyLoadZavevFile(const char* name, uint32_t seed, XGlomzDataBase* frames);
    // The "raw_" file of the same folder when there is one.
    bool LoadSexZavevFileIfExists(const char* name, uint32_t seed, XGlomzDataBase* frames);
    void LoadSexZavevFile(const char* name, uint32_t seed, XGlomzDataBase* frames);
    // The young pet's description beside this one; false (and an empty name) when there is none or its name
    // would leave the program's content.
    bool GetKittenLnzFileName(char* buffer, size_t size) const;

    const char* GetFileName() const { return mCache.GetFileName(); }
    uint32_t GetRandSeed() const { return mCache.GetSeed(); }
    ZavevCache& GetCache() { return mCache; }
    const XLibraryList* GetLibraryList() const { return mLibraryList; }
    // Keeps a clone of the list (none for null).
    void SetLibraryList(const XLibraryList* libs);
    XGlomzDataBase* GetFrameData() const { return mFrameData; }
    // The ball model binds the description to the frames it loaded.
    void SetFrameData(XGlomzDataBase* frames);
    const std::string& GetCachedText() const { return mCachedText; }

    const BallMove* GetBallMove(int ball, int relative) const;
    void SetExtraFuzz(int ball, int amount);
    void ClearExtraFuzz();

    void StreamOut(std::ostream& out);
    // Marks a description built in memory complete: line lists, saved colours, unused groups and fur worked out.
    void SetValid();
    void MakeCachedByteStream();
    void StreamOutCache(std::ostream& out);
    // A wrong end mark puts the stream in its fail state.
    void StreamInCache(std::istream& in);
    void StreamInCache(const Zavev& other);

    // Everything but the shape values (extensions, scales, thin and fat, moves, added balls, projections,
    // fuzz and sizes) unless full.
    void Copy(const Zavev& other, bool full);
    void Average(const Zavev& first, const Zavev& second, int percent);
    void AverageFatList(const Zavev& first, const Zavev& second, int percent);

    void ClearTextures();
    void CopyTextures(const Zavev& other);
    void ClearTextureInfo();
    void CopyTextureInfo(const Zavev& other);

    bool GetOneIntVal(int index, SOneInt& out);
    bool GetOneStrVal(int index, SOneStr& out);
    bool GetTwoIntVal(int index, STwoInt& out);
    bool GetTwoIntOneLineVal(int index, STwoInt& out);

    // The texture lines from the current position up to "end" or the end of the section.
    static void ParseTexture(tlvector<TextureLookup>& list, ZavevCache& cache, const XLibraryList* libs);
    // One "[Zavev]" line; false when it does not name both balls.
    static bool ParseALineSpec(ZavevInfo& info, ZavevLine& fields, bool drawOverDefault, int defaultThickness);

    // The list worn clothing appends its textures to.
    tlvector<TextureLookup>& GetTextureList() { return mTextures; }
    // Rebuilds every ball's line list from the line table.
    void FixupLines();
    // Registers line `line` with its two balls; false when a ball's list is full.
    bool AddLineSpec(int line);
    // Places the extra balls and lines of added clothing in the first free slots after the description's own;
    // line ends count the given balls from 0. False (nothing placed) when the tables have no room.
    bool AddXtraGlomz(const tlvector<BallAdd>& balls, const tlvector<ZavevInfo>& lines, const XtraGlomzScale& scale,
                      int& firstBall, int& firstLine);
    void RemoveXtraGlomz(int firstBall, int numBalls, int firstLine, int numLines);

    const Clothing* GetClothing() const { return mClothing; }
    Clothing* GetClothing() { return mClothing; }
    // Lists a copy of the set, not worn, in place of the description's own.
    void ReplaceClothing(const Clothing& clothing);
    const ClothingAdjustment* GetClothingAdjustment() const { return mClothingAdjustment; }
    const XFurInfo* GetFurInfo() const { return mFur; }
    int GetNumTextures() const { return mTextures.GetCount(); }
    const TextureLookup& GetTexture(int i) const { return mTextures[i]; }

    // Set by the pet's body lists: only a pet's description may be repainted by flat clothing. It belongs to
    // the owner, so resetting the description keeps it.
    bool mIsPet = false;

    // Single values.
    int32_t mDrawLinesBefore = 1;
    int32_t mCircleRenderMode = 0;
    int32_t mLineRenderMode = 0;
    int32_t mDefaultGlueBall = -1;
    int32_t mZShadeSlope = 0;
    int32_t mForceToFemale = 0;
    int32_t mForceToMale = 0;
    int32_t mDrawSmallBalls = 1;
    char mSounds[260] = {};
    char mBreedName[100] = {};
    char mLittleOne[260] = {};
    char mAdditionalFrames[260] = {};
    int32_t mHeadRotationLimits[2] = {-80, 80};
    int32_t mHeadTiltLimits[2] = {-75, 75};

    BallState mHeadShot;
    int32_t mEyelidColor = 244;
    int32_t mEyelidSavedColor = 244;
    int32_t mEyelidColorGroup = -1;

    tlarray<TextureInfo, kMaxBalls> mTextureInfo;
    tlarray<uint8_t, kMaxBalls> mOmitted;

    int32_t mNumLines = 0;
    int32_t mNumLines2 = 0;
    tlarray<ZavevInfo, kMaxLines> mLines;
    tlarray<BallLineList, kMaxBalls> mBallLines;

    tlarray<int32_t, kMaxBalls, 248> mColor;
    tlarray<int32_t, kMaxBalls, 248> mSavedColor;
    tlarray<int32_t, kMaxBalls, 244> mOutlineColor;
    tlarray<int32_t, kMaxBalls, 2> mOutline;
    tlarray<int32_t, kMaxBalls, -1> mColorGroup;

    int32_t mNumUnusedGroups = 0;
    int32_t mUnusedGroups[kNumColorGroups] = {};

    WhiskerInfo mWhiskers[kMaxWhiskers] = {};
    tlarray<BallWhiskerList, kMaxBalls> mBallWhiskers;

    // Shape values: the part a copy that is not full leaves alone.
    int32_t mBodyExtension = 0;
    int32_t mFaceExtension = 0;
    int32_t mEarExtension = 100;
    int32_t mLegExtension[2] = {0, 0};
    int32_t mHeadEnlargement[2] = {100, 0};
    int32_t mFeetEnlargement[2] = {100, 0};
    int32_t mDefaultScales[2] = {100, 130};
    tlarray<int32_t, kMaxBalls> mThin;
    tlarray<int32_t, kMaxBalls> mFat;
    int32_t mNumMoves = 0;
    tlarray<BallMove, kMaxMoves> mMoves;
    bool mSizeFrom = false;
    int32_t mNumAddGroups = 0;
    tlarray<BallAdd, kMaxBalls> mAddBalls;
    bool mProjectsAddedBalls = false;
    int32_t mNumProjections = 0;
    tlarray<BallProject, kMaxProjections> mProjections;
    tlarray<int32_t, kMaxBalls, 1> mFuzz;
    tlarray<int32_t, kMaxBalls> mBallSize;
    tlarray<int32_t, kMaxBalls> mExtraFuzz;

protected:
    // For a description built from parts of others rather than read: the parts it owns.
    XFurInfo* EditFurInfo() { return mFur; }
    void SetFurInfo(XFurInfo* fur);
    // The adjustment table, made (every record absent) when create is set and there is none.
    ClothingAdjustment* EditClothingAdjustment(bool create);
    void DropClothingAndAdjustments();

private:
    void SetShapeDefaults();
    void ParseSingleValues();
    void ParseNoTextureRotate();
    void ParseHeadShot();
    void ParseEyelid();
    void ParseAddBalls();
    void ParseThinFat();
    void ParseOmissions();
    void ParseMoves();
    void ParseProjections();
    void ParseLines();
    void ParseGlomzInfo();
    void ParseOverrides();
    void ParseWhiskers();
    void SetBodyAreaDefaults();
    void FixupBodyAreas();
    void ParsePaintBalls();
    void ParseClothingAndFur();
    void FinishLoad();
    // An added ball's colours, outline, texture and area become those of the model's ball it fills.
    void TakeAddedBallLook(int ball, const BallAdd& a);
    void CheckReferences() const;
    void CleanTextureInfo();
    void FindUnusedColorGroups();
    void ResetBall(int ball);
    // An extra-ball slot back as an unused one.
    void ResetXtraSlot(int slot);
    // Extra balls came or went: recounts the add groups and fixes the body areas.
    void XtraBallsChanged();
    void SetAreaOfBall(int ball, int area);
    int32_t ColorOfBall(int ball) const;
    void AverageMoves(const Zavev& second, int percent);
    void AverageProjections(const Zavev& second, int percent);
    void CopyShape(const Zavev& other);

    int32_t CheckColor(int32_t color, bool noneAllowed, const char* section) const;
    int32_t CheckGroup(int32_t group, const char* section) const;
    // A ball of the description: base or added.
    int32_t CheckBallInUse(int32_t ball, const char* section) const;
    bool IsAddedBall(int ball) const { return ball >= GetBaseBallCount() && ball < GetNumBallsInUse(); }

    ZavevCache mCache;
    std::string mCachedText;
    XLibraryList* mLibraryList = nullptr;
    XTRefCountSmartPtr<XGlomzDataBase> mFrameData;
    tlvector<TextureLookup> mTextures;
    Clothing* mClothing = nullptr;
    ClothingAdjustment* mClothingAdjustment = nullptr;
    XFurInfo* mFur = nullptr;
    int32_t mDefaultThickness = 100;
};
