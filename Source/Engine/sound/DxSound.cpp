/*
 * Plays wave sounds from a fixed table of slots that is shared, with one output device, by every
 * CDxSound instance and guarded by one recursive lock. A cached sound has its whole wave in a
 * buffer and can be replayed; a streamed one loops a buffer of a few blocks that its own thread
 * refills. Callers hold copies of a slot's record, and a copy stops working once the slot's
 * serial, owner or valid flag no longer agrees. Init must succeed before streaming, and Free must
 * end the threads before it takes the lock, because each thread needs that lock to finish.
 */
#include "Engine/sound/DxSound.h"

#include "Engine/sound/SoundMessage.h"
#include "Platform/Audio.h"
#include "Platform/Event.h"
#include "Platform/Trace.h"

#include <algorithm>
#include <cstring>

using platform::AudioBuffer;
using platform::AudioResult;
using platform::Event;
using platform::kAudioOk;
using platform::kTraceSound;
using platform::Trace;

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// Only the point at which EndThreads traces a warning; the join that follows waits as long as it
// takes.
constexpr uint32_t kThreadEndWaitMs = 2000;

} // namespace

// Everything a stream thread needs, captured by value when the thread starts, so it doesn't depend
// on the locals of CreateStreamSound.
struct CDxSound::StreamingSoundInfo {
    CDxSound* pThis = nullptr;
    bool bLoop = false;
    uint32_t nThreadIndex = 0;
    uint32_t nSlot = 0;
    DxSHandle handle; // the slot's record when the stream started; the thread touches the slot only while it matches
    uint32_t dwBufferSize = 0;
    uint32_t dwNotifySize = 0;
    // Shared ownership: both the buffer's notifications and the thread refer to these events, and
    // either may let go first.
    std::shared_ptr<Event> fill;
    std::shared_ptr<Event> stop;
    // Not owned. It stays valid because EndThreads joins the threads before Init replaces the
    // event.
    Event* die = nullptr;
};

// The thread's private progress. The read offset moves through the wave and the write offset
// through the buffer, one block of dwNotifySize at a time.
struct CDxSound::StreamingBufferInfo {
    bool bLoop = false;
    uint32_t dwNotifySize = 0;
    uint32_t dwBufferSize = 0;
    uint32_t dwNextReadOffset = 0;
    uint32_t dwNextWriteOffset = 0;
    // Set once the tail of a sound that doesn't loop has been written; from then on StuffBuffer
    // writes only silence.
    bool bFoundEnd = false;
};

uint32_t CDxSound::CSoundInfo::s_numSI = 0;
CDxSound::CSoundInfo CDxSound::s_aSI[CDxSound::eMaxSounds];
// High-water mark of the table: slots below it have been set up at least once. It falls only when
// the last instance goes, so loops over it must still check each slot's buffer or record.
uint32_t CDxSound::s_nBuffersUsed = 0;
std::unique_ptr<platform::AudioDevice> CDxSound::s_pDS;
std::recursive_mutex CDxSound::s_CS;
int32_t CDxSound::s_nDxSoundRef = 0;

// Table elements are constructed in index order from a counter starting at 0, so s_aSI[3] carries
// m_nSlot 3. SlotIsLive depends on that match, so no other CSoundInfo may be constructed before
// the table.
CDxSound::CSoundInfo::CSoundInfo() { m_Handle.m_nSlot = s_numSI++; }

// Staleness sticks: once the slot has moved on, the handle's own flag is cleared and later calls
// fail without comparing records.
bool DxSHandle::IsValid()
{
    Guard lock(CDxSound::s_CS);
    if (!CDxSound::SlotIsLive(*this)) m_bValid = false;
    return m_bValid;
}

const char* DxSHandle::GetName()
{
    Guard lock(CDxSound::s_CS);
    // The name belongs to the slot's wave, so the pointer is good only until the slot gets another
    // sound.
    return IsValid() ? CDxSound::s_aSI[m_nSlot].m_Wave.GetName() : nullptr;
}

// Compares the copy with the slot's current record. If a handle has serial 4 and the slot has
// since been given another sound with serial 5, the handle is dead even though slot and owner
// agree. The range check comes first because it protects the table access. Callers hold s_CS.
bool CDxSound::SlotIsLive(const DxSHandle& h)
{
    if (!h.m_bValid || h.m_nSlot >= eMaxSounds) return false;
    const DxSHandle& s = s_aSI[h.m_nSlot].m_Handle;
    return s.m_bValid && s.m_nSlot == h.m_nSlot && s.m_nSerial == h.m_nSerial && s.m_pOwner == h.m_pOwner;
}

CDxSound::CDxSound() : m_DSCaps(std::make_unique<platform::AudioCaps>())
{
    Guard lock(s_CS);
    m_nInstance = ++s_nDxSoundRef;
}

CDxSound::~CDxSound()
{
    // Called before the lock is taken, since it waits for threads that need s_CS to end.
    Free();
    Guard lock(s_CS);
    if (--s_nDxSoundRef > 0) return;
    // The last instance takes the table and the device down; serials keep counting so that handles
    // from before stay stale.
    for (CSoundInfo& si : s_aSI) {
        si.m_pDSBuff.reset();
        si.m_Wave.Free();
        si.m_Wave.Init();
        si.m_FX = CDxSoundFX();
        si.m_dwAge = kAgeNothing;
        si.m_Handle.m_bValid = false;
        si.m_Handle.m_pGroup = nullptr;
        si.m_Handle.m_pOwner = nullptr;
        si.m_eType = eCached;
        si.m_bPaused = false;
    }
    s_nBuffersUsed = 0;
    s_pDS.reset();
}

platform::AudioDevice* CDxSound::GetDevice()
{
    Guard lock(s_CS);
    return s_pDS.get();
}

