// kovi5-content pet dump FILE: a pet file's header, its stored and computed sums, and where each part lies;
// exit 0 only when the engine loads it and writing it again gives the same bytes.
// kovi5-content pet make KIND OUT [--stamp 3|2|1235] [--seed S] [--cat|--dog] [--name NAME] [--breed NAME]: a pet
// of our breeds (KIND adult, pregnant with three young on the way, or young with two born young) as a pet file; the
// same seed gives the same bytes. A pregnant pet is our cat and the others our dog unless --cat or --dog says
// otherwise; --name and --breed write other names into the file (as an earlier edition's pet may carry). For
// behaviour tests a pet's make-up may be set: --drive NAME=V (energy, fullness, fatness, sickness, catnipped, fleas,
// horniness, neglect; 0..100), --trait N=V (behaviour trait 0..21 as the pet reads it: both alleles and the
// expressed attitude, 0..100), --attitude G=V (attitude 0..100 towards goal number G), --age DAYS, --sex
// male|female, --neutered, and --affinity FILE=T/M (the pet knows the pet of that pet file and feels affinity type T
// 0..2 with modifier M 0..4 towards it), --toy C=V (the pet knows the toys of class id C and its attitude towards
// them is V 0..100), --saved-at SECOND (when the pet was last saved: out again within half an hour it keeps the
// drives of the file); each may repeat.
// --mother FILE and --father FILE make the pets of those pet files its parents: their family trees become the
// two sides of its own. --young-age DAYS (young only, default 3) is the age of the two born young.
// The looks genes are read from the breed's body in the content root (--root DIR, else KOVI_ROOT, else the built
// root), as the program writes them for a pet that comes without parents: without them the pet could not breed.
#include "ContentCommand.h"

#include "Engine/core/XApex.h"
#include "Engine/core/XStrings.h"
#include "Engine/pictures/Xdib.h"
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/heredity/AncestryInfo.h"
#include "Kovi/heredity/AssociationMatrix.h"
#include "Kovi/heredity/GoalTokenLink.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/heredity/PetFile.h"
#include "Kovi/pet/DefaultBreeds.h"
#include "Kovi/pet/PetLooks.h"
#include "Kovi/pet/TrickRecord.h"
#include "Kovi/world/DownloadInfo.h"
#include "Model/description/Zavev.h"
#include "Platform/Clock.h"
#include "Platform/PathResolver.h"
#include "Platform/Random.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#ifndef KOVI_DEFAULT_ROOT
#define KOVI_DEFAULT_ROOT "."
#endif

