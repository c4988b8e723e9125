/*
 * Reads and writes named settings under one product and version key of a settings store. Values
 * below kLargeValueSize are kept in the store itself; larger ones go to a ".lkv" file in the keys
 * folder, with a string in the store as their marker. The bool, integer and string writers go
 * through SetInstData and the bool and integer readers through GetInstData, while strings have a
 * reader of their own because their length is not known beforehand. The store override and the
 * keys folder are shared by all CDataFile objects, and the folder must be set before a large value
 * is read or written.
 */
#include "Engine/files/CDataFile.h"
#include "Engine/core/XUserMessages.h"
#include "Engine/ui/XMessageBox.h"

#include "Platform/PathResolver.h"
#include "Platform/SettingsStore.h"
#include "Platform/Trace.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

// The version number becomes "4.00.00", the last part of the full key; its lowest byte is not
// used.
CDataFile g_DataFile("Software\\Quenmarsh\\Kovi 5", 0x04000004);

namespace {

// Null means the platform's user settings.
platform::SettingsStore*& StoreOverride()
{
    static platform::SettingsStore* store = nullptr;
    return store;
}

// Kept inside a function so that it is constructed on first use, even when that comes from another
// global's constructor. While it is empty, large values can be neither written nor read.
std::filesystem::path& KeysFolder()
{
    static std::filesystem::path folder;
    return folder;
}

// The value name as a file name: characters the original platform refuses in file names and trailing blanks go;
// names that could leave the keys folder are refused.
bool LargeValueFileName(const char* name, std::string& out)
{
    std::string_view n(name);
    if (n.empty() || n.find_first_of("/\\") != std::string_view::npos || n.find("..") != std::string_view::npos)
        return false;
    out.clear();
    for (char c : n) {
        unsigned char u = static_cast<unsigned char>(c);
        // For example, the name 'Scores: "A" ' becomes "Scores A.lkv".
        if (u < 0x20 || std::strchr(":*?\"<>|", c)) continue;
        out += c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    // Checked again because dropping characters can bring two dots together: "a.:.b" passes the
    // first test and becomes "a..b".
    if (out.empty() || out.find("..") != std::string::npos) return false;
    out += ".lkv";
    // The limit includes the four characters of the ending, which leaves 251 for the name.
    return out.size() <= 255;
}

// A large value's stored text names a ".lkv" file of the same name; only its last component is looked at, so a
// moved user root still reads, and the folder it names is never used.
bool IsLargeValueMarker(const platform::SettingValue& value, const char* name)
{
    std::string fileName;
    if (value.type != platform::kSettingString || !LargeValueFileName(name, fileName)) return false;
    std::string_view text(reinterpret_cast<const char*>(value.bytes.data()), value.bytes.size());
    // The marker is stored with its terminating zero, which must not take part in the comparison.
    text = text.substr(0, text.find('\0'));
    // Either kind of slash ends the folder part, so for the name "Scores" both "C:\Old\Scores.lkv"
    // and "/new/Scores.lkv" match.
    size_t slash = text.find_last_of("/\\");
    if (slash != std::string_view::npos) text.remove_prefix(slash + 1);
    return platform::SameNameIgnoringCase(text, fileName);
}

// The file holds exactly these bytes.
bool SameFileBytes(const std::filesystem::path& path, const void* data, size_t size)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec) || std::filesystem::file_size(path, ec) != size || ec) return false;
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes(size);
    if (!in.read(bytes.data(), static_cast<std::streamsize>(size))) return false;
    // Nothing may follow the compared bytes, even if the file grew after its size was taken.
    return in.peek() == std::char_traits<char>::eof() && std::memcmp(bytes.data(), data, size) == 0;
}

} // namespace

CDataFile::CDataFile(const char* productKey, const char* versionText)
{
    std::snprintf(m_ProductKey, sizeof m_ProductKey, "%s", productKey ? productKey : "");
    std::snprintf(m_VersionText, sizeof m_VersionText, "%s", versionText ? versionText : "");
    MakeFullKey();
}

