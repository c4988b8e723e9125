/*
 * Plays frames from sprite data shared between filmstrips of the same name. LoadFilmstrip attaches
 * to a counted cache entry, reading the file when that entry is missing or empty, and Release
 * gives the count back. The push methods queue frame numbers; each Update takes one entry, makes
 * it current and adjusts the caller's rectangle. Frame lookups in filmstrip mode go through
 * FindFrame, while a picture answers as a single frame. Pixels belong to the shared entry, so
 * recolouring shows in the other filmstrips using it.
 */
#include "Engine/draw/Kovi5Filmstrip.h"

#include "Engine/draw/FilmstripRuns.h"
#include "Engine/files/XLibraryList.h"
#include "Engine/files/XMemory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

Kovi5Filmstrip::Kovi5Filmstrip(XLibraryList const* list)
{
    mLibraryList = list ? list->Clone() : nullptr;
}

Kovi5Filmstrip::~Kovi5Filmstrip() { Release(); }

void Kovi5Filmstrip::Release()
{
    if (mData && --mData->refCount <= 0) {
        // The entry stays in the cache, empty, so a later load of the name reads the file again.
        mData->refCount = 0;
        // Pointers obtained earlier from GetBits or FindFrame are dead after this.
        mData->groups = {};
    }
    // The library list is kept, because LoadFilmstrip calls Release before it reads the file. The
    // current frame number is kept too.
    mData = nullptr;
    mQueue.reset();
    mPicture.Free();
    mSkinGroup.reset();
    mMode = kModeNone;
    mGroupName[0] = 0;
    mLoaded = false;
    mShown = false;
}

void Kovi5Filmstrip::NewQueue()
{
    mQueue = std::make_unique<Stack>();
    mQueue->InitStack(kQueueSize);
}

bool Kovi5Filmstrip::LoadFilmstrip(char const* name)
{
    // A loaded filmstrip answers true even for a different name; call Release first to switch.
    if (mLoaded) return true;
    if (!name) return false;
    Release();
    FilmstripData* data = FilmstripData::Find(name);
    if (!data || data->refCount <= 0) {
        XMemory file(mLibraryList);
        file.XLoadFromFile(name, "rb", 0, true);
        const auto* bytes = static_cast<const uint8_t*>(file.XLock());
        if (!bytes) KoviRaiseText(kErrAssetNotFound, name);
        // Parsing goes into a local object, so damaged data neither adds a cache entry nor changes
        // an emptied one.
        FilmstripData parsed;
        try {
            parsed.Parse(bytes, size_t(file.size), name);
        } catch (ErrorType) {
            // The lock is given back on this path too before the error travels on.
            file.XUnlock();
            throw;
        }
        file.XUnlock();
        if (!data) {
            data = new FilmstripData;
            data->name = name;
            FilmstripData::theirCache.Append(data);
        }
        // An emptied entry is refilled in place, which keeps one entry per name.
        data->groups = std::move(parsed.groups);
        data->refCount = 0;
    }
    mData = data;
    // Each loaded filmstrip holds one count, which Release drops.
    ++mData->refCount;
    NewQueue();
    mMode = kModeFilmstrip;
    mLoaded = true;
    return true;
}

void Kovi5Filmstrip::FreeLibraryList()
{
    delete mLibraryList;
    // Null prevents a second delete; a later load then passes a null list to XMemory.
    mLibraryList = nullptr;
}

int Kovi5Filmstrip::GetNumFrames() const
{
    if (mMode == kModePicture) return 1;
    return mData ? mData->GetNumFrames() : 0;
}

const FilmstripFrame* Kovi5Filmstrip::FindFrame(int frame, const FilmstripGroup** group, int* index) const
{
    if (mMode != kModeFilmstrip || !mData) return nullptr;
    int i = 0;
    // Negative numbers are read as frame 0, so callers that must refuse them test the sign
    // themselves.
    const FilmstripGroup* g = mData->FindGroup(std::max(frame, 0), &i);
    if (!g) return nullptr;
    if (group) *group = g;
    if (index) *index = i;
    return &g->frames[size_t(i)];
}

const FilmstripGroup* Kovi5Filmstrip::FindGroupByName(char const* name) const
{
    if (!name || !*name || mMode != kModeFilmstrip || !mData) return nullptr;
    // Letter case is ignored here, unlike in the cache lookup, and the first of several equal
    // names wins.
    for (const FilmstripGroup& g : mData->groups)
        if (g.name[0] && strcasecmp(g.name, name) == 0) return &g;
    return nullptr;
}

