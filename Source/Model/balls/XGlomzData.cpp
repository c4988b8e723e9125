/*
 * Loads the stored frames of a ball model from a ".bhd" header and numbered ".bdt" group files,
 * checks them, and hands out pointers to raw frames. Frame sets are linked in a ring, and a
 * request goes to the first set that covers the frame number. A group file is read when one of its
 * frames is first asked for and stays locked until the matching release, so each get needs its
 * release. A shared master adds up the bytes of the groups and frees unlocked ones when the total
 * passes its limit. The header has to be loaded before frames are requested.
 */
#include "Model/balls/XGlomzData.h"

#include "Engine/core/XStrings.h"
#include "Engine/files/XLibraryList.h"
#include "Model/description/Zavev.h"
#include "Model/description/ZavevCache.h"
#include "Platform/Trace.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

// Cleared when a group load starts and set to the owning model when the group's file is not found.
XGlomzDataBase* XGlomzData::s_GlomzGeneratingLast_bdtFileNotFound_Error = nullptr;

namespace {

// Copies the bytes, so the position need not be aligned for T. The caller checks first that the
// value lies inside the data.
template <class T>
T Read(const uint8_t* bytes, int at)
{
    T value;
    std::memcpy(&value, bytes + at, sizeof value);
    return value;
}

void TraceCorrupt(const char* file, const char* why)
{
    platform::Trace(platform::kTraceError, "###ERROR:  file %s is corrupt: %s", file, why);
}

} // namespace

// ---- groups and their master

XBallGroup::XBallGroup(const XLibraryList* libs, XBallGroupMaster* master) : XMemory(libs), mMaster(master) {}

// Takes the group's bytes out of the total while the master is still known; mMaster is null if the
// master went first.
XBallGroup::~XBallGroup()
{
    if (mMaster) mMaster->mTotal -= mCounted;
    mCounted = 0;
    XDLink::Detach();
}

// Brings the master's total in line with what the group holds now. Adding just the difference
// makes repeated calls harmless: going from 4000 to 6000 bytes adds 2000, and freeing then takes
// off 6000.
void XBallGroup::Recount()
{
    const long now = mMaster && XDLink::IsLinked() && HasStorage() ? long(size) : 0;
    if (mMaster) mMaster->mTotal += now - mCounted;
    mCounted = now;
}

void XBallGroup::XAllocate(long bytes, unsigned int flags)
{
    XMemory::XAllocate(bytes, flags);
    Recount();
}

void XBallGroup::FreeMyMemory()
{
    XMemory::FreeMyMemory();
    mStale = false;
    Recount();
}

// A group marked stale while it was locked is freed here, once its last lock is gone.
void XBallGroup::Release()
{
    XUnlock();
    if (mStale && GetLockCount() == 0) FreeMyMemory();
}

void XBallGroup::Add()
{
    if (!mMaster) return;
    XDLink::AttachTo(*mMaster);
    // A group loaded before it was linked counted as 0, so it is counted again now.
    Recount();
    XDLink* const head = mMaster;
    // Frees groups from the list's far end until the total fits the limit, stopping at the head or
    // at this group. Locked groups are passed over, so the total may stay above the limit. Freed
    // groups stay linked with a count of 0 and are loaded again on demand.
    XDLink* node = head->previous;
    while (mMaster->mTotal > mMaster->mLimit && node != head && node != static_cast<XDLink*>(this)) {
        XBallGroup* group = static_cast<XBallGroup*>(node);
        node = node->previous;
        if (group->GetLockCount() < 1 && group->HasStorage()) group->FreeMyMemory();
    }
}

XBallGroupMaster::XBallGroupMaster(long limit) : mLimit(limit) {}

XBallGroupMaster::~XBallGroupMaster()
{
    // Groups that outlive the master stop counting.
    while (XDLink::IsLinked()) {
        XBallGroup* group = static_cast<XBallGroup*>(XDLink::next);
        // Without clearing both, the group's destructor would later subtract its bytes from a
        // master that is gone.
        group->mCounted = 0;
        group->mMaster = nullptr;
        group->XDLink::Detach();
    }
}

