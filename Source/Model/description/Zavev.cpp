/*
 * Reads a pet's body description from its text file into tables indexed by ball number, section by
 * section. A load sets the frame data, calls SetDefaults and runs ReallyLoadZavevFile, whose order
 * matters: single values and added balls come early because they fix how many balls exist, and
 * later sections build on earlier ones. An added ball has a record in mAddBalls besides its table
 * entries, and FinishLoad copies the record's look over them. Bad numbers go to
 * mCache.RaiseCorrupt, which the following code expects not to return; mValid turns true once
 * FinishLoad has passed its reference check.
 */
#include "Model/description/Zavev.h"

#include "Engine/core/XStrings.h"
#include "Engine/draw/XTexture.h"
#include "Engine/files/XLibraryList.h"
#include "Engine/files/XMemory.h"
#include "Model/balls/XGlomzData.h"
#include "Model/clothes/Clothing.h"
#include "Model/clothes/ClothingAdjustment.h"
#include "Model/clothes/XFurInfo.h"
#include "Model/description/ZavevLine.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {

// Position n belongs to field n of the array in GetOneIntVal.
constexpr const char* kOneIntKeys[14] = {
    "[Num Glomz]",     "[Lnz Version]",        "[Species]",         "[Draw Zavev Before Glomz]", "[Circle Render Mode]",
    "[Line Render Mode]", "[Default Glue Ball]", "[Z Shade Slope]",   "[Force To Female]",         "[Force To Male]",
    "[Draw Small Balls]", "[Body Extension]",    "[Face Extension]",  "[Ear Extension]",
};

// Offsets from a file can be anything; their sum must not overflow.
int32_t AddOffsets(int32_t a, int32_t b) { return int32_t(std::clamp<int64_t>(int64_t(a) + b, INT32_MIN, INT32_MAX)); }

void WarnLine(const char* section, const char* line)
{
    platform::Trace(platform::kTraceWarning, "#### WARNING: unreadable line in %s: %s", section, line);
}

} // namespace

// The copy gets an XTexture of its own, because the destructor deletes it; a shared pointer would
// be freed twice.
TextureLookup::TextureLookup(const TextureLookup& other)
    : recolor(other.recolor), ramp(other.ramp), width(other.width), height(other.height),
      texture(other.texture ? new XTexture(*other.texture) : nullptr)
{
    std::memcpy(name, other.name, sizeof name);
}

TextureLookup& TextureLookup::operator=(const TextureLookup& other)
{
    if (this == &other) return *this;
    // The new texture is made before the old one is deleted, so a failed allocation leaves this
    // entry as it was.
    XTexture* copy = other.texture ? new XTexture(*other.texture) : nullptr;
    delete texture;
    texture = copy;
    std::memcpy(name, other.name, sizeof name);
    recolor = other.recolor;
    ramp = other.ramp;
    width = other.width;
    height = other.height;
    return *this;
}

TextureLookup::~TextureLookup() { delete texture; }

// Gives back the colour number that ParseTexture reads, as far as it was kept: 0 without
// recolouring, 1 for recolouring without a ramp, otherwise ten times the ramp plus 10. A file
// value of 45 is kept as ramp 3 and comes back as 40.
int32_t TextureLookup::ColorCode() const
{
    if (!recolor) return 0;
    return ramp < 0 ? 1 : 10 * ramp + 10;
}

// The list is cloned, so the caller keeps its own. SetDefaults deletes the clothing and fur
// pointers, which therefore have to be null before the body runs.
Zavev::Zavev(const XLibraryList* libs) : mLibraryList(libs ? libs->Clone() : nullptr) { SetDefaults(); }

Zavev::~Zavev()
{
    delete mClothing;
    delete mClothingAdjustment;
    delete mFur;
    // Textures point at the module list.
    mTextures.Free();
    delete mLibraryList;
}

// An added ball of a fur pattern counts as fur and as nothing else, whatever its body area; other
// balls go by their area. GetTraitFromBall arrives here through the virtual call.
bool Zavev::IsBallPartOf(int ball, ETrait trait) const
{
    if (mFur && IsAddedBall(ball) && mFur->IsFurPatternBall(ball)) return trait == kTraitFur;
    return XSpeciesInfo::IsBallPartOf(ball, trait);
}

// Gives a ball the look it has before its row in [Glomz Info] is read. The rotate flag of
// mTextureInfo is left alone, because ParseNoTextureRotate has already set it by then.
void Zavev::ResetBall(int ball)
{
    mColor[ball] = mSavedColor[ball] = 248;
    mOutlineColor[ball] = 244;
    mOutline[ball] = 2;
    mColorGroup[ball] = -1;
    mFuzz[ball] = 1;
    mBallSize[ball] = 0;
    mTextureInfo[ball].texture = -1;
}

// Resets the settings that shape the body, from extensions and thin or fat values to moves, added
// balls and projections. The count mNumAddBalls is reset in XSpeciesInfo::SetDefaults instead, so
// the two have to run together, or the count would refer to emptied records.
void Zavev::SetShapeDefaults()
{
    mBodyExtension = mFaceExtension = 0;
    mEarExtension = 100;
    mLegExtension[0] = mLegExtension[1] = 0;
    mHeadEnlargement[0] = 100, mHeadEnlargement[1] = 0;
    mFeetEnlargement[0] = 100, mFeetEnlargement[1] = 0;
    mDefaultScales[0] = 100, mDefaultScales[1] = 130;
    mThin = decltype(mThin)();
    mFat = decltype(mFat)();
    mExtraFuzz = decltype(mExtraFuzz)();
    mNumMoves = 0;
    mMoves = decltype(mMoves)();
    mSizeFrom = false;
    mNumAddGroups = 0;
    mAddBalls = decltype(mAddBalls)();
    mProjectsAddedBalls = false;
    mNumProjections = 0;
    mProjections = decltype(mProjections)();
}

