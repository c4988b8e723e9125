// One sound in memory: its name, the RIFF WAVE image it came from, its format and its samples, which are
// always PCM once loaded (compressed data is converted on load).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint16_t kWaveFormatPcm = 1;
constexpr uint16_t kWaveFormatImaAdpcm = 0x11;

// The format record as stored in a "fmt " chunk; extra bytes follow it for compressed formats.
struct WaveFormat {
    uint16_t wFormatTag = 0;
    uint16_t nChannels = 0;
    uint32_t nSamplesPerSec = 0;
    uint32_t nAvgBytesPerSec = 0;
    uint16_t nBlockAlign = 0;
    uint16_t wBitsPerSample = 0;
    uint16_t cbSize = 0;
};

class CWave {
public:
    static constexpr size_t kMaxName = 260; // with the terminator

    CWave();

    // Reads the named file whole and parses it.
    bool Create(const char* name);
    // Parses a RIFF image already in memory; the name becomes the wave's name.
    bool Create(const char* name, const void* image, uint32_t size);
    // Empties the wave.
    void Init();
    void Free();
    bool UnpackRiff();
    bool ConvertToPCM();
    // Whether the file starts like a WAVE file.
    static bool QuickCheckValid(const char* fileName);
    // The sample size of converted (compressed) sounds: 8 or 16.
    void SetBitsPerSample(uint16_t bits) { m_wBitsPerSample = bits; }
    // Plays nothing: false while the wave holds a file image.
    bool MMPlay(int async, int loop) const;
    static void ShowError(const char* text);

    const char* GetName() const { return m_szName; }
    bool HasFormat() const { return m_bHasFormat; }
    const WaveFormat& GetFormat() const { return m_Format; }
    // The bytes of the format record after its 18-byte head (compressed formats only).
    const std::vector<uint8_t>& GetFormatExtra() const { return m_FormatExtra; }
    const uint8_t* GetData() const { return m_Data.data(); }
    uint32_t GetDataSize() const { return uint32_t(m_Data.size()); }
    const uint8_t* GetImage() const { return m_Image.data(); }
    uint32_t GetImageSize() const { return uint32_t(m_Image.size()); }
    // Data bytes x 1000 / samples per second.
    uint32_t GetLength() const { return m_dwLength; }

private:
    bool SetName(const char* name);
    bool DecodeImaAdpcm();

    WaveFormat m_Format;
    bool m_bHasFormat = false;
    std::vector<uint8_t> m_FormatExtra;
    char m_szName[kMaxName] = {};
    std::vector<uint8_t> m_Image;
    std::vector<uint8_t> m_Data;
    // The sample frames a compressed sound's "fact" chunk declares; 0 when it gives none.
    uint32_t m_dwFactSamples = 0;
    uint32_t m_dwLength = 0;
    uint16_t m_wBitsPerSample = 16;
};
