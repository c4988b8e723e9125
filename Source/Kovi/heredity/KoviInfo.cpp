#include "Kovi/heredity/KoviInfo.h"

#include "Engine/core/KoviStrings.h"
#include "Engine/core/StreamReader.h"
#include "Engine/core/XMath.h"
#include "Engine/core/XStrings.h"
#include "Engine/core/XTimestamp.h"
#include "Engine/pictures/Xdib.h"
#include "Kovi/heredity/PetFile.h"
#include "Platform/Random.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <istream>
#include <ostream>
#include <sstream>
#include <utility>

tlvector<XTSmartPtr<KoviInfo>> KoviInfo::s_AdoptedPetKoviInfo;
tlvector<LoadInfo> KoviInfo::s_AdoptedPetLoadInfo;

namespace {

// Each written with its terminating zero.
constexpr char kSectionSignature[] = "t.o.lvanekoviIII";
constexpr char kAttitudeSignature[] = "ToLvAnEkOvIIII";
constexpr int32_t kVersion2 = 0x0ACB0002;

constexpr int32_t kStartBiorhythms[KoviInfoPOD::kBiorhythms] = {50, 50, 50, 0, 0, 0, 10, 0, 0};

template <size_t N>
void WriteSignature(StreamWriter& out, const char (&signature)[N])
{
    out.Bytes(signature, N);
}

template <size_t N>
void CheckSignature(StreamReader& in, const char (&signature)[N])
{
    char read[N];
    in.Bytes(read, N);
    if (std::memcmp(read, signature, N) != 0) in.Fail();
}

void WriteMateRecord(StreamWriter& out, const KoviInfo::MateRecord& r)
{
    out.Bytes(r.guid.bytes, sizeof r.guid.bytes);
    out.I32(r.time);
    out.I32(r.value);
}

} // namespace

KoviInfoPOD::KoviInfoPOD()
{
    biorhythms.SetSize(kBiorhythms);
    for (int i = 0; i < kBiorhythms; ++i) biorhythms[i].SetVal(kStartBiorhythms[i]);
}

void KoviInfoPOD::WriteRecord(StreamWriter& out) const
{
    WriteSignature(out, kSectionSignature);
    out.U8(agedToday);
    for (int i = 0; i < kHeaderWords; ++i)
        if (i != kPlayNeglectLimit) out.I32(header[i]);
    out.U8(headerFlag);
    for (int32_t t : times) out.I32(t);
    out.Bytes(block, kBlockBytes);
    for (const XBrain& b : biorhythms) out.I32(b.GetVal());
    out.I32(instanceStamp);
}

void KoviInfoPOD::ReadRecord(StreamReader& in)
{
    // Every file of ours opens the part with the signature; another one means the body is not a pet's.
    CheckSignature(in, kSectionSignature);
    agedToday = in.U8();
    for (int i = 0; i < kHeaderWords; ++i)
        if (i != kPlayNeglectLimit) header[i] = in.I32();
    headerFlag = in.U8();
    for (int32_t& t : times) t = in.I32();
    in.Bytes(block, kBlockBytes);
    for (XBrain& b : biorhythms) b.SetVal(in.I32());
    instanceStamp = in.I32();
}

void KoviInfoPOD::StreamOut(std::ostream& out) const
{
    StreamWriter writer(out);
    WriteRecord(writer);
    savedColors.StreamOut(out);
}

void KoviInfoPOD::StreamIn(std::istream& in)
{
    KoviInfoPOD read(*this);
    StreamReader reader(in);
    read.ReadRecord(reader);
    read.savedColors.StreamIn(in);
    *this = read;
}

KoviInfoPODandThumb::~KoviInfoPODandThumb() { delete thumbnail; }

void KoviInfoPODandThumb::StreamOut(std::ostream& out) const
{
    KoviInfoPOD::StreamOut(out);
    StreamWriter(out).I32(0);
}

void KoviInfoPODandThumb::StreamIn(std::istream& in)
{
    KoviInfoPOD::StreamIn(in);
    // Always written as zero: anything else is damage.
    StreamReader reader(in);
    if (reader.I32() != 0) reader.Fail();
}

KoviInfo::KoviInfo() = default;

KoviInfo::~KoviInfo() { FreeComments(); }