// The first successful call opens the shared device; later instances only read its capabilities.
// Any failure is traced and returned as false, leaving m_bInitialized unset, so streaming is
// refused.
bool CDxSound::Init(const void* window, uint32_t level)
{
    (void)window;
    (void)level;
    try {
        // A repeated Init first ends this instance's streams and gives up its slots, which also
        // makes it possible to replace the events below.
        if (m_bInitialized) Free();
        // A set event means the thread index is free, so every index starts out available.
        // GetSoundThreadIndex looks for set events and each thread sets its own when it ends.
        for (auto& killed : m_hSoundThreadsKilled) killed = std::make_unique<Event>(Event::kManualReset, true);
        // Manual reset, so one Set reaches all the stream threads instead of waking just one.
        m_hSoundThreadsDie = std::make_unique<Event>(Event::kManualReset, false);

        Guard lock(s_CS);
        if (!s_pDS) {
            AudioResult r;
            std::unique_ptr<platform::AudioDevice> device = platform::OpenAudioDevice(&r);
            if (!device) {
                ShowDSError(r);
                SOUND_RAISE("platform::OpenAudioDevice(&r) Failed");
            }
            if ((r = device->GetCaps(m_DSCaps.get())) != kAudioOk) {
                ShowDSError(r);
                SOUND_RAISE("s_pDS->GetCaps(&m_DSCaps) Failed");
            }
            DumpCaps();
            platform::AudioFormat wf;
            wf.channels = 2;
            wf.samplesPerSec = platform::AudioDevice::kOutputRate;
            wf.bitsPerSample = (m_DSCaps->flags & platform::kAudioCapsPrimary16Bit) ? 16 : 8;
            if ((r = device->SetPrimaryFormat(wf)) != kAudioOk) {
                ShowDSError(r);
                SOUND_RAISE("s_pDS->SetPrimaryFormat(wf) Failed");
            }
            if ((r = device->StartPrimary()) != kAudioOk) {
                ShowDSError(r);
                SOUND_RAISE("s_pDS->StartPrimary() Failed");
            }
            // Published only after every setup step has worked. On an earlier failure the local
            // pointer closes the device and a later Init can try again from the start.
            s_pDS = std::move(device);
        } else if (s_pDS->GetCaps(m_DSCaps.get()) != kAudioOk) {
            SOUND_RAISE("s_pDS->GetCaps(&m_DSCaps) Failed");
        }
        m_wBitsPerSample = (m_DSCaps->flags & platform::kAudioCapsPrimary16Bit) ? 16 : 8;
        m_bInitialized = true;
        return true;
    } catch (const SoundMessage& m) {
        Trace(kTraceSound, "%s", m.text.c_str());
        return false;
    }
}

// Threads are told to end and joined: a thread is never killed, so it cannot leave the table's lock held.
void CDxSound::EndThreads()
{
    if (!m_hSoundThreadsDie) return;
    {
        Guard lock(s_CS);
        // CreateStreamSound holds the same lock from start to end, so the signal can't fall in the
        // middle of starting a stream.
        m_hSoundThreadsDie->Set();
    }
    for (uint32_t i = 0; i < eMaxThreads; ++i) {
        if (!m_SoundThreads[i].joinable()) continue;
        if (!m_hSoundThreadsKilled[i]->Wait(kThreadEndWaitMs))
            Trace(kTraceSound, "Sound thread %u seems stuck, waiting for it to end..", i);
        m_SoundThreads[i].join();
    }
    m_nThreadsStarted = 0;
    // Reset only after all joins. Earlier, a thread could miss the signal; left set, it would end
    // the next stream at its first wait.
    m_hSoundThreadsDie->Reset();
}

// Gives up this instance's sounds but keeps their buffers, so a cached sound can still be found
// and replayed by any instance until its slot is recycled.
void CDxSound::Free()
{
    EndThreads();
    Guard lock(s_CS);
    for (uint32_t i = 0; i < s_nBuffersUsed; ++i) {
        CSoundInfo& si = s_aSI[i];
        if (si.m_Handle.m_pOwner != this) continue;
        if (si.m_pDSBuff) si.m_pDSBuff->Stop();
        si.m_bPaused = false;
        // Marks the slot as older than any age AgeAllSounds can count to, so among idle slots it
        // is recycled first.
        si.m_dwAge = kAgeNothing;
        // The owner is gone: nothing may compare against its address once it is reused.
        si.m_Handle.m_pOwner = nullptr;
    }
    m_bInitialized = false;
}

// Returns a slot index or -1. Name, group, volume, pan and pitch must all agree, but the loop flag
// is not compared because PlayCachedSound passes it anew. Streams are left out since their buffer
// holds only part of the wave. The index is reliable only while the caller holds s_CS.
int CDxSound::FindCachedSound(const char* name, const CDxSoundFX& fx, const void* group)
{
    if (!name) return -1;
    Guard lock(s_CS);
    for (uint32_t i = 0; i < s_nBuffersUsed; ++i) {
        const CSoundInfo& si = s_aSI[i];
        // Only a slot that still holds its buffer and a live record can be replayed.
        if (!si.m_pDSBuff || !si.m_Handle.m_bValid) continue;
        if (si.m_Handle.m_pGroup == group && si.m_FX.GetVolume() == fx.GetVolume() &&
            si.m_FX.GetPan() == fx.GetPan() && si.m_FX.GetPitch() == fx.GetPitch() && si.m_eType == eCached &&
            std::strcmp(si.m_Wave.GetName(), name) == 0)
            return int(i);
    }
    return -1;
}