XBallGroupMaster& XBallGroupMaster::Global()
{
    static XBallGroupMaster master;
    return master;
}

// ---- one frame set

XGlomzData::XGlomzData(const XLibraryList* libs) : mLibraryList(libs ? libs->Clone() : nullptr) {}

XGlomzData::~XGlomzData()
{
    _ClearBallDataMemory();
    delete mLibraryList;
}

// Stores the names without loading anything. The description is kept by the owner, so a set
// without one drops it.
void XGlomzData::InitGlomzData(const char* folder, const char* baseName, Zavev* zavev)
{
    SafeStringCopy(mFolder, folder ? folder : "", sizeof mFolder);
    SafeStringCopy(mBaseName, baseName ? baseName : "", sizeof mBaseName);
    if (mOwner) mOwner->mZavev = zavev;
}

// Joins folder, base name and extension with nothing between them, so the folder must end in its
// own separator. The buffer must hold 260 characters and gives the caller the name for its error
// messages.
ErrorType XGlomzData::_LoadData(char* buffer, XMemory& block, unsigned int flags, const char* extension, bool mustExist)
{
    const std::string name = std::string(mFolder) + mBaseName + extension;
    SafeStringCopy(buffer, name.c_str(), 260);
    return block.XLoadFromFile(buffer, "rb", flags, mustExist);
}

void XGlomzData::RaiseCorrupt(const char* fileName) const { KoviRaiseText(kErrDataCorruption, fileName); }

// Groups are deleted whether locked or not, so no frame pointer of this set may be held across
// this call. The counts keep their values, but Covers refuses all frames once mHeader is null.
void XGlomzData::_ClearBallDataMemory()
{
    for (XBallGroup*& group : mGroups) {
        delete group;
        group = nullptr;
    }
    mGroups.Free();
    delete mHeader;
    mHeader = nullptr;
}

