// Our own short sounds, synthesised from tones and noise with envelopes and written as WAVE files: 16-bit
// and 8-bit PCM, and IMA ADPCM through a small encoder of our own. Two runs give identical bytes; every file
// is checked by loading it back through the engine's wave reader.
#include "ContentCommand.h"

#include "Engine/sound/ImaAdpcm.h"
#include "Engine/sound/Wave.h"
#include "Platform/Random.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

enum class Encoding { kPcm16, kPcm8, kImaAdpcm };
enum class Shape { kNone, kSine, kSquare, kNoise };

// One part of a sound: a tone sweeping from f0 to f1 hertz (exponentially), or noise through a one-pole
// low-pass filter whose coefficient is f0 (0 to 1, smaller is duller).
struct Voice {
    Shape shape = Shape::kNone;
    double f0 = 0;
    double f1 = 0;
    double level = 0;
};

struct Recipe {
    const char* name;
    Encoding encoding;
    uint32_t rate;
    uint32_t ms;
    double attackMs;
    double decayMs; // time constant of the exponential decay; 0 holds the level
    double releaseMs;
    Voice voices[3];
};

// The set the build writes; the default sound list names them.
constexpr Recipe kRecipes[] = {
    {"squeak", Encoding::kPcm16, 22050, 140, 8, 0, 40, {{Shape::kSine, 1700, 2800, 0.6}}},
    {"thump", Encoding::kPcm8, 11025, 200, 2, 60, 20,
     {{Shape::kSine, 110, 45, 0.8}, {Shape::kNoise, 0.15, 0, 0.25}}},
    {"chime", Encoding::kImaAdpcm, 22050, 900, 3, 250, 50,
     {{Shape::kSine, 1047, 1047, 0.45}, {Shape::kSine, 1568, 1568, 0.25}, {Shape::kSine, 2637, 2637, 0.12}}},
    {"yip", Encoding::kPcm16, 22050, 90, 4, 0, 25, {{Shape::kSquare, 600, 900, 0.3}}},
    {"rustle", Encoding::kImaAdpcm, 22050, 350, 60, 0, 150, {{Shape::kNoise, 0.35, 0, 0.4}}},
};

constexpr double kPi = 3.14159265358979323846;

std::vector<int16_t> Synthesise(const Recipe& r)
{
    const size_t n = size_t(uint64_t(r.rate) * r.ms / 1000);
    std::vector<double> mix(n, 0.0);
    platform::Random random(0x4B6F7669u);
    for (const Voice& v : r.voices) {
        double phase = 0, filtered = 0;
        for (size_t i = 0; i < n; ++i) {
            const double along = n > 1 ? double(i) / double(n - 1) : 0;
            double x = 0;
            switch (v.shape) {
            case Shape::kNone: break;
            case Shape::kSine: x = std::sin(phase); break;
            case Shape::kSquare: x = std::sin(phase) >= 0 ? 1 : -1; break;
            case Shape::kNoise:
                filtered += v.f0 * (random.Next() / 16383.5 - 1 - filtered);
                x = filtered / std::sqrt(v.f0); // keeps duller noise about as loud
                break;
            }
            if (v.shape == Shape::kSine || v.shape == Shape::kSquare)
                phase = std::fmod(phase + 2 * kPi * v.f0 * std::pow(v.f1 / v.f0, along) / r.rate, 2 * kPi);
            mix[i] += v.level * x;
        }
    }
    std::vector<int16_t> out(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = 1000.0 * double(i) / r.rate;
        double env = std::min(1.0, t / r.attackMs);
        if (r.decayMs > 0) env *= std::exp(-t / r.decayMs);
        env *= std::clamp((double(r.ms) - t) / r.releaseMs, 0.0, 1.0);
        out[i] = int16_t(std::lround(std::clamp(mix[i] * env, -1.0, 1.0) * 32767));
    }
    return out;
}

void Put16(std::vector<uint8_t>& v, uint32_t x)
{
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}

void Put32(std::vector<uint8_t>& v, uint32_t x)
{
    for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}

void PutChunk(std::vector<uint8_t>& v, const char* id, const std::vector<uint8_t>& body)
{
    v.insert(v.end(), id, id + 4);
    Put32(v, uint32_t(body.size()));
    v.insert(v.end(), body.begin(), body.end());
    if (body.size() & 1) v.push_back(0);
}

