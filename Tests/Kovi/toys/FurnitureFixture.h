// A hand world with a content root for furniture tests: multi-frame art written by hand into the root, toys
// that fit baskets and cabinets, and sprites that record the sounds of their own lists.
#pragma once
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Kovi/toys/ToySprite.h"
#include "Kovi/world/HandWorld.h"
#include "Support/SprTestSupport.h"

#include <string>
#include <vector>

namespace furnituretest {

// One group of the art: its name and its one frame's place and size.
struct Group {
    std::string name;
    int left, top, width, height;
    int frames = 1;
};

// A small toy a basket, the case and a cabinet take.
class SmallToy : public ToySprite {
public:
    SmallToy()
    {
        mBaskable = true;
        mCaseable = true;
        mPCanable = true;
    }
};

template <class T>
class Recording : public T {
public:
    DxSHandle PlaySoundIndex(int index, bool, int, int, int) const override
    {
        sounds.push_back(index);
        return DxSHandle();
    }
    mutable std::vector<int> sounds;
};

class FurnitureTest : public worldtest::HandWorldTest {
protected:
    // Writes "\Art\NAME.spr" with the groups, each frame its own colour, and answers its system path.
    std::string WriteArt(const std::string& name, const std::vector<Group>& groups)
    {
        std::vector<sprtest::GroupSpec> specs;
        uint8_t colour = 20;
        for (const Group& g : groups) {
            sprtest::GroupSpec spec{g.name, 8, {}};
            for (int f = 0; f < g.frames; ++f)
                spec.frames.push_back(sprtest::Literal(int16_t(g.left), int16_t(g.top), uint16_t(g.width),
                                                       uint16_t(g.height), colour++));
            specs.push_back(spec);
        }
        const std::vector<uint8_t> bytes = sprtest::Build(specs);
        testfiles::WriteFile(m_root / "Art" / (name + ".spr"), std::string(bytes.begin(), bytes.end()));
        return "\\Art\\" + name + ".spr";
    }
    Kovi5Filmstrip* LoadArt(const std::string& path)
    {
        auto* art = new Kovi5Filmstrip(nullptr);
        EXPECT_TRUE(art->LoadFilmstrip(path.c_str()));
        art->JumpCut(0);
        return art;
    }
    // Events of one kind seen since the test began.
    int Events(int event) const { return Count(event); }

    sprtest::ContentRoot m_root;
};

} // namespace furnituretest