// Works all or nothing: the counts are read into locals and stored after the checks have passed,
// and a failure leaves the set empty and raises again.
void XGlomzData::_LoadGlomzHeader()
{
    using namespace glomzfile;
    _ClearBallDataMemory();
    mNumBalls = mNumFrames = mFirstFrame = mNumGroups = 0;
    mStandFrame = -1;
    mFrameToGroup.Free();
    mAlignment.Free();
    mGroupEnds.Free();
    mFrameOffsets.Free();

    char name[260];
    mHeader = new XMemory(mLibraryList);
    try {
        _LoadData(name, *mHeader, 0, ".bhd", true);
        const auto* h = static_cast<uint8_t*>(mHeader->XLock());
        if (!h) KoviRaiseText(kErrFileNotFound, name);
        const long size = mHeader->size;
        auto fail = [&](const char* why) {
            TraceCorrupt(name, why);
            RaiseCorrupt(name);
        };
        // The size is tested in stages, each before the fields it guards are read: the version,
        // then the fixed header, then the frame offset table.
        if (size < kVersionAt + 2) fail("too short for a version");
        const long version = Read<uint16_t>(h, kVersionAt);
        if (version != kVersion) {
            platform::Trace(platform::kTraceError, "###ERROR!  File %s is corrupt.  Verison number is %ld and should be %ld",
                            name, version, long(kVersion));
            RaiseCorrupt(name);
        }
        if (size < kHeaderSize) fail("shorter than the fixed header");
        const int groups = Read<int16_t>(h, kNumGroupsAt);
        if (groups >= kMaxGroups) {
            platform::Trace(platform::kTraceError, "#### BIG 'OL ERROR:  You have %d groups -- TOO MANY", groups);
            RaiseCorrupt(name);
        }
        const long headerSize = Read<uint16_t>(h, kHeaderSizeAt);
        if (headerSize != kHeaderSize) {
            platform::Trace(platform::kTraceError, "#### ERROR: ballData->headerSize (%ld) != sizeof(*ballData) (%ld)",
                            headerSize, long(kHeaderSize));
            RaiseCorrupt(name);
        }
        const long frameHeaderSize = Read<uint16_t>(h, kFrameHeaderSizeAt);
        if (frameHeaderSize != kFrameHeaderSize) {
            platform::Trace(platform::kTraceError,
                            "#### ERROR: ballData->BallFrameHeaderSize (%ld) != sizeof(BallFrame) (%ld)",
                            frameHeaderSize, long(kFrameHeaderSize));
            RaiseCorrupt(name);
        }

        // Every other field is checked against the limits of the scratch frame and the data itself.
        const int balls = Read<int16_t>(h, kNumBallsAt);
        const int32_t first = Read<int32_t>(h, kFirstFrameAt);
        const int32_t frames = Read<int32_t>(h, kNumFramesAt);
        const int32_t stand = Read<int32_t>(h, kStandFrameAt);
        if (balls < 1 || balls > kMaxBaseBalls) fail("ball count out of range");
        if (groups < 0) fail("negative group count");
        // Summed in 64 bits so the test itself cannot overflow; the cap keeps later sums of first
        // frame and index inside 32 bits.
        if (first < 0 || frames < 0 || int64_t(first) + frames > 0x40000000) fail("frame numbers out of range");
        if (int64_t(kFrameOffsetsAt) + 4 * int64_t(frames) > size) fail("frame offset table past the end");
        if (frames > 0 && groups == 0) fail("frames without groups");
        // The stand frame is an index within this set, not a frame number; a negative one means
        // there is none.
        if (stand >= frames) fail("stand frame out of range");
        mGroupEnds.SetSize(groups);
        int32_t previous = 0;
        // Each end is also the next group's start. With 25 frames, ends 10, 10, 25 give frames 0
        // to 9 to group 0, none to group 1 and 10 to 24 to group 2.
        for (int g = 0; g < groups; ++g) {
            const int32_t end = Read<int16_t>(h, kGroupEndsAt + 2 * g);
            if (end < previous || end > frames) fail("group ends out of order");
            mGroupEnds[g] = previous = end;
        }
        // Guarantees that the table built below gives a group to every frame.
        if (groups > 0 && previous != frames) fail("frames outside every group");
        mFrameOffsets.SetSize(frames);
        for (int i = 0; i < frames; ++i) {
            const uint32_t offset = Read<uint32_t>(h, kFrameOffsetsAt + 4 * i);
            // Frames are read in place, hence the even offset. Whether a frame fits its group is
            // tested in CheckGroupData, when that file's size is known.
            if (offset < uint32_t(kGroupDataAt) || offset % 2 != 0 || offset > uint32_t(INT32_MAX))
                fail("frame offset out of range");
            mFrameOffsets[i] = offset;
        }

        mNumBalls = balls;
        mFirstFrame = first;
        mNumFrames = frames;
        mNumGroups = groups;
        mStandFrame = stand < 0 ? -1 : stand;
        std::memset(static_cast<uint8_t*>(mHeader->GetAddress()) + kGroupSlotsAt, 0, size_t(4 * kMaxGroups));

        mFrameToGroup.SetSize(frames);
        int start = 0;
        // The index carries on from group to group, so an empty group takes no frames.
        for (int g = 0; g < groups; ++g)
            for (; start < mGroupEnds[g]; ++start) mFrameToGroup[start] = g;
        mAlignment.SetSize(frames);
        // Alignments are found on demand; GetAlignment and CheckAlignment fetch the frame when
        // they meet this mark.
        for (int32_t& a : mAlignment) a = kAlignmentNotComputed;
        mGroups.SetSize(groups);
        mHeader->XUnlock();
    } catch (...) {
        delete mHeader;
        mHeader = nullptr;
        mNumBalls = mNumFrames = mFirstFrame = mNumGroups = 0;
        mStandFrame = -1;
        mFrameToGroup.Free();
        mAlignment.Free();
        mGroupEnds.Free();
        mFrameOffsets.Free();
        throw;
    }
}

bool XGlomzData::Covers(int frame) const
{
    return mHeader && frame >= mFirstFrame && int64_t(frame) - mFirstFrame < mNumFrames;
}