DxSHandle CDxSound::PlayCachedSound(const char* name, const CDxSoundFX& fx, const void* group)
{
    if (!name) return DxSHandle();
    Guard lock(s_CS);
    int slot = FindCachedSound(name, fx, group);
    if (slot < 0) return DxSHandle();
    CSoundInfo& si = s_aSI[slot];
    try {
        // Every sound ages by one and this one returns to 0, so ages rank the slots by how
        // recently they were started.
        AgeAllSounds();
        si.m_dwAge = 0;
        // Loops only this time when asked: the slot keeps the loop flag it was cached with.
        if (si.m_pDSBuff->Play(fx.GetLoop()) != kAudioOk) SOUND_RAISE("s_aSI[nSlot].Play(rFX) Failed");
        si.m_bPaused = false;
        // A slot whose owner was freed is adopted, so StopMySounds covers it again. The serial
        // doesn't change on a replay, so handles from earlier plays with the same owner go on
        // controlling the slot.
        if (!si.m_Handle.m_pOwner) si.m_Handle.m_pOwner = this;
        return si.m_Handle;
    } catch (const SoundMessage& m) {
        Trace(kTraceSound, "Failed to play sound %s buffer number %d %s", name, slot, m.text.c_str());
        return DxSHandle();
    }
}

// Tries the cache first and loads the wave only on a miss. Loading happens without taking the
// lock, so it doesn't hold up stream threads waiting to refill.
DxSHandle CDxSound::Play(const char* name, const CDxSoundFX& fx, const void* group)
{
    DxSHandle handle = PlayCachedSound(name, fx, group);
    if (handle.IsValid()) return handle;
    CWave wave;
    if (!name || !wave.Create(name)) return DxSHandle();
    return CacheAndPlaySound(wave, fx, group, nullptr);
}

DxSHandle CDxSound::CacheAndPlaySound(const char* name, const void* data, uint32_t size, const CDxSoundFX& fx,
                                      const void* group)
{
    CWave wave;
    if (!wave.Create(name, data, size)) return DxSHandle();
    return CacheAndPlaySound(wave, fx, group, nullptr);
}

// Takes a slot without looking for a cached copy. If playing fails, the returned record has its
// valid flag off, so the caller's handle is invalid; other failures are traced and give an empty
// handle.
DxSHandle CDxSound::CacheAndPlaySound(const CWave& wave, const CDxSoundFX& fx, const void* group,
                                      std::shared_ptr<Event> stopEvent)
{
    Guard lock(s_CS);
    try {
        uint32_t slot = FindBufferToUse();
        if (slot >= eMaxSounds)
            SOUND_RAISE("FindBufferToUse returned bad number %u eMaxSounds = %d.", slot, int(eMaxSounds));
        CSoundInfo& si = s_aSI[slot];
        si.m_Wave = wave;
        si.m_FX = fx;
        si.m_eType = eCached;
        if (!InitDSBuffer(slot, 0)) SOUND_RAISE("Failed to init DS buffer # %u", slot);
        si.m_bPaused = false;
        // Lets the caller be signalled when the buffer stops. The notification is set before Play
        // so that even a very short sound can't finish ahead of it.
        if (stopEvent) {
            platform::AudioNotify stop{platform::kAudioNotifyStop, stopEvent};
            if (si.m_pDSBuff->SetNotifications(&stop, 1) != kAudioOk)
                SOUND_RAISE("s_aSI[nSlotToUse].m_pDSBuff->SetNotifications(&stop, 1) Failed");
        }
        si.m_dwAge = 0;
        bool played = si.m_pDSBuff->Play(fx.GetLoop()) == kAudioOk;
        si.m_Handle.m_bValid = played;
        if (played) {
            si.m_Handle.m_pGroup = group;
            // Raised before the record is copied out, so the new handle matches the slot and
            // copies from its former sound don't.
            ++si.m_Handle.m_nSerial;
            si.m_Handle.m_pOwner = this;
        }
        return si.m_Handle;
    } catch (const SoundMessage& m) {
        Trace(kTraceSound, "%s", m.text.c_str());
        return DxSHandle();
    }
}

// Picks a slot without claiming it: until InitDSBuffer succeeds and raises s_nBuffersUsed, a table
// with room returns the same index again. A full table gives up its oldest idle slot, or its
// oldest playing one if none is idle. Failures are raised, so callers need a handler.
uint32_t CDxSound::FindBufferToUse()
{
    Guard lock(s_CS);
    if (s_nBuffersUsed < eMaxSounds) return s_nBuffersUsed;
    uint32_t best = 0;
    bool bestPlaying = false;
    for (uint32_t i = 0; i < eMaxSounds; ++i) {
        bool playing = false;
        if (s_aSI[i].m_pDSBuff) {
            uint32_t status = 0;
            if (s_aSI[i].m_pDSBuff->GetStatus(&status) != kAudioOk)
                SOUND_RAISE("s_aSI[nSlot].GetStatus(dwStatus) Failed");
            playing = (status & platform::kAudioStatusPlaying) != 0;
        }
        // An idle slot beats a playing one at any age, and age decides between equals. With slot 0
        // playing at age 5, slot 1 idle at 3, slot 2 idle at 7 and slot 3 playing at 9, best goes
        // 0, 1, 2 and stays at 2.
        if (i == 0 || (!playing && bestPlaying) ||
            (playing == bestPlaying && s_aSI[i].m_dwAge > s_aSI[best].m_dwAge)) {
            best = i;
            bestPlaying = playing;
        }
    }
    CSoundInfo& si = s_aSI[best];
    if (bestPlaying && si.m_pDSBuff->Stop() != kAudioOk) SOUND_RAISE("s_aSI[nSlotToUse].m_pDSBuff->Stop() Failed");
    // Whatever the slot held is gone, playing or not: its earlier handles must not reach the next sound.
    si.m_Handle.m_bValid = false;
    si.m_bPaused = false;
    si.m_eType = eCached;
    si.m_pDSBuff.reset();
    return best;
}

