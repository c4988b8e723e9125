#include "Kovi/heredity/PetFile.h"

#include "Kovi/heredity/EarlierBreeds.h"

#include "Engine/core/XApex.h"
#include "Engine/core/XStrings.h"
#include "Engine/core/XTimestamp.h"
#include "Engine/files/ViewStreamBuffer.h"
#include "Engine/pictures/Xdib.h"
#include "Kovi/heredity/EarlierBreeds.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/world/DownloadInfo.h"
#include "Platform/Random.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <memory>
#include <streambuf>
#include <strings.h>
#include <sstream>

namespace {

constexpr char kTrailerSignature[] = "TOLVANEKOVIIII";
constexpr size_t kTrailerBytes = sizeof kTrailerSignature;
constexpr size_t kAtHeaderSum = 796, kAtBodySum = 798, kAtLoadType = 784, kAtFlags = 788, kAtStamp = 792;
constexpr int32_t kSecondsPerDay = 86400;

// The second edition's body block: where each value lies.
constexpr size_t kOldAtHeader = 4, kOldAtFlag = 40, kOldAtTimes = 44, kOldAtAttitudes = 76, kOldAttitudes = 200,
                 kOldAttitudeBytes = 28, kOldAtRecords = 17676, kOldRecordBytes = 300, kOldAtBiorhythms = 31896,
                 kOldAtLateBiorhythms = 31952, kOldAtAge = 31960, kOldAtKept = 31968, kOldAtStamp = 32024;
// The 300-byte records that make the 2400-byte block, in order.
constexpr int kOldBlockRecords[8] = {20, 21, 22, 23, 15, 14, 17, 16};
// The second edition counted age from the end of infancy.
constexpr int kOldAgeOffset = 12;

uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
int32_t Get32(const uint8_t* p)
{
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}
void Put16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, int32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(uint32_t(v) >> (8 * i));
}

size_t HeaderBytes(int32_t stamp) { return stamp == kPetStampOldest ? kLoadInfoBaseSize : kLoadInfoFileSize; }
bool KnownStamp(int32_t stamp) { return stamp == kLoadInfoStamp || stamp == kPetStampV2 || stamp == kPetStampOldest; }

// The installed breed of a second edition's pet: its own name, else the catalogue name its language's name stands
// for, else our breed that stands in for that catalogue breed.
const LoadInfo* FindSecondEditionBreed(int32_t loadType, const char* name)
{
    if (loadType != kLoadTypeCat && loadType != kLoadTypeDog) return nullptr;
    auto find = [&](const char* n) {
        return DownloadInfo::FindLoadInfo(ELoadType(loadType), DownloadInfo::_MatchByName(n));
    };
    if (const LoadInfo* own = find(name)) return own;
    char known[sizeof LoadInfo::BName];
    SafeStringCopy(known, name, sizeof known);
    NormaliseEarlierBreedName(known, sizeof known, loadType);
    if (const LoadInfo* catalogue = find(known)) return catalogue;
    const char* ours = OurBreedForEarlierBreed(known, loadType);
    return ours ? find(ours) : nullptr;
}

// The header's sum: its bytes with the header-sum field counted as zero.
uint16_t HeaderSum(const uint8_t* header, size_t size)
{
    return uint16_t(PetCheckSum(header, size) - header[kAtHeaderSum] - header[kAtHeaderSum + 1]);
}

// Each text field of the load record must end inside its field.
bool TextsTerminated(const uint8_t* header)
{
    const size_t fields[][2] = {{2, 256}, {258, 256}, {514, 260}};
    for (const auto& f : fields)
        if (!std::memchr(header + f[0], 0, f[1])) return false;
    return true;
}

// A pet is a cat or a dog, and its breed is of the same kind: by the installed breed of that name, else by the
// module the file names. Such a file is not a pet we could show or save again as it stands.
bool PetLoadTypeSound(const LoadInfo& info)
{
    if (info.loadType != kLoadTypeCat && info.loadType != kLoadTypeDog) return false;
    const ELoadType other = info.loadType == kLoadTypeCat ? kLoadTypeDog : kLoadTypeCat;
    if (!DownloadInfo::FindLoadInfo(info.loadType, DownloadInfo::_MatchByName(info.BName)) &&
        DownloadInfo::FindLoadInfo(other, DownloadInfo::_MatchByName(info.BName)))
        return false;
    const size_t length = strnlen(info.DName, sizeof info.DName);
    if (length >= 4) {
        const char* extension = info.DName + length - 4;
        if (strcasecmp(extension, other == kLoadTypeDog ? ".dog" : ".cat") == 0) return false;
    }
    return true;
}