CDataFile::CDataFile(const char* productKey, int versionNumber) : CDataFile(productKey, "")
{
    // The top four bits are dropped and the next three bytes are printed, so 0x04020300 gives
    // "4.02.03".
    unsigned v = static_cast<unsigned>(versionNumber) & 0x0FFFFFFFu;
    std::snprintf(m_VersionText, sizeof m_VersionText, "%u.%02u.%02u", v >> 24, (v >> 16) & 0xFF, (v >> 8) & 0xFF);
    // The delegated constructor built the key without a version, so it has to be built again.
    MakeFullKey();
}

// A full key that would not fit stays empty, so that no setting goes to a cut-off key.
void CDataFile::MakeFullKey()
{
    // Without a version the product key alone is the full key. An empty product key gives an empty
    // full key, which the reading, writing and deleting methods refuse.
    std::string key = m_ProductKey;
    if (!key.empty() && m_VersionText[0]) key += std::string("\\") + m_VersionText;
    m_FullKey[0] = 0;
    if (key.size() < sizeof m_FullKey) std::memcpy(m_FullKey, key.c_str(), key.size() + 1);
}

// Only the pointer is kept, so the store must outlive its use here; null goes back to the user
// settings.
void CDataFile::SetStore(platform::SettingsStore* store) { StoreOverride() = store; }

void CDataFile::DeferSettingsWrites(bool deferred)
{
    // Applies to the store in use at this moment; one set later does not take the choice over.
    platform::SettingsStore* store = StoreOverride();
    (store ? *store : platform::UserSettings()).SetDeferredWrites(deferred);
}

void CDataFile::FlushSettings()
{
    platform::SettingsStore* store = StoreOverride();
    (store ? *store : platform::UserSettings()).Flush();
}

void CDataFile::SetKeysFolder(const std::filesystem::path& folder) { KeysFolder() = folder; }

// An empty path means that no file can be made: the name is null or refused, or no keys folder is
// set.
std::filesystem::path CDataFile::LargeValuePath(const char* name)
{
    std::string fileName;
    if (!name || KeysFolder().empty() || !LargeValueFileName(name, fileName)) return {};
    return KeysFolder() / fileName;
}

platform::SettingsStore& CDataFile::Store() const
{
    // Looked up on every call, so SetStore also takes effect for objects that already exist,
    // g_DataFile among them.
    platform::SettingsStore* store = StoreOverride();
    return store ? *store : platform::UserSettings();
}

namespace {

// The settings file cannot be written; the system's reason is the detail. Its message is string 5599 + 81.
constexpr ErrorType kErrSettingsNotSaved = static_cast<ErrorType>(81);
constexpr int kSettingsNotSavedTitle = 5537;
constexpr int kSettingsNotSavedText = 5513;

// The user hears once per settings file that it cannot be written; each later failure is only traced.
void SayNotWritten(const platform::SettingsStore& store, const std::string& why)
{
    static std::filesystem::path said;
    if (said == store.Path()) return;
    // Recorded before the message is shown, so another failed write to the same file while it is
    // up returns above and does not open a second one.
    said = store.Path();
    if (XUserMessages* messages = XUserMessages::Get())
        messages->ErrorMessageStr(kErrSettingsNotSaved, why.c_str(), kSettingsNotSavedTitle, kSettingsNotSavedText,
                                  kMbIconExclamation, true);
}

} // namespace