// Builds the buffer from the slot's m_Wave and m_FX, which must be set first. A bytes value of 0
// means the whole wave; a stream passes its smaller buffer size and gets just the beginning of the
// wave. On failure the slot is left without a buffer.
bool CDxSound::InitDSBuffer(uint32_t slot, uint32_t bytes)
{
    Guard lock(s_CS);
    if (slot >= eMaxSounds) return false;
    CSoundInfo& si = s_aSI[slot];
    try {
        if (!s_pDS) SOUND_RAISE("Sound device not created...");
        const CWave& w = si.m_Wave;
        if (!w.HasFormat() || w.GetDataSize() == 0 || w.GetFormat().wFormatTag != kWaveFormatPcm)
            SOUND_RAISE("InitDSBuffer sent a Sound Info with bad wave...");
        platform::AudioFormat format;
        format.channels = w.GetFormat().nChannels;
        format.samplesPerSec = w.GetFormat().nSamplesPerSec;
        format.bitsPerSample = w.GetFormat().wBitsPerSample;
        const uint32_t size = bytes ? bytes : w.GetDataSize();
        si.m_pDSBuff.reset();
        AudioResult r = s_pDS->CreateBuffer(format, size, &si.m_pDSBuff);
        if (r != kAudioOk) {
            ShowDSError(r);
            SOUND_RAISE("s_pDS->CreateBuffer(format, size, &rSI.m_pDSBuff) Failed");
        }
        void* p1 = nullptr;
        void* p2 = nullptr;
        uint32_t n1 = 0, n2 = 0;
        // The lock may hand back the range in two pieces. For 1000 bytes split as 600 and 400, the
        // first copy below takes 600 and the second continues at byte 600 of the wave.
        if (si.m_pDSBuff->Lock(0, size, &p1, &n1, &p2, &n2) != kAudioOk)
            SOUND_RAISE("(rSI.m_pDSBuff)->Lock(0, size, &lp1, &dwLimitP1, &lp2, &dwLimitP2) Failed");
        const uint32_t copy = std::min(size, w.GetDataSize());
        std::memcpy(p1, w.GetData(), std::min(copy, n1));
        if (copy > n1) std::memcpy(p2, w.GetData() + n1, copy - n1);
        if (si.m_pDSBuff->Unlock(p1, n1, p2, n2) != kAudioOk)
            SOUND_RAISE("(rSI.m_pDSBuff)->Unlock(lp1, dwLimitP1, lp2, dwLimitP2) Failed");
        if (si.m_pDSBuff->SetVolume(si.m_FX.GetVolume()) != kAudioOk)
            SOUND_RAISE("rSI.m_pDSBuff->SetVolume(rSI.m_FX.GetVolume()) Failed");
        if (si.m_pDSBuff->SetPan(si.m_FX.GetPan()) != kAudioOk)
            SOUND_RAISE("rSI.m_pDSBuff->SetPan(rSI.m_FX.GetPan()) Failed");
        if (si.m_pDSBuff->SetFrequency(si.m_FX.GetPitch()) != kAudioOk)
            SOUND_RAISE("rSI.m_pDSBuff->SetFrequency(rSI.m_FX.GetPitch()) Failed");
        // Counted only after everything has succeeded, so a failed setup doesn't use up a fresh
        // slot.
        if (slot >= s_nBuffersUsed) s_nBuffersUsed = slot + 1;
        return true;
    } catch (const SoundMessage& m) {
        Trace(kTraceSound, "%s", m.text.c_str());
        si.m_pDSBuff.reset();
        return false;
    }
}

// Returns a free index without reserving it; the caller resets the event under the same lock.
// Raises when all indices are busy.
uint32_t CDxSound::GetSoundThreadIndex()
{
    for (uint32_t i = 0; i < eMaxThreads; ++i) {
        if (!m_hSoundThreadsKilled[i] || !m_hSoundThreadsKilled[i]->IsSet()) continue;
        // The thread that had this index has let go of the table; joining it is immediate.
        if (m_SoundThreads[i].joinable()) m_SoundThreads[i].join();
        return i;
    }
    SOUND_RAISE("Sound thread index too large (%d)", int(eMaxThreads));
}

