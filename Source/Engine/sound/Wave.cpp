/*
 * Loads RIFF WAVE sounds and leaves them as PCM. Both forms of Create empty the wave, store the
 * file's bytes in m_Image and call UnpackRiff, which copies the format and samples out of the
 * chunks, has ConvertToPCM decode compressed data and then recomputes the derived fields.
 * Conversion replaces m_Format and m_Data but leaves m_Image alone, so UnpackRiff can start again
 * from the image.
 */
#include "Engine/sound/Wave.h"

#include "Engine/sound/ImaAdpcm.h"
#include "Platform/Trace.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr uint32_t kConvertedRate = 22050;
// The largest sound a buffer takes; a conversion that would grow beyond it is refused.
constexpr uint64_t kMaxPcmBytes = 0x0FFFFFFF;

uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
// Built byte by byte, so neither the host's byte order nor the alignment of p matters. The casts
// keep a high top byte from being shifted into the sign of an int.
uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// The one place a wave file is read from disk.
bool ReadWholeFile(const char* name, std::vector<uint8_t>& bytes)
{
    std::FILE* f = std::fopen(name, "rb");
    if (!f) return false;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    long size = ok ? std::ftell(f) : -1;
    // GetImageSize reports 32 bits, so a larger file is refused before any memory is taken for it.
    ok = ok && size >= 0 && uint64_t(size) <= 0xFFFFFFFFu && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(size_t(size));
        ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    }
    std::fclose(f);
    return ok;
}

} // namespace

CWave::CWave() = default;

void CWave::Init()
{
    m_Format = WaveFormat{};
    m_bHasFormat = false;
    m_FormatExtra.clear();
    m_szName[0] = '\0';
    m_Image.clear();
    m_Data.clear();
    m_dwFactSamples = 0;
    m_dwLength = 0;
    // The sample size returns to 16 on every Create, so an 8-bit conversion needs SetBitsPerSample
    // after Create and then another UnpackRiff.
    m_wBitsPerSample = 16;
}

// Swapping with an empty vector gives the memory back, which clear need not do. The name, format
// record and length stay until Init resets them.
void CWave::Free()
{
    std::vector<uint8_t>().swap(m_FormatExtra);
    std::vector<uint8_t>().swap(m_Image);
    std::vector<uint8_t>().swap(m_Data);
    m_bHasFormat = false;
}

bool CWave::SetName(const char* name)
{
    if (!name) name = "";
    // A cut name could match another sound's in the device's cache, so a long one is refused.
    if (std::strlen(name) >= kMaxName) {
        platform::Trace(platform::kTraceSound, "Wave name too long: %.80s...", name);
        return false;
    }
    std::strcpy(m_szName, name);
    return true;
}

bool CWave::Create(const char* fileName)
{
    if (!fileName) return false;
    const std::string name = fileName; // may be this wave's own name
    Free();
    Init();
    try {
        std::vector<uint8_t> bytes;
        if (!ReadWholeFile(name.c_str(), bytes)) return false;
        if (SetName(name.c_str())) {
            m_Image = std::move(bytes);
            if (UnpackRiff() && !m_Image.empty()) return true;
        }
        platform::Trace(platform::kTraceSound, "Failed to create Wave object File: %s", name.c_str());
        return false;
    } catch (...) {
        platform::Trace(platform::kTraceSound, "Unknown exception generated in %s(%d)", __FILE__, __LINE__);
        throw;
    }
}

bool CWave::Create(const char* name, const void* image, uint32_t size)
{
    // Copied first: the image or the name may be this wave's own.
    const auto* bytes = static_cast<const uint8_t*>(image);
    std::vector<uint8_t> copy = image ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>();
    std::string ownName = name ? name : "";
    Free();
    Init();
    if (copy.empty() || !SetName(ownName.c_str())) return false;
    m_Image = std::move(copy);
    if (UnpackRiff()) return true;
    platform::Trace(platform::kTraceSound, "Failed to create Wave object File: %s", m_szName);
    return false;
}

