#include "Kovi/world/DownloadInfo.h"

#include "Platform/PathResolver.h"

#include <cstring>
#include <string_view>

DownloadInfo DownloadInfo::s_DownloadedToyz;
DownloadInfo DownloadInfo::s_DownloadedKovi;
DownloadInfo DownloadInfo::s_DownloadedArea;
UserAreaFindFiles DownloadInfo::s_DownloadedUserArea;

// The module folders are not scanned yet: the catalogue stays empty.
void DownloadInfo::LoadAll() {}

bool DownloadInfo::_MatchByDLL::IsEqual(LoadInfo const& info) const
{
    return info.itemNumber == mItem &&
           platform::SameNameIgnoringCase(std::string_view(info.DName, strnlen(info.DName, sizeof info.DName)), mPath);
}

bool DownloadInfo::_MatchByName::IsEqual(LoadInfo const& info) const
{
    return std::string_view(info.BName, strnlen(info.BName, sizeof info.BName)) == mName;
}

LoadInfo const* DownloadInfo::FindLoadInfo(_Match const& match) const
{
    for (const LoadInfo& info : *this)
        if (match.IsEqual(info)) return &info;
    return nullptr;
}

LoadInfo const* DownloadInfo::FindLoadInfo(ELoadType type, _Match const& match)
{
    switch (type) {
    case kLoadTypeCat:
    case kLoadTypeDog: return s_DownloadedKovi.FindLoadInfo(match);
    case kLoadTypeToy:
    case kLoadTypeFilmstrip: return s_DownloadedToyz.FindLoadInfo(match);
    case kLoadTypeArea: return s_DownloadedArea.FindLoadInfo(match);
    default: return nullptr;
    }
}

const char* DownloadInfo::GetDisplayName(const char* baseName, ELoadType type)
{
    if (!baseName) return "";
    // Type -1 asks for a breed of either kind.
    class ByNameAndType : public _MatchByName {
    public:
        ByNameAndType(const char* name, ELoadType type) : _MatchByName(name), mType(type) {}
        bool IsEqual(LoadInfo const& info) const override
        {
            return (mType == kLoadTypeNone || info.loadType == mType) && _MatchByName::IsEqual(info);
        }

    private:
        ELoadType mType;
    };
    LoadInfo const* info = FindLoadInfo(type == kLoadTypeNone ? kLoadTypeCat : type, ByNameAndType(baseName, type));
    return info ? info->displayName : baseName;
}