void KoviInfo::FreeComments()
{
    for (CommentInfo* c : commentList) delete c;
    commentList.Clear();
}

bool KoviInfo::IsAdopted() const { return !ancestry || !ancestry->mother; }

void KoviInfo::StreamOut(std::ostream& out) const { WriteBody(out, LnzInfo::kCurrentVersion); }

namespace {

// Streams a part, or an empty one where the record lacks it. The part itself, never a copy: a copy of a family-tree
// node has no parents.
template <class T>
void StreamPart(std::ostream& out, const std::unique_ptr<T>& part)
{
    if (part)
        part->StreamOut(out);
    else
        T().StreamOut(out);
}

} // namespace

void KoviInfo::WriteBody(std::ostream& out, int32_t version) const
{
    StreamWriter w(out);
    const bool older = version == kVersion2;
    // The older form keeps no litter count: a litter there is one young.
    const int litter = older ? (GetIsPregnant() ? 1 : 0) : std::clamp(litterCount, 0, kMostYoung);
    KoviInfoPODandThumb::StreamOut(out);
    WriteSignature(w, kSectionSignature);
    lnzInfo.StreamOut(out, version);
    WriteSignature(w, kSectionSignature);
    w.U8(isFemale);
    w.U8(isNeutered);
    w.U8(isDependent);
    w.Bool(GetIsPregnant());
    // A part the record lacks goes out empty: the reader reads every part, and a file it cannot read loses the pet.
    StreamPart(out, vetHistory);
    StreamPart(out, genome);
    if (!older) w.I32(litterCount);
    if (GetIsPregnant()) {
        litterGenome->StreamOut(out);
        for (int i = 0; i < litter; ++i) {
            if (litterLnz[i]) litterLnz[i]->StreamOut(out, version);
            else LnzInfo().StreamOut(out, version);
        }
        StreamPart(out, litterAncestry);
        w.I32(conceptionTime);
        w.U8(litterFlag);
    }
    WriteSignature(w, kSectionSignature);
    StreamPart(out, spriteAttitudes);
    StreamPart(out, goalAttitudes);
    StreamPart(out, associations);
    WriteSignature(w, kAttitudeSignature);
    w.I32(matchmakerId);
    StreamPart(out, ancestry);
    StreamPart(out, ownerName);
    StreamPart(out, comment);
    w.I32(commentList.GetCount());
    for (const CommentInfo* c : commentList) c->StreamOut(out);
    // Young go in only where the litter has slots for them.
    const bool young = offspring[0] && litter > 0;
    w.Bool(young);
    if (young)
        for (int i = 0; i < litter; ++i) {
            // A missing young record in the middle stands as an empty one, so the reader stays in step.
            if (offspring[i]) offspring[i]->WriteBody(out, version);
            else KoviInfo().WriteBody(out, version);
        }
    if (!older) {
        for (int32_t r : miniGameResults) w.I32(r);
        w.I32(readoptCount);
        w.Bytes(runawayTime, sizeof runawayTime);
        w.U8(happyCertificate);
        const uint8_t padding[3] = {};
        w.Bytes(padding, sizeof padding);
    }
    w.I32(petNumber);
    w.I32(initTimes[0]);
    w.I32(initTimes[1]);
    w.U8(initByte);
    for (const tlvector<MateRecord>& list : mateRecords) {
        w.I32(list.GetCount());
        for (const MateRecord& r : list) WriteMateRecord(w, r);
    }
}

void KoviInfo::StreamIn(std::istream& in) { StreamIn(in, LnzInfo::kCurrentVersion); }

void KoviInfo::StreamIn(std::istream& in, int32_t version)
{
    auto read = std::make_unique<KoviInfo>();
    // What the stream does not hold stays the record's own.
    read->header[kPlayNeglectLimit] = header[kPlayNeglectLimit];
    read->ReadBody(in, version, 0);
    TakeFrom(*read);
}