// A one-pixel picture for a record that has none.
const DibBlock& BlankThumbnail()
{
    static const DibBlock blank = [] {
        DibBlock dib(48, 0);
        Put32(&dib[0], 40);
        Put32(&dib[4], 1);
        Put32(&dib[8], 1);
        Put16(&dib[12], 1);
        Put16(&dib[14], 8);
        Put32(&dib[20], 4);
        Put32(&dib[32], 1); // one colour, black
        return dib;
    }();
    return blank;
}

void WriteThumbnail(std::ostream& out, const XDib* thumbnail)
{
    if (thumbnail && !thumbnail->GetDib().empty()) {
        thumbnail->Write(out);
        return;
    }
    const DibBlock& blank = BlankThumbnail();
    uint8_t count[4];
    Put32(count, int32_t(blank.size()));
    out.write(reinterpret_cast<const char*>(count), 4);
    out.write(reinterpret_cast<const char*>(blank.data()), std::streamsize(blank.size()));
}

// The slots whose records go into the file with their thumbnails: those below the litter count, once the first
// is kept.
int YoungWritten(const KoviInfo& record)
{
    return record.offspring[0] ? std::clamp(record.litterCount, 0, KoviInfo::kMostYoung) : 0;
}

// The second edition's body block, for the tool's oldest fixtures.
std::string OldestBody(const KoviInfo& r)
{
    std::string body(kOldestBodySize, '\0');
    uint8_t* b = reinterpret_cast<uint8_t*>(body.data());
    Put32(b, r.agedToday);
    for (int i = 0; i < KoviInfoPOD::kHeaderWords; ++i) Put32(b + kOldAtHeader + 4 * i, r.header[i]);
    Put32(b + kOldAtFlag, r.headerFlag);
    for (int i = 0; i < KoviInfoPOD::kTimeWords; ++i) Put32(b + kOldAtTimes + 4 * i, r.times[i]);
    for (size_t i = 0; i < kOldAttitudes; ++i) Put16(b + kOldAtAttitudes + i * kOldAttitudeBytes, 0xFFFF);
    for (int k = 0; k < 8; ++k)
        std::memcpy(b + kOldAtRecords + kOldBlockRecords[k] * kOldRecordBytes, r.block + k * kOldRecordBytes,
                    kOldRecordBytes);
    for (int i = 0; i < 6; ++i) Put32(b + kOldAtBiorhythms + 4 * i, r.biorhythms[i].GetVal());
    for (int i = 0; i < 2; ++i) Put32(b + kOldAtLateBiorhythms + 4 * i, r.biorhythms[6 + i].GetVal());
    Put32(b + kOldAtAge, std::max(0, r.biorhythms[KoviInfoPOD::kAge].GetVal() - kOldAgeOffset));
    if (r.secondEditionData)
        for (int i = 0; i < 14; ++i) Put32(b + kOldAtKept + 4 * i, (*r.secondEditionData)[size_t(i)]);
    Put32(b + kOldAtStamp, r.instanceStamp);
    return body;
}

