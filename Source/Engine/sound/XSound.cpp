#include "Engine/sound/XSound.h"

#include "Engine/core/XUserMessages.h"
#include "Engine/files/XMemory.h"
#include "Engine/sound/SoundMessage.h"
#include "Platform/Audio.h"
#include "Platform/PathResolver.h"
#include "Platform/Trace.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

using platform::kTraceSound;
using platform::Trace;

namespace {

constexpr const char* kHeader = "Sounds root path=";
constexpr int kStrSorry = 5513;
constexpr int kStrSoundError = 5560;
constexpr uint32_t kCooperativeLevelPriority = 2;

// Each warning reaches the user once in a run at most.
bool s_bWarnedSoundInit = false;
bool s_bWarned8BitSound = false;
// The box's own "don't show again" switch: the saved switch goes off once the box is up, whatever the user
// ticks, and a box shown later in the frame writes here, not back into the saved switch.
bool s_bBoxSwitch = true;

char s_szSoundName[XSound::kPathSize];

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// A machine without sound stays without it: the box comes at the first start that finds the fault, and every
// later start says it in one line on the terminal and in the trace instead of stopping the user again.
void Warn(bool& warned, ErrorType error, bool* show)
{
    if (warned) return;
    warned = true;
    constexpr int kNotShown = -1;
    int shown = kNotShown;
    bool* boxSwitch = show;
    if (show && *show) {
        s_bBoxSwitch = true;
        boxSwitch = &s_bBoxSwitch;
    }
    if (XUserMessages* messages = XUserMessages::Get())
        shown = messages->WarningMessageWithShutoff(error, kStrSoundError, kStrSorry, boxSwitch, 0);
    if (shown != kNotShown) {
        if (show) *show = false;
        return;
    }
    const char* line = error == kErrSoundInit ? "no sound output could be opened, so Kovi 5 plays no sounds"
                                              : "the sound output plays 8-bit sound only";
    std::fprintf(stderr, "kovi5: %s\n", line);
    Trace(platform::kTraceWarning, "Sound warning: %s", line);
}

// One whole line of the list's text without its line feed; false at the end. Only the first kPathSize
// characters are kept and the rest of a longer line is read past, so one line is always one entry.
bool ReadLine(XMemory& list, std::string& line)
{
    line.clear();
    char piece[XSound::kPathSize];
    bool any = false;
    while (list.fgets(piece, sizeof piece)) {
        any = true;
        size_t n = std::strlen(piece);
        const bool end = n > 0 && piece[n - 1] == '\n';
        if (end) --n;
        if (line.size() < XSound::kPathSize) line.append(piece, std::min(n, XSound::kPathSize - line.size()));
        if (end) break;
    }
    return any;
}

// The folder of a list's sounds from its header text, taken inside the content root: "." and empty parts
// are dropped and ".." goes back one folder, staying at the root when there is none to go back to (as "/.."
// is "/"), so "\..\VrelSounds" is the folder VrelSounds of the content root. Empty for the root itself.
// False for a drive or machine name and for a folder of the user root.
bool MakeRootPath(std::string_view text, bool filesFirst, std::string& root)
{
    root.clear();
    if (text.size() >= 2 && text[1] == ':' && ((text[0] | 0x20) >= 'a' && (text[0] | 0x20) <= 'z')) return false;
    if (text.size() >= 2 && IsSeparator(text[0]) && IsSeparator(text[1])) return false;
    std::string whole = filesFirst ? std::string(XSound::kFilesFirstFolder) + "\\" : std::string();
    whole.append(text);

    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= whole.size()) {
        size_t end = start;
        while (end < whole.size() && !IsSeparator(whole[end])) ++end;
        std::string_view part = std::string_view(whole).substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        start = end + 1;
    }
    if (platform::PathResolver::RootOf(parts) != platform::PathRoot::Content) return false;
    for (const std::string& part : parts) root += "\\" + part;
    return root.size() < XSound::kPathSize;
}

