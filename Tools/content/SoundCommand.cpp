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
#include <iterator>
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

// The set the build writes beside the foley sounds; the toys' sound lists name them.
constexpr Recipe kRecipes[] = {
    {"squeak", Encoding::kPcm16, 22050, 140, 8, 0, 40, {{Shape::kSine, 1700, 2800, 0.6}}},
    {"thump", Encoding::kPcm8, 11025, 200, 2, 60, 20,
     {{Shape::kSine, 110, 45, 0.8}, {Shape::kNoise, 0.15, 0, 0.25}}},
    {"chime", Encoding::kImaAdpcm, 22050, 900, 3, 250, 50,
     {{Shape::kSine, 1047, 1047, 0.45}, {Shape::kSine, 1568, 1568, 0.25}, {Shape::kSine, 2637, 2637, 0.12}}},
    {"yip", Encoding::kPcm16, 22050, 90, 4, 0, 25, {{Shape::kSquare, 600, 900, 0.3}}},
    {"rustle", Encoding::kImaAdpcm, 22050, 350, 60, 0, 150, {{Shape::kNoise, 0.35, 0, 0.4}}},
};

// The foley sounds of the shared sound list, in list order: one kind of sound for each group of entries that the
// stage objects choose among (by what happened and the object's flavour), heard in `count` variants pitched
// around the kind in steps of `semitones`. Written as KIND_N.wav, N from 1.
struct FoleyKind {
    int first; // the group's first entry in the list
    int count;
    double semitones;
    Recipe recipe;
};

constexpr FoleyKind kFoley[] = {
    // Contacts (sound 2) by flavour group.
    {0, 5, 2, {"rattle", Encoding::kPcm16, 22050, 180, 3, 60, 30, {{Shape::kNoise, 0.5, 0, 0.45}}}},
    {5, 5, 2, {"crinkle", Encoding::kPcm16, 22050, 220, 5, 90, 40, {{Shape::kNoise, 0.85, 0, 0.35}}}},
    {10, 6, 2, {"clink", Encoding::kPcm16, 22050, 160, 1, 50, 20,
                {{Shape::kSine, 2400, 2400, 0.35}, {Shape::kSine, 3600, 3600, 0.2}}}},
    // Let go and bounces (sounds 1 and 4).
    {16, 7, 2, {"thud", Encoding::kPcm8, 11025, 200, 2, 60, 20,
                {{Shape::kSine, 120, 50, 0.8}, {Shape::kNoise, 0.15, 0, 0.25}}}},
    {23, 3, 3, {"pat", Encoding::kPcm16, 22050, 120, 2, 35, 20,
                {{Shape::kSine, 200, 120, 0.5}, {Shape::kNoise, 0.25, 0, 0.3}}}},
    // The entries any flavour falls back on; the third is spare.
    {26, 3, 2, {"tap", Encoding::kPcm16, 22050, 70, 1, 15, 10, {{Shape::kSine, 900, 700, 0.6}}}},
    {29, 3, 3, {"knock", Encoding::kPcm16, 22050, 150, 1, 40, 20,
                {{Shape::kSine, 320, 260, 0.6}, {Shape::kNoise, 0.3, 0, 0.2}}}},
    {32, 3, 3, {"plonk", Encoding::kPcm16, 22050, 250, 2, 80, 40,
                {{Shape::kSine, 520, 480, 0.45}, {Shape::kSine, 1040, 960, 0.2}}}},
    // Taken by the hand (sound 0).
    {35, 4, 2, {"pluck", Encoding::kPcm16, 22050, 90, 3, 30, 20, {{Shape::kSine, 1200, 1800, 0.5}}}},
    {39, 3, 3, {"swish", Encoding::kPcm16, 22050, 200, 40, 0, 80, {{Shape::kNoise, 0.6, 0, 0.4}}}},
    {42, 3, 3, {"grip", Encoding::kPcm16, 22050, 60, 2, 20, 15,
                {{Shape::kSquare, 300, 360, 0.25}, {Shape::kNoise, 0.4, 0, 0.15}}}},
    {45, 3, 3, {"clack", Encoding::kPcm16, 22050, 90, 1, 20, 15,
                {{Shape::kSine, 1500, 1400, 0.4}, {Shape::kNoise, 0.9, 0, 0.25}}}},
    // Sound 3.
    {48, 2, 3, {"roll", Encoding::kImaAdpcm, 22050, 500, 60, 0, 150, {{Shape::kNoise, 0.1, 0, 0.5}}}},
    {50, 8, 2, {"ring", Encoding::kImaAdpcm, 22050, 600, 3, 180, 50,
                {{Shape::kSine, 880, 880, 0.45}, {Shape::kSine, 1320, 1320, 0.2}}}},
    {58, 4, 3, {"ding", Encoding::kImaAdpcm, 22050, 400, 2, 120, 50, {{Shape::kSine, 1760, 1760, 0.5}}}},
    // The special sounds 15, 16, 18, 17 and 19 to 21.
    {62, 1, 0, {"whistle", Encoding::kPcm16, 22050, 400, 30, 0, 80, {{Shape::kSine, 1000, 2000, 0.4}}}},
    {63, 1, 0, {"boing", Encoding::kPcm16, 22050, 350, 3, 150, 50,
                {{Shape::kSine, 200, 600, 0.5}, {Shape::kSquare, 100, 300, 0.1}}}},
    {64, 1, 0, {"pop", Encoding::kPcm16, 22050, 80, 1, 25, 15, {{Shape::kSine, 700, 200, 0.7}}}},
    {65, 4, 2, {"chirp", Encoding::kPcm16, 22050, 90, 4, 0, 25, {{Shape::kSquare, 600, 900, 0.3}}}},
    {69, 3, 4, {"toot", Encoding::kPcm16, 22050, 300, 15, 0, 60, {{Shape::kSquare, 440, 440, 0.2}}}},
    // Steps on soft ground (surfaces 1 and 2) and on hard ground (surface 0).
    {72, 7, 1.5, {"scuff", Encoding::kPcm16, 22050, 110, 10, 40, 30, {{Shape::kNoise, 0.2, 0, 0.5}}}},
    {79, 7, 1.5, {"step", Encoding::kPcm16, 22050, 90, 1, 25, 20,
                  {{Shape::kNoise, 0.5, 0, 0.35}, {Shape::kSine, 150, 110, 0.4}}}},
};
// Every entry the foley sounds can play: 0 to 85.
constexpr int kFoleyEntries = 86;

