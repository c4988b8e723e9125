// The program's named settings, kept under a product key and a version subkey of the settings store, so that
// each version has its own. Values of 2049 bytes or more live in ".lkv" files of the user's "Resource\Keys".
#pragma once
#include <filesystem>

namespace platform {
class SettingsStore;
}

class CDataFile {
public:
    static constexpr unsigned long kLargeValueSize = 2049;
    static constexpr unsigned long kTypeString = 1;
    static constexpr unsigned long kTypeBinary = 3;

    CDataFile(const char* productKey, const char* versionText);
    // The version text is made from the number with its top four bits cleared.
    CDataFile(const char* productKey, int versionNumber);

    // Each Set answers whether the value was stored; a failure is traced and leaves the old value.
    bool SetInstData(const char* name, const void* data, unsigned long size, unsigned long type) const;
    // Answers true only when a value of exactly this size and type was read; otherwise the buffer is untouched.
    bool GetInstData(const char* name, void* buffer, unsigned long size, unsigned long type,
                     bool readOnly = false) const;
    bool DelInstData(const char* name) const;

    bool GetInstTLBool(const char* name, bool defaultValue, bool readOnly = false) const;
    bool SetInstTLBool(const char* name, bool value) const;
    int GetInstTLInt(const char* name, int defaultValue, bool readOnly = false) const;
    bool SetInstTLInt(const char* name, int value) const;
    // The text always ends within the buffer; a stored text that does not fit is not read.
    bool GetInstCString(const char* name, char* buffer, unsigned long size, bool readOnly = false) const;
    bool SetInstCString(const char* name, const char* text) const;

    // Deletes the product key with every version's settings.
    bool ZapKeys() const;

    const char* GetProductKey() const { return m_ProductKey; }
    const char* GetVersionText() const { return m_VersionText; }
    const char* GetFullKey() const { return m_FullKey; }

    // The store every CDataFile uses; null selects platform::UserSettings().
    static void SetStore(platform::SettingsStore* store);
    // Settings changes kept in memory and written together by FlushSettings (the program flushes once a frame).
    static void DeferSettingsWrites(bool deferred);
    static void FlushSettings();
    // The user root's "Resource\Keys" folder; large values fail while it is not set.
    static void SetKeysFolder(const std::filesystem::path& folder);
    // Where the large value of this name lives; empty when the name cannot make a file name there.
    static std::filesystem::path LargeValuePath(const char* name);

private:
    void MakeFullKey();
    platform::SettingsStore& Store() const;
    bool ReadLargeValue(const char* name, void* buffer, unsigned long size, bool exactSize,
                        unsigned long* readSize) const;

    char m_ProductKey[4096];
    char m_VersionText[4096];
    char m_FullKey[4096];
};

extern CDataFile g_DataFile;