// Why an entry may not be played, or null: it must name a file inside its list's folder.
const char* CheckEntry(const std::string& root, const std::string& entry, std::string& full)
{
    if (entry.size() >= XSound::kPathSize) return "is too long";
    std::vector<std::string> parts;
    if (IsSeparator(entry[0]) || !platform::ThePathResolver().Split(entry, parts) || parts.empty())
        return "is not a file name inside the list's folder";
    full = root + "\\" + entry;
    if (full.size() >= XSound::kPathSize) return "is too long";
    if (!platform::ThePathResolver().Split(full, parts) ||
        platform::PathResolver::RootOf(parts) != platform::PathRoot::Content)
        return "is not a file name inside the list's folder";
    return nullptr;
}

} // namespace

CDxSoundFX XSoundFX::ToDxSoundFX() const
{
    const int32_t volume = std::clamp(mVolume, 0, 100);
    const int32_t pan = std::clamp(mPan, -100, 100);
    uint32_t frequency = 0;
    if (mFrequency > 0)
        frequency = uint32_t(std::clamp<int64_t>(int64_t(mFrequency) * 10, platform::kAudioFrequencyMin,
                                                 platform::kAudioFrequencyMax));
    return CDxSoundFX((volume - 100) * 100, pan * pan * pan / 100, frequency, mLoop);
}

XSound::~XSound() { FreeSound(); }

void XSound::FreeSound()
{
    delete mSoundFile;
    mSoundFile = nullptr;
    delete mSoundList;
    mSoundList = nullptr;
    mSoundNames.clear();
    delete mManager;
    mManager = nullptr;
    mInitialized = false;
    mNumSounds = 0;
    mRootPath[0] = 0;
}

bool XSound::XSoundInit(const char* listName)
{
    try {
        FreeSound();
        try {
            mManager = new XSoundManager;
        } catch (ErrorType) {
            XApex::ClearError();
            SOUND_RAISE("SoundManager class failed to construct itself.");
        }
        const CShlGlobals* shell = Get_ShlGlobals();
        CDlgGlobals* dialogs = Get_DlgGlobals();
        const void* window = shell ? reinterpret_cast<const void*>(uintptr_t(shell->mMainWindow)) : nullptr;
        if (!mManager->Init(window, kCooperativeLevelPriority)) {
            Warn(s_bWarnedSoundInit, kErrSoundInit, dialogs ? &dialogs->mWarnAboutSoundInit : nullptr);
            SOUND_RAISE("SoundManager class was unable to initialize.");
        }
        if (listName) {
            LoadSoundList(listName);
            try {
                mSoundFile = new XMemory(mLibraryList);
            } catch (ErrorType) {
                XApex::ClearError();
                SOUND_RAISE("SoundFile XMemory object failed to construct itself.");
            }
        }
        if (mManager->GetBitsPerSample() == 8)
            Warn(s_bWarned8BitSound, kErrEightBitSoundCard, dialogs ? &dialogs->mWarnAbout8BitSound : nullptr);
        mInitialized = true;
        return true;
    } catch (const SoundMessage& m) {
        Trace(kTraceSound, "XSound class failed to init because: \"%s\"", m.text.c_str());
        // A half-made object stays silent and holds nothing.
        FreeSound();
        return false;
    }
}

void XSound::LoadSoundList(const char* listName)
{
    mNumSounds = 0;
    mRootPath[0] = 0;
    delete mSoundList;
    mSoundList = nullptr;
    mSoundNames.clear();
    const char* name = listName ? listName : "";
    try {
        mSoundList = new XMemory(mLibraryList);
    } catch (ErrorType) {
        XApex::ClearError();
        SOUND_RAISE("SoundList XMemory object failed to construct itself.");
    }
    ErrorType loaded;
    try {
        loaded = mSoundList->XLoadFromFile(name, "rt", 0, false);
    } catch (ErrorType e) {
        XApex::ClearError();
        loaded = e;
    }
    if (loaded != kErrNone) SOUND_RAISE("Unable to load sound list \"%s\"", name);
    const CShlGlobals* shell = Get_ShlGlobals();
    mNumSounds = ParseSoundList(*mSoundList, name, shell && shell->mFilesFirst, mRootPath);
}

