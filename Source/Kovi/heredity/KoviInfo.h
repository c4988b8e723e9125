// The pet's persistent record, saved as its ".pet" file, and the adopted-pet store that lists the record of
// every adopted pet: its header values and biorhythms, body list, genome, vet history, family tree, attitudes
// and associations, pregnancy and young, run-away state and game results.
#pragma once
#include "Engine/core/XDLink.h"
#include "Engine/core/XGUID.h"
#include "Engine/core/XStruct.h"
#include "Engine/files/LoadInfo.h"
#include "Kovi/behaviour/engine/XBrain.h"
#include "Kovi/heredity/AncestryInfo.h"
#include "Kovi/heredity/AssociationMatrix.h"
#include "Kovi/heredity/BehaviorDescriptor.h"
#include "Kovi/heredity/Genome.h"
#include "Kovi/heredity/VeterinaryHistory.h"
#include "Kovi/pet/LnzInfo.h"
#include "Kovi/world/TextInfo.h"
#include "Model/balls/PetSavedColorInfo.h"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

class StreamReader;
class StreamWriter;
class XDib;
enum class PetFileStatus;
struct PetFileLayout;
struct PetReadOptions;

// The fixed part of the record: header values, times, the carried block, biorhythms, stamp and saved colours.
class KoviInfoPOD {
public:
    static constexpr int kHeaderWords = 9;
    static constexpr int kTimeWords = 8;
    static constexpr int kBlockBytes = 2400;
    static constexpr int kBiorhythms = 9;
    // Header words by meaning.
    enum { kPlayNeglectStep = 1, kFeedNeglectStep = 2, kPlayNeglectLimit = 6, kFeedNeglectLimit = 7,
           kRunawayThreshold = 8 };
    // Second-group words by meaning (times in seconds).
    enum { kLastPlayedTime = 0, kPlayAbsenceNoted = 1, kLastFedTime = 2, kFeedAbsenceNoted = 3, kLastSaved = 6 };
    // Biorhythms by meaning.
    enum { kNeglect = 7, kAge = 8 };

    KoviInfoPOD();
    KoviInfoPOD(const KoviInfoPOD&) = default;
    KoviInfoPOD& operator=(const KoviInfoPOD&) = default;
    virtual ~KoviInfoPOD() = default;

    // `playNeglectLimit` is not part of the stream: a record read keeps its own.
    virtual void StreamOut(std::ostream& out) const;
    virtual void StreamIn(std::istream& in);

    uint8_t agedToday = 1;
    int32_t header[kHeaderWords] = {};
    uint8_t headerFlag = 0;
    int32_t times[kTimeWords] = {};
    uint8_t block[kBlockBytes] = {};
    tlvector<XBrain> biorhythms;
    int32_t instanceStamp = 0;
    PetSavedColorInfo savedColors;

protected:
    void WriteRecord(StreamWriter& out) const;
    void ReadRecord(StreamReader& in);
};

// The record with the pet's picture, which the pet file keeps after the record.
class KoviInfoPODandThumb : public KoviInfoPOD {
public:
    KoviInfoPODandThumb() = default;
    KoviInfoPODandThumb(const KoviInfoPODandThumb&) = delete;
    KoviInfoPODandThumb& operator=(const KoviInfoPODandThumb&) = delete;
    ~KoviInfoPODandThumb() override;

    // The base, then a 4-byte placeholder for the picture.
    void StreamOut(std::ostream& out) const override;
    void StreamIn(std::istream& in) override;

    XDib* thumbnail = nullptr;
};

class KoviInfo : public KoviInfoPODandThumb, public XSmartObject {
public:
    static constexpr int kMostYoung = 4;
    static constexpr int kGameResults = 10;
    // Far more than a pet gathers; longer stored lists are not ours.
    static constexpr int32_t kMostComments = 4096;
    static constexpr int32_t kMostMateRecords = 1 << 16;
    // Young records nest inside their parent; deeper than this is not a file of ours.
    static constexpr int kMostNesting = 8;

    // Another pet met in mating or courtship, and when.
    struct MateRecord {
        XGUID guid;
        int32_t time = 0;
        int32_t value = 0;
    };

    KoviInfo();
    ~KoviInfo() override;