// The size alone decides where a value goes. A large value loses its type: the store gets a string
// marker whatever type was passed.
bool CDataFile::SetInstData(const char* name, const void* data, unsigned long size, unsigned long type) const
{
    if (!name || !name[0] || !data || !m_FullKey[0]) return false;
    if (size > platform::kMostSettingBytes) {
        platform::Trace(platform::kTraceError, "setting \"%s\" not written: %lu bytes, more than a setting may hold",
                        name, size);
        return false;
    }
    platform::SettingsStore& store = Store();
    // Done before either kind of write, since both end in a SetValue under this key.
    if (store.CreateKey(m_FullKey) != platform::SettingsStatus::kOk) {
        platform::Trace(platform::kTraceError, "setting \"%s\" not written: %s", name, store.LastError().c_str());
        SayNotWritten(store, store.LastError());
        return false;
    }
    if (size < kLargeValueSize) {
        if (store.SetValue(m_FullKey, name, static_cast<uint32_t>(type), data, size) == platform::SettingsStatus::kOk)
            return true;
        platform::Trace(platform::kTraceError, "setting \"%s\" not written: %s", name, store.LastError().c_str());
        SayNotWritten(store, store.LastError());
        return false;
    }

    std::filesystem::path path = LargeValuePath(name);
    if (path.empty()) {
        platform::Trace(platform::kTraceError, "large setting \"%s\" not written: %s", name,
                        KeysFolder().empty() ? "no keys folder" : "the name cannot make a file name");
        return false;
    }
    std::string why;
    // The file is written before its marker, so a failed file write returns without touching the
    // stored value.
    if (SameFileBytes(path, data, size)) {
        // Unchanged: the file stays as it is.
    } else if (!platform::ReplaceSettingsFile(path, std::string_view(static_cast<const char*>(data), size), &why)) {
        platform::Trace(platform::kTraceError, "large setting \"%s\" not written: %s", name, why.c_str());
        SayNotWritten(store, why);
        return false;
    }
    // The value keeps the file's path, as stored settings always had it; reads never follow it.
    std::string text = path.string();
    // The length counts the terminating zero, which IsLargeValueMarker cuts off again.
    if (store.SetValue(m_FullKey, name, platform::kSettingString, text.c_str(), text.size() + 1) !=
        platform::SettingsStatus::kOk) {
        platform::Trace(platform::kTraceError, "large setting \"%s\" not written: %s", name,
                        store.LastError().c_str());
        SayNotWritten(store, store.LastError());
        return false;
    }
    return true;
}

// Fills the buffer from the ".lkv" file of a large value. With exactSize the file must be just as
// long as the buffer; without it a shorter file is accepted too, and readSize tells its length.
bool CDataFile::ReadLargeValue(const char* name, void* buffer, unsigned long size, bool exactSize,
                               unsigned long* readSize) const
{
    platform::SettingValue marker;
    // The file counts only while the store holds its marker, so once DelInstData has removed that,
    // the value reads as missing even if the file is still there.
    if (Store().QueryValue(m_FullKey, name, marker) != platform::SettingsStatus::kOk) return false;
    if (!IsLargeValueMarker(marker, name)) return false;
    std::filesystem::path path = LargeValuePath(name);
    if (path.empty()) return false;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    uintmax_t fileSize = std::filesystem::file_size(path, ec);
    if (ec || (exactSize ? fileSize != size : fileSize > size)) return false;
    std::ifstream in(path, std::ios::binary);
    // Read into a temporary first, so that the caller's buffer is unchanged when anything fails.
    std::vector<char> bytes(static_cast<size_t>(fileSize));
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return false;
    // The file must end right there, even if it grew since its size was taken.
    if (in.peek() != std::char_traits<char>::eof()) return false;
    std::memcpy(buffer, bytes.data(), bytes.size());
    if (readSize) *readSize = static_cast<unsigned long>(bytes.size());
    return true;
}

// Copies a value only if it has exactly the size asked for; on failure the buffer is left as it
// was, which GetInstTLBool relies on.
bool CDataFile::GetInstData(const char* name, void* buffer, unsigned long size, unsigned long type, bool) const
{
    if (!name || !buffer || !m_FullKey[0]) return false;
    // The caller's size picks the place to look, by the same limit SetInstData uses. The type is
    // not compared for a large value.
    if (size >= kLargeValueSize) return ReadLargeValue(name, buffer, size, true, nullptr);
    platform::SettingValue value;
    if (Store().QueryValue(m_FullKey, name, value) != platform::SettingsStatus::kOk) return false;
    // A value of another size or type is not this setting: it must not be mixed with the caller's default.
    if (value.type != type || value.bytes.size() != size) {
        platform::Trace(platform::kTraceFile, "setting \"%s\" ignored: stored as type %u with %zu bytes", name,
                        static_cast<unsigned>(value.type), value.bytes.size());
        return false;
    }
    // An empty value may have no data pointer to copy from.
    if (size) std::memcpy(buffer, value.bytes.data(), size);
    return true;
}