// Builds a record from the second edition's body block; what that edition did not keep is new.
void ReadOldestBody(const uint8_t* b, const LoadInfo& info, const char* adopter, KoviInfo& r)
{
    platform::Random& random = platform::GlobalRandom();
    r.agedToday = Get32(b) != 0;
    for (int i = 0; i < KoviInfoPOD::kHeaderWords; ++i) r.header[i] = Get32(b + kOldAtHeader + 4 * i);
    r.headerFlag = Get32(b + kOldAtFlag) != 0;
    for (int i = 0; i < KoviInfoPOD::kTimeWords; ++i) r.times[i] = Get32(b + kOldAtTimes + 4 * i);
    // The old attitude records mean nothing to the matrix: it starts empty.
    r.associations = std::make_unique<AssociationMatrix>();
    for (int k = 0; k < 8; ++k)
        std::memcpy(r.block + k * kOldRecordBytes, b + kOldAtRecords + kOldBlockRecords[k] * kOldRecordBytes,
                    kOldRecordBytes);
    for (int i = 0; i < 6; ++i) r.biorhythms[i].SetVal(Get32(b + kOldAtBiorhythms + 4 * i));
    for (int i = 0; i < 2; ++i) r.biorhythms[6 + i].SetVal(Get32(b + kOldAtLateBiorhythms + 4 * i));
    r.biorhythms[KoviInfoPOD::kAge].SetVal(int(std::clamp<int64_t>(int64_t(Get32(b + kOldAtAge)) + kOldAgeOffset,
                                                                   INT32_MIN, INT32_MAX)));
    r.secondEditionData = std::make_unique<std::array<int32_t, 14>>();
    for (int i = 0; i < 14; ++i) (*r.secondEditionData)[size_t(i)] = Get32(b + kOldAtKept + 4 * i);
    r.instanceStamp = Get32(b + kOldAtStamp);

    r.savedColors = PetSavedColorInfo();
    r.vetHistory = std::make_unique<VeterinaryHistory>();
    r.litterCount = 0;
    r.conceptionTime = 0;
    r.litterFlag = 0;
    r.isFemale = (random.Next() >> 2) % 100 < 50;
    r.isNeutered = 0;
    r.petNumber = KoviInfo::NewPetNumber();
    r.initTimes[0] = r.initTimes[1] = 0;
    r.initByte = 0;
    r.matchmakerId = 0;
    r.ownerName = std::make_unique<TextInfo>(adopter ? adopter : "", -1);
    r.ancestry = std::make_unique<AncestryInfo>(r.isFemale != 0, true);
    r.ancestry->guid = info.guid;
    r.ancestry->SetName(info.name);
    r.ancestry->SetBreed(info.BName);
    r.ancestry->SetAdopter(adopter);
}

// Reads one thumbnail; false when there is none to read.
bool ReadThumbnail(std::istream& in, XDib*& into)
{
    auto dib = std::make_unique<XDib>();
    if (!dib->Read(in)) return false;
    delete into;
    into = dib.release();
    return true;
}

} // namespace

uint32_t PetCheckSum(const void* bytes, size_t length)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    uint32_t sum = 0;
    size_t i = 0;
    // Eight bytes a step, added as four 16-bit lanes of byte pairs (at most 510 a step): 128 steps fit a lane.
    constexpr uint64_t kEvenBytes = 0x00FF00FF00FF00FFull;
    while (length - i >= 8) {
        uint64_t lanes = 0;
        for (int step = 0; step < 128 && length - i >= 8; ++step, i += 8) {
            uint64_t word;
            std::memcpy(&word, p + i, sizeof word);
            lanes += (word & kEvenBytes) + ((word >> 8) & kEvenBytes);
        }
        sum += uint32_t(lanes & 0xFFFF) + uint32_t((lanes >> 16) & 0xFFFF) + uint32_t((lanes >> 32) & 0xFFFF) +
               uint32_t(lanes >> 48);
    }
    for (; i < length; ++i) sum += p[i];
    return sum;
}

bool SetSecondEditionGender(std::string& bytes, bool female)
{
    if (bytes.size() < kLoadInfoBaseSize) return false;
    auto* data = reinterpret_cast<uint8_t*>(bytes.data());
    if (Get32(data + kAtStamp) != kPetStampOldest) return false;
    const uint32_t flags = (uint32_t(Get32(data + kAtFlags)) & ~0xC00u) | (female ? 0x800u : 0x400u);
    Put32(data + kAtFlags, int32_t(flags));
    Put16(data + kAtHeaderSum, HeaderSum(data, kLoadInfoBaseSize));
    return true;
}

int PetFileError(PetFileStatus status)
{
    switch (status) {
    case PetFileStatus::NotFound: return kErrFileNotFound;
    case PetFileStatus::Corrupt: return kErrDataCorruption;
    case PetFileStatus::UnknownStamp: return kErrIncompatibleVersion;
    case PetFileStatus::CannotWrite: return kErrCantSave;
    default: return 0;
    }
}

