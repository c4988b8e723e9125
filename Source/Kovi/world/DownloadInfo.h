// The content catalogue: the toys, clothes, breeds and areas that the add-on modules offer, and the user-made
// scenes beside them. Everything that builds an item by name or class ID finds its record here.
#pragma once
#include "Engine/core/XStruct.h"
#include "Engine/files/LoadInfo.h"
#include "Kovi/world/UserAreaFindFiles.h"

#include <cstdint>
#include <iosfwd>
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

    // A breed with this flag sorts after every breed without it.
    static constexpr uint32_t kBreedLastFlag = 0x8;

    // Builds every list by scanning the module folders; the run mode decides which breed folders count.
    static void LoadAll();
    // Adds the items of every module in a folder ("\Resource\Toyz") that matches the pattern to this list.
    // In the area folder the user-made scenes found last are passed over.
    void FindDownloadedFile(const char* folder, const char* pattern, ELoadType type);
    // Adds the items of one module. A module the platform refuses (outside the module folders, not safely owned,
    // of another version, damaged) is traced and left out; it never stops the listing.
    void AddModuleItems(const char* path, ELoadType type);
    // Sorts each list that holds more than one record: areas by item name, breeds in breed order, toys by class
    // ID, highest first.
    static void SortAndCheckLists();

    // The first record the match accepts, or null.
    LoadInfo const* FindLoadInfo(_Match const& match) const;
    // The same in the list of that load type (breeds, toys or areas); null for any other type.
    static LoadInfo const* FindLoadInfo(ELoadType type, _Match const& match);
    // The breed with that class ID, or null.
    static LoadInfo const* FindBreedClassLoadInfo(int16_t id);
    // The same; error 4 with the ID when there is none.
    static LoadInfo const& GetBreedClassLoadInfo(int16_t id);
    // The record of that load type whose base name is the name (type -1: either breed); error 6 with the name
    // when there is none.
    static LoadInfo const& GetClassLoadInfo(ELoadType type, const char* name);
    // The display name of the record of that type with this base name (type -1: the breeds); the name itself
    // when there is none.
    static const char* GetDisplayName(const char* baseName, ELoadType type);
    // Reads the head of a file and tells whether it is a user-made scene (see Engine/files/UserAreaFile.h).
    static bool IsValidUserArea(std::istream& in);
    // Whether a file name is one of the user-made scenes found last (letter case ignored).
    static bool IsUserAreaFile(const char* fileName);

    static DownloadInfo s_DownloadedToyz; // load types 2 and 3
    static DownloadInfo s_DownloadedKovi; // load types 0 and 1
    static DownloadInfo s_DownloadedArea; // load type 4
    // The user-made scenes in "\Resource\Area".
    static UserAreaFindFiles s_DownloadedUserArea;
};