// Starts with this set and goes once round the ring, so where ranges overlap the starting set
// decides which one answers. Without raise, a frame no set covers gives null.
XGlomzData* XGlomzData::_GetRealData(int frame, bool raise)
{
    XGlomzData* set = this;
    do {
        if (set->Covers(frame)) return set;
        set = set->NextInRing();
    } while (set != this);
    if (raise) KoviRaiseNumber(kErrBadFrame, frame);
    return nullptr;
}

int XGlomzData::GetGroupOfFrame(int frame) const
{
    return Covers(frame) ? mFrameToGroup[frame - mFirstFrame] : -1;
}

BallFrame* XGlomzData::FrameInGroup(uint8_t* groupData, int index) const
{
    return reinterpret_cast<BallFrame*>(groupData + mFrameOffsets[index]);
}

void XGlomzData::CheckGroupData(const uint8_t* data, long fileSize, int group, const char* name) const
{
    using namespace glomzfile;
    if (fileSize < kGroupDataAt) {
        platform::Trace(platform::kTraceError, "###ERROR:  file %s is corrupt.  Size if %ld and should be %ld", name,
                        fileSize, long(kGroupDataAt));
        RaiseCorrupt(name);
    }
    // The declared size may be smaller than the file but not larger, and the frame checks below
    // use it as their limit.
    const int32_t declared = Read<int32_t>(data, kGroupSizeAt);
    if (declared > fileSize || declared < kGroupDataAt) {
        platform::Trace(platform::kTraceError, "###ERROR:  file %s is corrupt.  Size if %ld and should be %ld", name,
                        long(declared), fileSize);
        RaiseCorrupt(name);
    }
    const long version = Read<uint16_t>(data, kGroupVersionAt);
    if (version != kVersion) {
        platform::Trace(platform::kTraceError, "###ERROR:  file %s is corrupt.  Version number is %ld and should be %ld",
                        name, version, long(kVersion));
        KoviRaiseText(kErrIncompatibleVersion, name);
    }
    if (std::memcmp(data + kSignatureAt, kSignature, kSignatureSize) != 0) {
        platform::Trace(platform::kTraceError, "###ERROR:  file %s has bad copywright string", name);
        RaiseCorrupt(name);
    }
    // Each frame of the group must lie inside the data, with its size changes on balls of the frame.
    const int start = group > 0 ? mGroupEnds[group - 1] : 0;
    for (int i = start; i < mGroupEnds[group]; ++i) {
        const uint64_t offset = mFrameOffsets[i];
        // Tested first without size changes, because their count can be read only if the fixed
        // part of the frame is inside the data; the count then gets its own test.
        if (offset + FrameBytes(mNumBalls, 0) > uint64_t(declared)) {
            TraceCorrupt(name, "a frame lies past the end of the data");
            RaiseCorrupt(name);
        }
        const auto* frame = reinterpret_cast<const BallFrame*>(data + offset);
        const int count = frame->SizeChangeCount(mNumBalls);
        if (count < 0 || count > mNumBalls || offset + FrameBytes(mNumBalls, count) > uint64_t(declared)) {
            TraceCorrupt(name, "a frame's size changes do not fit");
            RaiseCorrupt(name);
        }
        const BallSizeChange* changes = frame->SizeChanges(mNumBalls);
        for (int k = 0; k < count; ++k)
            if (changes[k].ball < 0 || changes[k].ball >= mNumBalls) {
                TraceCorrupt(name, "a size change names a ball the frame does not have");
                RaiseCorrupt(name);
            }
    }
}