    bool GetIsDependent() const { return isDependent != 0; }
    // A pet is at home, and counted by the screen saver, only while both are 0.
    bool GetIsPresent() const { return presenceWords[0] == 0 && presenceWords[1] == 0; }
    bool GetIsPregnant() const { return litterGenome != nullptr; }
    // True when the pet's own family-tree node has no mother: it was adopted, not born.
    virtual bool IsAdopted() const;

    // The record's stream. Parts the record lacks are written in their empty form, so every record written
    // reads back.
    void StreamOut(std::ostream& out) const override;
    // Reads the stream of the current version; a bad stream raises 9 and leaves the record as it was.
    void StreamIn(std::istream& in) override;
    // version: the stamp of the pet file the body comes from (0x0ACB0002 or 0x0ACB0003).
    void StreamIn(std::istream& in, int32_t version);
    // The stream in the form of a pet file of that stamp (the older one has no litter count and no game or
    // run-away blocks).
    void WriteBody(std::ostream& out, int32_t version) const;
    // Takes every part of `read`, thumbnails included, leaving it empty.
    void TakeRecord(KoviInfo& read);

    // Age stages on the age biorhythm: the ages at which a pet stops being a newborn, an infant and a juvenile.
    static constexpr int GetNewbornAge() { return 0; }
    static constexpr int GetInfantAge() { return 6; }
    static constexpr int GetJuvenileAge() { return 12; }
    static constexpr int GetAdultAge() { return 30; }
    int GetAge() const { return biorhythms[kAge].GetVal(); }
    bool GetIsNewborn() const { return GetAge() < GetInfantAge(); }
    bool GetIsInfant() const { return GetAge() >= GetInfantAge() && GetAge() < GetJuvenileAge(); }
    bool GetIsReallyJuvenile() const { return GetAge() >= GetJuvenileAge() && GetAge() < GetAdultAge(); }
    bool GetIsReallyAdult() const { return GetAge() >= GetAdultAge(); }
    bool GetIsAtBreedableAge() const { return GetIsReallyAdult(); }
    // Between the two stages each call draws anew whether the pet counts as juvenile or adult.
    bool GetIsJuvenile() const;
    bool GetIsAdult() const;
    // Neglect at the run-away threshold makes a pet run away (its time noted once); a dependent pet or one with
    // young stays, its neglect halved to the threshold's half.
    bool GetIsRunaway();
    bool ReAdoptRunaway();
    // Index of the adopted pet with that session ID in the store, or the store's length.
    static int SessionIDtoIndex(int16_t id);
    // "Mixed Breed" unless adopted pet n is of a breed.
    static const char* GetBreedText(int n);
    // The six-digit number of a pet brought in from an earlier edition, which kept none.
    static int32_t NewPetNumber();

    // The unsigned sum of a buffer's bytes.
    static uint32_t CheckSum(const void* bytes, unsigned int length);
    // Writes one pet file safely: a new file beside the old, made durable, renamed over it; the previous
    // version stays as NAME.pet.bak. False (file untouched) when it cannot be written or the record is refused.
    static bool SaveAPet(const char* path, const LoadInfo& info, KoviInfo& record);
    // Reads one pet file; reports what went wrong (not a pet of the other species). fileTime gets the later
    // of the file's change times, 0x7FFFFFFF when they cannot be read.
    static bool LoadAnAdoptedPet(const char* path, LoadInfo& info, KoviInfo& record, int64_t* fileTime,
                                 bool headerOnly);

    int32_t presenceWords[2] = {0, 0};
    // Set for a pet of one breed through and through: a litter of two such parents of one breed is one too.
    uint8_t sameBreed = 0;