// Rebuilds everything from m_Image, so it may be called repeatedly. The walk ends once a format
// and a data chunk are both found, in either order, and chunks after that point are not read. A
// PCM file without a data chunk still loads, as a sound with no samples.
bool CWave::UnpackRiff()
{
    m_bHasFormat = false;
    m_FormatExtra.clear();
    m_Data.clear();
    m_dwFactSamples = 0;
    m_dwLength = 0;

    const uint8_t* img = m_Image.data();
    const uint64_t size = m_Image.size();
    if (size < 12 || std::memcmp(img, "RIFF", 4) != 0 || std::memcmp(img + 8, "WAVE", 4) != 0) return false;

    // The stated RIFF size is trusted only as far as the image reaches.
    const uint64_t end = std::min<uint64_t>(uint64_t(Get32(img + 4)) + 8, size);
    bool haveData = false;
    uint64_t pos = 12;
    while (pos + 8 <= end && !(m_bHasFormat && haveData)) {
        const uint8_t* id = img + pos;
        const uint32_t chunkSize = Get32(img + pos + 4);
        // Positions are 64-bit, so a huge stated chunk size cannot wrap round and pass the overrun
        // test.
        const uint64_t body = pos + 8;
        if (body + chunkSize > end) {
            platform::Trace(platform::kTraceSound, "Wave chunk overruns its file: %s", m_szName);
            return false;
        }
        const uint8_t* b = img + body;
        if (std::memcmp(id, "fmt ", 4) == 0) {
            // The fields up to the block size take 14 bytes; the sample size needs 16 and the
            // count of extra bytes 18.
            if (chunkSize < 14) return false;
            WaveFormat f;
            f.wFormatTag = Get16(b);
            f.nChannels = Get16(b + 2);
            f.nSamplesPerSec = Get32(b + 4);
            f.nAvgBytesPerSec = Get32(b + 8);
            f.nBlockAlign = Get16(b + 12);
            f.wBitsPerSample = chunkSize >= 16 ? Get16(b + 14) : 0;
            m_FormatExtra.clear();
            if (f.wFormatTag != kWaveFormatPcm) {
                f.cbSize = chunkSize >= 18 ? Get16(b + 16) : 0;
                // A compressed format in a 16-byte chunk fails here too, since 18 is more than 16.
                if (18u + f.cbSize > chunkSize) {
                    platform::Trace(platform::kTraceSound, "Wave format record overruns its chunk: %s", m_szName);
                    return false;
                }
                m_FormatExtra.assign(b + 18, b + 18 + f.cbSize);
            }
            m_Format = f;
            m_bHasFormat = true;
        } else if (std::memcmp(id, "data", 4) == 0) {
            m_Data.assign(b, b + chunkSize);
            haveData = true;
        } else if (std::memcmp(id, "fact", 4) == 0 && chunkSize >= 4) {
            m_dwFactSamples = Get32(b);
        }
        // Chunks start on even offsets, so a 5-byte body is followed by one padding byte.
        pos = body + chunkSize + (chunkSize & 1);
    }
    if (!m_bHasFormat) return false;
    // Must come before the checks below, which hold for the PCM format that conversion puts in
    // place.
    if (!ConvertToPCM()) return false;

    // What the mixer and the length figure rely on; the two derived fields are recomputed.
    WaveFormat& f = m_Format;
    const uint32_t align = uint32_t(f.nChannels) * f.wBitsPerSample / 8;
    if (f.nChannels == 0 || f.nSamplesPerSec == 0 || f.wBitsPerSample == 0 || f.wBitsPerSample % 8 != 0 ||
        align > 0xFFFF) {
        platform::Trace(platform::kTraceSound, "Unusable PCM format in %s", m_szName);
        m_bHasFormat = false;
        return false;
    }
    f.nBlockAlign = uint16_t(align);
    f.nAvgBytesPerSec = uint32_t(std::min<uint64_t>(uint64_t(f.nSamplesPerSec) * align, 0xFFFFFFFFu));
    // Drops a partial last frame: with 4-byte frames, 1003 bytes become 1000. The check above has
    // made sure that align is not 0.
    m_Data.resize(m_Data.size() - m_Data.size() % align);
    m_dwLength = uint32_t(std::min<uint64_t>(uint64_t(m_Data.size()) * 1000 / f.nSamplesPerSec, 0xFFFFFFFFu));
    return true;
}

bool CWave::ConvertToPCM()
{
    if (!m_bHasFormat) return false;
    // PCM passes as it is, so the sample size test below concerns only sounds that need
    // converting.
    if (m_Format.wFormatTag == kWaveFormatPcm) return true;
    if (m_wBitsPerSample != 8 && m_wBitsPerSample != 16) {
        platform::Trace(platform::kTraceSound,
                        "This system is unable to convert the given sound files to the requested PCM format");
        return false;
    }
    if (m_Format.wFormatTag != kWaveFormatImaAdpcm || m_Format.wBitsPerSample != 4) {
        platform::Trace(platform::kTraceSound, "The requested a wave format conversion, is NOT POSSIBLE");
        return false;
    }
    return DecodeImaAdpcm();
}

