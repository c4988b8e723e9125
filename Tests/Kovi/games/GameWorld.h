// A small world for the mini-game tests: a scene with a game that records the prizes it is asked to make, pets
// of no breed with records of their own, and the shell's mouse state set by hand. Without art every piece is
// idle at once, so a game's phases follow its input alone.
#pragma once
#include "../world/WorldFixture.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/games/MiniGameController.h"
#include "Kovi/shell/KoviApp.h"
#include "Support/TestBreed.h"

#include <memory>
#include <string>
#include <vector>

namespace gametest {

class GameScene : public worldtest::TestArea {
public:
    using TestArea::TestArea;
    void SetGame(int type)
    {
        mMiniGameEnabled = true;
        mMiniGameKind = type;
    }
    ToySprite* InitFillToyz(const char* name, int, const XPoint& where) override
    {
        prizes.push_back(name);
        prizeAt.push_back(where);
        return nullptr;
    }
    std::vector<std::string> prizes;
    std::vector<XPoint> prizeAt;
};

class GamePet : public TestBreed<> {
public:
    GamePet() { SetKoviInfo(&record); }
    KoviInfo record;
};

class GameWorldTest : public worldtest::WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        m_scene = std::make_unique<GameScene>("Field");
        g_Oberon.AddArea(*m_scene);
        m_scene->InitHost(eOpenAll, false, 0);
        g_KoviApp.mInFrame = true;
    }
    void TearDown() override
    {
        if (m_scene->GetMiniGame()) m_scene->GetMiniGame()->DeleteMiniGame();
        m_pets.clear();
        g_Oberon.RemoveArea(*m_scene);
        m_scene.reset();
        g_KoviApp.mCommandList.Clear();
        g_KoviApp.mInFrame = false;
        MiniGame::s_SoundsLoaded = false;
        WorldTest::TearDown();
    }
    // Makes the scene current with a game of that type.
    void EnterWithGame(int type)
    {
        m_scene->SetGame(type);
        g_Oberon.SetNextArea(m_scene->GetName());
        g_Oberon.RunTransitions();
    }
    GamePet& AddPet(const char* name = "Rex")
    {
        m_pets.push_back(std::make_unique<GamePet>());
        GamePet& pet = *m_pets.back();
        std::snprintf(pet.GetLoadInfo().name, sizeof pet.GetLoadInfo().name, "%s", name);
        pet.SetSessionID(int16_t(700 + m_pets.size()));
        pet.SetDrawRect(XRect(0, 0, 40, 30));
        g_Oberon.AddVrel(pet);
        g_Oberon.MoveVrelToHere(pet, -1);
        return pet;
    }
    void Mouse(XPoint at, bool downNow, bool downBefore)
    {
        CShlGlobals& g = *Get_ShlGlobals();
        g.mCursorHistory[0] = at;
        g.mLeftButtonHistory[0] = downNow;
        g.mLeftButtonHistory[1] = downBefore;
    }
    MiniGameController& Controller() { return *m_scene->GetMiniGame(); }
    // Runs frames of the scene's game until `done` or the limit; answers whether done came true.
    template <class Done>
    bool RunUntil(Done done, int limit = 200)
    {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Controller().RunGame();
        }
        return done();
    }

    std::unique_ptr<GameScene> m_scene;
    std::vector<std::unique_ptr<GamePet>> m_pets;
};

} // namespace gametest