// Returns the description to its state before a load but keeps the library list, the frame data
// and the cache. The clothing, adjustment and fur objects are deleted and nulled here, which lets
// ParseClothingAndFur create new ones without leaking the old.
void Zavev::SetDefaults()
{
    XSpeciesInfo::SetDefaults();
    delete mClothing;
    delete mClothingAdjustment;
    delete mFur;
    mClothing = nullptr;
    mClothingAdjustment = nullptr;
    mFur = nullptr;
    ClearTextures();
    ClearTextureInfo();
    mHeadShot = BallState();
    mDrawLinesBefore = 1;
    mCircleRenderMode = mLineRenderMode = 0;
    mDefaultGlueBall = -1;
    mZShadeSlope = 0;
    mForceToFemale = mForceToMale = 0;
    mDrawSmallBalls = 1;
    mSounds[0] = mBreedName[0] = mLittleOne[0] = mAdditionalFrames[0] = 0;
    mHeadRotationLimits[0] = -80, mHeadRotationLimits[1] = 80;
    mHeadTiltLimits[0] = -75, mHeadTiltLimits[1] = 75;
    mEyelidColor = mEyelidSavedColor = 244;
    mEyelidColorGroup = -1;
    mNumLines = mNumLines2 = 0;
    // Every record read builds descriptions: an empty array reads as its default values and costs nothing until
    // written.
    mLines = decltype(mLines)();
    mColor = decltype(mColor)();
    mSavedColor = decltype(mSavedColor)();
    mOutlineColor = decltype(mOutlineColor)();
    mOutline = decltype(mOutline)();
    mColorGroup = decltype(mColorGroup)();
    mFuzz = decltype(mFuzz)();
    mBallSize = decltype(mBallSize)();
    mOmitted = decltype(mOmitted)();
    mBallLines = decltype(mBallLines)();
    mBallWhiskers = decltype(mBallWhiskers)();
    mNumUnusedGroups = 0;
    for (WhiskerInfo& w : mWhiskers) w = WhiskerInfo();
    SetShapeDefaults();
    mDefaultThickness = 100;
    // Has to come after XSpeciesInfo::SetDefaults, which puts the count at -1; known frame data
    // supplies it again.
    mNumBaseBalls = mFrameData ? mFrameData->GetNumBalls() : -1;
}

void Zavev::SetDefaultsAndClear()
{
    // Runs before the library list is deleted, because it frees the textures, which point at that
    // list.
    SetDefaults();
    delete mLibraryList;
    mLibraryList = nullptr;
    mFrameData = nullptr;
    mCache.ClearCache();
    mCachedText.clear();
}

void Zavev::SetLibraryList(const XLibraryList* libs)
{
    // Cloning before the delete also lets libs be the list already held.
    XLibraryList* copy = libs ? libs->Clone() : nullptr;
    delete mLibraryList;
    mLibraryList = copy;
}

void Zavev::ClearTextures() { mTextures.Free(); }

void Zavev::ClearTextureInfo() { mTextureInfo = decltype(mTextureInfo)(); }

// Hands out a section key and a pointer to the field it fills. Callers count index up from 0 until
// the false at 14, so a new setting needs an entry at the same position in both arrays and the
// limit raised.
bool Zavev::GetOneIntVal(int index, SOneInt& out)
{
    int32_t* const fields[14] = {&mNumBaseBalls,    &mVersion,          &mSpecies,       &mDrawLinesBefore,
                                 &mCircleRenderMode, &mLineRenderMode,   &mDefaultGlueBall, &mZShadeSlope,
                                 &mForceToFemale,   &mForceToMale,      &mDrawSmallBalls, &mBodyExtension,
                                 &mFaceExtension,   &mEarExtension};
    if (index < 0 || index >= 14) return false;
    out = {kOneIntKeys[index], fields[index]};
    return true;
}

// The last member, true for [Little one], makes a text of X mean that there is none.
bool Zavev::GetOneStrVal(int index, SOneStr& out)
{
    switch (index) {
    case 0: out = {"[Sounds]", mSounds, int32_t(sizeof mSounds), false}; return true;
    case 1: out = {"[Breed Name]", mBreedName, int32_t(sizeof mBreedName), false}; return true;
    case 2: out = {"[Little one]", mLittleOne, int32_t(sizeof mLittleOne), true}; return true;
    case 3: out = {"[Additional Frames]", mAdditionalFrames, int32_t(sizeof mAdditionalFrames), false}; return true;
    default: return false;
    }
}

// These pairs stand on two lines, one number on each; GetTwoIntOneLineVal has the pairs that share
// a line.
bool Zavev::GetTwoIntVal(int index, STwoInt& out)
{
    switch (index) {
    case 0: out = {"[Leg Extension]", &mLegExtension[0], &mLegExtension[1]}; return true;
    case 1: out = {"[Head Enlargement]", &mHeadEnlargement[0], &mHeadEnlargement[1]}; return true;
    case 2: out = {"[Feet Enlargement]", &mFeetEnlargement[0], &mFeetEnlargement[1]}; return true;
    case 3: out = {"[Default Scales]", &mDefaultScales[0], &mDefaultScales[1]}; return true;
    default: return false;
    }
}

bool Zavev::GetTwoIntOneLineVal(int index, STwoInt& out)
{
    switch (index) {
    case 0: out = {"[Head Rotation Limits]", &mHeadRotationLimits[0], &mHeadRotationLimits[1]}; return true;
    case 1: out = {"[Head Tilt Limits]", &mHeadTiltLimits[0], &mHeadTiltLimits[1]}; return true;
    default: return false;
    }
}

// Returns the colour unchanged, so a call can wrap an assignment. With noneAllowed, -1 passes
// besides 0 to 255.
int32_t Zavev::CheckColor(int32_t color, bool noneAllowed, const char* section) const
{
    if (noneAllowed && color == -1) return color;
    if (color < 0 || color > 255) mCache.RaiseCorrupt("colour %d out of range in %s", color, section);
    return color;
}

// A group of -1 passes as well; FindUnusedColorGroups leaves it out of its count.
int32_t Zavev::CheckGroup(int32_t group, const char* section) const
{
    if (group < -1 || group >= kNumColorGroups) mCache.RaiseCorrupt("colour group %d out of range in %s", group, section);
    return group;
}

// Stricter than CheckBall: with 67 base and 3 added balls, 69 passes and 70 is refused although
// the tables have room for it. ParseAddBalls must have run, or the added balls would not be
// counted yet.
int32_t Zavev::CheckBallInUse(int32_t ball, const char* section) const
{
    mCache.CheckBall(ball, section);
    // Without a base-ball count the balls cannot be told apart yet; the tables still bound them.
    if (mNumBaseBalls >= 0 && ball >= GetNumBallsInUse())
        mCache.RaiseCorrupt("ball %d is not a ball of the description (%s)", ball, section);
    return ball;
}

// Stores the pointer alone; mNumBaseBalls follows at the next SetDefaults or load.
void Zavev::SetFrameData(XGlomzDataBase* frames) { mFrameData = frames; }