// Returns the group's data with a lock held, which the caller passes on to whoever asked for the
// frame. After a failure the group object stays in its slot without data, so the next get tries
// the file again.
uint8_t* XGlomzData::LoadGroup(int g)
{
    s_GlomzGeneratingLast_bdtFileNotFound_Error = nullptr;
    XBallGroup*& slot = mGroups[g];
    if (!slot) slot = new XBallGroup(mLibraryList, mOwner ? mOwner->mMaster : nullptr);
    XBallGroup* group = slot;
    char name[260];
    char extension[32];
    // With base name "walk", group 3 is read from "walk3.bdt".
    std::snprintf(extension, sizeof extension, "%ld.bdt", long(g));
    try {
        _LoadData(name, *group, kXMemPurgeable, extension, true);
    } catch (ErrorType e) {
        // Only a missing file is turned into the named error below; other errors pass through
        // unchanged.
        if (e != kErrAssetNotFound) throw;
        platform::Trace(platform::kTraceError, "*********************************************");
        platform::Trace(platform::kTraceError, "*                                           *");
        platform::Trace(platform::kTraceError, "*     didnt find BDT file number %d         *", g);
        platform::Trace(platform::kTraceError, "*                                           *");
        platform::Trace(platform::kTraceError, "*********************************************");
        XApex::ClearError();
        s_GlomzGeneratingLast_bdtFileNotFound_Error = mOwner;
        KoviRaiseText(kErrFileNotFound2, name);
    }
    try {
        auto* data = static_cast<uint8_t*>(group->XLock());
        if (!data) KoviRaiseText(kErrFileNotFound, name);
        CheckGroupData(data, group->size, g, name);
        // Comes after the checks and runs once per load, so a group that was freed is modified
        // afresh from its file data.
        ModifyRawGlomzData(g);
        return data;
    } catch (...) {
        // A group that failed its checks must not be used by a later get.
        group->FreeMyMemory();
        throw;
    }
}

// Finds the set that covers the frame, then the group, and loads the group if its memory is gone.
// The pointer is valid until ReleaseRawFramePtr is called for the same frame. Frame 112 in a set
// starting at 100 has index 12.
BallFrame* XGlomzData::GetRawFramePtr(int frame)
{
    XGlomzData* set = _GetRealData(frame, true);
    if (set != this) return set->GetRawFramePtr(frame);
    const int index = frame - mFirstFrame;
    const int g = mFrameToGroup[index];
    XBallGroup* group = mGroups[g];
    auto* data = group ? static_cast<uint8_t*>(group->XLock()) : nullptr;
    if (!data) data = LoadGroup(g);
    // Done while the group is locked, so making room in the master cannot free the data about to
    // be returned.
    mGroups[g]->Add();
    return FrameInGroup(data, index);
}

void XGlomzData::ReleaseRawFramePtr(int frame)
{
    XGlomzData* set = _GetRealData(frame, true);
    if (set != this) return set->ReleaseRawFramePtr(frame);
    if (XBallGroup* group = mGroups[mFrameToGroup[frame - mFirstFrame]]) group->Release();
}

// Writes one size per ball of this set, so the array must have room for mNumBalls. Without a
// header it stays as it was.
void XGlomzData::InitBallSize(int32_t* sizes) const
{
    if (!mHeader) return;
    const auto* h = static_cast<const uint8_t*>(mHeader->XLock());
    if (!h) return;
    for (int ball = 0; ball < mNumBalls; ++ball) sizes[ball] = Read<int16_t>(h, glomzfile::kBaseSizesAt + 2 * ball);
    mHeader->XUnlock();
}

int XGlomzData::GetAlignment(int frame)
{
    XGlomzData* set = _GetRealData(frame, true);
    const int index = frame - set->mFirstFrame;
    if (set->mAlignment[index] == kAlignmentNotComputed) {
        // Fetched for the alignment that loading may store, then released at once; the value stays
        // in the set even if the group is freed.
        set->GetRawFramePtr(frame);
        set->ReleaseRawFramePtr(frame);
    }
    const int a = set->mAlignment[index];
    // Frames no modifier aligned have no alignment, not an angle of 9998.
    return a == kAlignmentNotComputed || a == kNoAlignment ? 0 : a;
}

// Gives the first alignment minus the second, or 0 if either frame has none. GetAlignment cannot
// serve here because it reports a missing alignment as 0: with 30 and none, the difference would
// come out as 30 instead of 0.
int XGlomzData::CheckAlignment(int a, int b)
{
    auto raw = [this](int frame) {
        XGlomzData* set = _GetRealData(frame, true);
        const int index = frame - set->mFirstFrame;
        if (set->mAlignment[index] == kAlignmentNotComputed) {
            set->GetRawFramePtr(frame);
            set->ReleaseRawFramePtr(frame);
        }
        return set->mAlignment[index];
    };
    const int first = raw(a), second = raw(b);
    auto none = [](int v) { return v == kAlignmentNotComputed || v == kNoAlignment; };
    return none(first) || none(second) ? 0 : first - second;
}