namespace {

// The whole of a pet file; false for anything that is not a file that reads (a folder, a missing name).
bool ReadFileBytes(const std::string& file, std::string& bytes)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

constexpr int32_t kMadeAt = 1700000000;

// A 16 x 16 head shot in a grey ramp, drawn from the seed.
XDib* MakeThumbnail(platform::Random& random)
{
    constexpr int kSide = 16, kColors = 256;
    DibBlock dib(40 + kColors * 4 + kSide * kSide, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) dib[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    put32(0, 40);
    put32(4, kSide);
    put32(8, kSide);
    dib[12] = 1;
    dib[14] = 8;
    put32(20, kSide * kSide);
    for (int c = 0; c < kColors; ++c)
        for (int k = 0; k < 3; ++k) dib[40 + size_t(c) * 4 + size_t(k)] = uint8_t(c);
    const int shade = random.Next() % 200;
    for (int i = 0; i < kSide * kSide; ++i) dib[40 + kColors * 4 + size_t(i)] = uint8_t(shade + (i % kSide) * 3);
    auto picture = std::make_unique<XDib>();
    picture->Init(std::move(dib), kColorHighlight);
    return picture.release();
}

XGUID MakeGuid(platform::Random& random)
{
    XGUID guid;
    for (uint8_t& b : guid.bytes) b = uint8_t(random.Next());
    guid.bytes[0] |= 1; // never the nil identifier
    return guid;
}

std::unique_ptr<AncestryInfo> MakeNode(const char* name, const DefaultBreed& breed, bool female, const XGUID& guid)
{
    auto node = std::make_unique<AncestryInfo>(female, true);
    node->guid = guid;
    node->SetName(name);
    node->SetBreed(breed.name);
    node->SetAdopter("Quill");
    // Adopted the day before it was made, when it came home.
    node->secondValue = kMadeAt - 86400;
    return node;
}

// A record with every part of ours filled from the seed.
std::unique_ptr<KoviInfo> MakeRecord(const char* name, const DefaultBreed& breed, bool female, int age,
                                     const XGUID& guid, platform::Random& random)
{
    auto r = std::make_unique<KoviInfo>();
    r->agedToday = 0;
    const int32_t header[KoviInfoPOD::kHeaderWords] = {0, 10, 10, 1, 0, 0, 101, 101, 100};
    std::copy(std::begin(header), std::end(header), r->header);
    for (int i = 0; i < KoviInfoPOD::kTimeWords; ++i) r->times[i] = kMadeAt - 3600 * (i + 1);
    r->times[KoviInfoPOD::kLastSaved] = kMadeAt;
    // The block is the trick memory, filled once the whole pet is drawn (FillTricks); these draws stay, so that
    // what follows them is as before.
    for (int i = 0; i < KoviInfoPOD::kBlockBytes; i += 97) random.Next();
    for (int i = 0; i < 7; ++i) r->biorhythms[i].SetVal(random.Next() % 101);
    r->biorhythms[KoviInfoPOD::kNeglect].SetVal(random.Next() % 40);
    r->biorhythms[KoviInfoPOD::kAge].SetVal(age);
    r->instanceStamp = random.Next() + 1;
    r->lnzInfo.mSeed = uint32_t(random.Next());
    r->vetHistory = std::make_unique<VeterinaryHistory>();
    r->vetHistory->Record(FourCharCode("PLAY"), random.Next() % 10, 0);
    r->vetHistory->Record(FourCharCode("TREA"), 1, 0);
    r->genome = std::make_unique<Genome>();
    for (int set = 0; set < 2; ++set)
        for (int i = 0; i < 22; ++i)
            r->genome->GetChromosome(set, Genome::kBehavior)[i] = Allele(random.Next() % 101, random.Next() % 30);
    r->spriteAttitudes = std::make_unique<SpriteDescriptor>();
    r->goalAttitudes = std::make_unique<GoalDescriptor>();
    r->associations = std::make_unique<AssociationMatrix>();
    SpriteIdentifier ball;
    ball.classId = 300;
    r->associations->ReinforceAssociation(ball, 20047, 12);
    r->isFemale = female;
    r->matchmakerId = random.Next();
    r->ancestry = MakeNode(name, breed, female, guid);
    r->ownerName = std::make_unique<TextInfo>("Quill", -1);
    r->comment = std::make_unique<CommentInfo>(XTimestamp(kMadeAt - 86400), "Came home today", -1);
    r->commentList.Append(new CommentInfo(XTimestamp(kMadeAt - 3600), "Chased the ball", -1));
    r->petNumber = 100000 + random.Next() % 900000;
    r->initTimes[0] = r->initTimes[1] = kMadeAt - 86400;
    // No game played yet (the draw stays, so that what follows it is as before).
    random.Next();
    r->thumbnail = MakeThumbnail(random);
    return r;
}

// A new pet's trick memory, the rows drawn as the program draws them; last, so that no other part of the pet moves.
void FillTricks(KoviInfo& record, const DefaultBreed& breed, platform::Random& random)
{
    trickmemory::FillFreshTricks(record, breed.loadType == kLoadTypeDog,
                                 [&random](int rows) { return (random.Next() >> 2) % rows; });
}

// The pet's make-up a behaviour test asks for, applied after the seed has filled the record.
struct MakeUp {
    struct Affinity {
        XGUID guid;
        int16_t classId = -1;
        AffinityDescriptor descriptor;
    };
    std::vector<std::pair<int, int>> drives, traits, attitudes, toys;
    std::vector<Affinity> affinities;
    // The parents' family trees (the pet files' own nodes with everything above them).
    std::shared_ptr<AncestryInfo> mother, father;
    int age = -1;
    // 1 female, 0 male; -1 leaves the kind's own.
    int female = -1;
    bool neutered = false;
    // The second the pet was last saved (a pet out again within half an hour keeps its drives); -1 leaves it.
    int64_t savedAt = -1;
};

constexpr const char* kDriveNames[] = {"energy", "fullness", "fatness", "sickness", "catnipped", "fleas", "horniness",
                                       "neglect"};
constexpr int kBehaviourTraits = 22;
constexpr int kGoals = 107;

// "N=V" with both whole numbers, V within 0..100; false for anything else.
bool ParseNumberPair(const std::string& text, int& n, int& v)
{
    const size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == text.size()) return false;
    char* end = nullptr;
    const long a = std::strtol(text.c_str(), &end, 10);
    if (end != text.c_str() + eq) return false;
    const long b = std::strtol(text.c_str() + eq + 1, &end, 10);
    if (*end != '\0' || b < 0 || b > 100 || a < 0 || a > 100000) return false;
    n = int(a);
    v = int(b);
    return true;
}

// "FILE=T/M": whom the affinity is towards (the pet of that pet file, by its identifier) and the affinity itself.
bool ParseAffinity(const std::string& text, MakeUp::Affinity& affinity)
{
    const size_t eq = text.rfind('=');
    const size_t slash = text.rfind('/');
    if (eq == std::string::npos || eq == 0 || slash == std::string::npos || slash < eq) {
        std::fprintf(stderr, "kovi5-content pet: --affinity takes FILE=T/M (type 0..2, modifier 0..4), not %s\n",
                     text.c_str());
        return false;
    }
    const std::string type = text.substr(eq + 1, slash - eq - 1), modifier = text.substr(slash + 1);
    auto digit = [](const std::string& d, int most) { return d.size() == 1 && d[0] >= '0' && d[0] <= '0' + most; };
    if (!digit(type, 2) || !digit(modifier, 4)) {
        std::fprintf(stderr, "kovi5-content pet: --affinity takes type 0..2 and modifier 0..4, not %s\n",
                     text.substr(eq + 1).c_str());
        return false;
    }
    affinity.descriptor.type = type[0] - '0';
    affinity.descriptor.modifier = modifier[0] - '0';
    const std::string file = text.substr(0, eq);
    std::string bytes;
    LoadInfo other;
    bool read = ReadFileBytes(file, bytes);
    if (read && bytes.size() >= kLoadInfoBaseSize) {
        std::istringstream headIn(bytes);
        try {
            other.StreamIn(headIn);
        } catch (ErrorType) {
            XApex::ClearError();
            read = false;
        }
    } else {
        read = false;
    }
    if (!read || other.guid == XGUID()) {
        std::fprintf(stderr, "kovi5-content pet: --affinity: %s is not a pet file\n", file.c_str());
        return false;
    }
    affinity.guid = other.guid;
    // A pet is known to the matrix by its identifier and its class, which is its session number.
    affinity.classId = other.id;
    return true;
}

// The family tree of the pet in that pet file; none (with the reason told) when it is not a readable pet file.
std::shared_ptr<AncestryInfo> ReadParentTree(const std::string& option, const std::string& file)
{
    std::string bytes;
    LoadInfo info;
    KoviInfo record;
    if (!ReadFileBytes(file, bytes) || ReadPetBytes(bytes, info, record) != PetFileStatus::Ok || !record.ancestry) {
        std::fprintf(stderr, "kovi5-content pet: %s: %s is not a pet file with a family tree\n", option.c_str(),
                     file.c_str());
        return nullptr;
    }
    return std::shared_ptr<AncestryInfo>(AncestryInfo::CloneAncestry(*record.ancestry));
}

// One make-up option at args[i] (its value at i + 1); 0 when it is not one, 1 when taken, -1 after an error.
int ParseMakeUp(const std::vector<std::string>& args, size_t& i, MakeUp& makeUp)
{
    const std::string& option = args[i];
    if (option == "--neutered") {
        makeUp.neutered = true;
        return 1;
    }
    if (option != "--drive" && option != "--trait" && option != "--attitude" && option != "--age" &&
        option != "--sex" && option != "--affinity" && option != "--mother" && option != "--father" &&
        option != "--toy" && option != "--saved-at")
        return 0;
    if (i + 1 >= args.size()) {
        std::fprintf(stderr, "kovi5-content pet: %s needs a value\n", option.c_str());
        return -1;
    }
    const std::string value = args[++i];
    if (option == "--sex") {
        if (value != "male" && value != "female") {
            std::fprintf(stderr, "kovi5-content pet: --sex takes male or female, not %s\n", value.c_str());
            return -1;
        }
        makeUp.female = value == "female" ? 1 : 0;
        return 1;
    }
    if (option == "--mother" || option == "--father") {
        std::shared_ptr<AncestryInfo> tree = ReadParentTree(option, value);
        if (!tree) return -1;
        (option == "--mother" ? makeUp.mother : makeUp.father) = std::move(tree);
        return 1;
    }
    if (option == "--affinity") {
        MakeUp::Affinity affinity;
        if (!ParseAffinity(value, affinity)) return -1;
        makeUp.affinities.push_back(affinity);
        return 1;
    }
    if (option == "--saved-at") {
        char* end = nullptr;
        const long long second = std::strtoll(value.c_str(), &end, 10);
        if (value.empty() || *end != '\0' || second < 0 || second > INT32_MAX) {
            std::fprintf(stderr, "kovi5-content pet: --saved-at takes a second 0..2147483647, not %s\n",
                         value.c_str());
            return -1;
        }
        makeUp.savedAt = second;
        return 1;
    }
    if (option == "--age") {
        char* end = nullptr;
        const long days = std::strtol(value.c_str(), &end, 10);
        if (value.empty() || *end != '\0' || days < 0 || days > 10000) {
            std::fprintf(stderr, "kovi5-content pet: --age takes whole days 0..10000, not %s\n", value.c_str());
            return -1;
        }
        makeUp.age = int(days);
        return 1;
    }
    if (option == "--drive") {
        const size_t eq = value.find('=');
        int drive = -1;
        for (int d = 0; d < int(std::size(kDriveNames)); ++d)
            if (value.compare(0, eq, kDriveNames[d]) == 0 && eq == std::strlen(kDriveNames[d])) drive = d;
        int ignored = 0, v = 0;
        if (drive < 0 || !ParseNumberPair("0" + value.substr(eq == std::string::npos ? value.size() : eq), ignored, v)) {
            std::fprintf(stderr, "kovi5-content pet: --drive takes NAME=0..100 (energy, fullness, fatness, sickness, "
                                 "catnipped, fleas, horniness, neglect), not %s\n", value.c_str());
            return -1;
        }
        makeUp.drives.emplace_back(drive, v);
        return 1;
    }
    int n = 0, v = 0;
    if (option == "--toy") {
        if (!ParseNumberPair(value, n, v) || n > 32767) {
            std::fprintf(stderr,
                         "kovi5-content pet: --toy takes C=V with a class id C of 0..32767 and V of 0..100, not %s\n",
                         value.c_str());
            return -1;
        }
        makeUp.toys.emplace_back(n, v);
        return 1;
    }
    const bool trait = option == "--trait";
    if (!ParseNumberPair(value, n, v) || n >= (trait ? kBehaviourTraits : kGoals)) {
        std::fprintf(stderr, "kovi5-content pet: %s takes N=0..100 with N below %d, not %s\n", option.c_str(),
                     trait ? kBehaviourTraits : kGoals, value.c_str());
        return -1;
    }
    (trait ? makeUp.traits : makeUp.attitudes).emplace_back(n, v);
    return 1;
}

void ApplyMakeUp(const MakeUp& makeUp, KoviInfo& record)
{
    if (record.ancestry && makeUp.mother)
        record.ancestry->AdoptMother(AncestryInfo::CloneAncestry(*makeUp.mother));
    if (record.ancestry && makeUp.father)
        record.ancestry->AdoptFather(AncestryInfo::CloneAncestry(*makeUp.father));
    for (const auto& [drive, value] : makeUp.drives) record.biorhythms[drive].SetVal(value);
    if (makeUp.age >= 0) record.biorhythms[KoviInfoPOD::kAge].SetVal(makeUp.age);
    // A pet reads its traits from the attitudes its genes expressed, so a trait asked for is expressed too.
    for (const auto& [trait, value] : makeUp.traits) {
        for (int set = 0; set < 2; ++set) record.genome->GetChromosome(set, Genome::kBehavior)[trait] = Allele(value, 0);
        if (record.goalAttitudes && trait < record.goalAttitudes->GetCount())
            (*record.goalAttitudes)[trait] = DataValue(value, 0);
    }
    if (makeUp.female >= 0) {
        record.isFemale = uint8_t(makeUp.female);
        if (record.ancestry) record.ancestry->female = makeUp.female != 0;
    }
    if (makeUp.neutered) record.isNeutered = 1;
    if (makeUp.savedAt >= 0) record.times[KoviInfoPOD::kLastSaved] = int32_t(makeUp.savedAt);
    for (const MakeUp::Affinity& a : makeUp.affinities) {
        // Known first (as a pet met), then the affinity towards it.
        SpriteIdentifier other;
        other.guid = a.guid;
        other.classId = a.classId;
        record.associations->ReinforceAssociation(other, AssociationMatrix::kNoGoalClassId, 0);
        record.associations->SetAffinity(a.guid, a.descriptor);
    }
    // A toy is known to the record by its class; what the pet has learnt of it moves its attitude from 50.
    for (const auto& [classId, value] : makeUp.toys) {
        SpriteIdentifier toy;
        toy.classId = int16_t(classId);
        record.associations->ReinforceAssociation(toy, AssociationMatrix::kNoGoalClassId, value - 50);
    }
    // The attitude towards a goal is 50 moved by what the pet has learnt about it; the goal is known to the record
    // by its class, which the registry gives.
    if (makeUp.attitudes.empty()) return;
    SBehaviorRegistry::Initialize();
    for (const auto& [goal, value] : makeUp.attitudes)
        record.associations->ReinforceAssociation(SpriteIdentifier{}, GetGoalClassID(goal), value - 50);
    SBehaviorRegistry::Finalize();
}

int Make(const std::vector<std::string>& args)
{
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: kovi5-content pet make adult|pregnant|young OUT [--stamp 3|2|1235] [--seed S] "
                             "[--cat|--dog] [--name NAME] [--breed NAME] [--drive NAME=V] [--trait N=V] "
                             "[--attitude G=V] [--age DAYS] [--sex male|female] [--neutered] [--affinity FILE=T/M] "
                             "[--toy C=V] [--saved-at SECOND] [--mother FILE] [--father FILE] [--young-age DAYS] "
                             "[--root DIR]\n");
        return 2;
    }
    const std::string kind = args[0];
    int32_t stamp = kLoadInfoStamp;
    uint32_t seed = 1;
    bool cat = false, dog = false;
    std::string petName, breedName, root;
    // A young pet's young are three days old unless asked (-1 until asked).
    int youngAge = -1;
    MakeUp makeUp;
    for (size_t i = 2; i < args.size(); ++i) {
        const int taken = ParseMakeUp(args, i, makeUp);
        if (taken < 0) return 2;
        if (taken > 0) continue;
        if (args[i] == "--stamp" && i + 1 < args.size()) {
            const std::string s = args[++i];
            stamp = s == "3" ? kLoadInfoStamp : s == "2" ? kPetStampV2 : s == "1235" ? kPetStampOldest : 0;
            if (!stamp) {
                std::fprintf(stderr, "kovi5-content pet: --stamp takes 3, 2 or 1235, not %s\n", s.c_str());
                return 2;
            }
        } else if (args[i] == "--cat") {
            cat = true;
        } else if (args[i] == "--dog") {
            dog = true;
        } else if (args[i] == "--name" && i + 1 < args.size()) {
            petName = args[++i];
        } else if (args[i] == "--breed" && i + 1 < args.size()) {
            breedName = args[++i];
        } else if (args[i] == "--seed" && i + 1 < args.size()) {
            seed = uint32_t(std::strtoul(args[++i].c_str(), nullptr, 10));
        } else if (args[i] == "--root" && i + 1 < args.size()) {
            root = args[++i];
        } else if (args[i] == "--young-age") {
            char* end = nullptr;
            const std::string value = i + 1 < args.size() ? args[++i] : "";
            const long days = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || days < 0 || days >= KoviInfo::GetJuvenileAge()) {
                std::fprintf(stderr, "kovi5-content pet: --young-age takes whole days 0..%d, not %s\n",
                             KoviInfo::GetJuvenileAge() - 1, value.c_str());
                return 2;
            }
            youngAge = int(days);
        } else {
            std::fprintf(stderr, "kovi5-content pet: unknown option %s\n", args[i].c_str());
            return 2;
        }
    }
    if (cat && dog) {
        std::fprintf(stderr, "kovi5-content pet: a pet is a cat or a dog, not both\n");
        return 2;
    }
    if (kind != "adult" && kind != "pregnant" && kind != "young") {
        std::fprintf(stderr, "kovi5-content pet: KIND is adult, pregnant or young, not %s\n", kind.c_str());
        return 2;
    }
    if (makeUp.female == 0 && kind != "adult") {
        std::fprintf(stderr, "kovi5-content pet: a %s pet is female\n", kind.c_str());
        return 2;
    }
    if (youngAge >= 0 && kind != "young") {
        std::fprintf(stderr, "kovi5-content pet: --young-age is for a young pet's young\n");
        return 2;
    }
    if ((stamp == kPetStampOldest && kind != "adult") || (stamp == kPetStampV2 && kind == "young")) {
        std::fprintf(stderr, "kovi5-content pet: that form cannot keep this pet's litter\n");
        return 2;
    }

    // Every time the record takes from the clock is the fixture's own.
    platform::VirtualClock clock(0, kMadeAt);
    platform::ClockSource* previous = platform::SetClockSource(&clock);
    platform::Random random(seed);
    const DefaultBreed& breed = cat || (kind == "pregnant" && !dog) ? kTansyBreed : kDappleBreed;
    const char* name = !petName.empty() ? petName.c_str()
                       : kind == "adult" ? (cat ? "Saffron" : "Biscuit")
                       : kind == "pregnant" ? "Marmalade"
                                            : "Pepper";
    LoadInfo info(-1, name);
    // An adopted pet's session identifier, in the range the program keeps adopted pets in.
    info.id = int16_t(3000 + seed % 1000);
    SafeStringCopy(info.BName, breed.name, sizeof info.BName);
    info.loadType = breed.loadType;
    info.ConstructDNameFromBName();
    info.itemNumber = 0;
    info.guid = MakeGuid(random);
    std::unique_ptr<KoviInfo> record = MakeRecord(name, breed, true, 40, info.guid, random);
    ApplyMakeUp(makeUp, *record);
    if (root.empty()) {
        const char* env = std::getenv("KOVI_ROOT");
        root = env && *env ? env : KOVI_DEFAULT_ROOT;
    }
    platform::PathResolver& resolver = platform::ThePathResolver();
    resolver.SetRoots(root, resolver.UserRoot());
    Zavev adult;
    try {
        adult.LoadZavevFile(breed.body, nullptr, record->lnzInfo.mSeed);
    } catch (ErrorType) {
        XApex::ClearError();
        platform::SetClockSource(previous);
        std::fprintf(stderr, "kovi5-content pet: cannot read the breed's body %s under %s\n", breed.body, root.c_str());
        return 1;
    }
    ConstructLooks(*record->genome, adult, adult, uint16_t(breed.classID));
    if (!breedName.empty()) SafeStringCopy(info.BName, breedName.c_str(), sizeof info.BName);
    if (stamp == kPetStampOldest) record->secondEditionData = std::make_unique<std::array<int32_t, 14>>();

    if (kind == "pregnant") {
        record->litterCount = 3;
        record->litterGenome = std::make_unique<Genome>();
        ConstructLooks(*record->litterGenome, adult, adult, uint16_t(breed.classID));
        for (int i = 0; i < 3; ++i) {
            record->litterLnz[i] = std::make_unique<LnzInfo>();
            record->litterLnz[i]->mSeed = uint32_t(random.Next());
        }
        record->litterAncestry = MakeNode(nullptr, breed, true, MakeGuid(random));
        record->litterAncestry->AdoptMother(MakeNode(name, breed, true, info.guid).release());
        record->conceptionTime = kMadeAt - 7200;
        record->litterFlag = 1;
    } else if (kind == "young") {
        record->litterCount = 2;
        const char* names[2] = {"Pip", "Dot"};
        for (int i = 0; i < 2; ++i) {
            auto young = MakeRecord(names[i], breed, i == 1, youngAge >= 0 ? youngAge : 3, MakeGuid(random), random);
            young->ancestry->AdoptMother(MakeNode(name, breed, true, info.guid).release());
            young->isDependent = 1;
            ConstructLooks(*young->genome, adult, adult, uint16_t(breed.classID));
            record->offspring[i] = std::move(young);
        }
    }

    FillTricks(*record, breed, random);
    for (const std::unique_ptr<KoviInfo>& young : record->offspring)
        if (young) FillTricks(*young, breed, random);

    std::string bytes;
    const PetFileStatus status = WritePetBytes(info, *record, bytes, stamp);
    platform::SetClockSource(previous);
    if (status != PetFileStatus::Ok) {
        std::fprintf(stderr, "kovi5-content pet: the record was refused\n");
        return 1;
    }
    std::ofstream out(args[1], std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "kovi5-content pet: cannot write %s\n", args[1].c_str());
        return 1;
    }
    return 0;
}