constexpr bool FoleyGroupsFollowEachOther()
{
    int next = 0;
    for (const FoleyKind& k : kFoley) {
        if (k.first != next || k.count < 1) return false;
        next += k.count;
    }
    return next == kFoleyEntries;
}
static_assert(FoleyGroupsFollowEachOther(), "the foley groups fill the list's entries in order");

// The kind moved by a pitch ratio: tones by frequency, noise by the brightness of its filter.
Recipe Pitched(const Recipe& kind, double ratio)
{
    Recipe r = kind;
    for (Voice& v : r.voices) {
        if (v.shape == Shape::kNoise)
            v.f0 = std::clamp(v.f0 * ratio, 0.02, 0.95);
        else {
            v.f0 *= ratio;
            v.f1 *= ratio;
        }
    }
    return r;
}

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

bool WriteSound(const Recipe& r, const fs::path& dir)
{
    std::vector<int16_t> expected;
    const std::vector<uint8_t> image = MakeWave(r, expected);
    if (!Check(r, image, expected)) {
        std::fprintf(stderr, "kovi5-content sounds: %s does not read back as written\n", r.name);
        return false;
    }
    const fs::path path = dir / (std::string(r.name) + ".wav");
    if (!WriteFile(path, image)) {
        std::fprintf(stderr, "kovi5-content sounds: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

int Run(const std::vector<std::string>& args)
{
    if (args.size() != 1 && args.size() != 2) {
        std::fprintf(stderr, "usage: kovi5-content sounds OUTDIR [LIST]\n");
        return 1;
    }
    const fs::path dir = args[0];
    std::error_code ec;
    fs::create_directories(dir, ec);
    for (const Recipe& r : kRecipes)
        if (!WriteSound(r, dir)) return 1;

    std::string list = "Sounds root path=Art\\Sounds\n";
    for (const FoleyKind& kind : kFoley)
        for (int i = 0; i < kind.count; ++i) {
            const std::string name = std::string(kind.recipe.name) + "_" + std::to_string(i + 1);
            Recipe r = Pitched(kind.recipe, std::exp2((i - (kind.count - 1) / 2.0) * kind.semitones / 12));
            r.name = name.c_str();
            if (!WriteSound(r, dir)) return 1;
            list += name + ".wav\n";
        }
    if (args.size() == 2) {
        fs::create_directories(fs::path(args[1]).parent_path(), ec);
        if (!WriteFile(args[1], std::vector<uint8_t>(list.begin(), list.end()))) {
            std::fprintf(stderr, "kovi5-content sounds: cannot write %s: %s\n", args[1].c_str(), std::strerror(errno));
            return 1;
        }
    }
    return 0;
}

// A pet's voice: the sounds its voice actions play, by their place in the species' sound list. The young voice
// of each sound follows the grown one, a fifth higher.
struct VoiceSound {
    Recipe grown;
    bool young;
};

constexpr VoiceSound kCatVoice[] = {
    {{"meow", Encoding::kPcm16, 22050, 450, 30, 0, 200,
      {{Shape::kSine, 550, 760, 0.5}, {Shape::kSquare, 550, 760, 0.08}}}, true},
    {{"cry", Encoding::kPcm16, 22050, 700, 40, 0, 300, {{Shape::kSine, 720, 430, 0.5}}}, true},
    {{"hiss", Encoding::kPcm16, 22050, 500, 20, 0, 150, {{Shape::kNoise, 0.9, 0, 0.45}}}, true},
    {{"yawn", Encoding::kPcm16, 22050, 800, 120, 0, 300,
      {{Shape::kSine, 420, 240, 0.35}, {Shape::kNoise, 0.15, 0, 0.15}}}, true},
    {{"yowl", Encoding::kPcm16, 22050, 900, 60, 0, 300,
      {{Shape::kSine, 450, 900, 0.45}, {Shape::kSquare, 450, 900, 0.06}}}, true},
    {{"purr", Encoding::kImaAdpcm, 22050, 1200, 150, 0, 300,
      {{Shape::kSquare, 27, 25, 0.25}, {Shape::kNoise, 0.06, 0, 0.3}}}, false},
};

constexpr VoiceSound kDogVoice[] = {
    {{"bark", Encoding::kPcm16, 22050, 180, 3, 70, 40,
      {{Shape::kSquare, 320, 210, 0.3}, {Shape::kNoise, 0.5, 0, 0.3}}}, true},
    {{"whimper", Encoding::kPcm16, 22050, 600, 40, 0, 250, {{Shape::kSine, 950, 700, 0.45}}}, true},
    {{"growl", Encoding::kPcm16, 22050, 800, 60, 0, 200,
      {{Shape::kSquare, 90, 80, 0.3}, {Shape::kNoise, 0.1, 0, 0.3}}}, true},
    {{"sigh", Encoding::kPcm16, 22050, 700, 150, 0, 350, {{Shape::kNoise, 0.2, 0, 0.45}}}, true},
    {{"howl", Encoding::kPcm16, 22050, 1200, 150, 0, 400,
      {{Shape::kSine, 500, 720, 0.45}, {Shape::kSine, 1000, 1440, 0.1}}}, true},
};

int RunVoices(const std::vector<std::string>& args)
{
    if (args.size() != 3 || (args[2] != "Cat" && args[2] != "Dog")) {
        std::fprintf(stderr, "usage: kovi5-content pet-voices OUTDIR LIST Cat|Dog\n");
        return 1;
    }
    const fs::path dir = args[0];
    std::error_code ec;
    fs::create_directories(dir, ec);
    std::string list = "Sounds root path=KviFiles\\" + args[2] + "\\Sounds\n";
    auto write = [&](Recipe r, const std::string& name) {
        r.name = name.c_str();
        list += name + ".wav\n";
        return WriteSound(r, dir);
    };
    for (const VoiceSound& v : args[2] == "Cat" ? std::vector<VoiceSound>(std::begin(kCatVoice), std::end(kCatVoice))
                                                : std::vector<VoiceSound>(std::begin(kDogVoice), std::end(kDogVoice))) {
        if (!write(v.grown, v.grown.name)) return 1;
        if (v.young && !write(Pitched(v.grown, 1.5), std::string("young_") + v.grown.name)) return 1;
    }
    fs::create_directories(fs::path(args[1]).parent_path(), ec);
    if (!WriteFile(args[1], std::vector<uint8_t>(list.begin(), list.end()))) {
        std::fprintf(stderr, "kovi5-content pet-voices: cannot write %s: %s\n", args[1].c_str(), std::strerror(errno));
        return 1;
    }
    return 0;
}

} // namespace

ContentCommand g_sounds("sounds",
                        "OUTDIR [LIST]  write our short sounds (squeak, thump, chime, yip, rustle) and the foley "
                        "sounds as WAVE files, and the shared sound list naming the foley sounds",
                        Run);
ContentCommand g_petVoices("pet-voices",
                           "OUTDIR LIST Cat|Dog  write a species' voice sounds, grown and young, as WAVE files and "
                           "the sound list the voice actions of its scripts play by number",
                           RunVoices);