XRect Kovi5Filmstrip::GetBounds(short frame) const
{
    if (mMode == kModePicture) return XRect(0, 0, int(mPicture.width), int(mPicture.height));
    const FilmstripFrame* f = FindFrame(frame);
    return f ? f->Bounds() : XRect();
}

XRect Kovi5Filmstrip::GetBounds(char const* group) const
{
    const int first = GetCommentIndex(group);
    // An unknown name falls back on the bounds of frame 0.
    return GetBounds(short(first < 0 ? 0 : first));
}

XRect Kovi5Filmstrip::GetBounds() { return GetBounds(short(0)); }

void Kovi5Filmstrip::MoveFrameRect(XRect& rect, short newFrame, short oldFrame) const
{
    const XRect to = GetBounds(short(std::max<short>(newFrame, 0)));
    const XRect from = GetBounds(short(std::max<short>(oldFrame, 0)));
    // The rectangle must be where oldFrame was placed. If left goes from 10 to 14 between the
    // frames, a rectangle at 100 moves to 104 and takes the new frame's size.
    rect.left += to.left - from.left;
    rect.top += to.top - from.top;
    rect.right = rect.left + to.Width();
    rect.bottom = rect.top + to.Height();
}

int Kovi5Filmstrip::GetDepth(short frame) const
{
    if (mMode == kModePicture) return int(mPicture.bitsPerPixel);
    const FilmstripGroup* g = nullptr;
    return FindFrame(frame, &g) ? g->depth : 0;
}

// In filmstrip mode the pointer is at the frame's 4-byte length word, with the coded bytes after
// it, not at plain rows of pixels.
uint8_t* Kovi5Filmstrip::GetBits(short frame)
{
    if (mMode == kModePicture) return mPicture.loaded && !mPicture.pixels.empty() ? mPicture.pixels.data() : nullptr;
    const FilmstripGroup* g = nullptr;
    const FilmstripFrame* f = FindFrame(frame, &g);
    // The data is shared but not read-only: the surface interface hands out writable bits.
    return f ? const_cast<uint8_t*>(g->pixels.data()) + f->offset : nullptr;
}

int Kovi5Filmstrip::GetRowBytes() const
{
    if (mMode == kModePicture) return int(mPicture.RowBytes());
    const FilmstripGroup* g = nullptr;
    const FilmstripFrame* f = FindFrame(0, &g);
    // This is the decoded width of frame 0: 10 pixels at depth 24 give 30 bytes.
    return f ? int(f->width) * g->depth / 8 : 0;
}

int Kovi5Filmstrip::GetDepth() const
{
    if (mMode == kModePicture) return int(mPicture.bitsPerPixel);
    return mData && !mData->groups.empty() ? mData->groups.front().depth : 0;
}

int Kovi5Filmstrip::GetCommentIndex(char const* name) const
{
    const FilmstripGroup* g = FindGroupByName(name);
    return g ? g->firstFrame : -1;
}

bool Kovi5Filmstrip::GetComment(short frame, char* buffer, size_t size) const
{
    const FilmstripGroup* g = nullptr;
    int index = 0;
    // Only the first frame of a named group has a comment; for the others the buffer stays
    // untouched.
    if (!buffer || size == 0 || !FindFrame(frame, &g, &index) || index != 0 || !g->name[0]) return false;
    std::snprintf(buffer, size, "%s", g->name);
    return true;
}

int Kovi5Filmstrip::GetCommentCount(short frame) const
{
    const FilmstripGroup* g = nullptr;
    int index = 0;
    if (!FindFrame(frame, &g, &index)) return 1;
    // Counts from this frame to the end of its group: index 2 in a group of 5 gives 3.
    return int(g->frames.size()) - index;
}

void Kovi5Filmstrip::AppendFrames(int first, int last)
{
    if (!mQueue) NewQueue();
    mQueue->Compress();
    // Both ends are included and either direction works: 5 to 3 queues 5, 4, 3. The end test
    // follows the push, so equal ends queue one frame.
    const int step = first <= last ? 1 : -1;
    for (int f = first;; f += step) {
        mQueue->Push(f);
        if (f == last) break;
    }
    if (mCurrentFrame == kNoFrame) mCurrentFrame = uint16_t(first);
}

void Kovi5Filmstrip::PushFrame(short frame)
{
    if (!mQueue) NewQueue();
    mQueue->Compress();
    // Unlike AppendFrames, this leaves the current frame alone even when there is none.
    mQueue->Push(frame);
}

void Kovi5Filmstrip::PushGroup(char const* name)
{
    const FilmstripGroup* g = FindGroupByName(name);
    if (!g || g->frames.empty()) return;
    AppendFrames(g->firstFrame, g->firstFrame + int(g->frames.size()) - 1);
}

