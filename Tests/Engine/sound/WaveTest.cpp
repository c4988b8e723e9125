/*
 * Builds WAV images in memory and checks what CWave makes of them: format, sample bytes, length
 * and name. The wavetest helpers assemble the RIFF chunks, Load hands the image to Create, and the
 * tests read the result back through the getters. PCM must come out byte for byte, while IMA ADPCM
 * must come out as 16-bit mono at 22050 Hz, matching the decoded samples the test encoder reports.
 * Further tests feed in damaged images that must be refused and flawed ones that must be repaired.
 * The last test works with real files, then frees the source of two copies.
 */
#include "Engine/sound/Wave.h"

#include "Support/ImaAdpcmEncoder.h"
#include "Support/WaveImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace wavetest;

namespace {

// Callers often pass a temporary image that dies with the statement and read the wave afterwards,
// so these tests rely on the wave not pointing into the caller's buffer.
bool Load(CWave& w, const std::vector<uint8_t>& image)
{
    return w.Create("test.wav", image.data(), uint32_t(image.size()));
}

std::vector<uint8_t> WaveBytes(const CWave& w) { return {w.GetData(), w.GetData() + w.GetDataSize()}; }

// Neighbouring samples differ, so a shifted or dropped sample shows up in a comparison. With the
// defaults the values fit 16 bits up to 5110 samples: the last is -3000 + 7 * 5109 = 32763.
std::vector<int16_t> Ramp(size_t n, int from = -3000, int by = 7)
{
    std::vector<int16_t> s(n);
    for (size_t i = 0; i < n; ++i) s[i] = int16_t(from + by * int(i));
    return s;
}

struct WaveTempDir {
    std::filesystem::path path;
    WaveTempDir()
    {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/kovi-wave-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~WaveTempDir() { std::filesystem::remove_all(path); }
    std::string Write(const char* name, const std::vector<uint8_t>& bytes)
    {
        auto p = path / name;
        // The stream is a temporary that closes at the end of this statement, so the bytes are on
        // disk before the path is returned.
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return p.string();
    }
};

} // namespace

TEST(Wave, PcmKeepsItsOwnFormatInAnyChunkOrder)
{
    const std::vector<uint8_t> samples = Samples16(Ramp(300));
    Chunk odd{"junk", {1, 2, 3}}; // odd size: one pad byte follows
    struct Case {
        const char* what;
        std::vector<Chunk> chunks;
    };
    for (const Case& c : {Case{"usual order", {PcmFmt(2, 11025, 16), DataChunk(samples)}},
                          Case{"data first", {DataChunk(samples), PcmFmt(2, 11025, 16)}},
                          Case{"odd chunk between", {PcmFmt(2, 11025, 16), odd, DataChunk(samples)}}}) {
        SCOPED_TRACE(c.what);
        CWave w;
        ASSERT_TRUE(Load(w, Riff(c.chunks)));
        EXPECT_EQ(w.GetFormat().wFormatTag, kWaveFormatPcm);
        EXPECT_EQ(w.GetFormat().nChannels, 2);
        EXPECT_EQ(w.GetFormat().nSamplesPerSec, 11025u);
        EXPECT_EQ(w.GetFormat().nBlockAlign, 4);
        EXPECT_EQ(WaveBytes(w), samples);
        // 300 samples of 16 bits are 600 bytes, and the length is worked out from bytes: 600 *
        // 1000 / 11025 truncates to 54.
        EXPECT_EQ(w.GetLength(), 600u * 1000 / 11025);
        EXPECT_STREQ(w.GetName(), "test.wav");
    }
}

TEST(Wave, ImaAdpcmBecomesMono22050PcmOfExactlyTheConvertedSamples)
{
    // Mono at the program's rate: the samples come through untouched.
    std::vector<int16_t> signal(505 * 2 + 101);
    for (size_t i = 0; i < signal.size(); ++i) signal[i] = int16_t(12000 * std::sin(i * 0.05));
    imatest::Encoded e = imatest::Encode(signal, 1, 256);
    std::vector<uint8_t> spb;
    // A mono block of 256 bytes has a 4-byte header that carries one sample, then 252 bytes of two
    // samples each: 1 + 504 = 505. The signal therefore fills two blocks and puts 101 samples in a
    // third.
    Put16(spb, 505);
    CWave w;
    ASSERT_TRUE(Load(w, Riff({FmtChunk(kWaveFormatImaAdpcm, 1, 22050, 4, 256, spb), DataChunk(e.bytes)})));
    EXPECT_EQ(w.GetFormat().wFormatTag, kWaveFormatPcm);
    EXPECT_EQ(w.GetFormat().nChannels, 1);
    EXPECT_EQ(w.GetFormat().nSamplesPerSec, 22050u);
    EXPECT_EQ(w.GetFormat().wBitsPerSample, 16);
    EXPECT_EQ(w.GetFormat().nBlockAlign, 2);
    EXPECT_TRUE(w.GetFormatExtra().empty());
    // The last block is short: the data is what was decoded, not an estimate of a full block.
    EXPECT_EQ(WaveBytes(w), Samples16(e.decoded));

    // Stereo at half the rate: mixed down and stretched to twice the frames.
    std::vector<int16_t> stereo(2 * (65 * 4 + 1));
    // A stereo block of 72 bytes holds 65 frames: one in its 8 header bytes and 64 in the rest.
    // The 261 frames make four full blocks and a fifth with a single frame. The constant levels
    // average to (8000 - 2000) / 2 = 3000.
    for (size_t i = 0; i < stereo.size(); i += 2) {
        stereo[i] = 8000;
        stereo[i + 1] = -2000;
    }
    imatest::Encoded s = imatest::Encode(stereo, 2, 72);
    ASSERT_TRUE(Load(w, Riff({FmtChunk(kWaveFormatImaAdpcm, 2, 11025, 4, 72, {}, true), DataChunk(s.bytes)})));
    EXPECT_EQ(w.GetFormat().nChannels, 1);
    EXPECT_EQ(w.GetFormat().nSamplesPerSec, 22050u);
    const size_t frames = s.decoded.size() / 2;
    // Each source frame becomes two mono samples of two bytes, because 22050 is twice 11025.
    ASSERT_EQ(w.GetDataSize(), frames * 2 * 2);
    const auto* pcm = reinterpret_cast<const int16_t*>(w.GetData());
    EXPECT_EQ(pcm[0], (s.decoded[0] + s.decoded[1]) / 2);
    // The codec is lossy, so the final sample is checked against the mixed level of 3000 with some
    // room.
    EXPECT_NEAR(pcm[w.GetDataSize() / 2 - 1], 3000, 200);
}

TEST(Wave, ImaAdpcmEndsAtTheSampleCountOfItsFactChunk)
{
    // Written as our content tool writes it: the last block padded to its full size, the true length in "fact".
    std::vector<int16_t> signal(505 + 101);
    for (size_t i = 0; i < signal.size(); ++i) signal[i] = int16_t(9000 * std::sin(i * 0.07));
    imatest::Encoded e = imatest::Encode(signal, 1, 256);
    std::vector<uint8_t> padded = e.bytes;
    // The zero padding decodes to samples as well: two full blocks give 1010, which is 404 more
    // than the 606 in the signal. The fact count is what cuts them off.
    padded.resize(2 * 256, 0);
    std::vector<uint8_t> spb;
    Put16(spb, 505);
    const Chunk fmt = FmtChunk(kWaveFormatImaAdpcm, 1, 22050, 4, 256, spb);
    auto fact = [](uint32_t n) {
        Chunk c{"fact", {}};
        Put32(c.body, n);
        return c;
    };
    CWave w;
    ASSERT_TRUE(Load(w, Riff({fmt, fact(uint32_t(signal.size())), DataChunk(padded)})));
    EXPECT_EQ(WaveBytes(w), Samples16(e.decoded));
    EXPECT_EQ(w.GetLength(), signal.size() * 2 * 1000 / 22050); // of the bytes, as for every wave

    // A count beyond the data, or none at all, keeps every decoded sample.
    for (const std::vector<Chunk>& chunks : {std::vector<Chunk>{fmt, fact(100000), DataChunk(padded)},
                                             std::vector<Chunk>{fmt, fact(0), DataChunk(padded)},
                                             std::vector<Chunk>{fmt, DataChunk(padded)}}) {
        ASSERT_TRUE(Load(w, Riff(chunks)));
        EXPECT_EQ(w.GetDataSize(), 2u * 505 * 2);
    }

    // Stereo at half the rate: the count is of frames before mixing and stretching.
    std::vector<int16_t> stereo(2 * (65 + 20), 4000);
    imatest::Encoded s = imatest::Encode(stereo, 2, 72);
    std::vector<uint8_t> full = s.bytes;
    full.resize(2 * 72, 0);
    ASSERT_TRUE(Load(w, Riff({FmtChunk(kWaveFormatImaAdpcm, 2, 11025, 4, 72, {}, true), fact(85), DataChunk(full)})));
    // 85 frames at half the rate become 170 mono samples, or 340 bytes. Had the count been applied
    // after the conversion, 85 samples or 170 bytes would be left.
    EXPECT_EQ(w.GetDataSize(), 85u * 2 * 2);
}

TEST(Wave, BadImagesAreRefused)
{
    const std::vector<uint8_t> data = Samples16(Ramp(16));
    std::vector<uint8_t> good = Riff({PcmFmt(1, 22050, 16), DataChunk(data)});

    auto overrun = good;
    // The data chunk comes last, so the four bytes before its body are its little-endian size.
    // Raising the lowest one turns 32 into 33.
    overrun[good.size() - data.size() - 4] += 1; // data chunk one byte longer than the file
    auto hugeChunk = good;
    // Offset 16 is the size of the first chunk, after the 12-byte RIFF header and the 4-byte chunk
    // id. Added to an offset in 32 bits it would wrap, as 20 + 0xFFFFFFFF gives 19, and so pass a
    // simple end check.
    hugeChunk[16] = 0xFF, hugeChunk[17] = 0xFF, hugeChunk[18] = 0xFF, hugeChunk[19] = 0xFF;
    auto notWave = good;
    notWave[8] = 'X';
    // Tag 1, one channel, 22050 Hz and 44100 bytes per second; the chunk stops just before the
    // block alignment.
    Chunk tiny{"fmt ", {1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0}}; // 12 bytes
    Chunk ima = FmtChunk(kWaveFormatImaAdpcm, 1, 22050, 4, 256, {0xF9, 0x01});
    ima.body[16] = 40; // claims 40 extra bytes, holds 2

    struct Case {
        const char* what;
        std::vector<uint8_t> image;
    };
    for (const Case& c : {
             // An empty vector may hand over a null pointer along with size 0. Among the later
             // cases, the 8-byte stereo IMA block has room for its two channel headers and no
             // sample data after them.
             Case{"empty", {}},
             Case{"shorter than a header", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V'}},
             Case{"not WAVE", notWave},
             Case{"chunk past the end", overrun},
             Case{"chunk size near 4 GB", hugeChunk},
             Case{"no format", Riff({DataChunk(data)})},
             Case{"format under 14 bytes", Riff({tiny, DataChunk(data)})},
             Case{"extra bytes beyond the chunk", Riff({ima, DataChunk(data)})},
             Case{"other compression", Riff({FmtChunk(2, 1, 22050, 4, 256, {0, 0}), DataChunk(data)})},
             Case{"IMA with 3 bits", Riff({FmtChunk(kWaveFormatImaAdpcm, 1, 22050, 3, 256, {}, true), DataChunk(data)})},
             Case{"IMA block too small", Riff({FmtChunk(kWaveFormatImaAdpcm, 2, 22050, 4, 8, {}, true), DataChunk(data)})},
             Case{"no channels", Riff({FmtChunk(1, 0, 22050, 16, 2), DataChunk(data)})},
             Case{"no rate", Riff({FmtChunk(1, 1, 0, 16, 2), DataChunk(data)})},
             Case{"12-bit samples", Riff({FmtChunk(1, 1, 22050, 12, 2), DataChunk(data)})},
         }) {
        CWave w;
        EXPECT_FALSE(Load(w, c.image)) << c.what;
    }
}

TEST(Wave, LenientWhereNothingIsLost)
{
    const std::vector<uint8_t> data = Samples16(Ramp(16));
    CWave w;

    // A RIFF size beyond the image is cut to the image.
    auto longRiff = Riff({PcmFmt(1, 22050, 16), DataChunk(data)});
    // Byte 7 is the top byte of the little-endian RIFF size, so the header now claims about 2 GB.
    longRiff[7] = 0x7F;
    ASSERT_TRUE(Load(w, longRiff));
    EXPECT_EQ(WaveBytes(w), data);

    // A format without data loads empty; a wrong block alignment is recomputed; a ragged last frame goes.
    ASSERT_TRUE(Load(w, Riff({PcmFmt(1, 22050, 16)})));
    EXPECT_EQ(w.GetDataSize(), 0u);
    auto ragged = data;
    // 33 bytes hold 16 whole frames of two bytes, and the odd byte is dropped.
    ragged.push_back(9);
    ASSERT_TRUE(Load(w, Riff({FmtChunk(1, 1, 22050, 16, 7), DataChunk(ragged)})));
    // One channel of 16 bits takes 2 bytes per frame whatever the header says, and the byte rate
    // follows as 22050 * 2.
    EXPECT_EQ(w.GetFormat().nBlockAlign, 2);
    EXPECT_EQ(w.GetFormat().nAvgBytesPerSec, 44100u);
    EXPECT_EQ(WaveBytes(w), data);
}

TEST(Wave, FilesNamesAndCopies)
{
    WaveTempDir dir;
    const auto image = PcmMono16(Ramp(40));
    const std::string good = dir.Write("good.wav", image);
    const std::string eleven = dir.Write("eleven.wav", std::vector<uint8_t>(image.begin(), image.begin() + 11));
    const std::string twelve = dir.Write("twelve.wav", std::vector<uint8_t>(image.begin(), image.begin() + 12));

    EXPECT_TRUE(CWave::QuickCheckValid(good.c_str()));
    // Twelve bytes are just the RIFF header, so the quick check passes without any format chunk
    // being there.
    EXPECT_TRUE(CWave::QuickCheckValid(twelve.c_str()));
    EXPECT_FALSE(CWave::QuickCheckValid(eleven.c_str()));
    EXPECT_FALSE(CWave::QuickCheckValid((dir.path / "missing.wav").c_str()));

    CWave w;
    ASSERT_TRUE(w.Create(good.c_str()));
    EXPECT_STREQ(w.GetName(), good.c_str());
    EXPECT_EQ(w.GetImageSize(), image.size());
    EXPECT_FALSE(w.MMPlay(1, 0));
    // The argument points into the wave itself, so Create must not wipe the old name before it has
    // finished with it.
    ASSERT_TRUE(w.Create(w.GetName())) << "reloading by its own name";
    EXPECT_FALSE(w.Create((dir.path / "missing.wav").c_str()));
    EXPECT_FALSE(w.Create(dir.path.c_str())); // a folder is not a file

    // A name that does not fit is refused rather than cut, so two long names cannot collide.
    std::string longName(CWave::kMaxName, 'n');
    EXPECT_FALSE(w.Create(longName.c_str(), image.data(), uint32_t(image.size())));
    // One character shorter fits, since the terminating zero takes the last place of kMaxName.
    longName.pop_back();
    ASSERT_TRUE(w.Create(longName.c_str(), image.data(), uint32_t(image.size())));

    // Reloading a wave from its own image and name.
    ASSERT_TRUE(w.Create(w.GetName(), w.GetImage(), w.GetImageSize()));
    EXPECT_EQ(w.GetName(), longName);

    CWave copy(w);
    CWave assigned;
    assigned = w;
    // The source is emptied before the copies are read, so a copy that shared its buffers would
    // fail below.
    w.Free();
    w.Init();
    for (const CWave* c : {&copy, &assigned}) {
        EXPECT_EQ(c->GetName(), longName);
        EXPECT_EQ(std::vector<uint8_t>(c->GetData(), c->GetData() + c->GetDataSize()), Samples16(Ramp(40)));
        EXPECT_EQ(c->GetImageSize(), image.size());
    }
}
