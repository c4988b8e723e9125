// A content root for catalogue tests: item modules built into the test program (their packs made by the content
// tool from a few lines each) with a file of their name in their module folder, so that the catalogue finds them
// on disk and the loader takes the built-in module; user-made scene files; and the trace.
#pragma once
#include "Engine/core/XApex.h"
#include "Engine/files/UserAreaFile.h"
#include "Engine/files/XLibraryList.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/files/xdownload.h"
#include "Kovi/world/DownloadInfo.h"
#include "Kovi/world/KoviIconsAndText.h"
#include "Platform/Module.h"
#include "Platform/PathResolver.h"
#include "Platform/Trace.h"
#include "Support/BmpMaker.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace cataloguetest {

namespace fs = std::filesystem;

// Every module built into the test program answers the version through here, so a test sees when one is opened.
inline int g_versionCalls = 0;

inline uint32_t CountedVersion()
{
    ++g_versionCalls;
    return platform::kModuleInterfaceVersion;
}

inline int StockGetLoadInfo(tlvector<LoadInfo>& records, ELoadType type, const char* path, XLibraryList* list)
{
    const bool added = XDownload::GetDefaultLoadInfoFromDLL(records, type, path, list);
    delete list;
    return added;
}

struct Item {
    std::string name;
    int classID;
    uint32_t flags = 0;
};

struct ModuleSpec {
    ModuleSpec(std::string folder, std::string fileName, std::string display, std::vector<Item> items,
               bool icon = false, std::string text1100 = {}, std::string text1101 = {})
        : folder(std::move(folder)), fileName(std::move(fileName)), display(std::move(display)),
          items(std::move(items)), icon(icon), text1100(std::move(text1100)), text1101(std::move(text1101))
    {
    }
    std::string folder;   // under the content root, e.g. "Resource/Ruvo"
    std::string fileName; // e.g. "Hound.dog"; its name without the extension is the base name
    std::string display;  // string 1004; none when empty
    std::vector<Item> items;
    bool icon = false;    // bitmap 1050, a 26 x 26 picture
    std::string text1100; // none when empty
    std::string text1101;
};

// The icon pictures: 24 bits, the pattern of bmpmaker.
inline bmpmaker::Shape IconShape(int width = 26, int height = 26)
{
    bmpmaker::Shape shape;
    shape.bits = 24, shape.width = width, shape.height = height;
    return shape;
}

inline std::string ItemTable(const std::vector<Item>& items)
{
    std::vector<uint8_t> table(4 + 72 * items.size(), 0);
    bmpmaker::Put32(table, 0, uint32_t(items.size()));
    for (size_t k = 0; k < items.size(); ++k) {
        const size_t at = 4 + 72 * k;
        std::copy(items[k].name.begin(), items[k].name.end(), table.begin() + long(at + 32));
        bmpmaker::Put32(table, at + 64, uint32_t(items[k].classID));
        bmpmaker::Put32(table, at + 68, items[k].flags);
    }
    return std::string(table.begin(), table.end());
}

class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::PathResolver& resolver = platform::ThePathResolver();
        m_savedContent = resolver.ContentRoot();
        m_savedUser = resolver.UserRoot();
        for (const char* folder : {"Toyz", "Clothes", "Ruvo", "Mauk", "Area"})
            fs::create_directories(Content() / "Resource" / folder);
        // Code modules are taken only from folders nobody else can write.
        for (const fs::path& folder : {Content(), Content() / "Resource"})
            fs::permissions(folder, fs::perms(0755));
        for (const char* folder : {"Toyz", "Clothes", "Ruvo", "Mauk", "Area"})
            fs::permissions(Content() / "Resource" / folder, fs::perms(0755));
        resolver.SetRoots(Content(), m_temp / "user");
        NewGlobals();
        XApex::theirError = XApex::lastClearedError = kErrNone;
        platform::SetTraceSink([this](unsigned, const char* line) { m_trace += line + std::string("\n"); });
    }

    void TearDown() override
    {
        platform::SetTraceSink({});
        DownloadInfo::s_DownloadedToyz.Clear();
        DownloadInfo::s_DownloadedKovi.Clear();
        DownloadInfo::s_DownloadedArea.Clear();
        DownloadInfo::s_DownloadedUserArea = UserAreaFindFiles();
        KoviIcons::s_Self.Kill();
        XLibraryList::s_FreeDLLs();
        DeleteGlobals();
        m_registrations.clear();
        platform::ThePathResolver().SetRoots(m_savedContent, m_savedUser);
        XApex::theirError = XApex::lastClearedError = kErrNone;
    }

    fs::path Content() const { return m_temp / "content"; }

    // Builds the module's pack, registers it as built in and puts a file of its name in its folder.
    void Install(const ModuleSpec& spec)
    {
        const fs::path work = m_temp / "packs" / spec.fileName;
        const std::string base = fs::path(spec.fileName).stem().string();
        std::string strings = "1000\t" + spec.items.at(0).name + "\n1001\t" + base + "\n";
        if (!spec.display.empty()) strings += "1004\t" + spec.display + "\n";
        if (!spec.text1100.empty()) strings += "1100\t" + spec.text1100 + "\n";
        if (!spec.text1101.empty()) strings += "1101\t" + spec.text1101 + "\n";
        testfiles::WriteFile(work / "strings.txt", strings);
        testfiles::WriteFile(work / "#1003.RCDATA", ItemTable(spec.items));
        if (spec.icon) testfiles::WriteFile(work / "#1050.BITMAP", bmpmaker::Make(IconShape()));
        const fs::path pack = m_temp / "packs" / (spec.fileName + ".pak");
        ASSERT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "pack", work.string(), pack.string()}), 0);
        Register(spec.fileName, testfiles::ReadFile(pack));
        PutOnDisk(spec.folder, spec.fileName, "built into the test program");
    }

    void Register(const std::string& fileName, std::vector<uint8_t> pack)
    {
        const std::vector<uint8_t>& kept = m_packs.emplace_back(std::move(pack));
        m_registrations.push_back(std::make_unique<platform::StaticModuleRegistration>(platform::StaticModule{
            fileName,
            {{"GetDLLVersion", reinterpret_cast<void*>(&CountedVersion)},
             {"GetLoadInfo", reinterpret_cast<void*>(&StockGetLoadInfo)}},
            kept}));
    }

    void PutOnDisk(const std::string& folder, const std::string& fileName, const std::string& bytes)
    {
        const fs::path file = Content() / folder / fileName;
        testfiles::WriteFile(file, bytes);
        fs::permissions(file, fs::perms(0755));
    }

    // A scene file as the scene editor writes it.
    void PutUserArea(const std::string& fileName)
    {
        std::ostringstream file;
        StreamOutUserAreaHead(file);
        file << "the editor's own data";
        PutOnDisk("Resource/Area", fileName, file.str());
    }

    static std::vector<std::string> BaseNames(const DownloadInfo& list)
    {
        std::vector<std::string> names;
        for (const LoadInfo& info : list) names.emplace_back(info.BName);
        return names;
    }

    testfiles::TempFolder m_temp;
    fs::path m_savedContent, m_savedUser;
    std::string m_trace;
    // Packs first: the registrations that view them go before them.
    std::deque<std::vector<uint8_t>> m_packs;
    std::vector<std::unique_ptr<platform::StaticModuleRegistration>> m_registrations;
};

} // namespace cataloguetest
