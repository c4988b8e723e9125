// The hand's toy module built into the test program with a pack made by our content tool: item 0 a bouncy ball,
// item 1 a box that takes what is dropped on it, item 2 a shelf whose top is a ledge of its area.
#pragma once
#include "Engine/files/XLibraryList.h"
#include "Engine/files/xdownload.h"
#include "Kovi/toys/ToySprite.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/DownloadInfo.h"
#include "Kovi/world/Ledge.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Module.h"
#include "modules/HandToyClasses.h"
#include "TestFiles.h"

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace worldtest {

using handtoys::HandBall;
using handtoys::HandBox;
using handtoys::HandShelf;

// Builds a small content pack with the content tool, registers it in memory as a static module,
// and lists its items in the shared toy catalogue. Make then asks XDownload for an item by path
// and number, as for a toy of any other module. An instance has to exist before Make is called and
// should outlive the toys made from it, because its destructor empties the catalogue and frees the
// libraries.
class HandToyModule {
public:
    static constexpr const char* kPath = "\\Resource\\Toyz\\HandToys.toy";
    // The values follow the order of the items given to the item-table command in the constructor;
    // reordering one without the other makes Make build the wrong class and throw.
    enum Item { kBall = 0, kBox = 1, kShelf = 2 };

    explicit HandToyModule(const std::filesystem::path& temp)
    {
        const std::filesystem::path work = temp / "handtoys";
        testfiles::WriteFile(work / "strings.txt", "1000\tHand Toys\n1001\tHandToys\n1002\thandtoys\n");
        // The table is written into the work folder, so it must exist before that folder is packed
        // below.
        if (testfiles::RunProgram({KOVI_CONTENT_TOOL, "item-table", (work / "#1003.RCDATA").string(), "Hand Ball",
                                   "2301", "0", "Hand Box", "2302", "0", "Hand Shelf", "2303", "0"}) != 0)
            throw std::runtime_error("item table");
        const std::filesystem::path pack = temp / "HandToys.pak";
        if (testfiles::RunProgram({KOVI_CONTENT_TOOL, "pack", work.string(), pack.string()}) != 0)
            throw std::runtime_error("pack");
        m_pack = testfiles::ReadFile(pack);
        m_registration = std::make_unique<platform::StaticModuleRegistration>(platform::StaticModule{
            "HandToys.toy",
            {{"GetDLLVersion", reinterpret_cast<void*>(&Version)},
             {"GetLoadInfo", reinterpret_cast<void*>(&GetLoadInfo)},
             {"GetSprite", reinterpret_cast<void*>(&GetSprite)}},
            m_pack});
        // Listing comes last because kPath can be served by the static module only once it is
        // registered.
        XDownload::GetLoadInfoFromDLL(DownloadInfo::s_DownloadedToyz, kLoadTypeToy, kPath);
    }
    ~HandToyModule()
    {
        // The destructor's body runs before the members are destroyed, so the registration is
        // still in place while the libraries are freed.
        DownloadInfo::s_DownloadedToyz.Clear();
        XLibraryList::s_FreeDLLs();
    }

    // A new toy of the module, alive, at `rect` in `host`.
    template <class T>
    static T& Make(Item item, Host& host, const XRect& rect)
    {
        XDownload* built = XDownload::DLLNew(kLoadTypeToy, kPath, item);
        // The cast also gives null when the item is of another class than T; the built object is
        // then deleted before the throw.
        T* toy = dynamic_cast<T*>(built);
        if (!toy) {
            delete built;
            throw std::runtime_error("no hand toy");
        }
        // Set before InitToy so that it sees the toy in place, and again after it so that the toy
        // enters its host at exactly `rect`, whatever InitToy did to it.
        toy->SetDrawRect(rect);
        toy->InitToy(true, nullptr);
        toy->SetDrawRect(rect);
        g_Oberon.MoveVrelToHost(*toy, host, -1);
        return *toy;
    }

private:
    static uint32_t Version() { return platform::kModuleInterfaceVersion; }
    static int GetLoadInfo(tlvector<LoadInfo>& records, ELoadType type, const char* path, XLibraryList* list)
    {
        const bool added = XDownload::GetDefaultLoadInfoFromDLL(records, type, path, list);
        // The list is freed here once the records are read, whereas GetSprite hands its list on to
        // the new toy.
        delete list;
        return added;
    }
    static XDownload* GetSprite(LoadInfo const& info, XLibraryList* list)
    {
        return handtoys::NewHandToy(info, list);
    }

    // Declared before the registration that is given it, so it is destroyed after it.
    std::vector<uint8_t> m_pack;
    std::unique_ptr<platform::StaticModuleRegistration> m_registration;
};

} // namespace worldtest