    // The body list is brought up to what the pet wears whenever it is written.
    mutable LnzInfo lnzInfo;
    std::unique_ptr<VeterinaryHistory> vetHistory;
    // What the pet has learned, and its inherited attitudes towards sprites and goals.
    std::unique_ptr<AssociationMatrix> associations;
    std::unique_ptr<SpriteDescriptor> spriteAttitudes;
    std::unique_ptr<GoalDescriptor> goalAttitudes;
    std::unique_ptr<Genome> genome;
    // Young conceived (1 to 4); 0 when not pregnant.
    int32_t litterCount = 0;
    // Present while the pet is pregnant.
    std::unique_ptr<Genome> litterGenome;
    std::unique_ptr<AncestryInfo> litterAncestry;
    int32_t conceptionTime = 0;
    uint8_t litterFlag = 0;
    std::unique_ptr<LnzInfo> litterLnz[kMostYoung];
    uint8_t isFemale = 1;
    uint8_t isNeutered = 0;
    // A young record kept inside its parent's file; never saved on its own.
    uint8_t isDependent = 0;
    // The pet's own family-tree node.
    std::unique_ptr<AncestryInfo> ancestry;
    std::unique_ptr<TextInfo> ownerName;
    std::unique_ptr<CommentInfo> comment;
    tlvector<CommentInfo*> commentList;
    int32_t petNumber = 0;
    int32_t initTimes[2] = {0, 0};
    uint8_t initByte = 0;
    // Mates (the newest last), the list the fertility test counts, and one only carried.
    tlvector<MateRecord> mateRecords[3];
    int32_t matchmakerId = 0;
    // The records of the young, in litter order.
    std::unique_ptr<KoviInfo> offspring[kMostYoung];
    // Two per mini-game: obstacle course, Mr Bonez, Mr Knight, prairie dogs, scarab crunch.
    int32_t miniGameResults[kGameResults] = {};
    int32_t readoptCount = 0;
    // A SYSTEMTIME: all zero while the pet has not run away.
    uint8_t runawayTime[16] = {};
    uint8_t happyCertificate = 0;
    // The fourteen values a second edition's file leaves for its conversion; never written.
    std::unique_ptr<std::array<int32_t, 14>> secondEditionData;

    // Builds the adopted-pet list from the "Adopted Kovi" folder.
    static void LoadAdoptedPets();
    // A run that must come out the same from the same files (a seeded one): when two files hold one pet, the
    // file listed later gives way whatever the file times say (a copy of a folder gets new times), and the
    // records' instance stamps count up instead of reading a clock.
    static void SetReproducible(bool reproducible);
    // A record's instance stamp from the performance counter (counting up in a reproducible run); never 0.
    static int32_t NewInstanceStamp();
    // A pet read from a file dropped into the folder joins the list as a new pet: a new GUID, a session ID from
    // 3000 up, and its young listed after it with fresh identifiers. Answers its index.
    static int AdoptNewPet(const LoadInfo& info, std::unique_ptr<KoviInfo> record);
    // Adopted pet `index` takes the record read again from its file, keeping its place, session ID and name; its
    // young are listed anew. Answers the record it had.
    static std::unique_ptr<KoviInfo> ReplaceRecord(int index, const LoadInfo& info, std::unique_ptr<KoviInfo> record);
    // The index of the adopted pet with that record, or -1.
    static int RecordIndex(const KoviInfo* record);
    // Takes adopted pet `index` and its young out of both lists and answers its record (null for a young one).
    static std::unique_ptr<KoviInfo> RemoveAdoptedPet(int index);
    // Examines a second edition's pet file: -1 when it is damaged, 5 when its breed is missing, else its load type.
    static int CheckForValidV2Pet(const char* path);
    // Saves every adopted pet's record to its file.
    static void SaveAdoptedPets();
    // Writes one adopted pet. A failure outside a frame asks to retry or cancel; inside a frame the pet waits
    // for SavePendingPets after the frame. The record stays in memory either way.
    static bool SaveAnAdoptedPet(const LoadInfo& info, KoviInfo& record, bool syncFromSprite);
    // Saves the pets whose save failed during a frame (after the frame).
    static void SavePendingPets();
    static size_t PendingSaves();
    // Notes a day without play or food for every listed pet; false when start-up has not finished.
    static bool UpdatePetsStuff();
    // Moves a file into a folder under the program root under a free name, never over another file.
    static bool MoveBadKoviFile(const char* file, const char* folder);
    static void DeallocateKoviInfoArray();
    // Converts pets saved by the second edition; `refresh` after a folder refresh, else at start-up.
    static void FixUpVersionIIKovi(bool refresh);

    // The records of the adopted pets; a pet's index here names it throughout the program.
    static tlvector<XTSmartPtr<KoviInfo>> s_AdoptedPetKoviInfo;
    // The load records of the adopted pets, parallel to s_AdoptedPetKoviInfo.
    static tlvector<LoadInfo> s_AdoptedPetLoadInfo;

private:
    friend PetFileStatus ReadPetBytes(const std::string&, LoadInfo&, KoviInfo&, const PetReadOptions&,
                                      PetFileLayout*);
    void ReadBody(std::istream& in, int32_t version, int nesting);
    // Takes every part of a record read whole.
    void TakeFrom(KoviInfo& read);
    void FreeComments();
};