// The frame data is stored before SetDefaults because the base ball count is taken from it there.
void Zavev::LoadZavevFile(const char* name, XGlomzDataBase* frames, uint32_t seed)
{
    mFrameData = frames;
    SetDefaults();
    ReallyLoadZavevFile(name, seed, frames);
}

// Tries the file whose last path part has raw_ in front: a\b.lnz becomes a\raw_b.lnz. The
// description is reset before the probe, so a false return leaves it at its defaults and not with
// its earlier contents.
bool Zavev::LoadSexZavevFileIfExists(const char* name, uint32_t seed, XGlomzDataBase* frames)
{
    mFrameData = frames;
    SetDefaults();
    if (!name) return false;
    std::string path(name);
    const size_t slash = path.rfind('\\');
    path.insert(slash == std::string::npos ? 0 : slash + 1, "raw_");
    XMemory probe(mLibraryList);
    if (probe.TestLoadFromFile(path.c_str(), "r", 0) != kErrNone) return false;
    ReallyLoadZavevFile(path.c_str(), seed, frames);
    return true;
}

// Falls back to the plain name when the raw_ file cannot be loaded.
void Zavev::LoadSexZavevFile(const char* name, uint32_t seed, XGlomzDataBase* frames)
{
    if (!LoadSexZavevFileIfExists(name, seed, frames)) LoadZavevFile(name, frames, seed);
}

// Puts the young pet's file name into the folder of the current file: x\cat.lnz with kit.lnz gives
// x\kit.lnz. The buffer is emptied first, so a false return leaves an empty string, except for
// size 0, where nothing can be written.
bool Zavev::GetKittenLnzFileName(char* buffer, size_t size) const
{
    if (size == 0) return false;
    buffer[0] = 0;
    if (!mLittleOne[0]) return false;
    if (!ZavevCache::IsContentName(mLittleOne)) {
        platform::Trace(platform::kTraceWarning, "#### WARNING: young pet file '%s' is outside the program's content",
                        mLittleOne);
        return false;
    }
    std::string path(GetFileName());
    const size_t slash = path.rfind('\\');
    path = slash == std::string::npos ? std::string(mLittleOne) : path.substr(0, slash + 1) + mLittleOne;
    SafeStringCopy(buffer, path.c_str(), size);
    return true;
}

// A negative relative stands for the ball itself, which is the form ParseMoves stores, so the two
// compare equal. When several moves match, the first in file order is returned.
const BallMove* Zavev::GetBallMove(int ball, int relative) const
{
    if (relative < 0) relative = ball;
    for (int i = 0; i < mNumMoves; ++i)
        if (mMoves[i].ball == ball && mMoves[i].relative == relative) return &mMoves[i];
    return nullptr;
}

// Balls in the two extra areas, clothed balls and numbers outside the table are passed over
// silently and keep the fuzz they have.
void Zavev::SetExtraFuzz(int ball, int amount)
{
    if (ball < 0 || ball >= kMaxBalls) return;
    const int area = GetBodyArea(ball);
    if (area == kAreaExtra || area == kAreaExtraHead) return;
    if (mClothing && mClothing->IsBallClothed(ball)) return;
    mExtraFuzz[ball] = amount;
}

void Zavev::ClearExtraFuzz()
{
    const int inUse = std::min(GetNumBallsInUse(), int(kMaxBalls));
    for (int i = 0; i < inUse; ++i) mExtraFuzz[i] = 0;
}

// Expects SetDefaults to have run, since parsers add to counters such as mNumMoves and mNumLines
// without resetting them. Sections are looked up by key, so the order of the calls, not that of
// the file, decides what is known when a section is read.
void Zavev::ReallyLoadZavevFile(const char* name, uint32_t seed, XGlomzDataBase* frames)
{
    mFrameData = frames;
    // A [Num Glomz] section can still replace this count in ParseSingleValues.
    mNumBaseBalls = frames ? frames->GetNumBalls() : -1;
    mValid = false;
    // A new pet's variations come from the program's generator; a stored seed repeats them.
    if (seed == 0) seed = uint32_t(std::max(platform::GlobalRandom().Next(), 1));
    mCache.SetupCache(name, seed, mLibraryList, mCachedText.empty() ? nullptr : mCachedText.c_str());

    if (mCache.SetFilePosition("[Texture List]")) ParseTexture(mTextures, mCache, mLibraryList);
    // The base ball count, species, version and default scales read here are used by the parsers
    // below.
    ParseSingleValues();
    ParseNoTextureRotate();
    ParseHeadShot();

    ParseKeyBalls(mCache);
    // With no glue ball in the file, key ball 1 serves, and ball 0 if that is unset too; the key
    // balls must therefore have been read.
    if (mDefaultGlueBall < 0) mDefaultGlueBall = mKeyBalls[1] >= 0 ? mKeyBalls[1] : 0;
    mCache.CheckBall(mDefaultGlueBall, "[Default Glue Ball]");

    ParseEyelid();
    // After this the number of balls is known, which the overrides and paint balls need to tell an
    // added ball from an unused number.
    ParseAddBalls();
    ParseThinFat();
    // Has to come before ParseLines, which drops the lines of omitted balls.
    ParseOmissions();
    ParseMoves();
    ParseProjections();
    if (mCache.SetFilePosition("[Default Zavev Thickness]")) mCache.GetAOneIntLine(mDefaultThickness);
    ParseLines();
    // Resets the look of the balls when its section exists, so it must run before the overrides
    // that patch it. The whiskers come after both, because they copy ball colours.
    ParseGlomzInfo();
    ParseOverrides();
    ParseWhiskers();

    // Needs the added balls, omissions, lines and whiskers; the file's own area sections then go
    // on top.
    SetBodyAreaDefaults();
    ParseBodyAreas(mCache);
    // The sections may have moved added balls to other areas: their records follow.
    for (int k = 0; k < mNumAddBalls; ++k) mAddBalls[k].bodyArea = mBodyArea[GetBaseBallCount() + k];

    ParsePaintBalls();
    ParseClothingAndFur();
    FinishLoad();
}