int32_t XSound::ParseSoundList(XMemory& list, const char* listName, bool filesFirst, char (&rootPath)[kPathSize])
{
    rootPath[0] = 0;
    const char* name = listName ? listName : "";
    list.rewind();
    std::string line;
    const size_t headerLength = std::strlen(kHeader);
    if (!ReadLine(list, line) || line.compare(0, headerLength, kHeader) != 0)
        SOUND_RAISE("Unable to parse sound list \"%s\", expected first line to be \"%s\"\n but found \"%s\" instead.",
                    name, kHeader, line.c_str());
    std::string root;
    const std::string folder = line.substr(line.find('=') + 1);
    if (!MakeRootPath(folder, filesFirst, root))
        SOUND_RAISE("Unable to parse sound list \"%s\": its sounds root path \"%s\" is not a folder of the program",
                    name, folder.c_str());
    std::memcpy(rootPath, root.c_str(), root.size() + 1);

    int32_t count = 0;
    std::string full;
    while (ReadLine(list, line) && !line.empty()) {
        // A bad entry keeps its number, so the sounds after it keep theirs.
        if (const char* why = CheckEntry(root, line, full))
            Trace(kTraceSound, "Sound list \"%s\": sound %d \"%s\" %s; it will not play", name, int(count),
                  line.c_str(), why);
        ++count;
    }
    list.rewind();
    return count;
}

const char* XSound::MakeSoundName(XMemory& list, const char* rootPath, int32_t count, int32_t index)
{
    if (index < 0 || index >= count)
        SOUND_RAISE("Bad sound number?!: %ld (%ld nsounds)", long(index), long(count));
    list.rewind();
    std::string line;
    for (int32_t i = 0; i <= index + 1; ++i)
        if (!ReadLine(list, line)) break;
    list.rewind();
    if (line.empty()) SOUND_RAISE("szBuffer is zero length");
    std::string full;
    if (const char* why = CheckEntry(rootPath ? rootPath : "", line, full))
        SOUND_RAISE("Sound %d, \"%s\", %s", int(index), line.c_str(), why);
    std::memcpy(s_szSoundName, full.c_str(), full.size() + 1);
    return s_szSoundName;
}

const char* XSound::GetSoundName(int32_t index)
{
    if (!mSoundList) SOUND_RAISE("Sound list not initialized?!");
    // Every footstep plays a sound by number, and finding a number reads the list from its start.
    if (index >= 0 && index < mNumSounds) {
        const size_t count = static_cast<size_t>(mNumSounds);
        if (mSoundNames.size() != count) mSoundNames.assign(count, {});
        std::string& known = mSoundNames[static_cast<size_t>(index)];
        if (known.empty()) known = MakeSoundName(*mSoundList, mRootPath, mNumSounds, index);
        std::memcpy(s_szSoundName, known.c_str(), known.size() + 1);
        return s_szSoundName;
    }
    return MakeSoundName(*mSoundList, mRootPath, mNumSounds, index);
}

bool XSound::XSoundGateOpen()
{
    const CShlGlobals* shell = Get_ShlGlobals();
    if (!shell) return true;
    if (shell->mScreenSaverRunning) {
        const CSSvGlobals* saver = Get_SSvGlobals();
        if (!saver || !saver->mPlaySound) return false;
    } else if (!shell->mPlaySoundEffects) {
        return false;
    }
    // Background mode sounds even while another program is in front.
    if (shell->mOnlySoundInFront && !shell->mActive && shell->mShlMode != eShlBackground) return false;
    return true;
}

DxSHandle XSound::PlayImage(const char* name, XMemory& image, const CDxSoundFX& fx, const void* group)
{
    const void* bytes = image.XLock();
    if (!bytes) SOUND_RAISE("The sound \"%s\" is not in memory", name);
    DxSHandle handle = mManager->CacheAndPlaySound(name, bytes, uint32_t(image.size), fx, group);
    image.XUnlock();
    return handle;
}

