// The obstacle course: a monkey hosts it, a selector panel offers four course pieces as buttons (bridge, slalom
// poles, pause table, hoop), the game puts the chosen piece on the course and the piece watches the pet cross it.
// Each crossed piece is struck off the selector; four crossed win a prize. A failed piece, the selector's quit spot
// or a scene without exactly one pet loses. The selector's timing runs on the monotonic millisecond clock.
#pragma once
#include "Kovi/games/MiniGame.h"
#include "Kovi/games/MiniGamePiece.h"

#include <cstdint>

class CoursePiece;
class MG_ObstacleCourse;
class Sprite_SelectorButton;

class Sprite_Monkey : public MiniGamePiece {
public:
    Sprite_Monkey();
    virtual void Init(int16_t sessionID, const XLibraryList* list);
    void Frown();
    void Grin();
    void RunUpdate() override;
};

class Sprite_ObstacleCourseSelector : public MiniGamePiece {
public:
    static constexpr int kButtons = 4;
    // The quit spot, inclusive on every side.
    static constexpr int kQuitLeft = 8, kQuitTop = 10, kQuitRight = 74, kQuitBottom = 99;
    // A button takes at most one click in this many milliseconds.
    static constexpr uint32_t kClickGapMs = 1000;

    explicit Sprite_ObstacleCourseSelector(MG_ObstacleCourse* game);
    ~Sprite_ObstacleCourseSelector() override;
    virtual void Init(int16_t sessionID, const XLibraryList* list);
    virtual void SetEnabled(bool on);
    virtual void MarkPieceDone(int index);
    void RunUpdate() override;
    void RunClicks() override;
    void Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e) override;

    bool GetEnabled() const { return mEnabled; }
    bool GetPieceDone(int index) const { return index >= 0 && index < 6 && mPieceDone[index]; }
    Sprite_SelectorButton* GetButton(int index) const;
    MG_ObstacleCourse* GetGame() const { return mGame; }
    // The last accepted button click: whether there was one, and when.
    bool TakeClickAt(uint32_t now);

private:
    MG_ObstacleCourse* mGame;
    Sprite_SelectorButton* mButtons[kButtons] = {};
    int32_t mButtonCount = kButtons;
    bool mEnabled = false;
    bool mFirstUpdateDone = false;
    bool mClicked = false;
    uint32_t mLastClickMs = 0;
    bool mPieceDone[6] = {};
};

class Sprite_SelectorButton : public MiniGamePiece {
public:
    static constexpr uint16_t kButtonClassID = 212;
    // Until the run's first accepted click a button waits this long after it was made.
    static constexpr uint32_t kStartGuardMs = 1000;

    explicit Sprite_SelectorButton(Sprite_ObstacleCourseSelector* selector);
    uint16_t GetClassID() const override { return kButtonClassID; }
    virtual void Init(int16_t sessionID, const XLibraryList* list, int index);
    virtual void SetEnabled(bool on);
    bool GetEnabled() const { return mEnabled; }
    int GetIndex() const { return mIndex; }
    void RunUpdate() override;
    void RunClicks() override;
    void Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e) override;

    // The art file and group of a button; null outside 0 to 3.
    static const char* ArtFile(int index);
    static const char* GroupName(int index);
    // Whether some button has taken a click in this run; tests start each run afresh.
    static bool s_FirstClickTaken;

private:
    Sprite_ObstacleCourseSelector* mSelector;
    uint32_t mCreatedMs = 0;
    int32_t mIndex = -1;
    bool mEnabled = false;
};

class MG_ObstacleCourse : public MiniGame {
public:
    enum { kBridge = 0, kSlalom = 1, kPauseTable = 2, kHoop = 3, kJump = 4, kLongJump = 5 };
    static constexpr int kPiecesToWin = 4;

    MG_ObstacleCourse(MiniGameController* controller, Area* owner);
    ~MG_ObstacleCourse() override;

    void StartGame() override;
    void EndGame() override;
    void BuildPieces() override {}
    bool Init() override;
    void PlayGameSound(int index) override;
    void RunPhase() override;
    void PhaseHandler0() override;
    void PhaseHandler1() override;
    void PhaseHandler3() override;
    void PhaseHandler4() override;
    void PhaseHandler5() override;
    void PhaseHandler6() override;
    void PhaseHandler7() override;

    // A button asks for the piece of that index.
    void SetCoursePiece(int index);
    // A piece was crossed: it leaves the course once its own update has returned.
    void CoursePieceDone(int index);
    // A piece failed or the user quit; the argument is not used.
    void FailCourse(int = 0);
    bool CourseIsClear() const { return mCurrentPiece == nullptr; }
    std::vector<XRect> LooseThingsToReach() const override;

    Sprite_ObstacleCourseSelector* GetSelector() const { return mSelector; }
    Sprite_Monkey* GetMonkey() const { return mMonkey; }
    CoursePiece* GetCurrentPiece() const { return mCurrentPiece; }
    int GetPiecesDone() const { return mPiecesDone; }
    bool GetIntroDone() const { return mIntroDone; }

private:
    static constexpr int kSounds[6] = {31, 33, 10, 40, 32, 2};
    enum : int { kSoundAwake = 0, kSoundCrossed = 1, kSoundLost = 3, kSoundWon = 4 };

    bool MonkeyIdle() const;
    void DropFinishedPiece();

    Sprite_ObstacleCourseSelector* mSelector = nullptr;
    Sprite_Monkey* mMonkey = nullptr;
    CoursePiece* mCurrentPiece = nullptr;
    // A crossed piece waits here until the phase after its report.
    CoursePiece* mFinishedPiece = nullptr;
    bool mIntroSoundPlayed = false;
    bool mIntroDone = false;
    bool mStepStarted = false;
    int32_t mPiecesDone = 0;
};
