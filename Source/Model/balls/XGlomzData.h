// The frame data of a ball model: a header (.bhd) and the group files (.bdt) of its stored poses, loaded group by
// group on demand, shaped for the breed as each group loads, and held within one global byte limit.
#pragma once
#include "Engine/core/XDLink.h"
#include "Engine/core/XStruct.h"
#include "Engine/files/XMemory.h"
#include "Model/balls/XGlomzFile.h"

#include <cstdint>

class XBallGroupMaster;
class XGlomzDataBase;
class XLibraryList;
class Zavev;
struct BallMods;

// One loaded group file; linked into its master's list while its bytes count against the limit.
class XBallGroup : public XMemory, public XDLink {
public:
    XBallGroup(const XLibraryList* libs, XBallGroupMaster* master);
    ~XBallGroup() override;

    void XAllocate(long size, unsigned int flags) override;
    void FreeMyMemory() override;
    // Unlocks once; a group marked stale while it was held goes when the last hold ends.
    void Release();
    void MarkStale() { mStale = true; }

    // Makes the group the most recently used one and purges others (never a locked one) while over the limit.
    void Add();

    XBallGroupMaster* GetMaster() const { return mMaster; }

private:
    friend class XBallGroupMaster;
    // Brings the master's total in line with what this group holds now.
    void Recount();

    XBallGroupMaster* mMaster = nullptr;
    long mCounted = 0;
    bool mStale = false;
};

// The head of the loaded groups, most recently used first, with their total bytes and the limit.
class XBallGroupMaster : public XMemory, public XDLink {
public:
    static constexpr long kDefaultLimit = 2097152;

    explicit XBallGroupMaster(long limit = kDefaultLimit);
    ~XBallGroupMaster() override;

    // The one master of the program, made on first use.
    static XBallGroupMaster& Global();

    long GetTotal() const { return mTotal; }
    long GetLimit() const { return mLimit; }
    void SetLimit(long limit) { mLimit = limit; }

private:
    friend class XBallGroup;
    long mTotal = 0;
    long mLimit;
};

// One frame set: a header and its groups, covering frames first .. first + count - 1. The sets of one model
// (its own, breed frames, downloaded frames) are linked in a ring and a frame number is looked up along it.
class XGlomzData : public XDLink {
public:
    static constexpr int kNoAlignment = 9999;
    static constexpr int kAlignmentNotComputed = 9998;

    explicit XGlomzData(const XLibraryList* libs = nullptr);
    XGlomzData(const XGlomzData&) = delete;
    XGlomzData& operator=(const XGlomzData&) = delete;
    ~XGlomzData() override;

    // True for a plain set; false for the base of a model.
    virtual bool IsPlainGlomzData() const { return true; }

    void InitGlomzData(const char* folder, const char* baseName, Zavev* zavev);
    // Loads folder + base name + extension into the block (the name is formed in the buffer, 260 bytes).
    ErrorType _LoadData(char* buffer, XMemory& block, unsigned int flags, const char* extension, bool mustExist);
    // (Re)loads and checks the header: 14 when missing, 9 when it fails a check.
    void _LoadGlomzHeader();

    // The stored frame, its group locked until the paired release. 36 when no set of the ring covers the frame,
    // 7 when its group file is missing, 9 or 10 when the group file fails a check, 6 when it cannot be locked.
    BallFrame* GetRawFramePtr(int frame);
    void ReleaseRawFramePtr(int frame);
    // The set of the ring that covers the frame; none raises 36 when asked to, else gives null.
    XGlomzData* _GetRealData(int frame, bool raise);
    bool Covers(int frame) const;

    void InitBallSize(int32_t* sizes) const;
    // The frame's alignment angle, 0 when it has none.
    int GetAlignment(int frame);
    // Alignment of a minus alignment of b; 0 when either has none.
    int CheckAlignment(int a, int b);

    // Frees the loaded group bytes of this set / of every set in the ring; the groups reload on demand.
    void _PurgeAllBallData();
    void PurgeAllBallData();
    void _ClearBallDataMemory();

    // The breed's shape changes on every frame of a group that has just loaded; also its alignments.
    void ModifyRawGlomzData(int group);
    // The per-pose leg changes on one posed frame of base balls.
    void DoSpeciesSpecificMods(XPointRot3_16* balls, const BallMods& mods);

