// Our breed modules as the program finds them in the content root the build makes: the catalogue lists them as
// breeds of their species, the pet files our content tool writes name them, and each builds its species' pet.
#include "Engine/files/XLibraryList.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/files/xdownload.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/heredity/PetFile.h"
#include "Kovi/pet/DefaultBreeds.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/world/DownloadInfo.h"
#include "Platform/PathResolver.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Points the content root at the build's output and the user root at a temporary folder, then
// hands both back. The catalogue lists and the loaded libraries are shared by the whole process,
// so TearDown empties them lest the next test start with this one's breeds.
class BreedModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::PathResolver& resolver = platform::ThePathResolver();
        m_savedContent = resolver.ContentRoot();
        m_savedUser = resolver.UserRoot();
        resolver.SetRoots(KOVI_BUILD_ROOT, m_temp / "user");
        // Made after the roots are set, because the shell takes its root path when it is created.
        NewGlobals();
    }
    void TearDown() override
    {
        DownloadInfo::s_DownloadedKovi.Clear();
        DownloadInfo::s_DownloadedToyz.Clear();
        DownloadInfo::s_DownloadedArea.Clear();
        XLibraryList::s_FreeDLLs();
        DeleteGlobals();
        platform::ThePathResolver().SetRoots(m_savedContent, m_savedUser);
    }

    // The catalogue as the program builds it in that edition.
    static void LoadCatalogue(int runMode)
    {
        // The edition must be set before loading, since it decides which breeds get listed: both
        // for Kovi, one for each of the other two.
        Get_ShlGlobals()->mRunMode = runMode;
        DownloadInfo::LoadAll();
    }

    testfiles::TempFolder m_temp;
    fs::path m_savedContent, m_savedUser;
};

// The length is capped at the field's size, so a name that fills its array with no terminator is
// not read past the end.
std::string BreedModuleText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