DxSHandle XSound::XSoundPlay(int32_t index, const XSoundFX& fx, const void* group)
{
    if (!mInitialized || !XSoundGateOpen()) return DxSHandle();
    try {
        // The shared name buffer is not ours for long.
        const std::string name = GetSoundName(index);
        Trace(kTraceSound, "Attempting to play sound Index: %d, Name: %s", int(index), name.c_str());
        Trace(kTraceSound, "Volume : %d, Pan: %d", int(fx.mVolume), int(fx.mPan));
        if (!mManager || !mSoundFile) SOUND_RAISE("Null Pointers XSoundPlay( soundIndex )");
        const CDxSoundFX dx = fx.ToDxSoundFX();
        DxSHandle handle = mManager->PlayCachedSound(name.c_str(), dx, group);
        if (handle.IsValid()) return handle;

        ErrorType loaded;
        try {
            loaded = mSoundFile->XLoadFromFile(name.c_str(), "rb", 0, false);
        } catch (ErrorType e) {
            XApex::ClearError();
            loaded = e;
        }
        if (loaded == kErrFileNotFound || loaded == kErrAssetNotFound)
            SOUND_RAISE("Unable to find sound file: \"%s\"", name.c_str());
        if (loaded != kErrNone) SOUND_RAISE("Unknown error sound file: \"%s\"", name.c_str());
        return PlayImage(name.c_str(), *mSoundFile, dx, group);
    } catch (const SoundMessage& m) {
        Trace(kTraceSound, "Unable to play sound because:\n%s", m.text.c_str());
        return DxSHandle();
    }
}

DxSHandle XSound::XSoundPlay(const char* name, XMemory& image, const XSoundFX& fx, const void* group)
{
    if (!mInitialized || !name || !XSoundGateOpen()) return DxSHandle();
    try {
        const CDxSoundFX dx = fx.ToDxSoundFX();
        DxSHandle handle = mManager->PlayCachedSound(name, dx, group);
        if (handle.IsValid()) return handle;
        return PlayImage(name, image, dx, group);
    } catch (const SoundMessage& m) {
        Trace(kTraceSound, "Unable to play sound because:\n%s", m.text.c_str());
        return DxSHandle();
    }
}

// The file is read through the program's own paths (never a host path the name might spell), loose only.
DxSHandle XSound::XSoundPlay(const char* name, const XSoundFX& fx, const void* group)
{
    if (!mInitialized || !name || !XSoundGateOpen()) return DxSHandle();
    try {
        const CDxSoundFX dx = fx.ToDxSoundFX();
        DxSHandle handle = mManager->PlayCachedSound(name, dx, group);
        if (handle.IsValid()) return handle;
        XMemory file;
        ErrorType loaded;
        try {
            loaded = file.XLoadFromFile(name, "rb", kXMemFilesOnly, false);
        } catch (ErrorType e) {
            XApex::ClearError();
            loaded = e;
        }
        if (loaded != kErrNone) SOUND_RAISE("Unable to find sound file: \"%s\"", name);
        return PlayImage(name, file, dx, group);
    } catch (const SoundMessage& m) {
        Trace(kTraceSound, "Unable to play sound because:\n%s", m.text.c_str());
        return DxSHandle();
    }
}

void XSound::XSoundPlay(DxSHandle& handle)
{
    if (mManager) mManager->Play(handle);
}

void XSound::XSoundPause(DxSHandle& handle)
{
    if (mManager) mManager->Pause(handle);
}

void XSound::XSoundStop(DxSHandle& handle)
{
    if (mManager) mManager->Stop(handle);
}

void XSound::XSoundPlayGroup(const void* group)
{
    if (mManager) mManager->GPlay(group);
}

void XSound::XSoundPauseGroup(const void* group)
{
    if (mManager) mManager->GPause(group);
}

void XSound::XSoundStopGroup(const void* group)
{
    if (mManager) mManager->GStop(group);
}

void XSound::XSoundSetGroupEffects(const void* group, const XSoundFX& fx)
{
    if (!mManager) return;
    try {
        mManager->GSetEffects(group, fx.ToDxSoundFX());
    } catch (const SoundMessage& m) {
        Trace(kTraceSound, "%s", m.text.c_str());
    }
}

void XSound::XSoundStopMine()
{
    if (mManager) mManager->StopMySounds();
}

void XSound::XSoundStopAll() const
{
    if (mManager) CDxSound::StopAll();
}

void XSound::XSoundPauseAll(bool pause)
{
    try {
        CDxSound::PauseAll(pause);
    } catch (const SoundMessage& m) {
        Trace(kTraceSound, "%s", m.text.c_str());
    }
}

void XSound::XSoundMuteAll(bool mute)
{
    try {
        CDxSound::MuteAll(mute);
    } catch (const SoundMessage& m) {
        Trace(kTraceSound, "%s", m.text.c_str());
    }
}

bool XSound::XSoundQueue(int32_t, const XSoundFX&) { return false; }