// Header and frame tables stay, so a later get simply reads the group's file again.
void XGlomzData::_PurgeAllBallData()
{
    for (XBallGroup* group : mGroups) {
        if (!group) continue;
        // A group still held by a get stays until its release.
        if (group->GetLockCount() > 0)
            group->MarkStale();
        else
            group->FreeMyMemory();
    }
}

void XGlomzData::PurgeAllBallData()
{
    XGlomzData* set = this;
    do {
        set->_PurgeAllBallData();
        set = set->NextInRing();
    } while (set != this);
}

// ---- the base of a model

XGlomzDataBase::XGlomzDataBase(const XLibraryList* libs) : XGlomzData(libs) { mOwner = this; }

XGlomzDataBase::~XGlomzDataBase()
{
    // Both sets name this model as their owner, so they go before it does.
    delete mBreedFrames;
    delete mDownloadedFrames;
    mBreedFrames = mDownloadedFrames = nullptr;
}

void XGlomzDataBase::LoadGlomzHeader()
{
    _LoadGlomzHeader();
    if (mZavev) {
        const std::string header = std::string(mFolder) + mBaseName + ".bhd";
        const char* name = header.c_str();
        const bool twin = mZavev->mSpecies == kSpeciesCat || mZavev->mSpecies == kSpeciesDog;
        // The cat and dog modifiers move balls up to the last of the fixed numbering.
        if (twin && mNumBalls < XSpeciesInfo::kSpeciesBalls) {
            platform::Trace(platform::kTraceError, "#### ERROR: %s has %d balls; a cat or dog needs %d", name, mNumBalls,
                            int(XSpeciesInfo::kSpeciesBalls));
            _ClearBallDataMemory();
            KoviRaiseText(kErrDataCorruption, name);
        }
        // Added balls are numbered after the base balls: a description counted for other frames cannot be used.
        if (mZavev->mNumBaseBalls >= 0 && mZavev->mNumBaseBalls != mNumBalls) {
            platform::Trace(platform::kTraceError, "#### ERROR: %s counts %d base balls, the frames %d",
                            mZavev->GetFileName(), int(mZavev->mNumBaseBalls), mNumBalls);
            _ClearBallDataMemory();
            KoviRaiseText(kErrDataCorruption, mZavev->GetFileName());
        }
        mZavev->SetFrameData(this);
        mZavev->mNumBaseBalls = mNumBalls;
    }
    // InitBallSize fills only the balls the frames have, so the rest must be cleared here.
    for (int32_t& s : mBaseSizes) s = 0;
    InitBallSize(mBaseSizes.GetData());
    // LoadGroup hands this to each group it creates, so it is set before frames are asked for.
    mMaster = &XBallGroupMaster::Global();
}

// The order matters: the enlargements multiply the sizes just read from the header, and applying
// them again without a reload would scale twice.
void XGlomzDataBase::DoInitGlomz()
{
    LoadGlomzHeader();
    FirstTimeBallMods();
}

// Frames were modified when loaded, so the whole ring is purged to have them read anew. The new
// description must be in place before the header is loaded, since the header is checked against
// it.
void XGlomzDataBase::DoReloadZavevFile(Zavev* zavev)
{
    PurgeAllBallData();
    mZavev = zavev;
    DoInitGlomz();
}