const char* StatusText(PetFileStatus status)
{
    switch (status) {
    case PetFileStatus::Ok: return "loads";
    case PetFileStatus::NotFound: return "not found";
    case PetFileStatus::Corrupt: return "corrupt (error 9)";
    case PetFileStatus::UnknownStamp: return "unknown stamp (error 10)";
    case PetFileStatus::WrongSpecies: return "wrong species";
    case PetFileStatus::BreedMissing: return "breed not installed";
    case PetFileStatus::PregnantWithYoung: return "both pregnant and keeping young";
    case PetFileStatus::CannotWrite: return "cannot be written";
    }
    return "?";
}

int Dump(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: kovi5-content pet dump FILE\n");
        return 2;
    }
    std::string bytes;
    if (!ReadFileBytes(args[0], bytes)) {
        std::fprintf(stderr, "kovi5-content pet: cannot read %s: it is not a file\n", args[0].c_str());
        return 1;
    }
    std::printf("file %s: %zu bytes\n", args[0].c_str(), bytes.size());

    // The oldest form names its breed only: here it stands as installed.
    if (bytes.size() >= kLoadInfoBaseSize) {
        LoadInfo head;
        std::istringstream headIn(bytes);
        try {
            head.StreamIn(headIn);
            if (head.stamp == kPetStampOldest) {
                head.ConstructDNameFromBName();
                DownloadInfo::s_DownloadedKovi.Append(head);
            }
        } catch (ErrorType) {
            XApex::ClearError();
        }
    }

    PetFileLayout layout;
    LoadInfo info;
    auto record = std::make_unique<KoviInfo>();
    PetFileStatus status = ReadPetBytes(bytes, info, *record, {}, &layout);
    // Read again with the clock at the pet's last save, so no time away moves its dates.
    if (status == PetFileStatus::Ok) {
        platform::VirtualClock clock(0, record->times[KoviInfoPOD::kLastSaved]);
        platform::ClockSource* previous = platform::SetClockSource(&clock);
        record = std::make_unique<KoviInfo>();
        status = ReadPetBytes(bytes, info, *record, {}, &layout);
        platform::SetClockSource(previous);
    }
    std::printf("stamp 0x%08X\n", unsigned(layout.stamp));
    std::printf("header sum stored 0x%04X computed 0x%04X%s\n", layout.storedHeaderSum, layout.headerSum,
                layout.storedHeaderSum == layout.headerSum ? "" : "  MISMATCH");
    std::printf("body sum   stored 0x%04X computed 0x%04X%s\n", layout.storedBodySum, layout.bodySum,
                layout.storedBodySum == layout.bodySum ? "" : "  MISMATCH");
    std::printf("header     0 .. %zu\n", layout.headerEnd);
    if (layout.bodyEnd) std::printf("body       %zu .. %zu\n", layout.headerEnd, layout.bodyEnd);
    if (layout.trailerEnd) std::printf("trailer    %zu .. %zu\n", layout.bodyEnd, layout.trailerEnd);
    if (layout.thumbnailEnd)
        std::printf("thumbnail  %zu .. %zu\n", layout.trailerEnd ? layout.trailerEnd : layout.bodyEnd,
                    layout.thumbnailEnd);
    size_t from = layout.thumbnailEnd;
    for (size_t i = 0; i < layout.youngThumbnailEnds.size(); ++i) {
        std::printf("young %zu thumbnail %zu .. %zu\n", i, from, layout.youngThumbnailEnds[i]);
        from = layout.youngThumbnailEnds[i];
    }
    std::printf("engine: %s\n", StatusText(status));
    if (status != PetFileStatus::Ok) return 1;

    std::printf("name \"%s\" breed \"%s\" load type %d session %d\n", info.name, info.BName, int(info.loadType),
                int(info.id));
    int young = 0;
    for (const auto& y : record->offspring) young += y != nullptr;
    std::printf("age %d neglect %d pregnant %d litter %d young %d\n", record->GetAge(),
                record->biorhythms[KoviInfoPOD::kNeglect].GetVal(), record->GetIsPregnant() ? 1 : 0,
                record->litterCount, young);
    // Identities, so that a pet held by two files shows.
    const auto hex = [](const XGUID& guid) {
        std::string text;
        char digits[3];
        for (const uint8_t b : guid.bytes) text += (std::snprintf(digits, sizeof digits, "%02x", b), digits);
        return text;
    };
    std::printf("guid %s\n", hex(info.guid).c_str());
    for (const auto& y : record->offspring)
        if (y && y->ancestry) std::printf("young guid %s\n", hex(y->ancestry->guid).c_str());
    // Won and played, per mini-game.
    std::printf("games");
    for (int g = 0; g < KoviInfo::kGameResults; g += 2)
        std::printf(" %d/%d", record->miniGameResults[g], record->miniGameResults[g + 1]);
    std::printf("\n");
    // The health history: each series by its code, with how many entries it holds and the latest value.
    if (record->vetHistory) {
        for (int i = 0; i < record->vetHistory->series.GetCount(); ++i) {
            const VeterinaryInfo* series = record->vetHistory->series[i];
            if (!series) continue;
            char code[5] = {};
            for (int c = 0; c < 4; ++c) {
                const char ch = char(series->code >> (24 - 8 * c));
                code[c] = ch >= 32 && ch < 127 ? ch : '?';
            }
            const int count = series->GetCount();
            std::printf("vet %s %d", code, count);
            if (count > 0) std::printf(" last %d", int(series->values[count - 1]));
            std::printf("\n");
        }
    }

    // Written again as read: the marker the reader clears goes back as the file had it.
    if (layout.stamp != kPetStampOldest) record->agedToday = uint8_t(bytes[layout.headerEnd + 17]);
    else record->agedToday = bytes[layout.headerEnd] != 0;
    std::string again;
    if (WritePetBytes(info, *record, again, layout.stamp) != PetFileStatus::Ok || again != bytes) {
        std::printf("re-save: different bytes\n");
        return 1;
    }
    std::printf("re-save: same bytes\n");
    return 0;
}

int Run(const std::vector<std::string>& args)
{
    if (!args.empty() && args[0] == "dump") return Dump({args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "make") return Make({args.begin() + 1, args.end()});
    std::fprintf(stderr, "usage: kovi5-content pet dump FILE | pet make KIND OUT [--stamp 3|2|1235] [--seed S]\n");
    return 2;
}

ContentCommand command("pet",
                       "dump FILE | make adult|pregnant|young OUT [--stamp 3|2|1235] [--seed S] [--cat|--dog] [--name NAME] "
                       "[--breed NAME] [--drive NAME=V] [--trait N=V] [--attitude G=V] [--age DAYS] [--sex male|female] "
                       "[--neutered] [--affinity FILE=T/M] [--toy C=V] [--saved-at SECOND]",
                       Run);

} // namespace
