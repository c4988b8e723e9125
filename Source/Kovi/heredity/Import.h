// Import of pets from earlier editions, from a file or folder the user names: a second edition's pet is kept as
// its file and converted when the store loads it, a third edition's is copied as it is.
#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

enum EImportType { eImportRuvo1 = 0, eImportMauk1 = 1, eImportKoviII = 2, eImportKovi3 = 3 };

// How far a search of a named folder reaches: folders below it, entries seen in all, and the largest file kept.
struct ImportLimits {
    int maxDepth = 8;
    size_t maxEntries = 20000;
    uintmax_t maxFileBytes = 65000;
};

// The walk of one folder for one name pattern, on a thread of its own that its owner joins (at the latest when it
// goes). Links are never followed, to folders or files; files larger than the limit are left out.
class ImportSearch {
public:
    ImportSearch(std::filesystem::path folder, std::string pattern, ImportLimits limits = {});
    ~ImportSearch();
    ImportSearch(const ImportSearch&) = delete;
    ImportSearch& operator=(const ImportSearch&) = delete;

    void Start();
    // Asks the walk to stop at its next entry.
    void Cancel() { mCancel = true; }
    bool Started() const { return mThread.joinable(); }
    bool Done() const { return mDone; }
    // Waits for the walk to end; the files found, sorted by path.
    std::vector<std::filesystem::path> Join();
    bool Cancelled() const { return mCancel; }
    // True when the walk stopped at the entry limit.
    bool Truncated() const { return mTruncated; }
    // The folder the walk is in now (for the wait box).
    std::string FolderNow() const;

private:
    void Walk();

    std::filesystem::path mFolder;
    std::string mPattern;
    ImportLimits mLimits;
    std::thread mThread;
    std::atomic<bool> mCancel{false}, mDone{false}, mTruncated{false};
    std::vector<std::filesystem::path> mFound;
    mutable std::mutex mFolderLock;
    std::string mFolderNow;
};

// True for the name an import gives a new pet file before it takes the pet's name ("~import-N.tmp"), and for
// the temporaries of that file's own write: what an import cut short leaves in the adopted pets' folder.
bool IsInterruptedImport(std::string_view name);

// The import of `type` from the folder or file the user named; answers the number of pets imported. With
// `confirmEach` each pet is shown for the user to take (choosing its gender) or skip.
int ImportKoviFrom(int type, const std::filesystem::path& named, bool confirmEach = true);

// The menu's import: asks where to look and imports from there. Answers the number of pets imported.
int ImportAnyKovi(int type, bool browseNow);

// Where the menu's import asks for the file or folder (a path field of the shell); without one, nothing is
// searched. Answers nothing when the user cancelled.
using ImportFolderChooser = std::function<std::optional<std::filesystem::path>(int type)>;
void SetImportFolderChooser(ImportFolderChooser chooser);
// Asked about every 10 ms while a search runs (the wait box's Cancel): true stops the search.
using ImportCancelCheck = std::function<bool()>;
void SetImportCancelCheck(ImportCancelCheck check);
