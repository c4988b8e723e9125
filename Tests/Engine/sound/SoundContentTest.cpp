// Our own sounds: the content tool writes the same bytes every time, each file reads back as a sound of the
// length meant, and the default content root holds them loose and in its sound pack, with the shared list naming
// a foley sound for each entry the stage objects play.
#include "Engine/files/LoadedModule.h"
#include "Engine/files/XMemory.h"
#include "Engine/sound/Wave.h"
#include "Engine/sound/XSound.h"
#include "Platform/Module.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Expected {
    const char* name;
    uint32_t ms;
    uint16_t tag; // as stored
};

const Expected kSounds[] = {
    {"squeak", 140, kWaveFormatPcm}, {"thump", 200, kWaveFormatPcm},      {"chime", 900, kWaveFormatImaAdpcm},
    {"yip", 90, kWaveFormatPcm},     {"rustle", 350, kWaveFormatImaAdpcm},
};

uint16_t StoredTag(const std::vector<uint8_t>& image) { return uint16_t(image.at(20) | image.at(21) << 8); }

} // namespace

TEST(SoundContent, ToolWritesTheSameAudibleSoundsEveryRun)
{
    testfiles::TempFolder temp;
    ASSERT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "sounds", (temp / "a").string()}), 0);
    ASSERT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "sounds", (temp / "b").string()}), 0);
    for (const Expected& e : kSounds) {
        SCOPED_TRACE(e.name);
        const std::string file = std::string(e.name) + ".wav";
        const std::vector<uint8_t> image = testfiles::ReadFile(temp / "a" / file);
        EXPECT_EQ(image, testfiles::ReadFile(temp / "b" / file));
        EXPECT_EQ(StoredTag(image), e.tag);

        CWave wave;
        ASSERT_TRUE(wave.Create(e.name, image.data(), uint32_t(image.size())));
        const WaveFormat& f = wave.GetFormat();
        double peak = 0, energy = 0;
        const size_t n = wave.GetDataSize() / (f.wBitsPerSample / 8);
        // Every sample the recipe made and nothing after it, compressed or not.
        EXPECT_EQ(n, size_t(uint64_t(e.ms) * f.nSamplesPerSec / 1000));
        for (size_t i = 0; i < n; ++i) {
            const double s = f.wBitsPerSample == 16
                                 ? int16_t(uint16_t(wave.GetData()[2 * i] | wave.GetData()[2 * i + 1] << 8)) / 32768.0
                                 : (wave.GetData()[i] - 128) / 128.0;
            peak = std::max(peak, std::fabs(s));
            energy += s * s;
        }
        EXPECT_GT(peak, 0.2) << "too quiet to hear";
        EXPECT_LT(peak, 0.99) << "clipped";
        EXPECT_GT(std::sqrt(energy / double(n)), 0.02);
    }
    // The foley sounds too, every one.
    size_t files = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(temp / "a")) {
        ++files;
        EXPECT_EQ(testfiles::ReadFile(entry.path()), testfiles::ReadFile(temp / "b" / entry.path().filename()))
            << entry.path().filename();
    }
    EXPECT_EQ(files, std::size(kSounds) + 86);
    EXPECT_NE(testfiles::RunProgram({KOVI_CONTENT_TOOL, "sounds"}), 0);
}

TEST(SoundContent, SharedListNamesAFoleySoundForEveryEntryLooseAndInTheSoundPack)
{
    const fs::path root = KOVI_BUILD_ROOT;
    XMemory list;
    const std::vector<uint8_t> text = testfiles::ReadFile(root / "Art/AutoBuild/Sounds_Global.txt");
    list.XAllocate(long(text.size()), 0);
    std::copy(text.begin(), text.end(), static_cast<uint8_t*>(list.XLock()));
    list.XUnlock();
    char folder[XSound::kPathSize];
    const int32_t count = XSound::ParseSoundList(list, "Sounds_Global.txt", false, folder);
    // Entries 0 to 85 are the ones the stage objects' foley and surface sounds play.
    ASSERT_EQ(count, 86);
    EXPECT_STREQ(folder, "\\Art\\Sounds");

    HINSTANCE pack =
        LoadedModule::LoadData(platform::ModuleFolders({root / "Resource"}), root / "Resource" / "Kovi 5 Snd.pack");
    ASSERT_NE(pack, nullptr);
    std::set<std::string> kinds;
    for (int32_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        const std::string name = XSound::MakeSoundName(list, folder, count, i);
        ASSERT_EQ(name.rfind("\\Art\\Sounds\\", 0), 0u) << name;
        const std::string file = name.substr(std::strlen("\\Art\\Sounds\\"));
        kinds.insert(file.substr(0, file.rfind('_')));
        const std::vector<uint8_t> loose = testfiles::ReadFile(root / "Art/Sounds" / file);
        CWave wave;
        EXPECT_TRUE(wave.Create(file.c_str(), loose.data(), uint32_t(loose.size())));
        auto packed = pack->FindResource(file.substr(0, file.size() - 4), "WAV");
        ASSERT_TRUE(packed.has_value());
        EXPECT_EQ(std::vector<uint8_t>(packed->begin(), packed->end()), loose);
    }
    // One kind for each group the foley sounds choose among.
    EXPECT_EQ(kinds.size(), 22u);
    // The base sounds the toys' own lists name are in the pack as well.
    for (const Expected& e : kSounds) EXPECT_TRUE(pack->FindResource(e.name, "WAV").has_value()) << e.name;
    LoadedModule::Free(pack);
}