XGlomzData* XGlomzDataBase::LoadAdditionalFrames(const char* path, const XLibraryList* libs)
{
    auto* set = new XGlomzData(libs);
    set->mOwner = mOwner;
    const char* slash = path ? std::strrchr(path, '\\') : nullptr;
    if (path) {
        // Splits after the last backslash: "Ext\Cat\run.bhd" gives an 8-character folder, copied
        // with a size of 9 for the terminator. Without a backslash the folder is empty.
        const size_t folderLength = slash ? size_t(slash - path + 1) : 0;
        SafeStringCopy(set->mFolder, path, std::min(folderLength + 1, sizeof set->mFolder));
        char base[260];
        GetFilenameWOExtension(base, path);
        SafeStringCopy(set->mBaseName, base, sizeof set->mBaseName);
    }
    try {
        set->_LoadGlomzHeader();
        // The extra frames are posed with this model's balls, so both must have the same number.
        if (set->mNumBalls != mNumBalls) {
            platform::Trace(platform::kTraceError, "#### ERROR: %s has %d balls, the model %d", path, set->mNumBalls,
                            mNumBalls);
            KoviRaiseText(kErrDataCorruption, path);
        }
    } catch (...) {
        platform::Trace(platform::kTraceWarning, "#### WARNING: LoadAdditionalFrames failed:\n#### \"%s%s.bhd\"",
                        set->mFolder, set->mBaseName);
        delete set;
        throw;
    }
    // Joins the ring after loading has succeeded, so a failed set is deleted without having been
    // reachable.
    set->LinkAfter(*this);
    return set;
}

// Loads the new set before deleting the old one: if loading raises, the old set remains in use. An
// empty path just removes it.
XGlomzData* XGlomzDataBase::ReplaceSet(XGlomzData* old, const char* path, const XLibraryList* libs)
{
    XGlomzData* set = path && *path ? LoadAdditionalFrames(path, libs) : nullptr;
    delete old;
    return set;
}

// Without a name the description's own is used, and only that one is tested against the content.
// If nothing usable remains, the present set is removed.
void XGlomzDataBase::LoadBreedFrames(const char* name)
{
    if (!name || !*name) {
        name = mZavev ? mZavev->mAdditionalFrames : "";
        // A name read from a description must stay inside the program's content.
        if (*name && !ZavevCache::IsContentName(name)) {
            platform::Trace(platform::kTraceWarning, "#### WARNING: additional frames '%s' are outside the content", name);
            name = "";
        }
    }
    mBreedFrames = ReplaceSet(mBreedFrames, name, mLibraryList);
}

void XGlomzDataBase::LoadDownloadedFrames(const char* name, const XLibraryList* libs)
{
    mDownloadedFrames = ReplaceSet(mDownloadedFrames, name, libs);
}

void XGlomzDataBase::UnloadDownloadedFrames()
{
    delete mDownloadedFrames;
    mDownloadedFrames = nullptr;
}

// Scales the base sizes of head and feet by the sum of two percentages, where 100 changes nothing:
// 60 and 70 make 130, so a size of 40 becomes 52. Fractions are cut off, and the product is formed
// in 64 bits against overflow.
void XGlomzDataBase::FirstTimeBallMods()
{
    if (!mZavev) return;
    const int head = mZavev->mHeadEnlargement[0] + mZavev->mHeadEnlargement[1];
    const int feet = mZavev->mFeetEnlargement[0] + mZavev->mFeetEnlargement[1];
    for (int ball = 0; ball < mNumBalls; ++ball) {
        const int area = mZavev->GetBodyArea(ball);
        if (head != 100 && XSpeciesInfo::IsHeadArea(area)) mBaseSizes[ball] = int32_t(int64_t(mBaseSizes[ball]) * head / 100);
        // Relies on the hand and foot areas being numbered in one unbroken run.
        if (feet != 100 && area >= kAreaRightHand && area <= kAreaLeftFoot)
            mBaseSizes[ball] = int32_t(int64_t(mBaseSizes[ball]) * feet / 100);
    }
}

// ---- a light model

XGlomzQuick::XGlomzQuick(const XGlomzData& source) : XGlomzData(source.GetLibraryList())
{
    InitGlomzData(source.GetFolder(), source.GetBaseName(), nullptr);
    _LoadGlomzHeader();
}

// Gives null if the set has no stand frame. Otherwise the group stays locked until the caller
// releases frame mFirstFrame + mStandFrame.
BallFrame* XGlomzQuick::GetRawStandFrame()
{
    if (mStandFrame < 0) return nullptr;
    return GetRawFramePtr(mFirstFrame + mStandFrame);
}