// Balls name a texture by its position in this list, so an entry that fails to load stays in place
// with a null texture; dropping it would shift the entries behind it. CleanTextureInfo later turns
// references to such an entry into -1.
void Zavev::ParseTexture(tlvector<TextureLookup>& list, ZavevCache& cache, const XLibraryList* libs)
{
    while (const char* line = cache.GetNextLine()) {
        ZavevLine fields(line);
        TextureLookup& entry = list.Append();
        if (!fields.Word(entry.name, sizeof entry.name)) {
            list.SetSize(list.GetCount() - 1);
            continue;
        }
        // Three letters are compared, ignoring case, so a name that merely begins with end closes
        // the list too.
        if (strncasecmp(entry.name, "end", 3) == 0) {
            list.SetSize(list.GetCount() - 1);
            break;
        }
        int32_t color = 0;
        fields.Int(color);
        fields.Int(entry.width);
        fields.Int(entry.height);
        // Holds the size to its range before the XTexture constructor receives it.
        if (entry.width < 1 || entry.width > kMaxTextureSize || entry.height < 1 || entry.height > kMaxTextureSize)
            cache.RaiseCorrupt("texture '%s' of size %d x %d", entry.name, entry.width, entry.height);
        entry.recolor = color > 0;
        // Values from 10 to 149 choose ramps 0 to 13 in steps of ten: 45 gives (45 - 10) / 10 = 3.
        // A value of 1 recolours without a ramp, and 2 to 9 or anything from 150 up falls back to
        // ramp 0.
        entry.ramp = color == 1 || color <= 0 ? -1 : (color >= 10 && color <= 149 ? (color - 10) / 10 : 0);
        bool loaded = false;
        if (ZavevCache::IsContentName(entry.name)) {
            entry.texture = new XTexture(libs, entry.name, entry.width, entry.height, entry.recolor, entry.ramp);
            loaded = entry.texture->VerifyActualLoad();
        }
        if (!loaded) {
            delete entry.texture;
            entry.texture = nullptr;
            platform::Trace(platform::kTraceWarning, "#### WARNING: texture '%s' did not load!!!", entry.name);
        }
    }
}

// Reads the settings that consist of a single value, text or pair. A section that is absent leaves
// the value from SetDefaults or the frame data.
void Zavev::ParseSingleValues()
{
    SOneInt one;
    for (int i = 0; GetOneIntVal(i, one); ++i)
        if (mCache.SetFilePosition(one.key)) mCache.GetAOneIntLine(*one.field);
    // The base count is later used to index tables of 512 balls and the species is cast to
    // ESpecies, so both are held to their ranges here. A count of -1 still means not known.
    if (mNumBaseBalls < -1 || mNumBaseBalls > kMaxBalls) mCache.RaiseCorrupt("[Num Glomz] of %d", mNumBaseBalls);
    if (mSpecies < kSpeciesNone || mSpecies > kSpeciesDog) mCache.RaiseCorrupt("[Species] of %d", mSpecies);

    SOneStr text;
    for (int i = 0; GetOneStrVal(i, text); ++i) {
        if (!mCache.SetFilePosition(text.key)) continue;
        mCache.ZavevGetz(text.field, text.size);
        if (text.xMeansNone && std::strcmp(text.field, "X") == 0) text.field[0] = 0;
    }
    STwoInt two;
    for (int i = 0; GetTwoIntVal(i, two); ++i) {
        if (!mCache.SetFilePosition(two.key)) continue;
        mCache.GetAOneIntLine(*two.first);
        mCache.GetAOneIntLine(*two.second);
    }
    for (int i = 0; GetTwoIntOneLineVal(i, two); ++i)
        if (mCache.SetFilePosition(two.key)) mCache.GetATwoIntLine(*two.first, *two.second);
}

// The section's presence turns rotation on for the whole table, and the balls listed are then
// exempted. A first line of -1 exempts the whole table instead, and an empty section exempts
// nothing.
void Zavev::ParseNoTextureRotate()
{
    if (!mCache.SetFilePosition("[No Texture Rotate]")) return;
    for (TextureInfo& info : mTextureInfo) info.rotate = true;
    int32_t ball;
    if (!mCache.GetAOneIntLine(ball)) return;
    if (ball == -1) {
        platform::Trace(platform::kTraceNote, "Setting all glomz to not rotate textures!!!");
        for (TextureInfo& info : mTextureInfo) info.rotate = false;
        return;
    }
    // The first ball was already read in the search for -1, so it is handled before the next line
    // is fetched.
    do {
        mTextureInfo[mCache.CheckBall(ball, "[No Texture Rotate]")].rotate = false;
    } while (mCache.GetAOneIntLine(ball));
}

// Fills the head shot line by line and stops at the first line that is missing, so a short section
// keeps defaults for the rest. The scale comes from mDefaultScales, which ParseSingleValues must
// have read before.
void Zavev::ParseHeadShot()
{
    if (!mCache.SetFilePosition("[Head Shot]")) return;
    BallState& s = mHeadShot;
    s.commonScale = mDefaultScales[0];
    int32_t* const ones[7] = {&s.frame, &s.rotationY, &s.rotationZ, &s.rotationX, &s.headYaw, &s.headPitch, &s.headRoll};
    for (int32_t* field : ones)
        if (!mCache.GetAOneIntLine(*field)) return;
    if (!mCache.GetATwoIntLine(s.lid[0], s.lid[1])) return;
    // The file gives the tilt with index 1 first.
    if (!mCache.GetATwoIntLine(s.lidTilt[1], s.lidTilt[0])) return;
    int32_t x = 0, y = 0;
    // A look of 0 0 counts as none and leaves lookMode at its default.
    if (mCache.GetATwoIntLine(x, y) && (x != 0 || y != 0)) {
        s.lookX = x;
        s.lookY = y;
        s.lookMode = 1;
    }
}

void Zavev::ParseEyelid()
{
    if (!mCache.SetFilePosition("[256 Eyelid Color]")) return;
    int32_t color = mEyelidColor, group = mEyelidColorGroup;
    // Both numbers are needed; a line without them leaves colour and group as they were.
    if (!mCache.GetATwoIntLine(color, group)) return;
    mEyelidColor = mEyelidSavedColor = CheckColor(ZavevLine::ColorRule(color), false, "[256 Eyelid Color]");
    mEyelidColorGroup = CheckGroup(group, "[256 Eyelid Color]");
}

