// Pets that can mate without breed modules, in a scene with a temporary user root whose "Adopted Kovi" folder
// takes the files written, and the helpers the conception, birth and conceive-state tests share.
#pragma once
#include "Engine/core/XStrings.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/heredity/AssociationMatrix.h"
#include "Kovi/world/DownloadInfo.h"
#include "PerceptionTestSupport.h"
#include "Platform/PathResolver.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace perceptiontest {

namespace fs = std::filesystem;

// The key under which MateEntries looks up matings in the vet history.
inline constexpr uint32_t kMate = FourCharCode("MATE");
// Indices into the looks chromosome; the MatingPet constructor sets the allele at each of them to
// -1 in both sets, so that no breed is named.
inline constexpr int kBreedTraits[] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 21, 22};

// A pet with a genome that names no breed, whose breed hook makes the young's bodies (so mating needs no module).
class MatingPet : public OurPet {
public:
    // Builds the parts of the record that mating reads. The guid and name go into both the
    // ancestry and the load info, so that the two describe the same pet.
    MatingPet(bool cat, int16_t id, bool female, const char* name) : OurPet(cat, id)
    {
        record.isFemale = female ? 1 : 0;
        record.genome = std::make_unique<Genome>();
        for (int set = 0; set < 2; ++set)
            for (int trait : kBreedTraits) record.genome->GetChromosome(set, Genome::kLooks)[trait] = Allele(-1, 0);
        record.ancestry = std::make_unique<AncestryInfo>();
        record.ancestry->guid.Generate();
        record.ancestry->SetName(name);
        GetLoadInfo().guid = record.ancestry->guid;
        SafeStringCopy(GetLoadInfo().name, name, sizeof GetLoadInfo().name);
        // Its file must read back as a pet's.
        GetLoadInfo().loadType = cat ? kLoadTypeCat : kLoadTypeDog;
    }
    // Reports success without touching the young's description. Setting breedFails makes the same
    // call report failure, for tests of a mating that comes to nothing.
    bool DoDownloadBreeding(LnzInfo&, XPhenotype&, PetSprite const&) const override { return !breedFails; }
    bool breedFails = false;
};

// Owns the pets made through Mating and whatever babies a test puts in its list, and keeps written
// files inside the temporary user root.
class OffspringTest : public PerceptionTest {
protected:
    void SetUp() override
    {
        // The base goes first because the temporary folder and the scene come from it.
        PerceptionTest::SetUp();
        platform::PathResolver& resolver = platform::ThePathResolver();
        savedContent = resolver.ContentRoot();
        savedUser = resolver.UserRoot();
        // The content root stays as it was; just the user root is moved, so that writes land in
        // the temporary folder.
        resolver.SetRoots(savedContent, m_temp / "user");
        adopted = m_temp / "user" / "Adopted Kovi";
        fs::create_directories(adopted);
        // The conception count is program-wide, so it is zeroed lest one test's matings count in
        // the next.
        Get_ShlGlobals()->mNumberConceptions = 0;
    }
    // Undoes the setup in reverse: the offspring builder is unhooked first, pets leave g_Oberon
    // before they are destroyed, and the base is torn down last.
    void TearDown() override
    {
        PetSprite::SetOffspringBuilder(nullptr);
        for (auto& pet : mating) g_Oberon.RemVrel(*pet);
        mating.clear();
        // The babies are plain pointers, so a test that puts one in this list hands over its
        // ownership.
        for (PetSprite* baby : babies) delete baby;
        babies.clear();
        KoviInfo::s_AdoptedPetKoviInfo.Free();
        DownloadInfo::s_DownloadedKovi.Clear();
        platform::ThePathResolver().SetRoots(savedContent, savedUser);
        PerceptionTest::TearDown();
    }
    MatingPet& Mating(bool female, const char* name, bool cat = true)
    {
        // The pets live on the heap, so a returned reference stays valid when later calls make the
        // vector grow. Ids count up from 600.
        mating.push_back(std::make_unique<MatingPet>(cat, nextId++, female, name));
        MatingPet& pet = *mating.back();
        g_Oberon.AddVrel(pet);
        area->AddVrel(pet, -1);
        return pet;
    }
    // Lists the pet as adopted, so that its file can be written.
    void Adopt(MatingPet& pet)
    {
        KoviInfo::s_AdoptedPetLoadInfo.Append(pet.GetLoadInfo());
        KoviInfo::s_AdoptedPetKoviInfo.Append(XTSmartPtr<KoviInfo>(&pet.record));
    }
    // Gives 0 when the vet history has no mating series at all, so callers need not tell that from
    // an empty one. The record must have a vet history.
    static int MateEntries(const KoviInfo& record)
    {
        const int i = record.vetHistory->FindDiagnosticInfo(kMate);
        return i < 0 ? 0 : record.vetHistory->series[i]->GetCount();
    }
    // Everything a conception would leave in the record must be absent: count, genome, ancestry,
    // time, bodies and history entry.
    static void ExpectNoLitter(const KoviInfo& record)
    {
        EXPECT_EQ(record.litterCount, 0);
        EXPECT_FALSE(record.litterGenome);
        EXPECT_FALSE(record.litterAncestry);
        EXPECT_EQ(record.conceptionTime, 0);
        for (const auto& lnz : record.litterLnz) EXPECT_FALSE(lnz);
        EXPECT_EQ(MateEntries(record), 0);
    }
    void ListBreed(const char* name)
    {
        LoadInfo& item = DownloadInfo::s_DownloadedKovi.Append();
        // Clears the new slot to default values before the fields that matter are set.
        item = LoadInfo();
        item.id = 31102;
        item.loadType = kLoadTypeCat;
        SafeStringCopy(item.BName, name, sizeof item.BName);
    }
    // A pending litter of n made by hand, of the breed named.
    void Pregnant(MatingPet& mother, int n, const char* breed)
    {
        // The count and the filled bodies must agree, and n must not exceed the length of
        // litterLnz, since the loop below does not check it.
        mother.record.litterCount = n;
        mother.record.litterGenome = std::make_unique<Genome>();
        mother.record.litterAncestry = std::make_unique<AncestryInfo>(true, true);
        mother.record.litterAncestry->guid.Generate();
        mother.record.litterAncestry->SetBreed(breed);
        for (int i = 0; i < n; ++i) mother.record.litterLnz[i] = std::make_unique<LnzInfo>();
    }
    // Directory iteration has no fixed order, so the names are sorted to let tests compare whole
    // lists.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(adopted)) out.push_back(entry.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    fs::path savedContent, savedUser, adopted;
    std::vector<std::unique_ptr<MatingPet>> mating;
    std::vector<PetSprite*> babies;
    int16_t nextId = 600;
};

} // namespace perceptiontest