// Starts a sound whose buffer is refilled while it plays. The lock is held throughout, so the new
// thread can't look at the slot until the buffer is playing and the record is complete. On failure
// the slot is emptied and an empty handle returned.
DxSHandle CDxSound::CreateStreamSound(const CWave& wave, const CDxSoundFX& fx, const void* group,
                                      std::shared_ptr<Event> stopEvent)
{
    Guard lock(s_CS);
    uint32_t slot = eMaxSounds;
    bool threadStarted = false;
    // Declared outside the try so that the handler can wake a thread that has already started.
    std::shared_ptr<Event> stop = stopEvent;
    try {
        if (!m_bInitialized) SOUND_RAISE("Streaming needs an initialised sound object");
        slot = FindBufferToUse();
        if (slot >= eMaxSounds)
            SOUND_RAISE("FindBufferToUse returned bad number %u eMaxSounds = %d.", slot, int(eMaxSounds));
        CSoundInfo& si = s_aSI[slot];
        si.m_Wave = wave;
        si.m_FX = fx;
        si.m_eType = eStream;

        // Half a second a block, a whole number of sample frames.
        const WaveFormat& f = wave.GetFormat();
        const uint32_t align = f.nBlockAlign;
        // For 11025 Hz 16-bit mono, 22050 / 2 = 11025 leaves a remainder of 1 with an align of 2,
        // so the block becomes 11025 - 1 - 2 = 11022 bytes and the buffer 44088. A wave of 44087
        // bytes is then refused. For 22050 Hz 16-bit stereo, 44100 divides by 4 and is kept.
        uint32_t notify = f.nAvgBytesPerSec / 2;
        if (align == 0) {
            notify = 0;
        } else if (uint32_t rem = notify % align) {
            notify = notify > rem + align ? notify - rem - align : 0;
        }
        // Refused only when the buffer cannot be filled: a sound of exactly four blocks still streams.
        if (!wave.HasFormat() || notify == 0 || uint64_t(notify) * eStreamBufferEvents > wave.GetDataSize())
            SOUND_RAISE("Error determining size of streaming buffer sound %s", wave.GetName());
        const uint32_t bufferSize = notify * eStreamBufferEvents;
        if (!InitDSBuffer(slot, bufferSize)) SOUND_RAISE("Failed to init (streaming) DS buffer # %u", slot);

        // All the block marks share this event, so it doesn't tell the thread which block was
        // played; the thread relies on its own write offset moving on by one block per wake-up.
        auto fill = std::make_shared<Event>(Event::kAutoReset);
        if (!stop) stop = std::make_shared<Event>(Event::kAutoReset);
        // The last mark is one byte short of the end because offset 4 * notify would lie outside
        // the buffer.
        platform::AudioNotify points[eStreamBufferEvents + 1] = {
            {notify, fill}, {2 * notify, fill}, {3 * notify, fill}, {4 * notify - 1, fill},
            {platform::kAudioNotifyStop, stop}};
        if (si.m_pDSBuff->SetNotifications(points, eStreamBufferEvents + 1) != kAudioOk)
            SOUND_RAISE("pDSNotify->SetNotificationPositions(eStreamBufferEvents+1, dsbPosNotify) Failed");

        SetSlotEffects(si, fx);
        si.m_Handle.m_pGroup = group;
        si.m_Handle.m_pOwner = this;
        ++si.m_Handle.m_nSerial;
        si.m_Handle.m_bValid = true;

        StreamingSoundInfo info;
        info.pThis = this;
        // Fixed for the life of the stream: effects set later change the slot's loop flag but not
        // when the thread ends the sound.
        info.bLoop = fx.GetLoop();
        info.nThreadIndex = GetSoundThreadIndex();
        info.nSlot = slot;
        // Copied after the serial and valid flag are updated; an earlier copy would fail
        // SlotIsLive and the thread would leave at its first wake-up.
        info.handle = si.m_Handle;
        info.dwBufferSize = bufferSize;
        info.dwNotifySize = notify;
        info.fill = fill;
        info.stop = stop;
        info.die = m_hSoundThreadsDie.get();
        // The index is taken before the thread runs, so a second stream cannot pick it meanwhile.
        m_hSoundThreadsKilled[info.nThreadIndex]->Reset();
        try {
            m_SoundThreads[info.nThreadIndex] = platform::StartEventThread([info] { sDoStream(info); });
        } catch (...) {
            // Frees the index again, since no thread exists to do it. Raising then sends the
            // failure through the outer handler, which cleans up the slot.
            m_hSoundThreadsKilled[info.nThreadIndex]->Set();
            SOUND_RAISE("Failed to start sDoStream thread.");
        }
        threadStarted = true;

        // Always looping: the thread decides when the sound ends.
        if (si.m_pDSBuff->Play(true) != kAudioOk) SOUND_RAISE("m_pDSBuff->Play(looping) Failed");
        si.m_dwAge = 0;
        si.m_bPaused = false;
        ++m_nThreadsStarted;
        return si.m_Handle;
    } catch (const SoundMessage& m) {
        Trace(kTraceSound, "%s", m.text.c_str());
        if (slot < eMaxSounds) {
            CSoundInfo& si = s_aSI[slot];
            si.m_pDSBuff.reset();
            si.m_Handle.m_bValid = false;
            si.m_eType = eCached;
        }
        if (threadStarted) {
            Trace(kTraceSound, "Attempting to shut down stream thread.");
            // The thread wakes, finds its record no longer live, leaves the slot alone and frees
            // its index.
            stop->Set();
        }
        return DxSHandle();
    }
}

void CDxSound::sDoStream(StreamingSoundInfo info) { info.pThis->doStream(info); }

// Body of a stream thread. It sleeps without the lock until a block has been played, the buffer
// stops or the instance shuts down, then takes the lock and checks that the slot is still its own
// before touching it.
void CDxSound::doStream(const StreamingSoundInfo& info)
{
    if (info.nSlot >= eMaxSounds || info.nThreadIndex >= eMaxThreads) {
        Trace(kTraceSound, "Bad nThreadIndex (%u) or nSlot (%u)", info.nThreadIndex, info.nSlot);
        return;
    }
    StreamingBufferInfo sbi;
    sbi.bLoop = info.bLoop;
    sbi.dwNotifySize = info.dwNotifySize;
    sbi.dwBufferSize = info.dwBufferSize;
    sbi.dwNextReadOffset = info.dwBufferSize; // the first four blocks are in the buffer already
    uint32_t doneOffset = 0xFFFFFFFFu;
    bool finalLap = false;
    char name[CWave::kMaxName] = {};

    Event* const waits[3] = {info.fill.get(), info.stop.get(), info.die};
    for (bool ending = false; !ending;) {
        int which = Event::WaitAny(waits, Event::kInfinite);
        Guard lock(s_CS);
        CSoundInfo& si = s_aSI[info.nSlot];
        // The slot may have been recycled or stopped while this thread waited: then it is not ours.
        if (!SlotIsLive(info.handle)) {
            Trace(kTraceSound,
                  "$$$$$$$$$$$$$    Instance %ld, thread %u, While we where waiting for critical section, "
                  "someone invalidated buffer %u",
                  long(m_nInstance), info.nThreadIndex, info.nSlot);
            // Leaves without stopping the buffer or clearing the flag, because the slot may
            // already belong to another sound.
            break;
        }
        // Copied while the slot is still ours: the closing trace runs without the lock, when the
        // slot may hold another wave.
        std::strcpy(name, si.m_Wave.GetName());
        switch (which) {
        case 0: {
            // A stream that is being refilled stays young, so when every slot is playing, others
            // are recycled before it.
            si.m_dwAge = 0;
            // Suppose the tail goes into block 0, making doneOffset one block. The next wake-up
            // matches and only starts the final lap, as the tail hasn't been heard yet. Four
            // wake-ups later the write offset matches again; by then block 0 has played, and the
            // buffer is stopped.
            if (sbi.bFoundEnd && doneOffset == sbi.dwNextWriteOffset) {
                if (!finalLap) {
                    finalLap = true;
                    Trace(kTraceSound, "Thread %u is starting on final lap of its buffer.", info.nThreadIndex);
                } else {
                    si.m_pDSBuff->Stop();
                    si.m_bPaused = false;
                    Trace(kTraceSound, "Reached dwDoneOffset, stopping sound; thread %u", info.nThreadIndex);
                    // Goes back to waiting with the pause flag clear, so the stop event registered
                    // for the buffer then ends the thread through the case below.
                    continue;
                }
            }
            // Remembered before the call, to tell the block that received the tail from the silent
            // blocks after it; doneOffset must be set only for the former.
            const bool endWritten = sbi.bFoundEnd;
            if (!StuffBuffer(sbi, si)) {
                si.m_pDSBuff->Stop();
                si.m_bPaused = false;
                Trace(kTraceSound, "StuffBuffer Failed, stopping sound.");
                continue;
            }
            if (!sbi.bFoundEnd)
                doneOffset = (sbi.dwNextWriteOffset + sbi.dwNotifySize) % sbi.dwBufferSize;
            else if (!endWritten)
                doneOffset = sbi.dwNextWriteOffset; // the end went into this block, however short the sound
            break;
        }
        case 1:
            // Pausing also stops the buffer and so raises this event. The flag is what separates a
            // pause, where the thread must live on, from a real stop.
            if (si.m_bPaused) {
                Trace(kTraceSound, "Thread %u Instance %ld got Pause event.", info.nThreadIndex, long(m_nInstance));
                continue;
            }
            Trace(kTraceSound, "Thread %u Instance %ld got Stop event.", info.nThreadIndex, long(m_nInstance));
            ending = true;
            break;
        case 2:
            Trace(kTraceSound, "Thread %u Instance %ld got die event.", info.nThreadIndex, long(m_nInstance));
            ending = true;
            break;
        default:
            Trace(kTraceSound, "Event::WaitAny returned unexpected number");
            ending = true;
            break;
        }
        if (ending) {
            si.m_pDSBuff->Stop();
            si.m_bPaused = false;
            // Makes the outstanding handles stale. The buffer itself stays in the slot until it is
            // recycled.
            si.m_Handle.m_bValid = false;
        }
    }
    // Set after the loop's guard has been released. The lock must not be taken after this point,
    // because GetSoundThreadIndex may be joining this thread while holding it.
    m_hSoundThreadsKilled[info.nThreadIndex]->Set();
    Trace(kTraceSound, "Streaming sound thread %u for Instance %ld, nSlot %u, wave %s terminated normally.",
          info.nThreadIndex, long(m_nInstance), info.nSlot, name);
}