// Reads one added ball per line and numbers them upwards from the base count: with 67 base balls
// the first is ball 67. The chain of reads stops at the first missing field, so the rest keep the
// defaults of BallAdd. A body area of 0 is filled in later from the base ball by
// SetBodyAreaDefaults.
void Zavev::ParseAddBalls()
{
    if (!mCache.SetFilePosition("[Add Ball]")) return;
    const char* const section = "[Add Ball]";
    const int base = GetBaseBallCount();
    for (BallAdd& a : mAddBalls) a = BallAdd();
    mNumAddBalls = 0;
    mSizeFrom = false;
    while (const char* line = mCache.GetNextLine()) {
        // Tested before the append, which keeps base + k below 512 wherever added balls index the
        // tables.
        if (base + mNumAddBalls >= kMaxBalls) mCache.RaiseCorrupt("more than %d balls", int(kMaxBalls));
        BallAdd a;
        // Takes the seventh field, which is read to reach those behind it and then dropped.
        int32_t unused = 0;
        ZavevLine f(line);
        f.Int(a.base) && f.Int(a.x) && f.Int(a.y) && f.Int(a.z) && f.Int(a.color) && f.Int(a.outlineColor) &&
            f.Int(unused) && f.Int(a.fuzz) && f.Int(a.colorGroup) && f.Int(a.outline) && f.Int(a.ballSize) &&
            f.Int(a.bodyArea) && f.Int(a.addGroup) && f.Int(a.texture) && f.Int(a.sizeFrom);
        a.color = CheckColor(ZavevLine::ColorRule(a.color), false, section);
        a.outlineColor = CheckColor(ZavevLine::ColorRule(a.outlineColor), true, section);
        CheckGroup(a.colorGroup, section);
        if (a.bodyArea < 0 || a.bodyArea >= kAreaCount) mCache.RaiseCorrupt("body area %d in %s", a.bodyArea, section);
        if (a.addGroup < 0 || a.addGroup >= kNumAddGroups) mCache.RaiseCorrupt("add group %d in %s", a.addGroup, section);
        mCache.CheckBall(a.sizeFrom, section, true);
        mCache.CheckBall(a.base, section);
        // Hung on an earlier added ball: hang it on that ball's base, offsets summed.
        if (mNumBaseBalls >= 0 && a.base >= base) {
            // Earlier records are already resolved, so one step reaches a base ball. With 67 base
            // balls, ball 67 on ball 5 at x 10 and ball 68 on ball 67 at x 3 put ball 68 on ball 5
            // at x 13. The check below also stops a ball from hanging on itself.
            const int earlier = a.base - base;
            if (earlier >= mNumAddBalls) mCache.RaiseCorrupt("added ball hung on ball %d before it exists", a.base);
            const BallAdd& e = mAddBalls[earlier];
            a.base = e.base;
            a.x = AddOffsets(a.x, e.x), a.y = AddOffsets(a.y, e.y), a.z = AddOffsets(a.z, e.z);
        }
        if (a.sizeFrom >= 0) mSizeFrom = true;
        mAddBalls[mNumAddBalls++] = a;
    }
    mNumAddBalls2 = mNumAddBalls;
}

// Amounts missing from a line count as 0, and a later line for the same ball replaces the earlier
// one.
void Zavev::ParseThinFat()
{
    if (!mCache.SetFilePosition("[Thin/Fat]")) return;
    while (const char* line = mCache.GetNextLine()) {
        ZavevLine f(line);
        int32_t ball = -1, thin = 0, fat = 0;
        if (!f.Int(ball)) {
            WarnLine("[Thin/Fat]", line);
            continue;
        }
        mCache.CheckBall(ball, "[Thin/Fat]");
        f.Int(thin) && f.Int(fat);
        mThin[ball] = thin;
        mFat[ball] = fat;
    }
}

// ParseLines leaves out lines that touch these balls, and SetBodyAreaDefaults puts omitted added
// balls in area 0.
void Zavev::ParseOmissions()
{
    if (!mCache.SetFilePosition("[Omissions]")) return;
    int32_t ball;
    while (mCache.GetAOneIntLine(ball)) mOmitted[mCache.CheckBall(ball, "[Omissions]")] = 1;
}

// The ball is required and the rest optional. A line of 12 5 0 -3 names no relative ball, so it is
// stored as relative to ball 12 itself, the form GetBallMove looks for.
void Zavev::ParseMoves()
{
    if (!mCache.SetFilePosition("[Move]")) return;
    while (const char* line = mCache.GetNextLine()) {
        ZavevLine f(line);
        BallMove m;
        if (!f.Int(m.ball)) {
            WarnLine("[Move]", line);
            continue;
        }
        if (mNumMoves >= kMaxMoves) mCache.RaiseCorrupt("more than %d moves", int(kMaxMoves));
        mCache.CheckBall(m.ball, "[Move]");
        m.relative = -1;
        f.Int(m.dx) && f.Int(m.dy) && f.Int(m.dz) && f.Int(m.relative);
        mCache.CheckBall(m.relative, "[Move]", true);
        if (m.relative < 0) m.relative = m.ball;
        mMoves[mNumMoves++] = m;
    }
}

void Zavev::ParseProjections()
{
    if (!mCache.SetFilePosition("[Project Ball]")) return;
    while (const char* line = mCache.GetNextLine()) {
        ZavevLine f(line);
        BallProject p;
        if (!(f.Int(p.first) && f.Int(p.second))) {
            WarnLine("[Project Ball]", line);
            continue;
        }
        if (mNumProjections >= kMaxProjections) mCache.RaiseCorrupt("more than %d projections", int(kMaxProjections));
        mCache.CheckBall(p.first, "[Project Ball]");
        mCache.CheckBall(p.second, "[Project Ball]");
        f.Int(p.percent);
        // Added balls are numbered from the base count up, so one end at or above it is enough to
        // set the flag for the whole description.
        if (p.first >= GetBaseBallCount() || p.second >= GetBaseBallCount()) mProjectsAddedBalls = true;
        mProjections[mNumProjections++] = p;
    }
}

