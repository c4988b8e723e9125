// Writing a body description back as text, and the copy of that text kept in pet files.
#include "Engine/draw/XTexture.h"
#include "Model/clothes/Clothing.h"
#include "Model/clothes/ClothingAdjustment.h"
#include "Model/clothes/XFurInfo.h"
#include "Model/description/Zavev.h"

#include <algorithm>
#include <istream>
#include <ostream>
#include <sstream>

// Writes each section as a key line followed by its values. Most empty sections are left out, but
// the eyelid colour, [Omissions] and [Glomz Info] headers are always written. Worn clothing is off
// the model while this runs, which is why the method is not const.
void Zavev::StreamOut(std::ostream& out)
{
    // The tables are written as the description has them, not as worn clothing changed them.
    XGlomz* model = mClothing ? mClothing->TakeOffAll() : nullptr;

    if (mTextures.GetCount() > 0) {
        out << "[Texture List]\n";
        for (const TextureLookup& t : mTextures) {
            // A loaded texture gives its real size; otherwise the size asked for is written.
            const int width = t.texture ? t.texture->bounds.Width() : t.width;
            const int height = t.texture ? t.texture->bounds.Height() : t.height;
            out << t.name << ' ' << t.ColorCode() << ' ' << width << ' ' << height << '\n';
        }
    }
    SOneInt one;
    // The index runs until the lookup answers false. The version is written as 2 whatever mVersion
    // holds.
    for (int i = 0; GetOneIntVal(i, one); ++i)
        out << one.key << '\n' << (one.field == &mVersion ? 2 : *one.field) << '\n';
    SOneStr text;
    for (int i = 0; GetOneStrVal(i, text); ++i)
        if (text.field[0]) out << text.key << '\n' << text.field << '\n';
    STwoInt two;
    // The first group puts its two values on separate lines, the second puts both on one line.
    for (int i = 0; GetTwoIntVal(i, two); ++i) out << two.key << '\n' << *two.first << '\n' << *two.second << '\n';
    for (int i = 0; GetTwoIntOneLineVal(i, two); ++i) out << two.key << '\n' << *two.first << ' ' << *two.second << '\n';

    const int inUse = std::min(GetNumBallsInUse(), int(kMaxBalls));
    int notRotating = 0;
    for (int ball = 0; ball < inUse; ++ball) notRotating += mTextureInfo[ball].rotate ? 0 : 1;
    if (notRotating > 0) {
        out << "[No Texture Rotate]\n";
        if (notRotating == inUse) {
            out << "-1\n";
        } else {
            for (int ball = 0; ball < inUse; ++ball)
                if (!mTextureInfo[ball].rotate) out << ball << '\n';
        }
    }

    const BallState& s = mHeadShot;
    // Without a positive commonScale there is no head shot to write. The values carry no names, so
    // their order is the format: rotationY precedes Z and X, and lidTilt[1] precedes lidTilt[0].
    if (s.commonScale > 0) {
        out << "[Head Shot]\n"
            << s.frame << '\n' << s.rotationY << '\n' << s.rotationZ << '\n' << s.rotationX << '\n'
            << s.headYaw << '\n' << s.headPitch << '\n' << s.headRoll << '\n'
            << s.lid[0] << ' ' << s.lid[1] << '\n'
            << s.lidTilt[1] << ' ' << s.lidTilt[0] << '\n'
            << s.lookX << ' ' << s.lookY << '\n';
    }
    out << "[256 Eyelid Color]\n" << mEyelidColor << ' ' << mEyelidColorGroup << '\n';

    if (mNumAddBalls > 0) {
        out << "[Add Ball]\n";
        for (int k = 0; k < mNumAddBalls; ++k) {
            const BallAdd& a = mAddBalls[k];
            // The seventh field is a constant 0 with no member behind it; it holds the place so
            // that fuzz stays eighth.
            out << a.base << ' ' << a.x << ' ' << a.y << ' ' << a.z << ' ' << a.color << ' ' << a.outlineColor
                << " 0 " << a.fuzz << ' ' << a.colorGroup << ' ' << a.outline << ' ' << a.ballSize << ' '
                << a.bodyArea << ' ' << a.addGroup << ' ' << a.texture << ' ' << a.sizeFrom << '\n';
        }
    }
    int lastFat = -1;
    for (int ball = 0; ball < kMaxBalls; ++ball)
        if (mThin[ball] || mFat[ball]) lastFat = ball;
    if (lastFat >= 0) {
        out << "[Thin/Fat]\n";
        for (int ball = 0; ball <= lastFat; ++ball)
            if (mThin[ball] || mFat[ball]) out << ball << ' ' << mThin[ball] << ' ' << mFat[ball] << '\n';
    }
    if (mNumMoves > 0) {
        out << "[Move]\n";
        for (int i = 0; i < mNumMoves; ++i) {
            const BallMove& m = mMoves[i];
            out << m.ball << ' ' << m.dx << ' ' << m.dy << ' ' << m.dz << ' ' << m.relative << '\n';
        }
    }
    if (mNumProjections > 0) {
        out << "[Project Ball]\n";
        for (int i = 0; i < mNumProjections; ++i) {
            const BallProject& p = mProjections[i];
            out << p.first << ' ' << p.second << ' ' << p.percent << '\n';
        }
    }
    XSpeciesInfo::StreamOut(out);

    out << "[Omissions]\n";
    for (int ball = 0; ball < inUse; ++ball)
        if (mOmitted[ball]) out << ball << '\n';

    if (mNumLines > 0) {
        out << "[Zavev]\n";
        for (int i = 0; i < mNumLines; ++i) {
            const ZavevInfo& l = mLines[i];
            out << l.startBall << ' ' << l.endBall << ' ' << l.fuzz << ' ' << l.color << ' ' << l.leftColor << ' '
                << l.rightColor << ' ' << l.startThickness << ' ' << l.endThickness << ' ' << l.outlineMode << ' '
                << int(l.drawOver) << '\n';
        }
    }
    // One line per base ball without its number, so the line's position is the ball and none may
    // be skipped. Added balls have their own section above. The colour is the one saved by
    // SetValid, not the current mColor.
    out << "[Glomz Info]\n";
    const int base = std::min(GetBaseBallCount(), int(kMaxBalls));
    for (int ball = 0; ball < base; ++ball)
        out << mSavedColor[ball] << ' ' << mOutlineColor[ball] << " 0 " << mFuzz[ball] << ' ' << mOutline[ball] << ' '
            << mBallSize[ball] << ' ' << mColorGroup[ball] << ' ' << mTextureInfo[ball].texture << '\n';

    // An entry with equal ends closes the whisker list, so if the first is such an entry there are
    // none.
    if (mWhiskers[0].start != mWhiskers[0].end) {
        out << "[Whiskers]\n";
        for (const WhiskerInfo& w : mWhiskers) {
            if (w.start == w.end) break;
            out << w.start << ' ' << w.end << '\n';
        }
    }
    // Looks through every ball first, so that the header appears only if a paint ball follows.
    bool anyPaint = false;
    for (const TextureInfo& info : mTextureInfo) anyPaint = anyPaint || info.paintBalls.GetCount() > 0;
    if (anyPaint) {
        out << "[Paint Glomz]\n";
        for (int ball = 0; ball < kMaxBalls; ++ball) {
            for (const PaintBallInfo& p : mTextureInfo[ball].paintBalls) {
                out << ball << ' ' << p.mDiameter << ' ' << p.mDirection[0] << ' ' << p.mDirection[1] << ' '
                    << p.mDirection[2] << ' ' << p.mColor << ' ' << p.GetOutlineColor() << ' ' << p.GetFuzz() << ' '
                    << p.GetOutline() << ' ' << p.mColorGroup << ' ' << p.mTexture << ' ' << (p.mDepth ? 1 : 0)
                    << '\n';
            }
        }
    }
    if (mClothingAdjustment) mClothingAdjustment->StreamOut(out);
    if (mFur) mFur->StreamOut(out);
    if (mClothing) mClothing->StreamOut(out);

    // Dresses the model again. This has to come last, because the tables must stay unclothed until
    // everything has been written.
    if (model) mClothing->PutOnAll(*model, false);
}