// Writes exactly one block at the write offset and moves on. The caller holds s_CS. A false result
// makes doStream stop the sound.
bool CDxSound::StuffBuffer(StreamingBufferInfo& info, CSoundInfo& slot)
{
    try {
        AudioBuffer* buffer = slot.m_pDSBuff.get();
        if (!buffer) SOUND_RAISE("StuffBuffer called with NULL pDSBuff.");
        const uint32_t n = info.dwNotifySize;
        void* p1 = nullptr;
        void* p2 = nullptr;
        uint32_t n1 = 0, n2 = 0;
        if (buffer->Lock(info.dwNextWriteOffset, n, &p1, &n1, &p2, &n2) != kAudioOk)
            SOUND_RAISE("Stream buffer lock failed");
        // Blocks start at multiples of n in a buffer of four blocks, so a lock should never wrap.
        // The code below writes through p1 alone and depends on that.
        if (n1 != n || n2 != 0) {
            buffer->Unlock(p1, 0, p2, 0);
            SOUND_RAISE("Stream buffer lock was not monolithic");
        }
        auto* dst = static_cast<uint8_t*>(p1);
        const uint8_t* data = slot.m_Wave.GetData();
        // The read offset never exceeds this size: it starts at the buffer size, which
        // CreateStreamSound checked against the wave, and each branch copies no more than what is
        // left. The unsigned subtractions below therefore can't wrap.
        const uint32_t size = slot.m_Wave.GetDataSize();
        // 8-bit PCM is unsigned with its midpoint at 0x80, while wider samples are signed around
        // 0.
        const uint8_t silence = slot.m_Wave.GetFormat().wBitsPerSample == 8 ? 0x80 : 0;
        if (info.bFoundEnd) {
            std::memset(dst, silence, n);
            Trace(kTraceSound, "Song finished, filling with silence write = %u, read = %u", info.dwNextWriteOffset,
                  info.dwNextReadOffset);
        } else if (size - info.dwNextReadOffset >= n) {
            std::memcpy(dst, data + info.dwNextReadOffset, n);
            info.dwNextReadOffset += n;
        } else if (info.bLoop) {
            // With 11022-byte blocks, a 50000-byte wave and a read offset of 44088, the first pass
            // copies 5912 bytes and returns to 0, and the second copies 5110. If the offset is
            // already at the end, the first pass copies nothing and just rewinds.
            for (uint32_t done = 0; done < n;) {
                const uint32_t chunk = std::min(n - done, size - info.dwNextReadOffset);
                std::memcpy(dst + done, data + info.dwNextReadOffset, chunk);
                done += chunk;
                info.dwNextReadOffset += chunk;
                if (info.dwNextReadOffset >= size) info.dwNextReadOffset = 0;
            }
        } else {
            // May be 0 when the wave ends exactly on a block boundary; the block is then all
            // silence and still counts as the one holding the end.
            const uint32_t rest = size - info.dwNextReadOffset;
            std::memcpy(dst, data + info.dwNextReadOffset, rest);
            std::memset(dst + rest, silence, n - rest);
            info.dwNextReadOffset = 0;
            info.bFoundEnd = true;
        }
        // Wraps at the buffer's end: after the last block at 33066, (33066 + 11022) % 44088 is 0.
        info.dwNextWriteOffset = (info.dwNextWriteOffset + n) % info.dwBufferSize;
        if (buffer->Unlock(p1, n1, p2, n2) != kAudioOk) SOUND_RAISE("Stream buffer unlock failed");
        return true;
    } catch (const SoundMessage& m) {
        Trace(kTraceSound, "Unable to fill streaming Sound Buffer because\n%s", m.text.c_str());
        return false;
    }
}