void KoviInfo::ReadBody(std::istream& in, int32_t version, int nesting)
{
    StreamReader r(in);
    if (nesting > kMostNesting) r.Fail();
    // The record is a fresh one that is dropped whole on failure: its fixed part is read in place, not through
    // a copy.
    ReadRecord(r);
    savedColors.StreamIn(in);
    // The picture's placeholder is always written as zero: anything else is damage.
    if (r.I32() != 0) r.Fail();
    CheckSignature(r, kSectionSignature);
    lnzInfo.StreamIn(in, version);
    CheckSignature(r, kSectionSignature);
    isFemale = r.U8();
    isNeutered = r.U8();
    isDependent = r.U8();
    const bool pregnant = r.Bool();
    vetHistory = std::make_unique<VeterinaryHistory>();
    vetHistory->StreamIn(in);
    genome = std::make_unique<Genome>();
    genome->StreamIn(in);
    if (version == kVersion2) litterCount = pregnant ? 1 : 0;
    else litterCount = r.I32();
    if (litterCount < 0 || litterCount > kMostYoung) r.Fail();
    if (pregnant) {
        litterGenome = std::make_unique<Genome>();
        litterGenome->StreamIn(in);
        for (int i = 0; i < litterCount; ++i) {
            litterLnz[i] = std::make_unique<LnzInfo>();
            litterLnz[i]->StreamIn(in, version);
        }
        litterAncestry = std::make_unique<AncestryInfo>();
        litterAncestry->StreamIn(in);
        conceptionTime = r.I32();
        litterFlag = r.U8();
    }
    CheckSignature(r, kSectionSignature);
    spriteAttitudes = std::make_unique<SpriteDescriptor>();
    spriteAttitudes->StreamIn(in);
    goalAttitudes = std::make_unique<GoalDescriptor>();
    goalAttitudes->StreamIn(in);
    associations = std::make_unique<AssociationMatrix>();
    associations->StreamIn(in);
    CheckSignature(r, kAttitudeSignature);
    matchmakerId = r.I32();
    ancestry = std::make_unique<AncestryInfo>();
    ancestry->StreamIn(in);
    ownerName = std::make_unique<TextInfo>();
    ownerName->StreamIn(in);
    comment = std::make_unique<CommentInfo>();
    comment->StreamIn(in);
    // The smallest comment is an empty text and its time.
    const int32_t comments = r.Count(kMostComments, 8);
    for (int32_t i = 0; i < comments; ++i) {
        auto c = std::make_unique<CommentInfo>();
        c->StreamIn(in);
        commentList.Append(c.release());
    }
    if (r.Bool()) {
        // Young kept inside a young record are not a pet of ours.
        if (nesting > 0) r.Fail();
        for (int i = 0; i < litterCount; ++i) {
            offspring[i] = std::make_unique<KoviInfo>();
            offspring[i]->ReadBody(in, version, nesting + 1);
        }
    }
    if (version != kVersion2) {
        for (int32_t& v : miniGameResults) v = r.I32();
        readoptCount = r.I32();
        r.Bytes(runawayTime, sizeof runawayTime);
        happyCertificate = r.U8();
        uint8_t padding[3];
        r.Bytes(padding, sizeof padding);
    }
    petNumber = r.I32();
    initTimes[0] = r.I32();
    initTimes[1] = r.I32();
    initByte = r.U8();
    for (tlvector<MateRecord>& list : mateRecords) {
        ReadItems(r, list, r.Count(kMostMateRecords, 24), [&r](MateRecord& m) {
            r.Bytes(m.guid.bytes, sizeof m.guid.bytes);
            m.time = r.I32();
            m.value = r.I32();
        });
    }
}

void KoviInfo::TakeFrom(KoviInfo& read)
{
    KoviInfoPOD::operator=(read);
    // The body list is not copyable: it moves over through its own stream, which the read one has passed.
    std::stringstream lnz;
    read.lnzInfo.StreamOut(lnz);
    lnzInfo.StreamIn(lnz);
    vetHistory = std::move(read.vetHistory);
    associations = std::move(read.associations);
    spriteAttitudes = std::move(read.spriteAttitudes);
    goalAttitudes = std::move(read.goalAttitudes);
    genome = std::move(read.genome);
    litterCount = read.litterCount;
    litterGenome = std::move(read.litterGenome);
    litterAncestry = std::move(read.litterAncestry);
    conceptionTime = read.conceptionTime;
    litterFlag = read.litterFlag;
    for (int i = 0; i < kMostYoung; ++i) {
        litterLnz[i] = std::move(read.litterLnz[i]);
        offspring[i] = std::move(read.offspring[i]);
    }
    isFemale = read.isFemale;
    isNeutered = read.isNeutered;
    isDependent = read.isDependent;
    ancestry = std::move(read.ancestry);
    ownerName = std::move(read.ownerName);
    comment = std::move(read.comment);
    FreeComments();
    std::swap(commentList, read.commentList);
    petNumber = read.petNumber;
    initTimes[0] = read.initTimes[0];
    initTimes[1] = read.initTimes[1];
    initByte = read.initByte;
    for (int i = 0; i < 3; ++i) mateRecords[i] = read.mateRecords[i];
    matchmakerId = read.matchmakerId;
    std::copy(std::begin(read.miniGameResults), std::end(read.miniGameResults), std::begin(miniGameResults));
    readoptCount = read.readoptCount;
    std::memcpy(runawayTime, read.runawayTime, sizeof runawayTime);
    happyCertificate = read.happyCertificate;
}

