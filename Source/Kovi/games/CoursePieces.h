// The obstacle course's pieces. Each is put on the course by the game, brings its art and surface (a ledge) or a
// real toy into the scene and watches the one pet every frame until the pet has crossed it (the game is told
// CoursePieceDone) or crossing it has become impossible (FailCourse). Pieces never steer the pet. The jump and the
// long jump stand on the course but never report.
#pragma once
#include "Kovi/games/MiniGamePiece.h"
#include "Kovi/pet/UActionTables.h"
#include "Platform/XGeometry.h"

#include <cstdint>

class Area;
class Ledge;
class MG_ObstacleCourse;
class PetSprite;
class ToySprite;

class CoursePiece : public MiniGamePiece {
public:
    static constexpr const char* kArtFile = "\\Art\\Sprites\\MiniGames\\Obstacle_Course.spr";
    static constexpr int32_t kDepth = -40000;

    CoursePiece(Area* area, MG_ObstacleCourse* game, int index);
    ~CoursePiece() override;
    virtual void Init(int16_t sessionID, const XLibraryList* list) = 0;
    // The game has taken the piece off the course: it shows and tests nothing more until it is deleted.
    void TakeOffCourse();
    bool GetOffCourse() const { return mOffCourse; }
    int GetIndex() const { return mIndex; }
    Ledge* GetCourseLedge() const { return GetLedge(); }
    PetSprite* GetPet() const { return mPet; }

protected:
    // The art's group `group` on the stage, its bounds moved by `offset`; with `surface`, a ledge over the placed
    // rectangle in the owning area; `centred` centres it on offset.x instead.
    void PlaceArt(int16_t sessionID, const XLibraryList* list, const char* loadName, const char* group,
                  XPoint offset, bool surface, bool centred = false);
    // The world's pets: the count, and the first (null when none).
    static int Pets(PetSprite** first);
    bool PetOnMyLedge() const;

    Area* mArea;
    MG_ObstacleCourse* mGame;
    int mIndex;
    PetSprite* mPet = nullptr;
    bool mOffCourse = false;
};

class Sprite_Bridge : public CoursePiece {
public:
    Sprite_Bridge(Area* area, MG_ObstacleCourse* game, int index);
    void Init(int16_t sessionID, const XLibraryList* list) override;
    void RunUpdate() override;
    const XRect& GetCheckpoint(int i) const { return mCheckpoints[i]; }
    bool GetCheckpointReached(int i) const { return mReached[i]; }
    // The four checkpoints over a placed bridge.
    static void MakeCheckpoints(const XRect& bridge, XRect (&out)[4]);

private:
    bool mReached[4] = {};
    XRect mCheckpoints[4];
};

class Sprite_Slalom_Pole : public CoursePiece {
public:
    Sprite_Slalom_Pole(Area* area, int number);
    void Init(int16_t sessionID, const XLibraryList* list) override;
    int GetNumber() const { return mNumber; }

private:
    int mNumber;
};

class Sprite_Slalom : public CoursePiece {
public:
    Sprite_Slalom(Area* area, MG_ObstacleCourse* game, int index);
    ~Sprite_Slalom() override;
    void Init(int16_t sessionID, const XLibraryList* list) override;
    void RunUpdate() override;
    // The poles show and hide with the slalom.
    void SetVisible(bool on) override;
    Sprite_Slalom_Pole* GetPole(int i) const { return mPoles[i]; }
    const XRect& GetZone(int i) const { return mZones[i]; }
    bool GetZoneVisited(int i) const { return mVisited[i]; }
    // The four zones along the foot line of three poles.
    static void MakeZones(const XRect (&poles)[3], XRect (&out)[4]);

private:
    void ComputeZones();
    Sprite_Slalom_Pole* mPoles[3] = {};
    bool mVisited[4] = {};
    XRect mZones[4];
};

class Sprite_Pause_Table : public CoursePiece {
public:
    // A stay of more whole seconds than this crosses the table.
    static constexpr uint32_t kLongestShortStay = 14;

    Sprite_Pause_Table(Area* area, MG_ObstacleCourse* game, int index);
    void Init(int16_t sessionID, const XLibraryList* list) override;
    void RunUpdate() override;
    bool GetOnTable() const { return mOnTable; }

private:
    bool mOnTable = false;
    uint32_t mEnterMs = 0;
    uint32_t mLeaveMs = 0;
};

class Sprite_OC_Hoop : public CoursePiece {
public:
    static constexpr const char* kHoopToy = "Gold Hoop";
    static constexpr int kHoopX = 512, kHoopY = 600;
    static constexpr int32_t kJumpThroughAction = eUActionLeapThroughHoop;

    Sprite_OC_Hoop(Area* area, MG_ObstacleCourse* game, int index);
    ~Sprite_OC_Hoop() override;
    void Init(int16_t sessionID, const XLibraryList* list) override;
    virtual bool PetJumpedThrough();
    virtual void ReportDone();
    void RunUpdate() override;
    ToySprite* GetHoopToy() const { return mHoopToy; }

    // Set while the pet is seen in the jump-through action; cleared by each new hoop.
    static bool s_PetSeenJumping;

private:
    // Where the toy lies and who holds it, on the trace as it changes: a pet may carry it off, and a window test
    // fetches it back from there as a user would.
    void TraceToy();

    ToySprite* mHoopToy = nullptr;
    XPoint mTracedAt{-1000, -1000};
    int mTracedHeld = -1;
};

class Sprite_TripleJump_Hurdle : public CoursePiece {
public:
    Sprite_TripleJump_Hurdle(Area* area, int number);
    void Init(int16_t sessionID, const XLibraryList* list) override;

private:
    int mNumber;
};

class Sprite_Jump : public CoursePiece {
public:
    explicit Sprite_Jump(Area* area);
    ~Sprite_Jump() override;
    void Init(int16_t sessionID, const XLibraryList* list) override;
    Sprite_TripleJump_Hurdle* GetHurdle(int i) const { return mHurdles[i]; }

private:
    Sprite_TripleJump_Hurdle* mHurdles[3] = {};
};

class Sprite_LongJumpStart : public CoursePiece {
public:
    explicit Sprite_LongJumpStart(Area* area);
    void Init(int16_t sessionID, const XLibraryList* list) override;
};

class Sprite_LongJumpEnd : public CoursePiece {
public:
    explicit Sprite_LongJumpEnd(Area* area);
    void Init(int16_t sessionID, const XLibraryList* list) override;
};

class Sprite_LongJump : public CoursePiece {
public:
    explicit Sprite_LongJump(Area* area);
    ~Sprite_LongJump() override;
    void Init(int16_t sessionID, const XLibraryList* list) override;
    Sprite_LongJumpStart* GetStart() const { return mStart; }
    Sprite_LongJumpEnd* GetEnd() const { return mEnd; }

private:
    Sprite_LongJumpStart* mStart = nullptr;
    Sprite_LongJumpEnd* mEnd = nullptr;
};

// The piece of a factory index (0 bridge, 1 slalom, 2 pause table, 3 hoop, 4 jump, 5 long jump); null for others.
CoursePiece* MakeCoursePiece(int index, Area* area, MG_ObstacleCourse* game);