// Counting stops one below kAgeNothing, so an age never overflows and never equals the mark of a
// released slot.
void CDxSound::AgeAllSounds()
{
    Guard lock(s_CS);
    for (uint32_t i = 0; i < s_nBuffersUsed; ++i)
        if (s_aSI[i].m_dwAge < kAgeNothing - 1) ++s_aSI[i].m_dwAge;
}

// Null for a stale handle, whose flag is cleared on the way. The pointer leads into the shared
// table, so use it only while holding s_CS; callers must also check for a missing buffer.
CDxSound::CSoundInfo* CDxSound::GetSI(DxSHandle& handle)
{
    Guard lock(s_CS);
    return handle.IsValid() ? &s_aSI[handle.m_nSlot] : nullptr;
}

// A paused stream must loop again whatever its loop flag: its thread decides when it ends.
void CDxSound::PlaySlot(CSoundInfo& si)
{
    if (si.m_pDSBuff->Play(si.m_FX.GetLoop() || si.m_eType == eStream) != kAudioOk)
        SOUND_RAISE("Error playing sound by SoundHandle");
    si.m_bPaused = false;
}

// Keeps the play position, so PlaySlot resumes where the sound left off. Stopping can wake a
// stream's thread before the flag is set, but the thread can't read the flag until the caller
// releases s_CS.
void CDxSound::PauseSlot(CSoundInfo& si)
{
    si.m_pDSBuff->Stop();
    si.m_bPaused = true;
}

// With the pause flag clear, a stream's thread takes the stop event as final and invalidates the
// slot. Other sounds are rewound and keep their record, so the same handle can play them again
// from the start.
void CDxSound::StopSlot(CSoundInfo& si)
{
    bool stopped = si.m_pDSBuff->Stop() == kAudioOk;
    si.m_bPaused = false;
    if (stopped && si.m_eType != eStream) si.m_pDSBuff->SetPosition(0);
}

// m_FX is stored last, so a refused setting raises and leaves the old record in place.
// FindCachedSound and MuteAll both read m_FX as what the buffer is set to.
void CDxSound::SetSlotEffects(CSoundInfo& si, const CDxSoundFX& fx)
{
    if (si.m_pDSBuff->SetVolume(fx.GetVolume()) != kAudioOk)
        SOUND_RAISE("pSI->m_pDSBuff->SetVolume(rSFX.GetVolume()) Failed");
    if (si.m_pDSBuff->SetFrequency(fx.GetPitch()) != kAudioOk)
        SOUND_RAISE("pSI->m_pDSBuff->SetFrequency(rSFX.GetPitch()) Failed");
    if (si.m_pDSBuff->SetPan(fx.GetPan()) != kAudioOk) SOUND_RAISE("pSI->m_pDSBuff->SetPan(rSFX.GetPan()) Failed");
    si.m_FX = fx;
}

void CDxSound::Play(DxSHandle& handle)
{
    Guard lock(s_CS);
    CSoundInfo* si = GetSI(handle);
    if (!si || !si->m_pDSBuff) return;
    AgeAllSounds();
    si->m_dwAge = 0;
    try {
        PlaySlot(*si);
    } catch (const SoundMessage& m) {
        Trace(kTraceSound, "%s", m.text.c_str());
    }
}

// The new effects, loop flag included, stay with the slot, so a cached sound is found under them
// from now on. If the buffer refuses one, the sound isn't started.
void CDxSound::Play(DxSHandle& handle, const CDxSoundFX& fx)
{
    Guard lock(s_CS);
    CSoundInfo* si = GetSI(handle);
    if (!si || !si->m_pDSBuff) return;
    // The buffer takes the effects it is stored with, so the cache and unmuting find what is heard.
    try {
        SetSlotEffects(*si, fx);
    } catch (const SoundMessage& m) {
        Trace(kTraceSound, "%s", m.text.c_str());
        return;
    }
    Play(handle);
}

void CDxSound::Pause(DxSHandle& handle)
{
    Guard lock(s_CS);
    CSoundInfo* si = GetSI(handle);
    if (si && si->m_pDSBuff) PauseSlot(*si);
}

void CDxSound::Stop(DxSHandle& handle)
{
    Guard lock(s_CS);
    CSoundInfo* si = GetSI(handle);
    if (si && si->m_pDSBuff) StopSlot(*si);
}

void CDxSound::SetEffects(DxSHandle& handle, const CDxSoundFX& fx)
{
    Guard lock(s_CS);
    CSoundInfo* si = GetSI(handle);
    if (si && si->m_pDSBuff) SetSlotEffects(*si, fx);
}

// False for a stale handle, and also for a paused sound, because pausing stops the buffer.
bool CDxSound::GetIsPlaying(DxSHandle& handle)
{
    Guard lock(s_CS);
    CSoundInfo* si = GetSI(handle);
    uint32_t status = 0;
    return si && si->m_pDSBuff && si->m_pDSBuff->GetStatus(&status) == kAudioOk &&
           (status & platform::kAudioStatusPlaying);
}

// Starts or resumes every live sound of the group, whichever instance owns it. Groups are compared
// by address only, so null matches sounds played without one. A slot that fails is traced and the
// rest still play.
void CDxSound::GPlay(const void* group)
{
    Guard lock(s_CS);
    AgeAllSounds();
    for (uint32_t i = 0; i < s_nBuffersUsed; ++i) {
        Guard slotLock(s_CS);
        CSoundInfo& si = s_aSI[i];
        if (!si.m_Handle.m_bValid || !si.m_pDSBuff || si.m_Handle.m_pGroup != group) continue;
        si.m_dwAge = 0;
        try {
            PlaySlot(si);
        } catch (const SoundMessage&) {
            Trace(kTraceSound, "Error in GPlay playing slot %u", i);
        }
    }
}