PetFileStatus WritePetBytes(const LoadInfo& info, const KoviInfo& record, std::string& out, int32_t stamp,
                            PetFileLayout* layout)
{
    if (!KnownStamp(stamp)) return PetFileStatus::UnknownStamp;
    // A litter on the way and young kept share the litter's slots: such a record cannot be written whole.
    if (record.GetIsPregnant() && record.offspring[0]) return PetFileStatus::PregnantWithYoung;

    LoadInfo copy(info);
    copy.stamp = stamp;
    copy.bodyChecksum = 0;
    copy.headerChecksum = 0;
    // The whole file goes into one buffer; the header's two sums are filled in once the body is there.
    std::ostringstream file;
    copy.StreamOut(file);
    const size_t headerEnd = size_t(file.tellp());
    if (stamp == kPetStampOldest) {
        const std::string body = OldestBody(record);
        file.write(body.data(), std::streamsize(body.size()));
    } else {
        record.WriteBody(file, stamp);
    }
    const size_t bodyEnd = size_t(file.tellp());
    PetFileLayout where;
    where.stamp = stamp;
    where.headerEnd = headerEnd;
    where.bodyEnd = bodyEnd;
    if (stamp != kPetStampOldest) {
        file.write(kTrailerSignature, kTrailerBytes);
        where.trailerEnd = size_t(file.tellp());
        WriteThumbnail(file, record.thumbnail);
        where.thumbnailEnd = size_t(file.tellp());
        const int young = stamp == kPetStampV2 ? std::min(YoungWritten(record), record.GetIsPregnant() ? 1 : 0)
                                               : YoungWritten(record);
        for (int i = 0; i < young; ++i) {
            WriteThumbnail(file, record.offspring[i] ? record.offspring[i]->thumbnail : nullptr);
            where.youngThumbnailEnds.push_back(size_t(file.tellp()));
        }
    }
    std::string bytes = std::move(file).str();
    uint8_t* data = reinterpret_cast<uint8_t*>(bytes.data());
    where.storedBodySum = where.bodySum = uint16_t(PetCheckSum(data + headerEnd, bodyEnd - headerEnd));
    Put16(data + kAtBodySum, where.bodySum);
    where.storedHeaderSum = where.headerSum = HeaderSum(data, headerEnd);
    Put16(data + kAtHeaderSum, where.headerSum);
    out = std::move(bytes);
    if (layout) *layout = std::move(where);
    return PetFileStatus::Ok;
}

