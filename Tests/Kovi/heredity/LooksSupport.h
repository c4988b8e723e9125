// Shared by the looks tests: a content root with our default breeds and the test cat Bramble (a second cat body
// of ours, long-legged, blue-grey and spotted), the built palette, and phenotypes built part by part.
#pragma once
#include "Engine/core/XApex.h"
#include "Kovi/heredity/XPhenotype.h"
#include "Model/description/Zavev.h"
#include "Platform/PathResolver.h"
#include "Platform/Random.h"
#include "Support/RenderTestSupport.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>

namespace looks_test {

inline constexpr const char* kTansy = "\\KviFiles\\Cat\\Tansy\\Tansy.lnz";
inline constexpr const char* kBramble = "\\KviFiles\\Cat\\Bramble\\Bramble.lnz";
inline constexpr const char* kDapple = "\\KviFiles\\Dog\\Dapple\\Dapple.lnz";
// The ancestor traits, in trait order.
inline constexpr int kAncestorTraits[] = {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 21, 22};

class LooksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        rendertest::LoadBuiltPalette();
        const fs::path content = mTemp.Path() / "content";
        fs::create_directories(content);
        fs::copy(fs::path(KOVI_BUILD_ROOT) / "KviFiles", content / "KviFiles", fs::copy_options::recursive);
        fs::copy(fs::path(KOVI_TEST_FIXTURES) / "Kovi/heredity/fixtures/Bramble", content / "KviFiles/Cat/Bramble");
        platform::PathResolver& resolver = platform::ThePathResolver();
        mSavedContent = resolver.ContentRoot();
        mSavedUser = resolver.UserRoot();
        resolver.SetRoots(content, mTemp.Path() / "user");
        platform::GlobalRandom().Seed(1);
        XApex::theirError = kErrNone;
    }
    void TearDown() override { platform::ThePathResolver().SetRoots(mSavedContent, mSavedUser); }

    // Writes a file under the content root by its program path.
    void Put(const std::string& programPath, const std::string& text)
    {
        std::string relative = programPath;
        for (char& c : relative)
            if (c == '\\') c = '/';
        mTemp.Write(std::filesystem::path("content") / relative.substr(1), text);
    }

    // A phenotype over Tansy (ancestor 0) and Bramble (ancestor 1): every part from `base`, the listed ones from
    // the other; numbers as the primary's body shows them, spots taken whole.
    static XPhenotype Phenotype(int base, std::initializer_list<int> fromOther, uint32_t tansySeed = 5,
                                uint32_t brambleSeed = 6)
    {
        XPhenotype p;
        p.AppendAncestor(kTansy, tansySeed, nullptr);
        p.AppendAncestor(kBramble, brambleSeed, nullptr);
        for (int trait : kAncestorTraits) p.traits[trait] = base;
        for (int trait : fromOther) p.traits[trait] = 1 - base;
        const Zavev& own = p.GetAncestorList()[base];
        for (int trait = 12; trait <= 24; ++trait)
            if (!XPhenotype::IsAncestorTrait(trait)) p.SetTrait(trait, XPhenotype::GetTraitValueFromLnz(trait, own));
        p.SetTrait(kTraitMarkingFactor, 100);
        p.SetTrait(kTraitSpotFactor, 100);
        p.SetTrait(kTraitSize, own.mDefaultScales[0]);
        p.spotSeed = 11;
        return p;
    }

    TempFolder mTemp;
    std::filesystem::path mSavedContent, mSavedUser;
};

} // namespace looks_test
