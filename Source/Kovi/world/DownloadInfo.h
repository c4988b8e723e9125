// The content catalogue: the toys, clothes, breeds and areas that the add-on modules offer.
#pragma once
#include "Engine/core/XStruct.h"
#include "Engine/files/LoadInfo.h"
#include "Kovi/world/UserAreaFindFiles.h"

#include <string>

class DownloadInfo : public tlvector<LoadInfo> {
public:
    // A predicate over catalogue records.
    class _Match {
    public:
        virtual ~_Match() = default;
        virtual bool IsEqual(LoadInfo const& info) const = 0;
    };
    // The record of the item with this class identifier.
    class _MatchByClassID : public _Match {
    public:
        explicit _MatchByClassID(int16_t id) : mID(id) {}
        bool IsEqual(LoadInfo const& info) const override { return info.id == mID; }

    private:
        int16_t mID;
    };
    // The record whose base name is exactly this one (letter case counts).
    class _MatchByName : public _Match {
    public:
        explicit _MatchByName(const char* name) : mName(name ? name : "") {}
        bool IsEqual(LoadInfo const& info) const override;

    private:
        std::string mName;
    };
    // The record of item number `item` of the module at `path` (letter case ignored).
    class _MatchByDLL : public _Match {
    public:
        _MatchByDLL(const char* path, int item) : mPath(path ? path : ""), mItem(item) {}
        bool IsEqual(LoadInfo const& info) const override;

    private:
        std::string mPath;
        int mItem;
    };

    // Builds every list by scanning the module folders.
    static void LoadAll();

    // The first record the match accepts, or null.
    LoadInfo const* FindLoadInfo(_Match const& match) const;
    // The same in the list of that load type (breeds, toys or areas); null for any other type.
    static LoadInfo const* FindLoadInfo(ELoadType type, _Match const& match);
    // The display name of the record of that type with this base name (type -1: the breeds); the name itself
    // when there is none.
    static const char* GetDisplayName(const char* baseName, ELoadType type);

    static DownloadInfo s_DownloadedToyz; // load types 2 and 3
    static DownloadInfo s_DownloadedKovi; // load types 0 and 1
    static DownloadInfo s_DownloadedArea; // load type 4
    // The user-made scenes in "\Resource\Area".
    static UserAreaFindFiles s_DownloadedUserArea;
};