PetFileStatus ReadPetBytes(const std::string& bytes, LoadInfo& info, KoviInfo& record, const PetReadOptions& options,
                           PetFileLayout* layout)
{
    const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
    if (bytes.size() < kLoadInfoBaseSize) return PetFileStatus::Corrupt;
    const int32_t stamp = Get32(data + kAtStamp);
    if (!KnownStamp(stamp)) return PetFileStatus::UnknownStamp;
    const size_t headerEnd = HeaderBytes(stamp);
    if (bytes.size() < headerEnd) return PetFileStatus::Corrupt;

    PetFileLayout where;
    where.stamp = stamp;
    where.headerEnd = headerEnd;
    where.storedHeaderSum = Get16(data + kAtHeaderSum);
    where.headerSum = HeaderSum(data, headerEnd);
    where.storedBodySum = Get16(data + kAtBodySum);
    if (layout) *layout = where;

    const int32_t loadType = Get32(data + kAtLoadType);
    if ((options.runMode == 1 && loadType == kLoadTypeCat) || (options.runMode == 0 && loadType == kLoadTypeDog))
        return PetFileStatus::WrongSpecies;
    if (where.storedHeaderSum != where.headerSum || !TextsTerminated(data)) return PetFileStatus::Corrupt;

    LoadInfo readInfo(info);
    // Read where they lie: a string stream would copy the whole file first.
    ViewStreamBuffer view(bytes.data(), bytes.size());
    std::istream in(&view);
    try {
        readInfo.StreamIn(in);
    } catch (ErrorType) {
        XApex::ClearError();
        return PetFileStatus::Corrupt;
    }
    if (stamp != kPetStampOldest && !PetLoadTypeSound(readInfo)) return PetFileStatus::Corrupt;
    if (options.headerOnly) {
        info = readInfo;
        return PetFileStatus::Ok;
    }

    std::unique_ptr<KoviInfo> read;
    if (stamp == kPetStampOldest) {
        // Breeds are found by load type and base name; the file's own module path is never used.
        const LoadInfo* breed = FindSecondEditionBreed(readInfo.loadType, readInfo.BName);
        if (!breed) return PetFileStatus::BreedMissing;
        SafeStringCopy(readInfo.BName, breed->BName, sizeof readInfo.BName);
        SafeStringCopy(readInfo.DName, breed->DName, sizeof readInfo.DName);
        readInfo.itemNumber = breed->itemNumber;
        readInfo.reserved = breed->reserved;
        readInfo.flags = (breed->flags & ~0xC00u) | (readInfo.flags & 0xC00u);
        if (bytes.size() < headerEnd + kOldestBodySize) return PetFileStatus::Corrupt;
        where.bodyEnd = headerEnd + kOldestBodySize;
        where.bodySum = uint16_t(PetCheckSum(data + headerEnd, kOldestBodySize));
        if (layout) *layout = where;
        if (where.bodySum != where.storedBodySum) return PetFileStatus::Corrupt;
        read = std::make_unique<KoviInfo>();
        read->header[KoviInfoPOD::kPlayNeglectLimit] = record.header[KoviInfoPOD::kPlayNeglectLimit];
        ReadOldestBody(data + headerEnd, readInfo, options.adopter, *read);
        in.seekg(std::streamoff(where.bodyEnd));
    } else {
        // Read straight into a fresh record: on any failure it is dropped whole.
        read = std::make_unique<KoviInfo>();
        read->header[KoviInfoPOD::kPlayNeglectLimit] = record.header[KoviInfoPOD::kPlayNeglectLimit];
        try {
            read->ReadBody(in, stamp, 0);
        } catch (ErrorType) {
            XApex::ClearError();
            return PetFileStatus::Corrupt;
        }
        const std::streamoff end = in.tellg();
        if (end < std::streamoff(headerEnd)) return PetFileStatus::Corrupt;
        where.bodyEnd = size_t(end);
        // The sum of the bytes as they stand in the file, not of the record written again.
        where.bodySum = uint16_t(PetCheckSum(data + headerEnd, where.bodyEnd - headerEnd));
        if (layout) *layout = where;
        if (where.bodySum != where.storedBodySum) return PetFileStatus::Corrupt;
    }

    // Time away counts as one day at most.
    const int64_t now = int64_t(XTimestamp::Now().GetTime());
    const int64_t days = (now - int64_t(read->times[KoviInfoPOD::kLastSaved])) / kSecondsPerDay;
    if (days > 1) {
        const int64_t shift = (days - 1) * kSecondsPerDay;
        if (read->vetHistory) read->vetHistory->SynchTime(long(shift));
        if (read->conceptionTime != 0) read->conceptionTime = int32_t(int64_t(read->conceptionTime) + shift);
    }

    if (!read->secondEditionData) {
        char trailer[kTrailerBytes];
        in.read(trailer, kTrailerBytes);
        if (in.gcount() != std::streamsize(kTrailerBytes)) return PetFileStatus::Corrupt;
        where.trailerEnd = size_t(in.tellg());
    }
    if (ReadThumbnail(in, read->thumbnail)) {
        where.thumbnailEnd = size_t(in.tellg());
    } else {
        in.clear();
        if (stamp != kPetStampOldest) return PetFileStatus::Corrupt;
    }
    if (stamp != kPetStampOldest) {
        for (int i = 0; i < KoviInfo::kMostYoung; ++i) {
            if (!read->offspring[i]) continue;
            if (!ReadThumbnail(in, read->offspring[i]->thumbnail)) return PetFileStatus::Corrupt;
            where.youngThumbnailEnds.push_back(size_t(in.tellg()));
            if (stamp == kPetStampV2) break;
        }
    }
    if (layout) *layout = where;
    read->agedToday = 0;
    record.TakeRecord(*read);
    info = readInfo;
    return PetFileStatus::Ok;
}
