// A small world for stage-object and host tests: shell globals whose start-up has completed, a settings store
// and keys folder of their own, a seeded generator, and areas registered with the world manager that are taken
// out again (with every sprite still registered) when the test ends.
#pragma once
#include "Engine/files/CDataFile.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Oberon.h"
#include "Kovi/world/VrelSprite.h"
#include "Platform/Random.h"
#include "Platform/SettingsStore.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace worldtest {

// An area that records the holes it is asked to make and reports a chosen ground.
class TestArea : public Area {
public:
    explicit TestArea(const char* name) : Area(name) {}
    void RealInitArea() override {}
    void AdjustNormalOrigin() const override {}
    Sprite_Hole* MakeHoleHere(const XPoint& p) const override
    {
        holes.push_back(p);
        return nullptr;
    }
    int GetSurfaceAdjAt(const XPoint&) const override { return surface; }

    mutable std::vector<XPoint> holes;
    int surface = 3;
};

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_store = std::make_unique<platform::SettingsStore>(m_temp / "settings");
        CDataFile::SetStore(m_store.get());
        CDataFile::SetKeysFolder(m_temp / "Keys");
        NewGlobals();
        Get_ShlGlobals()->mStartupComplete = true;
        platform::GlobalRandom().Seed(1234);
    }
    void TearDown() override
    {
        VrelSprite::SetFoleySink(nullptr);
        VrelSprite::s_CursorSprite = nullptr;
        VrelSprite::s_UserGrab = nullptr;
        VrelSprite::s_UserStop = nullptr;
        KoviInfo::s_AdoptedPetLoadInfo.Free();
        for (auto& area : m_areas) g_Oberon.RemoveArea(*area);
        m_sprites.clear();
        m_areas.clear();
        Host::RetryFailedSaves();
        DeleteGlobals();
        CDataFile::SetStore(nullptr);
        CDataFile::SetKeysFolder({});
    }

    // A registered area, made current when asked.
    TestArea& MakeArea(const char* name, bool current = false)
    {
        m_areas.push_back(std::make_unique<TestArea>(name));
        TestArea& area = *m_areas.back();
        g_Oberon.AddArea(area);
        area.InitHost(eOpenAll, false, 0);
        if (current) {
            g_Oberon.SetNextArea(name);
            g_Oberon.RunTransitions();
        }
        return area;
    }

    // A sprite the test owns (deleted before the areas), of item `name` with that session ID.
    template <class T = VrelSprite>
    T& MakeSprite(const char* name = "Thing", int16_t id = -1, const XRect& rect = XRect(0, 0, 10, 10))
    {
        auto sprite = std::make_unique<T>();
        T& s = *sprite;
        std::strncpy(s.GetLoadInfo().name, name, sizeof s.GetLoadInfo().name - 1);
        s.SetSessionID(id);
        s.SetDrawRect(rect);
        m_sprites.push_back(std::move(sprite));
        return s;
    }

    std::vector<uint8_t> Stored(const std::string& key)
    {
        platform::SettingValue value;
        if (m_store->QueryValue(g_DataFile.GetFullKey(), key, value) != platform::SettingsStatus::kOk) return {};
        return value.bytes;
    }
    bool Has(const std::string& key)
    {
        platform::SettingValue value;
        return m_store->QueryValue(g_DataFile.GetFullKey(), key, value) == platform::SettingsStatus::kOk;
    }

    testfiles::TempFolder m_temp;
    std::unique_ptr<platform::SettingsStore> m_store;
    std::vector<std::unique_ptr<TestArea>> m_areas;
    std::vector<std::unique_ptr<VrelSprite>> m_sprites;
};

} // namespace worldtest