void KoviInfo::TakeRecord(KoviInfo& read)
{
    TakeFrom(read);
    std::swap(thumbnail, read.thumbnail);
    secondEditionData = std::move(read.secondEditionData);
}

namespace {

// How far a pet has come from juvenile to adult, 0 to 100: the chance that the draw comes out below it.
int AdultShare(int age)
{
    return int((age - KoviInfo::GetJuvenileAge()) * (100.0 / 18.0));
}


} // namespace

bool KoviInfo::GetIsJuvenile() const
{
    const int age = GetAge();
    if (age < GetJuvenileAge() || age >= GetAdultAge()) return false;
    return platform::GamePercent() < AdultShare(age);
}

bool KoviInfo::GetIsAdult() const
{
    const int age = GetAge();
    if (age < GetJuvenileAge()) return false;
    if (age >= GetAdultAge()) return true;
    return platform::GamePercent() >= AdultShare(age);
}

bool KoviInfo::GetIsRunaway()
{
    if (biorhythms[kNeglect].GetVal() < header[kRunawayThreshold] || readoptCount == 2) return false;
    if (GetIsDependent() || offspring[0]) {
        biorhythms[kNeglect].SetVal(header[kRunawayThreshold] / 2);
        return false;
    }
    if (std::all_of(std::begin(runawayTime), std::end(runawayTime), [](uint8_t b) { return b == 0; })) {
        // The moment in UTC, as the platform's system time: year, month, weekday, day, hour, minute, second, ms.
        const time_t now = XTimestamp::Now().GetTime();
        std::tm utc{};
        gmtime_r(&now, &utc);
        const int parts[8] = {utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_wday, utc.tm_mday,
                              utc.tm_hour,        utc.tm_min,     utc.tm_sec,  0};
        for (int i = 0; i < 8; ++i) {
            runawayTime[2 * i] = uint8_t(parts[i]);
            runawayTime[2 * i + 1] = uint8_t(parts[i] >> 8);
        }
    }
    return true;
}

bool KoviInfo::ReAdoptRunaway()
{
    biorhythms[kNeglect].SetVal(header[kRunawayThreshold] / 2);
    ++readoptCount;
    std::memset(runawayTime, 0, sizeof runawayTime);
    return true;
}

int KoviInfo::SessionIDtoIndex(int16_t id)
{
    const int count = s_AdoptedPetLoadInfo.GetCount();
    for (int i = 0; i < count; ++i)
        if (s_AdoptedPetLoadInfo[i].id == id) return i;
    return count;
}

int32_t KoviInfo::NewPetNumber()
{
    // One 15-bit draw would leave most of the 900000 numbers out of reach.
    return int32_t(rand2Wide(100000, 999999));
}

const char* KoviInfo::GetBreedText(int n)
{
    static char mixed[50];
    if (n >= 0 && n < s_AdoptedPetKoviInfo.GetCount() && n < s_AdoptedPetLoadInfo.GetCount()) {
        const KoviInfo* record = s_AdoptedPetKoviInfo[n].get();
        if (record && record->ancestry && record->ancestry->pureBreed) return s_AdoptedPetLoadInfo[n].displayName;
    }
    if (!mixed[0]) {
        const char* text = KoviStringTableLookup(7173);
        SafeStringCopy(mixed, text ? text : "Mixed Breed", sizeof mixed);
    }
    return mixed;
}

uint32_t KoviInfo::CheckSum(const void* bytes, unsigned int length) { return PetCheckSum(bytes, length); }