// Replaces the kept text with the description as it stands now.
void Zavev::MakeCachedByteStream()
{
    std::ostringstream text;
    StreamOut(text);
    mCachedText = text.str();
}

// Text already held, for instance from StreamInCache, is written again unchanged; it is built here
// only if there is none and the description is valid. Later changes to the tables do not reach the
// text until MakeCachedByteStream runs.
void Zavev::StreamOutCache(std::ostream& out)
{
    if (mCachedText.empty() && mValid) MakeCachedByteStream();
    // Even an invalid description ends its record with the mark the reader looks for.
    out.write(mCachedText.data(), std::streamsize(mCachedText.size()));
    // StreamInCache reads up to this zero, so the text itself must not contain one.
    out.put('\0');
    // Lowest byte first, so the record does not depend on the machine's byte order.
    const char mark[4] = {char(kCachedTextMark & 0xFF), char((kCachedTextMark >> 8) & 0xFF),
                          char((kCachedTextMark >> 16) & 0xFF), char(kCachedTextMark >> 24)};
    out.write(mark, 4);
}

// Reads a record written by StreamOutCache. Only the text comes back, not the tables, so the
// description is marked invalid.
void Zavev::StreamInCache(std::istream& in)
{
    mValid = false;
    std::string text;
    std::getline(in, text, '\0');
    unsigned char mark[4] = {};
    in.read(reinterpret_cast<char*>(mark), 4);
    const uint32_t value = uint32_t(mark[0]) | uint32_t(mark[1]) << 8 | uint32_t(mark[2]) << 16 | uint32_t(mark[3]) << 24;
    // A wrong mark means the stream is out of step; the fail bit tells the caller.
    if (in.good() && value != kCachedTextMark) in.setstate(std::ios::failbit);
    // The text is kept only if the whole record was read. An empty text with a correct mark is no
    // error and leaves nothing cached.
    if (in.good() && !text.empty()) mCachedText = std::move(text);
    else mCachedText.clear();
}

// Takes over the text alone; unlike the stream form, it leaves mValid as it was.
void Zavev::StreamInCache(const Zavev& other) { mCachedText = other.mCachedText; }
