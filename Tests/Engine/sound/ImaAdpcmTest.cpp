#include "Engine/sound/ImaAdpcm.h"

#include "Support/ImaAdpcmEncoder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

std::vector<int16_t> TestSignal(size_t frames, int channels)
{
    // A sweep with loud steps and full-scale peaks, so the step index travels its whole range.
    std::vector<int16_t> s;
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            double v = 20000 * std::sin(i * (0.01 + 0.0005 * i / 64.0) + c);
            if ((i / 300) % 4 == 1) v = (i % 2) ? 32767 : -32768;
            s.push_back(int16_t(std::lround(std::clamp(v, -32768.0, 32767.0))));
        }
    return s;
}

} // namespace

TEST(ImaAdpcm, DecodesWhatTheEncoderReconstructs)
{
    struct Case {
        int channels;
        int blockAlign;
        size_t frames;
    };
    // Whole blocks, a short last block, one block only, two channels with a short last block.
    for (Case c : {Case{1, 256, 505 * 4}, Case{1, 256, 505 * 3 + 101}, Case{1, 36, 65}, Case{2, 72, 65 * 5 + 17},
                   Case{2, 2048, 2041 * 2}}) {
        SCOPED_TRACE(testing::Message() << c.channels << " ch, block " << c.blockAlign << ", " << c.frames);
        imatest::Encoded e = imatest::Encode(TestSignal(c.frames, c.channels), c.channels, c.blockAlign);
        ASSERT_EQ(e.decoded.size(), c.frames * c.channels);
        ImaAdpcmLayout layout{uint16_t(c.channels), uint16_t(c.blockAlign), 0};
        std::vector<int16_t> out;
        ASSERT_TRUE(ImaAdpcmDecode(layout, e.bytes.data(), e.bytes.size(), out));
        ASSERT_EQ(out, e.decoded);
    }
}

TEST(ImaAdpcm, KnownNibblesByHand)
{
    // Predictor 100, step index 0 (step 7). Nibble 7: +7+3+1+0 = 11 -> 111, index 8 (step 16).
    // Nibble 0xC: -(16+2) = -18 -> 93, index 10 (step 19). Nibble 0: +2 -> 95, index 9.
    const uint8_t block[] = {100, 0, 0, 0, 0xC7, 0x00, 0, 0};
    ImaAdpcmLayout layout{1, 8, 4};
    std::vector<int16_t> out;
    ASSERT_TRUE(ImaAdpcmDecode(layout, block, sizeof block, out));
    EXPECT_EQ(out, (std::vector<int16_t>{100, 111, 93, 95}));
}

TEST(ImaAdpcm, LayoutsAndCorruptHeaders)
{
    struct Case {
        ImaAdpcmLayout layout;
        bool ok;
        uint16_t samplesPerBlock;
    };
    for (Case c : {Case{{1, 256, 0}, true, 505}, Case{{2, 2048, 0}, true, 2041}, Case{{1, 256, 505}, true, 505},
                   Case{{1, 256, 100}, true, 100}, Case{{1, 256, 506}, false, 0}, Case{{2, 8, 0}, false, 0},
                   Case{{1, 4, 0}, false, 0}, Case{{0, 256, 0}, false, 0}, Case{{3, 256, 0}, false, 0},
                   Case{{2, 12, 0}, false, 0}}) {
        ImaAdpcmLayout l = c.layout;
        EXPECT_EQ(ImaAdpcmCheckLayout(l), c.ok) << l.channels << " " << c.layout.blockAlign;
        if (c.ok) {
            EXPECT_EQ(l.samplesPerBlock, c.samplesPerBlock);
        }
    }

    // A step index beyond the table is corruption, not something to read past the table with.
    uint8_t block[16] = {0, 0, 89, 0};
    std::vector<int16_t> out;
    EXPECT_FALSE(ImaAdpcmDecode({1, 16, 0}, block, sizeof block, out));
    // A tail too short for its header holds nothing.
    block[2] = 0;
    out.clear();
    ASSERT_TRUE(ImaAdpcmDecode({1, 8, 0}, block, 11, out));
    EXPECT_EQ(out.size(), 9u);
}