// Returns true when both end balls were read; the later fields are optional, and reading them
// stops at the first one missing. Ball numbers and colour ranges are left for the caller to check.
bool Zavev::ParseALineSpec(ZavevInfo& info, ZavevLine& f, bool drawOverDefault, int defaultThickness)
{
    info = ZavevInfo();
    info.startThickness = info.endThickness = defaultThickness;
    info.drawOver = drawOverDefault ? 1 : 0;
    const bool ends = f.Int(info.startBall) && f.Int(info.endBall);
    // INT32_MIN marks a missing mode, since -1 is itself a mode this method can choose.
    int32_t mode = INT32_MIN, drawOver = -1;
    if (f.Int(info.fuzz) && f.Int(info.color) && f.Int(info.leftColor) && f.Int(info.rightColor) &&
        f.Int(info.startThickness) && f.Int(info.endThickness) && f.Int(mode))
        f.Int(drawOver);
    info.color = ZavevLine::ColorRule(info.color);
    info.leftColor = ZavevLine::ColorRule(info.leftColor);
    info.rightColor = ZavevLine::ColorRule(info.rightColor);
    // Without a mode in the file, one side colour other than -1 is enough to choose 0; with both
    // at -1 the mode is -1.
    info.outlineMode = mode != INT32_MIN ? mode : (info.leftColor != -1 || info.rightColor != -1 ? 0 : -1);
    if (drawOver >= 0) info.drawOver = drawOver != 0;
    return ends;
}

// Stores the lines and enters their numbers in the lists of both end balls, where
// SetBodyAreaDefaults looks for a ball's neighbours. Dropped lines take no number, so the stored
// ones run without gaps.
void Zavev::ParseLines()
{
    if (!mCache.SetFilePosition("[Zavev]")) return;
    const char* const section = "[Zavev]";
    while (const char* line = mCache.GetNextLine()) {
        ZavevLine f(line);
        ZavevInfo info;
        if (!ParseALineSpec(info, f, mDrawLinesBefore == 0, mDefaultThickness)) {
            WarnLine(section, line);
            continue;
        }
        mCache.CheckBall(info.startBall, section);
        mCache.CheckBall(info.endBall, section);
        CheckColor(info.color, true, section);
        CheckColor(info.leftColor, true, section);
        CheckColor(info.rightColor, true, section);
        if (mOmitted[info.startBall] || mOmitted[info.endBall]) {
            platform::Trace(platform::kTraceWarning, "#### WARNING: drawing line to omited ball %d, end = %d",
                            info.startBall, info.endBall);
            continue;
        }
        if (mNumLines >= kMaxLineNumber) mCache.RaiseCorrupt("more than %d lines", int(kMaxLineNumber));
        const int number = mNumLines++;
        mLines[number] = info;
        const int ends[2] = {info.startBall, info.endBall};
        // A line from a ball to itself is entered once, not twice.
        for (int e = 0; e < (ends[0] == ends[1] ? 1 : 2); ++e) {
            const int end = ends[e];
            BallLineList& list = mBallLines[end];
            if (list.count >= BallLineList::kMax)
                mCache.RaiseCorrupt("more than %d lines at ball %d", int(BallLineList::kMax), end);
            // Line numbers are kept in a byte, so kMaxLineNumber must not exceed 256.
            list.lines[list.count++] = uint8_t(number);
            if (info.drawOver) list.drawOver = 1;
            list.second = 0;
        }
    }
    mNumLines2 = mNumLines;
}

// Row n describes ball n, so leaving out a row would shift the balls behind it. Fields missing at
// the end of a row keep the values that ResetBall has just given.
void Zavev::ParseGlomzInfo()
{
    if (!mCache.SetFilePosition("[Glomz Info]")) return;
    const char* const section = "[Glomz Info]";
    for (int i = 0; i < kMaxBalls; ++i) ResetBall(i);
    int ball = 0;
    while (const char* line = mCache.GetNextLine()) {
        if (ball >= kMaxBalls) mCache.RaiseCorrupt("more than %d lines in %s", int(kMaxBalls), section);
        ZavevLine f(line);
        // The colours go through locals because ColorRule and the range check come before they may
        // enter the tables.
        int32_t color = mColor[ball], outlineColor = mOutlineColor[ball], unused = 0;
        f.Int(color) && f.Int(outlineColor) && f.Int(unused) && f.Int(mFuzz[ball]) && f.Int(mOutline[ball]) &&
            f.Int(mBallSize[ball]) && f.Int(mColorGroup[ball]) && f.Int(mTextureInfo[ball].texture);
        mColor[ball] = mSavedColor[ball] = CheckColor(ZavevLine::ColorRule(color), false, section);
        mOutlineColor[ball] = CheckColor(ZavevLine::ColorRule(outlineColor), true, section);
        CheckGroup(mColorGroup[ball], section);
        ++ball;
    }
    // A row can name a texture that did not load, or belong to a ball that is not in use.
    CleanTextureInfo();
}

// Changes to an added ball go to the tables and to its BallAdd record as well. FinishLoad copies
// the record's colours, fuzz, group and texture over the tables, so a change made to the tables
// alone would be lost.
void Zavev::ParseOverrides()
{
    const int base = GetBaseBallCount();
    if (mCache.SetFilePosition("[Color Info Override]")) {
        const char* const section = "[Color Info Override]";
        while (const char* line = mCache.GetNextLine()) {
            ZavevLine f(line);
            // Here -2 marks a group or texture as not given, because -1 is a value the line may
            // set.
            int32_t ball = -1, color = 0, group = -2, texture = -2;
            if (!(f.Int(ball) && f.Int(color))) {
                WarnLine(section, line);
                continue;
            }
            CheckBallInUse(ball, section);
            f.Int(group) && f.Int(texture);
            color = CheckColor(ZavevLine::ColorRule(color), false, section);
            BallAdd* added = IsAddedBall(ball) ? &mAddBalls[ball - base] : nullptr;
            mColor[ball] = mSavedColor[ball] = color;
            if (added) added->color = color;
            if (group >= -1) {
                mColorGroup[ball] = CheckGroup(group, section);
                if (added) added->colorGroup = group;
            }
            if (texture >= -1) {
                mTextureInfo[ball].texture = texture;
                if (added) added->texture = texture;
            }
        }
        CleanTextureInfo();
    }
    const char* const keys[3] = {"[Ball Size Override]", "[Fuzz Override]", "[Outline Color Override]"};
    // The three sections share one form, a ball and a value, and differ in the field they fill.
    for (int which = 0; which < 3; ++which) {
        if (!mCache.SetFilePosition(keys[which])) continue;
        while (const char* line = mCache.GetNextLine()) {
            ZavevLine f(line);
            int32_t ball = -1, value = 0;
            if (!(f.Int(ball) && f.Int(value))) {
                WarnLine(keys[which], line);
                continue;
            }
            CheckBallInUse(ball, keys[which]);
            BallAdd* added = IsAddedBall(ball) ? &mAddBalls[ball - base] : nullptr;
            if (which == 0) {
                mBallSize[ball] = value;
                if (added) added->ballSize = value;
            } else if (which == 1) {
                mFuzz[ball] = value;
                if (added) added->fuzz = value;
            } else {
                mOutlineColor[ball] = CheckColor(value, true, keys[which]);
                if (added) added->outlineColor = value;
            }
        }
    }
    if (mCache.SetFilePosition("[Add Ball Override]")) {
        const char* const section = "[Add Ball Override]";
        while (const char* line = mCache.GetNextLine()) {
            ZavevLine f(line);
            int32_t ball = -1;
            if (!f.Int(ball)) {
                WarnLine(section, line);
                continue;
            }
            if (!IsAddedBall(ball)) mCache.RaiseCorrupt("ball %d is not an added ball (%s)", ball, section);
            BallAdd& a = mAddBalls[ball - base];
            // The numbers replace the offsets from the base ball, and those missing from the line
            // stay. Balls hung on this one keep their place, because ParseAddBalls has already
            // summed their offsets.
            f.Int(a.x) && f.Int(a.y) && f.Int(a.z);
        }
    }
}