TEST_F(BreedModuleTest, TheCatalogueListsOurBreedsOfEachEditionDogsFirst)
{
    struct Case {
        int runMode;
        std::vector<const DefaultBreed*> listed;
    };
    const Case cases[] = {
        {CShlGlobals::kRunModeKovi, {&kDappleBreed, &kTansyBreed}},
        {CShlGlobals::kRunModeRuvo, {&kDappleBreed}},
        {CShlGlobals::kRunModeMauk, {&kTansyBreed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.runMode);
        LoadCatalogue(c.runMode);
        const DownloadInfo& breeds = DownloadInfo::s_DownloadedKovi;
        // Stops here on a wrong count, because the loop below indexes the catalogue by the
        // expected list.
        ASSERT_EQ(breeds.GetCount(), int(c.listed.size()));
        for (size_t i = 0; i < c.listed.size(); ++i) {
            const DefaultBreed& breed = *c.listed[i];
            const LoadInfo& record = breeds[int(i)];
            EXPECT_EQ(BreedModuleText(record.BName, sizeof record.BName), breed.name);
            EXPECT_EQ(BreedModuleText(record.name, sizeof record.name), breed.name);
            EXPECT_EQ(BreedModuleText(record.DName, sizeof record.DName), breed.module);
            EXPECT_EQ(record.loadType, breed.loadType);
            EXPECT_EQ(record.id, breed.classID);
            EXPECT_EQ(record.itemNumber, 0);
            EXPECT_EQ(record.flags & 0x1, 0x1u) << "a stock breed shows the default icon and texts";
            // Compares addresses: the lookup by class must hand out the catalogue's own record,
            // not an equal one.
            EXPECT_EQ(DownloadInfo::FindBreedClassLoadInfo(breed.classID), &record);
            // The module names its breed's body folder, where breeding finds the breed's bodies.
            HINSTANCE module = CShlGlobals::LoadAndCheckLibrary(breed.module, false, -1, -1);
            ASSERT_NE(module, nullptr);
            XLibraryListSmall hold(module);
            char tag[64];
            ASSERT_NE(XDownload::s_GetResourceTag(module, tag, sizeof tag), nullptr);
            // The backslashes on both sides make the tag match a whole folder name: a tag "ab" is
            // found in "\ab\" but not in "\abc\".
            EXPECT_NE(std::string(breed.body).find(std::string("\\") + tag + "\\"), std::string::npos) << tag;
        }
    }
}

// The content tool's pets name the module the catalogue lists for their breed, so they load as installed.
TEST_F(BreedModuleTest, PetFilesOfOurToolNameTheModuleOfTheirBreed)
{
    LoadCatalogue(CShlGlobals::kRunModeKovi);
    struct Case {
        const char* kind;
        const char* species; // the tool's choice of cat or dog, "" for its default
        const DefaultBreed& breed;
    };
    // With no choice given the tool makes a dog for adult and young and a cat for pregnant. The
    // other rows show that the option overrides that default in both directions.
    const Case cases[] = {{"adult", "", kDappleBreed},      {"young", "", kDappleBreed},
                          {"pregnant", "", kTansyBreed},    {"adult", "--cat", kTansyBreed},
                          {"young", "--cat", kTansyBreed},  {"pregnant", "--dog", kDappleBreed},
                          {"pregnant", "--cat", kTansyBreed}, {"adult", "--dog", kDappleBreed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.species);
        // Kind and option together name the file, so no row reads a file left by another:
        // adult.pet, adult--cat.pet and adult--dog.pet.
        const fs::path file = m_temp / (std::string(c.kind) + c.species + ".pet");
        std::vector<std::string> args{KOVI_CONTENT_TOOL, "pet", "make", c.kind, file.string()};
        // An empty choice adds no argument at all, which is what leaves the tool to its default.
        if (*c.species) args.push_back(c.species);
        ASSERT_EQ(testfiles::RunProgram(args), 0);
        const std::vector<uint8_t> bytes = testfiles::ReadFile(file);
        LoadInfo info;
        KoviInfo record;
        // The string is built from a pair of iterators, so zero bytes inside the pet file do not
        // cut it short.
        ASSERT_EQ(ReadPetBytes(std::string(bytes.begin(), bytes.end()), info, record), PetFileStatus::Ok);
        // Looks the breed up by what the pet file itself carries, its module and item number among
        // records of its load type. A module path that differs from the catalogue's finds nothing,
        // and the pet could not be matched to a breed.
        const LoadInfo* breed = DownloadInfo::FindLoadInfo(
            info.loadType, DownloadInfo::_MatchByDLL(info.DName, info.itemNumber));
        ASSERT_NE(breed, nullptr) << info.DName;
        EXPECT_EQ(BreedModuleText(breed->BName, sizeof breed->BName), c.breed.name);
        EXPECT_EQ(BreedModuleText(info.BName, sizeof info.BName), c.breed.name);
        // Checked before the next line reads through the pointer.
        ASSERT_NE(record.ancestry, nullptr);
        EXPECT_STREQ(record.ancestry->breed, c.breed.name);
    }
}

TEST_F(BreedModuleTest, EachModuleBuildsAPetOfItsSpecies)
{
    LoadCatalogue(CShlGlobals::kRunModeKovi);
    for (const DefaultBreed* breed : {&kDappleBreed, &kTansyBreed}) {
        SCOPED_TRACE(breed->name);
        // The pointer owns the pet for one pass, so the pet is destroyed while its module is still
        // loaded; TearDown frees the libraries later.
        std::unique_ptr<XDownload> built(XDownload::DLLNew(breed->loadType, breed->module, 0));
        auto* pet = dynamic_cast<PetSprite*>(built.get());
        ASSERT_NE(pet, nullptr);
        const bool dog = breed->loadType == kLoadTypeDog;
        // Exactly one of the two casts may succeed, and the edition flags must side with it: the
        // dog belongs to Ruvo, the cat to Mauk.
        EXPECT_EQ(dynamic_cast<DogSprite*>(pet) != nullptr, dog);
        EXPECT_EQ(dynamic_cast<CatSprite*>(pet) != nullptr, !dog);
        EXPECT_EQ(pet->GetIsRuvo(), dog);
        EXPECT_EQ(pet->GetIsMauk(), !dog);
        EXPECT_EQ(BreedModuleText(pet->GetLoadInfo().BName, sizeof pet->GetLoadInfo().BName), breed->name);
        EXPECT_NE(pet->GetLibraryList(), nullptr) << "the pet keeps its module loaded";
    }
}

} // namespace