bool CDataFile::DelInstData(const char* name) const
{
    if (!name || !m_FullKey[0]) return false;
    return Store().DeleteValue(m_FullKey, name) == platform::SettingsStatus::kOk;
}

bool CDataFile::GetInstTLBool(const char* name, bool defaultValue, bool readOnly) const
{
    uint8_t b = defaultValue ? 1 : 0;
    // The result can be ignored: on failure b still holds the default. Any stored byte other than
    // 0 reads as true.
    GetInstData(name, &b, 1, kTypeBinary, readOnly);
    return b != 0;
}

bool CDataFile::SetInstTLBool(const char* name, bool value) const
{
    uint8_t b = value ? 1 : 0;
    return SetInstData(name, &b, 1, kTypeBinary);
}

int CDataFile::GetInstTLInt(const char* name, int defaultValue, bool readOnly) const
{
    uint8_t b[4];
    // The bytes are not initialised, so a failed read must return here.
    if (!GetInstData(name, b, 4, kTypeBinary, readOnly)) return defaultValue;
    // Lowest byte first: 2C 01 00 00 reads as 300. The top byte is widened to unsigned so that a
    // value of 80 or more in hexadecimal does not overflow a signed shift; FF FF FF FF reads as
    // -1.
    return static_cast<int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24));
}

bool CDataFile::SetInstTLInt(const char* name, int value) const
{
    uint32_t v = static_cast<uint32_t>(value);
    // Split by shifts into the order GetInstTLInt expects, whatever the byte order of the host.
    uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                    static_cast<uint8_t>(v >> 24)};
    return SetInstData(name, b, 4, kTypeBinary);
}

bool CDataFile::GetInstCString(const char* name, char* buffer, unsigned long size, bool) const
{
    if (!name || !buffer || size == 0 || !m_FullKey[0]) return false;
    platform::SettingValue value;
    if (Store().QueryValue(m_FullKey, name, value) != platform::SettingsStatus::kOk) return false;
    if (value.type != platform::kSettingString) return false;
    if (size >= kLargeValueSize && IsLargeValueMarker(value, name)) {
        // One byte count serves as both buffer size and upper limit, so the file may fill the
        // buffer but not exceed it.
        std::vector<char> text(size);
        unsigned long got = 0;
        if (!ReadLargeValue(name, text.data(), size, false, &got)) return false;
        // A text that fills the whole buffer must bring its own terminating zero; a shorter one
        // gets it below.
        if (got == size && text[got - 1] != 0) return false;
        std::memcpy(buffer, text.data(), got);
        if (got < size) buffer[got] = 0;
        return true;
    }
    size_t n = value.bytes.size();
    bool terminated = n > 0 && value.bytes[n - 1] == 0;
    // With a buffer of 8, eight stored bytes pass only if the last is zero, while seven without
    // one still leave room for it. A value of no bytes reads as an empty string.
    if (n > size || (n == size && !terminated)) return false;
    if (n) std::memcpy(buffer, value.bytes.data(), n);
    if (!terminated) buffer[n] = 0;
    return true;
}

bool CDataFile::SetInstCString(const char* name, const char* text) const
{
    if (!text) return false;
    // The terminating zero is stored and counted, so a text one character short of kLargeValueSize
    // already goes to a file.
    return SetInstData(name, text, static_cast<unsigned long>(std::strlen(text) + 1), kTypeString);
}

bool CDataFile::ZapKeys() const
{
    if (!m_ProductKey[0]) return false;
    // This names the product key, the parent of the versioned one, and not m_FullKey. A key that
    // does not exist counts as success, so a repeated call still returns true.
    platform::SettingsStatus s = Store().DeleteKey(m_ProductKey);
    return s == platform::SettingsStatus::kOk || s == platform::SettingsStatus::kNotFound;
}