// Reads the colour of an added ball from its record, because mColor receives it from there only in
// FinishLoad, after the whiskers have asked. A number outside the table gives 244.
int32_t Zavev::ColorOfBall(int ball) const
{
    if (ball < 0 || ball >= kMaxBalls) return 244;
    return IsAddedBall(ball) ? mAddBalls[ball - GetBaseBallCount()].color : mColor[ball];
}

// The whisker list ends at the first entry whose two balls are equal; the loops here, in
// FixupBodyAreas and in CheckReferences stop there. That relies on a fresh WhiskerInfo having
// equal ends, so unused entries close the list.
void Zavev::ParseWhiskers()
{
    if (mCache.SetFilePosition("[Whiskers]")) {
        const char* const section = "[Whiskers]";
        for (WhiskerInfo& w : mWhiskers) w = WhiskerInfo();
        for (BallWhiskerList& list : mBallWhiskers) list = BallWhiskerList();
        int count = 0;
        bool ended = false;
        while (const char* line = mCache.GetNextLine()) {
            if (count >= kMaxWhiskers) mCache.RaiseCorrupt("more than %d whiskers", int(kMaxWhiskers));
            ZavevLine f(line);
            WhiskerInfo& w = mWhiskers[count++];
            f.Int(w.start) && f.Int(w.end);
            mCache.CheckBall(w.start, section);
            mCache.CheckBall(w.end, section);
            if (w.start == w.end) ended = true;
            // Lines after the closing entry are still checked but enter no ball's list.
            if (ended) continue;
            BallWhiskerList& list = mBallWhiskers[w.start];
            if (list.count >= BallWhiskerList::kMax)
                mCache.RaiseCorrupt("more than %d whiskers at ball %d", int(BallWhiskerList::kMax), w.start);
            // The count has already moved past this whisker, hence the - 1. The byte limits
            // kMaxWhiskers to 256.
            list.whiskers[list.count++] = uint8_t(count - 1);
        }
    }
    for (WhiskerInfo& w : mWhiskers) {
        if (w.start == w.end) break;
        // Taken from the ball at the far end, so the colour overrides must have been read by now.
        w.color = ColorOfBall(w.end);
    }
}

// An added ball's record has to follow the table, since TakeAddedBallLook later copies the
// record's area back over it.
void Zavev::SetAreaOfBall(int ball, int area)
{
    mBodyArea[ball] = area;
    if (IsAddedBall(ball)) mAddBalls[ball - GetBaseBallCount()].bodyArea = area;
}

// Starts from the species table, then gives an added ball its own area or, where that is 0, the
// area of its base ball; omitted added balls get 0. A second pass moves added head balls to the
// area of a ball they are joined to.
void Zavev::SetBodyAreaDefaults()
{
    InitBodyAreaDefaults();
    const int base = GetBaseBallCount();
    for (int k = 0; k < mNumAddBalls; ++k) {
        const BallAdd& a = mAddBalls[k];
        const int ball = base + k;
        int area = a.bodyArea != 0 ? a.bodyArea : GetBodyArea(a.base);
        if (mOmitted[ball]) area = 0;
        SetAreaOfBall(ball, area);
    }
    // On a cat, an added ball based on ball 24 starts in area 8, the head, and a line to ball 10
    // moves it to 11, the right ear. Balls are taken in ascending order, so a later one joined to
    // it can follow, while an earlier one has already been decided.
    for (int k = 0; k < mNumAddBalls; ++k) {
        const int ball = base + k;
        if (mBodyArea[ball] != kAreaHead) continue;
        const BallLineList& list = mBallLines[ball];
        for (int i = 0; i < list.count; ++i) {
            const ZavevInfo& line = mLines[list.lines[i]];
            const int other = line.startBall == ball ? line.endBall : line.startBall;
            const int area = GetBodyArea(other);
            if (area != kAreaHead && area != kAreaBody) {
                SetAreaOfBall(ball, area);
                break;
            }
        }
    }
    FixupBodyAreas();
}

// Moves the end balls of the whiskers to kAreaWhisker before the base class counts, so the counts
// include them. ParseBodyAreas calls the base version, so the file's sections can still move such
// a ball elsewhere.
void Zavev::FixupBodyAreas()
{
    for (const WhiskerInfo& w : mWhiskers) {
        if (w.start == w.end) break;
        SetAreaOfBall(w.end, kAreaWhisker);
    }
    XSpeciesInfo::FixupBodyAreas();
}

void Zavev::ParsePaintBalls()
{
    if (mCache.SetFilePosition("[Paint Glomz]")) {
        const char* const section = "[Paint Glomz]";
        while (const char* line = mCache.GetNextLine()) {
            ZavevLine f(line);
            int32_t ball = -1;
            PaintBallInfo paint;
            if (!f.Int(ball)) {
                WarnLine(section, line);
                continue;
            }
            paint.Parse(f);
            CheckBallInUse(ball, section);
            CheckColor(paint.mColor, false, section);
            CheckColor(paint.mBlock.color2, true, section);
            CheckGroup(paint.mColorGroup, section);
            if (mVersion < 2) {
                // Older files name the ball whose texture the paint ball takes.
                const int from = paint.mTexture;
                // In a file below version 2, a texture field of 12 becomes the texture index of
                // ball 12, so mTextureInfo must be filled by now. A negative field means no
                // texture.
                if (from < 0) {
                    paint.mTexture = -1;
                } else {
                    mCache.CheckBall(from, section);
                    paint.mTexture = mTextureInfo[from].texture;
                    if (paint.mTexture != from)
                        platform::Trace(platform::kTraceWarning,
                                        "#### WARNING: paint ball texture index probably wrong on ball %d (%d vs %d)",
                                        ball, from, paint.mTexture);
                }
            }
            mTextureInfo[ball].paintBalls.Append(paint);
        }
    }
    // The appends are done, so the lists are cut down to the room they use.
    for (TextureInfo& info : mTextureInfo) info.paintBalls.SetCapacity(info.paintBalls.GetCount());
}

