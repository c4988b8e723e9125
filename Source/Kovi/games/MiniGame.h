// A mini-game: a stage object that an area's controller starts, which builds its own pieces, advances a phase
// machine once a frame, plays its sounds from one list shared by all games and, when the user and the pet win,
// brings a prize toy up in a puff of smoke. Each game adds its results to the playing pet's record.
#pragma once
#include "Engine/core/XStruct.h"
#include "Engine/sound/XSound.h"
#include "Kovi/world/VrelSprite.h"

#include <cstdint>
#include <vector>

class Area;
class MiniGameController;
class PetSprite;
class Sprite_Toy_PuffofSmoke;

enum MiniGameType : int32_t {
    eMiniGameNone = 0,
    eMiniGameObstacleCourse = 1,
    eMiniGameMemory = 3,
    eMiniGameScarab = 4,
    eMiniGameTicTacToe = 5,
    eMiniGameRockPaperScissors = 7,
};

// The (won, played) pairs of the pet's record, in its order.
enum MiniGameResult : int {
    eResultObstacleCourse = 0,
    eResultMemory = 1,
    eResultRockPaperScissors = 2,
    eResultTicTacToe = 3,
    eResultScarab = 4,
};

class MiniGame : public VrelSprite {
public:
    static constexpr uint16_t kClassID = 209;
    static constexpr const char* kSoundList = "\\Art\\Sprites\\MiniGames\\Sounds_MiniGame.txt";
    // Where the prize comes up.
    static constexpr int kPrizeX = 500, kPrizeY = 550;
    static constexpr int kPrizeSound = 42;

    explicit MiniGame(MiniGameController* controller);
    ~MiniGame() override;
    MiniGame(const MiniGame&) = delete;
    MiniGame& operator=(const MiniGame&) = delete;

    uint16_t GetClassID() const override { return kClassID; }
    // Every sound a game plays is an entry of the shared list.
    DxSHandle PlaySoundIndex(int index, bool loop, int volume, int pan, int frequency) const override;

    // The operations this class adds, in slot order.
    virtual void PhaseHandler0() {}
    virtual void PhaseHandler1() {}
    virtual void PhaseHandler2() {}
    virtual void PhaseHandler3() {}
    virtual void PhaseHandler4() {}
    virtual void PhaseHandler5() {}
    virtual void PhaseHandler6() {}
    virtual void PhaseHandler7() {}
    // The base runs this one for phase 10.
    virtual void PhaseHandler8() {}
    virtual void PhaseHandler9() {}
    // Game sounds 0 to 5; any other index plays nothing.
    virtual void PlayGameSound(int index);
    virtual bool LoadSounds();
    virtual void DoPuffOfSmoke();
    virtual bool Init();
    virtual bool GetGameFinished() const { return mFinished; }
    virtual bool GetGameStarted() const { return mStarted; }
    virtual void StartGame() = 0;
    virtual void EndGame() = 0;
    virtual void BuildPieces() = 0;
    virtual void RunPhase();

    int32_t GetPhase() const { return mPhase; }
    void SetPhase(int32_t phase) { mPhase = phase; }
    Area* GetOwningArea() const { return mArea; }
    MiniGameController* GetController() const { return mController; }
    const tlvector<const char*>& GetPrizeList() const { return mPrizes; }
    Sprite_Toy_PuffofSmoke* GetPuff() const { return mPuff; }
    bool GetPrizeGiven() const { return mPrizeGiven; }

    // The shared sound list and whether it loaded.
    static XSound& SharedSounds();
    static bool s_SoundsLoaded;
    // The pets of the current scene: the count, and the first one (null when none).
    static int CountPets(PetSprite** first = nullptr);
    // Adds a played game, and a won one when `won`, to the first pet's pair `result`; nothing without a pet.
    static void AddResult(MiniGameResult result, bool won);
    // True when the puff is idle or no prize was given.
    bool PuffDoneOrNoPrize() const;
    // A game that cannot go on because the scene holds `pets` pets, not one, says so: once a game, so that a
    // piece that reports every frame does not repeat it.
    void SayOnePetWanted(int pets);
    bool GetSaidOnePetWanted() const { return mSaidOnePetWanted; }
    // A game that can end with nobody winning says so as it ends.
    virtual bool GetEndedInADraw() const { return false; }
    // What of the game the scene still shows once it is over (slabs in its floor): the case does not go back
    // over them.
    virtual std::vector<XRect> PlacesLeftInTheScene() const { return {}; }
    // What of the game the user takes in hand and the pet can carry or bump about (the course's hoop) while it
    // lies loose: the case steps aside from it, as from the pet.
    virtual std::vector<XRect> LooseThingsToReach() const { return {}; }

protected:
    // The two board games' end: finished, the area's game sprite shown again, and the game handed back to its
    // controller (which deletes it once this frame's phase is over).
    void EndAndShowStartSprite();
    // The piece's sound number for game sound `index` of a six-entry table; -1 outside 0 to 5.
    static int GameSoundNumber(const int (&table)[6], int index) { return index >= 0 && index < 6 ? table[index] : -1; }

    MiniGameController* mController = nullptr;
    Area* mArea = nullptr;
    bool mFinished = false;
    bool mStarted = false;
    int32_t mPhase = 0;
    tlvector<const char*> mPrizes;
    Sprite_Toy_PuffofSmoke* mPuff = nullptr;
    bool mPrizeGiven = false;
    bool mSaidOnePetWanted = false;
};

// The scene's start spot for its game: a prop that starts the game when clicked with one pet out, hidden while
// the game runs; the game shows it again when it ends.
class Sprite_MiniGameStart : public VrelSprite {
public:
    Sprite_MiniGameStart();
    uint16_t GetClassID() const override { return MiniGame::kClassID; }
    virtual void SetVisible(bool on);
    bool GetVisible() const { return mVisible; }
    void RunClicks() override;
    void Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e) override;
    // On the stage of `area` at `spot`, drawn from `file`'s group `group` when the art has it.
    void InitStart(Area& area, const XRect& spot, const char* file, const char* group);

    // The current scene's start sprite, or null.
    static Sprite_MiniGameStart* Find(Area* area);

private:
    bool mVisible = true;
};