void CDxSound::GPause(const void* group)
{
    Guard lock(s_CS);
    for (uint32_t i = 0; i < s_nBuffersUsed; ++i) {
        Guard slotLock(s_CS);
        CSoundInfo& si = s_aSI[i];
        if (si.m_Handle.m_bValid && si.m_pDSBuff && si.m_Handle.m_pGroup == group) PauseSlot(si);
    }
}

void CDxSound::GStop(const void* group)
{
    Guard lock(s_CS);
    for (uint32_t i = 0; i < s_nBuffersUsed; ++i) {
        Guard slotLock(s_CS);
        CSoundInfo& si = s_aSI[i];
        if (si.m_Handle.m_bValid && si.m_pDSBuff && si.m_Handle.m_pGroup == group) StopSlot(si);
    }
}

void CDxSound::GSetEffects(const void* group, const CDxSoundFX& fx)
{
    Guard lock(s_CS);
    for (uint32_t i = 0; i < s_nBuffersUsed; ++i) {
        Guard slotLock(s_CS);
        CSoundInfo& si = s_aSI[i];
        if (si.m_Handle.m_bValid && si.m_pDSBuff && si.m_Handle.m_pGroup == group) SetSlotEffects(si, fx);
    }
}

// Changes only the buffers and leaves m_FX alone. It affects what is in the table now: a sound set
// up later gets its own volume from InitDSBuffer.
void CDxSound::MuteAll(bool mute)
{
    Guard lock(s_CS);
    if (!s_pDS || !s_pDS->PrimaryRunning()) return;
    for (uint32_t i = 0; i < s_nBuffersUsed; ++i) {
        CSoundInfo& si = s_aSI[i];
        if (!si.m_pDSBuff) continue;
        // Unmuting gives each sound back its own volume.
        if (si.m_pDSBuff->SetVolume(mute ? platform::kAudioVolumeMin : si.m_FX.GetVolume()) != kAudioOk)
            SOUND_RAISE("s_aSI[i].m_pDSBuff->SetVolume(bState ? kAudioVolumeMin : s_aSI[i].m_FX.GetVolume()) Failed");
    }
}

// Resuming goes by m_bPaused, which Pause and GPause set too, so sounds paused that way are
// restarted as well.
void CDxSound::PauseAll(bool pause)
{
    Guard lock(s_CS);
    if (!s_pDS || !s_pDS->PrimaryRunning()) return;
    for (uint32_t i = 0; i < s_nBuffersUsed; ++i) {
        CSoundInfo& si = s_aSI[i];
        if (!si.m_pDSBuff) continue;
        if (pause) {
            uint32_t status = 0;
            if (si.m_pDSBuff->GetStatus(&status) != kAudioOk) SOUND_RAISE("s_aSI[i].GetStatus(dwStatus) Failed");
            // Idle buffers must not be flagged, or sounds that had already finished would start
            // again on resume.
            if (!(status & platform::kAudioStatusPlaying)) continue;
            if (si.m_pDSBuff->Stop() != kAudioOk) SOUND_RAISE("s_aSI[i].m_pDSBuff->Stop() Failed");
            si.m_bPaused = true;
        } else if (si.m_Handle.m_bValid && si.m_bPaused) {
            Trace(kTraceSound, "Restarting buffer %u", i);
            if (si.m_pDSBuff->Play(si.m_FX.GetLoop() || si.m_eType == eStream) != kAudioOk)
                SOUND_RAISE("s_aSI[i].m_pDSBuff->Play((s_aSI[i].m_FX.GetLoop() == true) || (eStream == "
                            "s_aSI[i].m_eType)) Failed");
            si.m_bPaused = false;
        }
    }
}

// Ownership belongs to the instance that set up or adopted the slot. Another instance replaying
// the sound doesn't take it over, so that playback is stopped here too.
void CDxSound::StopMySounds()
{
    Guard lock(s_CS);
    for (uint32_t i = 0; i < s_nBuffersUsed; ++i) {
        CSoundInfo& si = s_aSI[i];
        if (si.m_Handle.m_bValid && si.m_pDSBuff && si.m_Handle.m_pOwner == this) StopSlot(si);
    }
}

// Covers the sounds of all instances, since the table is shared.
void CDxSound::StopAll()
{
    Guard lock(s_CS);
    Trace(kTraceSound, "StopAll called");
    for (uint32_t i = 0; i < s_nBuffersUsed; ++i) {
        CSoundInfo& si = s_aSI[i];
        if (si.m_Handle.m_bValid && si.m_pDSBuff) StopSlot(si);
    }
}

void CDxSound::DumpCaps() const
{
    const platform::AudioCaps& c = *m_DSCaps;
    Trace(kTraceSound, "Sound caps: flags 0x%08x, secondary rates %u to %u Hz, output %u Hz, period %u frames",
          c.flags, c.minSecondaryRate, c.maxSecondaryRate, c.outputRate, c.periodFrames);
}

void CDxSound::ShowDSError(int32_t code)
{
    const char* text;
    switch (code) {
    case platform::kAudioOk: text = "No error"; break;
    case platform::kAudioInvalidCall: text = "The call is not valid in the buffer's current state"; break;
    case platform::kAudioInvalidParam: text = "An invalid parameter was passed"; break;
    case platform::kAudioOutOfMemory: text = "Not enough memory"; break;
    case platform::kAudioBadFormat: text = "The wave format is not supported"; break;
    case platform::kAudioNoDriver: text = "No sound output is available"; break;
    case platform::kAudioAlreadyInitialised: text = "The device is already initialised"; break;
    case platform::kAudioUninitialised: text = "The device is not initialised"; break;
    case platform::kAudioUnsupported: text = "The function is not supported"; break;
    case platform::kAudioGeneric: text = "An undetermined error occurred"; break;
    // Returns here because text has no value for an unlisted code; the number is all that can be
    // reported.
    default: Trace(kTraceSound, "Unknown Error Code: %d", int(code)); return;
    }
    Trace(kTraceSound, "Sound error %d: %s", int(code), text);
}