// Clothing is created for every load, the adjustment just when its section exists. The pointers
// must be null on entry, or the old objects would leak; SetDefaults sees to that.
void Zavev::ParseClothingAndFur()
{
    mClothing = new Clothing(mCache, ESpecies(mSpecies));
    if (mCache.SetFilePosition("[Adjust Clothing]")) mClothingAdjustment = new ClothingAdjustment(mCache);
    XFurInfo::DoParse(mFur, *this, mCache);
}

// Turns an index into -1 when it lies outside the texture list or its texture did not load. Balls
// beyond those in use lose texture and paint balls and go back to rotating. FinishLoad runs it
// once more, because the textures of added balls and the paint balls arrive after the earlier
// calls.
void Zavev::CleanTextureInfo()
{
    auto clean = [this](int32_t& texture) {
        if (texture < 0 || texture >= mTextures.GetCount() || !mTextures[texture].texture) texture = -1;
    };
    const int inUse = std::min(GetNumBallsInUse(), int(kMaxBalls));
    for (int ball = 0; ball < kMaxBalls; ++ball) {
        TextureInfo& info = mTextureInfo[ball];
        if (ball >= inUse) {
            info.texture = -1;
            info.rotate = true;
            info.paintBalls.Free();
            continue;
        }
        clean(info.texture);
        for (PaintBallInfo& paint : info.paintBalls) clean(paint.mTexture);
    }
}

// Lists, in ascending order, the groups that neither a ball nor a paint ball names. Without base
// balls nothing is counted, so the whole range comes out as unused.
void Zavev::FindUnusedColorGroups()
{
    mNumUnusedGroups = 0;
    int uses[kNumColorGroups] = {};
    if (mNumBaseBalls > 0) {
        const int inUse = std::min(GetNumBallsInUse(), int(kMaxBalls));
        for (int ball = 0; ball < inUse; ++ball) {
            if (mColorGroup[ball] >= 0 && mColorGroup[ball] < kNumColorGroups) ++uses[mColorGroup[ball]];
            for (const PaintBallInfo& paint : mTextureInfo[ball].paintBalls)
                if (paint.mColorGroup >= 0 && paint.mColorGroup < kNumColorGroups) ++uses[paint.mColorGroup];
        }
    }
    for (int group = 0; group < kNumColorGroups; ++group)
        if (uses[group] == 0) mUnusedGroups[mNumUnusedGroups++] = group;
}

// Runs when the number of balls is final. CheckBall bounds a number by the table size alone, so
// with 70 balls in use a line to ball 100 gets through ParseLines and is caught here.
void Zavev::CheckReferences() const
{
    // Every ball the ball model will look up must be one of the description's balls.
    if (mNumBaseBalls < 0) return;
    const int inUse = GetNumBallsInUse();
    auto check = [&](int32_t ball, const char* what, bool noneAllowed) {
        if (noneAllowed && ball == -1) return;
        if (ball < 0 || ball >= inUse) mCache.RaiseCorrupt("%s names ball %d of %d", what, ball, inUse);
    };
    for (int32_t k : mKeyBalls) check(k, "[Key Balls]", true);
    for (int32_t e : mEyes) check(e, "[Eyes]", true);
    // The glue ball falls back to 0, which would be refused in a description without balls.
    if (inUse > 0) check(mDefaultGlueBall, "[Default Glue Ball]", false);
    for (int i = 0; i < mNumLines; ++i) {
        check(mLines[i].startBall, "[Zavev]", false);
        check(mLines[i].endBall, "[Zavev]", false);
    }
    for (const WhiskerInfo& w : mWhiskers) {
        if (w.start == w.end) break;
        check(w.start, "[Whiskers]", false);
        check(w.end, "[Whiskers]", false);
    }
    for (int i = 0; i < mNumMoves; ++i) {
        check(mMoves[i].ball, "[Move]", false);
        check(mMoves[i].relative, "[Move]", false);
    }
    for (int i = 0; i < mNumProjections; ++i) {
        check(mProjections[i].first, "[Project Ball]", false);
        check(mProjections[i].second, "[Project Ball]", false);
    }
    for (int k = 0; k < mNumAddBalls; ++k) {
        check(mAddBalls[k].base, "[Add Ball]", false);
        check(mAddBalls[k].sizeFrom, "[Add Ball]", true);
    }
}

// The record of an added ball decides over whatever [Glomz Info] gave for the same number.
void Zavev::TakeAddedBallLook(int ball, const BallAdd& a)
{
    mColor[ball] = mSavedColor[ball] = a.color;
    mOutlineColor[ball] = a.outlineColor;
    mFuzz[ball] = a.fuzz;
    mColorGroup[ball] = a.colorGroup;
    mOutline[ball] = a.outline;
    mTextureInfo[ball].texture = a.texture;
    mBodyArea[ball] = a.bodyArea;
}

// The references are checked before the tables are completed. Added balls must be copied in before
// CleanTextureInfo and FindUnusedColorGroups, which read texture and group from the tables.
void Zavev::FinishLoad()
{
    CheckReferences();
    const int base = GetBaseBallCount();
    // Starting at -1 gives 0 groups without added balls; a highest addGroup of 2 gives 3.
    int largestGroup = -1;
    for (int k = 0; k < mNumAddBalls; ++k) {
        const BallAdd& a = mAddBalls[k];
        TakeAddedBallLook(base + k, a);
        largestGroup = std::max(largestGroup, a.addGroup);
    }
    mNumAddGroups = largestGroup + 1;
    CleanTextureInfo();
    FindUnusedColorGroups();
    for (int ball = 0; ball < kMaxBalls; ++ball) mSavedColor[ball] = mColor[ball];
    mEyelidSavedColor = mEyelidColor;
    mValid = true;
    // Comes last, when the tables are complete and mValid is set.
    if (mFur) mFur->Init();
}