void Kovi5Filmstrip::PushGroup(short frame)
{
    const FilmstripGroup* g = nullptr;
    int index = 0;
    // The sign is tested here because FindFrame would take a negative number as frame 0.
    if (frame < 0 || !FindFrame(frame, &g, &index)) return;
    AppendFrames(frame, g->firstFrame + int(g->frames.size()) - 1);
}

void Kovi5Filmstrip::PushInverseGroup(char const* name)
{
    const FilmstripGroup* g = FindGroupByName(name);
    if (!g || g->frames.empty()) return;
    // Last frame first; with no frame current, the last frame becomes current.
    AppendFrames(g->firstFrame + int(g->frames.size()) - 1, g->firstFrame);
}

void Kovi5Filmstrip::JumpCut(short frame)
{
    if (mQueue) mQueue->Empty();
    // mShown is left as it is, so once something was shown the next Update measures its move from
    // this frame.
    mCurrentFrame = uint16_t(frame);
}

void Kovi5Filmstrip::Reset(bool shown)
{
    if (mQueue) mQueue->Empty();
    // With false, the next queued frame is centred in the caller's rectangle instead of being
    // moved relative to the current frame.
    mShown = shown;
}

bool Kovi5Filmstrip::Update(XRect& changed)
{
    // With nothing queued the rectangle stays unchanged, yet the filmstrip counts as shown from
    // now on.
    if (!mQueue || mQueue->IsUsedUp()) {
        mShown = true;
        return false;
    }
    // A kRand2 entry is a marker, not a frame number; ResolveRand supplies the frame in its place.
    const int32_t entry = mQueue->Peek() == Stack::kRand2 ? mQueue->ResolveRand() : mQueue->Pop();
    const short frame = short(entry);
    if (mShown) {
        // Needs the old mCurrentFrame, so it must run before the assignment below.
        MoveFrameRect(changed, frame, short(mCurrentFrame));
    } else {
        const XRect r = GetBounds(frame);
        const XPoint centre = changed.GetCenter();
        // The centre is kept: at x 100 a frame 31 wide spans 85 to 116.
        changed.left = centre.x - r.Width() / 2;
        changed.top = centre.y - r.Height() / 2;
        changed.right = changed.left + r.Width();
        changed.bottom = changed.top + r.Height();
    }
    mCurrentFrame = uint16_t(frame);
    mShown = true;
    const FilmstripGroup* g = nullptr;
    int index = 0;
    // The name changes only on a group's first frame; starting in the middle of a group keeps the
    // previous one.
    if (FindFrame(frame, &g, &index) && index == 0 && frame >= 0)
        std::snprintf(mGroupName, sizeof mGroupName, "%s", g->name);
    return true;
}

void Kovi5Filmstrip::RemapColor(int first, int newFirst, int count)
{
    if (mMode != kModeFilmstrip || !mData) return;
    for (FilmstripGroup& g : mData->groups) {
        if (g.depth != 8) continue;
        if (!g.loadedKept) {
            // The first call saves the loaded pixels and later calls start from them, so a new
            // remap replaces the last one instead of adding to it.
            g.loadedPixels = g.pixels;
            g.loadedKept = true;
        } else {
            g.pixels = g.loadedPixels;
        }
        for (const FilmstripFrame& f : g.frames) {
            if (f.encoding != 1) continue;
            uint8_t* base = g.pixels.data();
            const uint8_t* coded = g.Coded(f);
            sprrun::Walk(f.encoding, coded, g.CodedEnd(f), [&](sprrun::Op op, unsigned n, const uint8_t* data) {
                if (op != sprrun::Op::Index) return true;
                // Same address as data, reached through the writable base.
                uint8_t* p = base + (data - base);
                // With first 10, newFirst 50 and count 4, index 12 becomes 52 and 14 stays. Only
                // index bytes change, so the run layout checked by Parse still holds.
                for (unsigned i = 0; i < n; ++i)
                    if (p[i] >= first && p[i] < first + count) p[i] = uint8_t((p[i] + newFirst - first) & 255);
                return true;
            });
        }
    }
}

bool Kovi5Filmstrip::IsJPG(char const* name)
{
    if (!name) return false;
    // The last dot decides, so "a.jpg.bmp" is not taken for a JPEG.
    const char* dot = std::strrchr(name, '.');
    return dot && (strncasecmp(dot, ".jpg", 4) == 0 || strncasecmp(dot, ".jpeg", 5) == 0);
}