// Decodes to 16 bits, mixes down to one channel and resamples to 22050 Hz, the program's own PCM.
bool CWave::DecodeImaAdpcm()
{
    const WaveFormat& src = m_Format;
    ImaAdpcmLayout layout;
    layout.channels = src.nChannels;
    layout.blockAlign = src.nBlockAlign;
    // The first two extra bytes give the samples per block; without them, 0 lets
    // ImaAdpcmCheckLayout work the number out.
    layout.samplesPerBlock = m_FormatExtra.size() >= 2 ? Get16(m_FormatExtra.data()) : 0;
    const uint32_t rate = src.nSamplesPerSec;
    std::vector<int16_t> decoded;
    if (rate < 100 || rate > 100000 || !ImaAdpcmCheckLayout(layout) ||
        !ImaAdpcmDecode(layout, m_Data.data(), m_Data.size(), decoded)) {
        platform::Trace(platform::kTraceSound, "Corrupt IMA ADPCM sound: %s", m_szName);
        return false;
    }

    size_t frames = decoded.size() / layout.channels;
    // A last block can hold more than the sound (padding, a filler for a lone nibble): the file's count ends it.
    if (m_dwFactSamples > 0 && m_dwFactSamples < frames) frames = m_dwFactSamples;
    // Mixing in place works because entry i is written only after entries 2i and 2i + 1 are read,
    // and later frames read further on.
    if (layout.channels == 2)
        for (size_t i = 0; i < frames; ++i) decoded[i] = int16_t((decoded[2 * i] + decoded[2 * i + 1]) / 2);
    decoded.resize(frames);

    uint64_t outFrames = rate == kConvertedRate ? frames : uint64_t(frames) * kConvertedRate / rate;
    // A very short sound could round down to nothing: 2 frames at 100000 Hz give 44100 / 100000 =
    // 0.
    if (frames && !outFrames) outFrames = 1;
    const uint32_t bytesPerSample = m_wBitsPerSample / 8;
    if (outFrames * bytesPerSample > kMaxPcmBytes) {
        platform::Trace(platform::kTraceSound, "Converted sound too large: %s", m_szName);
        return false;
    }
    std::vector<uint8_t> pcm(size_t(outFrames) * bytesPerSample);
    for (uint64_t i = 0; i < outFrames; ++i) {
        // The source position in 16.16 fixed point. At 11025 Hz, output frame 3 gives 98304, which
        // is 1.5: index 1 and fraction 32768, halfway between frames 1 and 2.
        const uint64_t p = i * rate * 65536 / kConvertedRate;
        const size_t idx = size_t(p >> 16);
        const int32_t frac = int32_t(p & 0xFFFF);
        int32_t s = decoded[idx];
        // The last frame has no successor and is held. The product needs 64 bits, as a difference
        // of 65535 times the fraction overflows 32.
        if (frac && idx + 1 < frames) s += int32_t((int64_t(decoded[idx + 1] - s) * frac) >> 16);
        if (bytesPerSample == 2) {
            pcm[2 * i] = uint8_t(s & 0xFF);
            pcm[2 * i + 1] = uint8_t((s >> 8) & 0xFF);
        } else {
            // 8-bit WAVE samples are unsigned with silence at 128, so -32768 becomes 0 and 0
            // becomes 128.
            pcm[i] = uint8_t((s >> 8) + 128);
        }
    }

    // The reference src names this same record, so the old rate and channel count can no longer be
    // read through it from here on.
    m_Format = WaveFormat{};
    m_Format.wFormatTag = kWaveFormatPcm;
    m_Format.nChannels = 1;
    m_Format.nSamplesPerSec = kConvertedRate;
    m_Format.nBlockAlign = uint16_t(bytesPerSample);
    m_Format.wBitsPerSample = m_wBitsPerSample;
    m_Format.nAvgBytesPerSec = kConvertedRate * bytesPerSample;
    m_FormatExtra.clear();
    // Exactly the converted bytes.
    m_Data = std::move(pcm);
    return true;
}

// Looks at the first 12 bytes only, so a file that passes can still fail in Create over its chunks
// or format.
bool CWave::QuickCheckValid(const char* fileName)
{
    if (!fileName) return false;
    std::FILE* f = std::fopen(fileName, "rb");
    if (!f) return false;
    uint8_t head[12];
    const bool whole = std::fread(head, 1, sizeof head, f) == sizeof head;
    std::fclose(f);
    return whole && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0;
}

bool CWave::MMPlay(int async, int loop) const
{
    (void)async;
    (void)loop;
    return m_Image.empty();
}

// The text goes in as an argument, so percent signs in it are not taken as formatting.
void CWave::ShowError(const char* text) { platform::Trace(platform::kTraceSound, "%s", text ? text : ""); }
