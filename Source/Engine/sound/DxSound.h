// The sound device: one program-wide table of 80 sound slots (a decoded wave and its buffer each) shared by
// every CDxSound, with caching by name, effects and group, recycling of the least recently played slot,
// handles that go stale when their slot is reused, and streamed sounds refilled by threads of their own.
#pragma once
#include "Engine/sound/Wave.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {
class AudioBuffer;
class AudioDevice;
class Event;
struct AudioCaps;
} // namespace platform

class CDxSound;

// The effects of one play: volume in hundredths of a decibel (-10000 silent to 0 full), pan from -10000
// (left) to 10000 (right), frequency in hertz (0 keeps the sound's own rate), loop.
class CDxSoundFX {
public:
    CDxSoundFX() = default;
    CDxSoundFX(int32_t volume, int32_t pan, uint32_t frequency, bool loop)
        : m_lVolume(volume), m_lPan(pan), m_dwFrequency(frequency), m_bLoop(loop)
    {
    }
    int32_t GetVolume() const { return m_lVolume; }
    int32_t GetPan() const { return m_lPan; }
    uint32_t GetPitch() const { return m_dwFrequency; }
    bool GetLoop() const { return m_bLoop; }
    void SetVolume(int32_t v) { m_lVolume = v; }
    void SetPan(int32_t p) { m_lPan = p; }
    void SetPitch(uint32_t f) { m_dwFrequency = f; }
    void SetLoop(bool l) { m_bLoop = l; }

private:
    int32_t m_lVolume = 0;
    int32_t m_lPan = 0;
    uint32_t m_dwFrequency = 0;
    bool m_bLoop = false;
};

// The handle of a playing sound. Live while its slot still carries the same index, serial and owner and
// is itself valid; a handle found stale clears its own valid flag.
struct DxSHandle {
    uint32_t m_nSlot = 0;
    uint32_t m_nSerial = 0;
    bool m_bValid = false;
    const void* m_pGroup = nullptr;
    const CDxSound* m_pOwner = nullptr;

    bool IsValid();
    // The live handle's wave name (the slot's own text, valid until the slot is reused), else null.
    const char* GetName();
};

class CDxSound {
public:
    enum { eMaxSounds = 80, eMaxThreads = 64, eStreamBufferEvents = 4 };
    enum EType { eCached = 0, eStream = 1 };
    static constexpr uint32_t kAgeNothing = 0xFFFFFFFFu;

    struct CSoundInfo {
        CSoundInfo();
        CWave m_Wave;
        std::unique_ptr<platform::AudioBuffer> m_pDSBuff;
        CDxSoundFX m_FX;
        uint32_t m_dwAge = kAgeNothing;
        DxSHandle m_Handle;
        EType m_eType = eCached;
        bool m_bPaused = false;
        static uint32_t s_numSI;
    };

    CDxSound();
    virtual ~CDxSound();
    CDxSound(const CDxSound&) = delete;
    CDxSound& operator=(const CDxSound&) = delete;

    // The window and cooperative level have no meaning on this platform and are kept for the callers.
    bool Init(const void* window, uint32_t level);
    void Free();

    DxSHandle Play(const char* name, const CDxSoundFX& fx, const void* group);
    DxSHandle PlayCachedSound(const char* name, const CDxSoundFX& fx, const void* group);
    DxSHandle CacheAndPlaySound(const char* name, const void* data, uint32_t size, const CDxSoundFX& fx,
                                const void* group);
    DxSHandle CacheAndPlaySound(const CWave& wave, const CDxSoundFX& fx, const void* group,
                                std::shared_ptr<platform::Event> stopEvent);
    DxSHandle CreateStreamSound(const CWave& wave, const CDxSoundFX& fx, const void* group,
                                std::shared_ptr<platform::Event> stopEvent);

    void Play(DxSHandle& handle);
    void Play(DxSHandle& handle, const CDxSoundFX& fx);
    void Pause(DxSHandle& handle);
    void Stop(DxSHandle& handle);
    void SetEffects(DxSHandle& handle, const CDxSoundFX& fx); // raises a SoundMessage on failure
    bool GetIsPlaying(DxSHandle& handle);

    void GPlay(const void* group);
    void GPause(const void* group);
    void GStop(const void* group);
    void GSetEffects(const void* group, const CDxSoundFX& fx); // raises a SoundMessage on failure

    static void MuteAll(bool mute);   // raises a SoundMessage on failure
    static void PauseAll(bool pause); // raises a SoundMessage on failure
    void StopMySounds();
    static void StopAll();
    static void AgeAllSounds();

    static int FindCachedSound(const char* name, const CDxSoundFX& fx, const void* group);
    static uint32_t FindBufferToUse();
    static bool InitDSBuffer(uint32_t slot, uint32_t bytes);
    static CSoundInfo* GetSI(DxSHandle& handle);
    uint32_t GetSoundThreadIndex();
    void DumpCaps() const;
    static void ShowDSError(int32_t code);

    bool IsInitialized() const { return m_bInitialized; }
    uint16_t GetBitsPerSample() const { return m_wBitsPerSample; }
    // The program-wide device and table, for diagnostics and the headless tests.
    static platform::AudioDevice* GetDevice();
    static const CSoundInfo& GetSlot(uint32_t slot) { return s_aSI[slot]; }
    static uint32_t GetBuffersUsed() { return s_nBuffersUsed; }

private:
    friend struct DxSHandle;
    struct StreamingSoundInfo;
    struct StreamingBufferInfo;

    static void sDoStream(StreamingSoundInfo info);
    void doStream(const StreamingSoundInfo& info);
    static bool StuffBuffer(StreamingBufferInfo& info, CSoundInfo& slot);
    static bool SlotIsLive(const DxSHandle& h);
    static void PlaySlot(CSoundInfo& slot);
    static void PauseSlot(CSoundInfo& slot);
    static void StopSlot(CSoundInfo& slot);
    static void SetSlotEffects(CSoundInfo& slot, const CDxSoundFX& fx);
    void EndThreads();

    static CSoundInfo s_aSI[eMaxSounds];
    static uint32_t s_nBuffersUsed;
    static std::unique_ptr<platform::AudioDevice> s_pDS;
    static std::recursive_mutex s_CS;
    static int32_t s_nDxSoundRef;

    std::unique_ptr<platform::AudioCaps> m_DSCaps;
    int32_t m_nInstance = 0;
    bool m_bInitialized = false;
    uint16_t m_wBitsPerSample = 16;
    uint32_t m_nThreadsStarted = 0;
    std::unique_ptr<platform::Event> m_hSoundThreadsDie;
    std::thread m_SoundThreads[eMaxThreads];
    std::unique_ptr<platform::Event> m_hSoundThreadsKilled[eMaxThreads];
};
