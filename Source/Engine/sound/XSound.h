// The sound part of every object on the stage: its sound list, played by index or by name with effects in
// friendly units, and the handles and groups of the sound device. Each initialised object owns a device
// instance; all of them share the device's slot table.
// Add-on modules build on these classes: keep the virtual operations in their order.
#pragma once
#include "Engine/files/xdownload.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/sound/DxSound.h"

#include <cstdint>
#include <string>
#include <vector>

class XMemory;

// The effects of one play: volume in percent (0 to 100), pan from -100 (left) to 100 (right), frequency in
// units of 10 Hz (0 keeps the sound's own rate), loop.
struct XSoundFX {
    int32_t mVolume = 100;
    int32_t mPan = 0;
    int32_t mFrequency = 0;
    bool mLoop = false;

    // The device's units: volume (v - 100) x 100, pan p^3 / 100 (gentle near the centre), frequency x 10.
    // Values outside the ranges above are taken as their nearest end, so they still play.
    CDxSoundFX ToDxSoundFX() const;
};
static_assert(sizeof(XSoundFX) == 16);

class XSound : public XDownload {
public:
    class XSoundManager : public CDxSound {};

    static constexpr size_t kPathSize = CShlGlobals::kPathSize;
    // Where sound files are read from when loose files come first: a folder of that name in the content root.
    static constexpr const char* kFilesFirstFolder = "\\..\\VrelSounds";

    XSound() = default;
    XSound(const XSound&) = delete;
    XSound& operator=(const XSound&) = delete;
    // Does not stop the object's sounds itself: freeing the manager does.
    ~XSound() override;

    // Brings up a manager of its own (and the sound device with the first one), then loads the list when a name
    // is given. False, with the object left silent, when either fails.
    bool XSoundInit(const char* listName);
    // Raises a SoundMessage when the list cannot be loaded or its first line is not the header.
    void LoadSoundList(const char* listName);
    // The full name of sound `index`, in one buffer shared by all objects and valid until the next call.
    // Raises a SoundMessage for a bad index or an entry that may not be played.
    const char* GetSoundName(int32_t index);

    // Each play answers an invalid handle when the object is silent, the settings say no, or it fails.
    DxSHandle XSoundPlay(int32_t index, const XSoundFX& fx, const void* group);
    // A sound whose RIFF image the caller holds already.
    DxSHandle XSoundPlay(const char* name, XMemory& image, const XSoundFX& fx, const void* group);
    // A loose WAVE file by its program name.
    DxSHandle XSoundPlay(const char* name, const XSoundFX& fx, const void* group);

    void XSoundPlay(DxSHandle& handle);
    void XSoundPause(DxSHandle& handle);
    void XSoundStop(DxSHandle& handle);
    void XSoundPlayGroup(const void* group);
    void XSoundPauseGroup(const void* group);
    void XSoundStopGroup(const void* group);
    void XSoundSetGroupEffects(const void* group, const XSoundFX& fx);
    void XSoundStopMine();
    void XSoundStopAll() const;
    static void XSoundPauseAll(bool pause);
    static void XSoundMuteAll(bool mute);
    // Queued sounds are not supported: always false.
    bool XSoundQueue(int32_t index, const XSoundFX& fx);

    // Whether the settings let sounds play now: the screen saver's sound switch while it runs, otherwise
    // "Play Sound Effects"; with "Only Sound in Front", only while the program is active or in background mode.
    static bool XSoundGateOpen();

    bool IsInitialized() const { return mInitialized; }
    int32_t GetSoundCount() const { return mNumSounds; }
    const char* GetRootPath() const { return mRootPath; }
    XSoundManager* GetManager() const { return mManager; }

    // The list parser, on a block that holds a list's text. ParseSoundList reads the header into rootPath and
    // answers the number of sounds, tracing entries that may not be played; the block is rewound.
    // MakeSoundName reads entry `index` into the shared name buffer. Both raise a SoundMessage.
    static int32_t ParseSoundList(XMemory& list, const char* listName, bool filesFirst, char (&rootPath)[kPathSize]);
    static const char* MakeSoundName(XMemory& list, const char* rootPath, int32_t count, int32_t index);

private:
    void FreeSound();
    DxSHandle PlayImage(const char* name, XMemory& image, const CDxSoundFX& fx, const void* group);

    XSoundFX mFX;
    bool mInitialized = false;
    int32_t mNumSounds = 0;
    XMemory* mSoundList = nullptr;
    // Names already read from the list, by number (empty: not read yet); the list is read line by line.
    std::vector<std::string> mSoundNames;
    XMemory* mSoundFile = nullptr;
    XSoundManager* mManager = nullptr;
    char mRootPath[kPathSize] = {};
};
