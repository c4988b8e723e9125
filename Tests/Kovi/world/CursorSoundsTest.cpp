// The hand's sound list ships with our content: every sound number the hand plays names a sound of ours.
#include "Engine/files/XMemory.h"
#include "Engine/sound/Wave.h"
#include "Engine/sound/XSound.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(CursorSounds, EverySoundTheHandPlaysIsInItsListAndIsAWaveOfOurs)
{
    const fs::path root = KOVI_BUILD_ROOT;
    const fs::path path = root / "Art/Sprites/Toyz/Curs/Sounds_Cursor.txt";
    ASSERT_TRUE(fs::exists(path)) << path;
    XMemory list;
    const std::vector<uint8_t> text = testfiles::ReadFile(path);
    list.XAllocate(long(text.size()), 0);
    std::copy(text.begin(), text.end(), static_cast<uint8_t*>(list.XLock()));
    list.XUnlock();
    char folder[XSound::kPathSize];
    const int32_t count = XSound::ParseSoundList(list, "Sounds_Cursor.txt", false, folder);
    // The double clicks play 2 to 4, the trick gestures 5 to 9, the hand's animations 10 to 17.
    ASSERT_GE(count, 18);
    for (int32_t i = 2; i < 18; ++i) {
        SCOPED_TRACE(i);
        const std::string name = XSound::MakeSoundName(list, folder, count, i);
        ASSERT_EQ(name.rfind("\\Art\\Sounds\\", 0), 0u) << name;
        const std::string file = name.substr(std::strlen("\\Art\\Sounds\\"));
        const std::vector<uint8_t> bytes = testfiles::ReadFile(root / "Art/Sounds" / file);
        CWave wave;
        EXPECT_TRUE(wave.Create(file.c_str(), bytes.data(), uint32_t(bytes.size())));
    }
}

} // namespace