std::vector<uint8_t> Riff(const std::vector<uint8_t>& fmt, const std::vector<uint8_t>* fact,
                          const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> v{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    PutChunk(v, "fmt ", fmt);
    if (fact) PutChunk(v, "fact", *fact);
    PutChunk(v, "data", data);
    const uint32_t riff = uint32_t(v.size() - 8);
    for (int i = 0; i < 4; ++i) v[4 + i] = uint8_t(riff >> (8 * i));
    return v;
}

std::vector<uint8_t> PcmFmt(uint32_t rate, uint16_t bits)
{
    std::vector<uint8_t> f;
    const uint16_t align = bits / 8;
    Put16(f, kWaveFormatPcm);
    Put16(f, 1);
    Put32(f, rate);
    Put32(f, rate * align);
    Put16(f, align);
    Put16(f, bits);
    return f;
}

constexpr uint16_t kImaBlockAlign = 512;
constexpr uint16_t kImaSamplesPerBlock = (kImaBlockAlign - 4) * 2 + 1;

// Mono IMA ADPCM: each block a 4-byte header (the first sample and the step index) and two samples a byte,
// low nibble first. The last block is cut after its last byte. `decoded` gets what a decoder must give back.
std::vector<uint8_t> EncodeImaAdpcm(std::vector<int16_t> samples, std::vector<int16_t>& decoded)
{
    std::vector<uint8_t> out;
    decoded.clear();
    int index = 0;
    for (size_t first = 0; first < samples.size(); first += kImaSamplesPerBlock) {
        size_t count = std::min<size_t>(kImaSamplesPerBlock, samples.size() - first);
        // A whole number of bytes: the last sample fills a lone nibble.
        if (count % 2 == 0) {
            samples.insert(samples.begin() + std::ptrdiff_t(first + count), samples[first + count - 1]);
            ++count;
        }
        int predictor = samples[first];
        out.push_back(uint8_t(predictor));
        out.push_back(uint8_t(uint16_t(predictor) >> 8));
        out.push_back(uint8_t(index));
        out.push_back(0);
        decoded.push_back(int16_t(predictor));
        uint8_t pending = 0;
        for (size_t k = 1; k < count; ++k) {
            const int step = kImaStepTable[index];
            int diff = samples[first + k] - predictor;
            uint8_t code = 0;
            if (diff < 0) {
                code = 8;
                diff = -diff;
            }
            int delta = step >> 3;
            if (diff >= step) {
                code |= 4;
                diff -= step;
                delta += step;
            }
            if (diff >= step >> 1) {
                code |= 2;
                diff -= step >> 1;
                delta += step >> 1;
            }
            if (diff >= step >> 2) {
                code |= 1;
                delta += step >> 2;
            }
            predictor = std::clamp(code & 8 ? predictor - delta : predictor + delta, -32768, 32767);
            index = std::clamp(index + kImaIndexTable[code & 7], 0, 88);
            decoded.push_back(int16_t(predictor));
            if (k % 2)
                pending = code;
            else
                out.push_back(uint8_t(pending | (code << 4)));
        }
    }
    return out;
}

std::vector<uint8_t> MakeWave(const Recipe& r, std::vector<int16_t>& expected)
{
    const std::vector<int16_t> samples = Synthesise(r);
    std::vector<uint8_t> data;
    switch (r.encoding) {
    case Encoding::kPcm16:
        for (int16_t s : samples) Put16(data, uint16_t(s));
        expected = samples;
        return Riff(PcmFmt(r.rate, 16), nullptr, data);
    case Encoding::kPcm8:
        expected.clear();
        for (int16_t s : samples) {
            data.push_back(uint8_t((s >> 8) + 128));
            expected.push_back(int16_t(((s >> 8) + 128) & 0xFF));
        }
        return Riff(PcmFmt(r.rate, 8), nullptr, data);
    case Encoding::kImaAdpcm: {
        data = EncodeImaAdpcm(samples, expected);
        // The reader stops at the count in "fact": a sample added to fill a last lone nibble is never played.
        expected.resize(samples.size());
        std::vector<uint8_t> fmt;
        Put16(fmt, kWaveFormatImaAdpcm);
        Put16(fmt, 1);
        Put32(fmt, r.rate);
        Put32(fmt, uint32_t(uint64_t(r.rate) * kImaBlockAlign / kImaSamplesPerBlock));
        Put16(fmt, kImaBlockAlign);
        Put16(fmt, 4);
        Put16(fmt, 2);
        Put16(fmt, kImaSamplesPerBlock);
        std::vector<uint8_t> fact;
        Put32(fact, uint32_t(samples.size()));
        return Riff(fmt, &fact, data);
    }
    }
    return {};
}

// The file must load through the engine's reader and give back exactly the samples meant.
bool Check(const Recipe& r, const std::vector<uint8_t>& image, const std::vector<int16_t>& expected)
{
    CWave wave;
    if (!wave.Create(r.name, image.data(), uint32_t(image.size()))) return false;
    const WaveFormat& f = wave.GetFormat();
    if (f.wFormatTag != kWaveFormatPcm || f.nChannels != 1) return false;
    const uint8_t* d = wave.GetData();
    const size_t bytesPerSample = f.wBitsPerSample / 8;
    if (wave.GetDataSize() != expected.size() * bytesPerSample) return false;
    for (size_t i = 0; i < expected.size(); ++i) {
        const int v = bytesPerSample == 2 ? int16_t(uint16_t(d[2 * i] | d[2 * i + 1] << 8)) : d[i];
        if (v != expected[i]) return false;
    }
    return true;
}

bool WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    const fs::path temp = path.string() + ".part";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    std::error_code ec;
    if (ok) fs::rename(temp, path, ec);
    if (!ok || ec) fs::remove(temp, ec);
    return ok && !ec;
}

int Run(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: kovi5-content sounds OUTDIR\n");
        return 1;
    }
    const fs::path dir = args[0];
    std::error_code ec;
    fs::create_directories(dir, ec);
    for (const Recipe& r : kRecipes) {
        std::vector<int16_t> expected;
        const std::vector<uint8_t> image = MakeWave(r, expected);
        if (!Check(r, image, expected)) {
            std::fprintf(stderr, "kovi5-content sounds: %s does not read back as written\n", r.name);
            return 1;
        }
        const fs::path path = dir / (std::string(r.name) + ".wav");
        if (!WriteFile(path, image)) {
            std::fprintf(stderr, "kovi5-content sounds: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
            return 1;
        }
    }
    return 0;
}

} // namespace

ContentCommand g_sounds("sounds", "OUTDIR  write our short sounds (squeak, thump, chime, yip, rustle) as WAVE files",
                        Run);