    int GetNumBalls() const { return mHeader ? mNumBalls : -1; }
    int GetNumFrames() const { return mNumFrames; }
    int GetFirstFrame() const { return mFirstFrame; }
    int GetNumGroups() const { return mNumGroups; }
    int GetStandFrameIndex() const { return mStandFrame; }
    int GetGroupOfFrame(int frame) const;
    XBallGroup* GetGroup(int group) const { return group >= 0 && group < mGroups.GetCount() ? mGroups[group] : nullptr; }
    XGlomzDataBase* GetOwner() const { return mOwner; }
    const char* GetFolder() const { return mFolder; }
    const char* GetBaseName() const { return mBaseName; }
    const XLibraryList* GetLibraryList() const { return mLibraryList; }

    // The model whose group file was last found missing; the frame driver hands it to its pet's fail-safe.
    static XGlomzDataBase* s_GlomzGeneratingLast_bdtFileNotFound_Error;

protected:
    friend class XGlomzDataBase;
    XGlomzData* NextInRing() const { return static_cast<XGlomzData*>(XDLink::next); }
    void LinkAfter(XGlomzData& set) { XDLink::AttachTo(set); }
    void Unlink() { XDLink::Detach(); }
    // Loads group g into its slot and readies it for use; the group is locked once on success.
    uint8_t* LoadGroup(int group);
    // Every field of a group file read before use; a failure raises 9 (10 for the version).
    void CheckGroupData(const uint8_t* data, long size, int group, const char* fileName) const;
    void RaiseCorrupt(const char* fileName) const;
    BallFrame* FrameInGroup(uint8_t* groupData, int index) const;
    // The shape changes of a cat or dog group.
    void ModifyTwinGroup(int group, int species);

    XGlomzDataBase* mOwner = nullptr;
    XLibraryList* mLibraryList = nullptr;
    char mFolder[260] = {};
    char mBaseName[32] = {};
    tlvector<int32_t> mFrameToGroup;
    tlvector<int32_t> mAlignment;
    int32_t mNumBalls = 0;
    int32_t mNumFrames = 0;
    int32_t mFirstFrame = 0;
    int32_t mNumGroups = 0;
    int32_t mStandFrame = -1;
    XMemory* mHeader = nullptr;
    // The group slots: the loaded group object of each group, or null.
    tlvector<XBallGroup*> mGroups;
    // The group ends of the header (each the index one past the group's last frame) and the frame offsets,
    // both checked when the header loads.
    tlvector<int32_t> mGroupEnds;
    tlvector<uint32_t> mFrameOffsets;
};

// The frame data a model is built from: its own set, owner of the breed and downloaded sets, bound to the body
// description and counted by everything that shares it.
class XGlomzDataBase : public XGlomzData, public XRefCountSmartObject {
public:
    explicit XGlomzDataBase(const XLibraryList* libs = nullptr);
    ~XGlomzDataBase() override;

    bool IsPlainGlomzData() const override { return false; }

    // Loads the header, binds the body description to it and fills the base ball sizes.
    void LoadGlomzHeader();
    void DoInitGlomz();
    void DoReloadZavevFile(Zavev* zavev);
    // A further frame set from another header, linked into this set's ring; 9 when its ball count differs.
    XGlomzData* LoadAdditionalFrames(const char* path, const XLibraryList* libs);
    // With no name, the body description's "[Additional Frames]".
    void LoadBreedFrames(const char* name = nullptr);
    void LoadDownloadedFrames(const char* name, const XLibraryList* libs);
    void UnloadDownloadedFrames();
    // The once-only size changes of the head and feet on the base sizes.
    void FirstTimeBallMods();

    Zavev* GetZavev() const { return mZavev; }
    XBallGroupMaster* GetGroupMaster() const { return mMaster; }
    XGlomzData* GetBreedFrames() const { return mBreedFrames; }
    XGlomzData* GetDownloadedFrames() const { return mDownloadedFrames; }
    int32_t GetBaseBallSize(int ball) const { return ball >= 0 && ball < kMaxBalls ? mBaseSizes[ball] : 0; }

    static constexpr int kMaxBalls = 512;

protected:
    friend class XGlomzData;
    XGlomzData* ReplaceSet(XGlomzData* old, const char* path, const XLibraryList* libs);

    XGlomzData* mBreedFrames = nullptr;
    XGlomzData* mDownloadedFrames = nullptr;
    XBallGroupMaster* mMaster = nullptr;
    Zavev* mZavev = nullptr;
    tlarray<int32_t, kMaxBalls> mBaseSizes;
};

// A light model on another's files: its own header, no group master and no body description.
class XGlomzQuick : public XGlomzData {
public:
    explicit XGlomzQuick(const XGlomzData& source);
    // The stand pose, or null when the frames have none. Release it with ReleaseRawFramePtr (first + stand).
    BallFrame* GetRawStandFrame();
};
