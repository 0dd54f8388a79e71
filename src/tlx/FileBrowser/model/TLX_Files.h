#pragma once
// TLX_Files is the listing of one folder as the browser shows it: its
// sub-folders and the files that match its type's filters, sorted folders
// first and then by name in descending order of the user's collation, each
// a TLX_File with its selection mark. It also carries the screen's pending
// file action, names its selection, steps to the next or previous file with
// wrap-around, and makes the preview pictures of its entries a little per
// frame (loadIcons). The previews made for earlier listings are kept (a
// bounded number of them) and given back to an unchanged file when a later
// listing holds it again, so going back to a folder decodes nothing twice.
// Upward navigation stops at the length of the app data folder's path.
// Main thread only.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/frame_job.h"
#include "tlx/FileBrowser/model/TLX_File.h"
#include "tlx/FileBrowser/model/TLX_FileBrowserTypes.h"

namespace tlx::FileBrowser {

class TLX_FilesType;
class TLX_FileBrowseLocale;

class TLX_Files : public std::enable_shared_from_this<TLX_Files> {
  public:
    // An empty listing of that type.
    explicit TLX_Files(std::shared_ptr<TLX_FilesType> Type);
    // The listing of the folder that holds `fullFileName`.
    TLX_Files(std::shared_ptr<TLX_FilesType> Type, const std::string& fullFileName);

    int32_t dbgStep = 0;
    TLX_ActionsStandart DoActionType = TLX_ActionsStandart::None;
    std::shared_ptr<TLX_FileBrowseLocale> curLocale;
    std::string curPath;
    std::vector<std::shared_ptr<TLX_File>> FileList;
    bool isStartLoadIcons = false;
    bool isEndLoadIcons = false;
    std::shared_ptr<TLX_FilesType> type;

    // Folder names never listed anywhere ("TLX", the library's own data).
    static const std::vector<std::string>& reservedFolderNames();
    // Folders the platform layers keep in the app data folder ("models"),
    // not listed there.
    static const std::vector<std::string>& reservedAppDataFolderNames();

    // Loading and navigation.
    // Leading blanks and a "file:" prefix go, "/storage/emulated" becomes
    // "/storage/emulated/0"; then the folder is listed. A path that is empty
    // after that changes nothing, not even curPath.
    void loadDir(const std::string& newDir);
    // Lists curPath again: nothing happens for an empty path, a missing
    // folder gives an empty listing.
    void loadCurDir();
    void loadByFullFileNume(const std::string& fullFileName);
    const std::string& getCurPath() const { return curPath; }
    // The folder above curPath while curPath is longer than the app data
    // folder's path; curPath itself otherwise.
    std::string getParentPath() const;
    void loadParentDir();
    // curPath without the app data folder's length of leading characters;
    // "/" when it is not longer.
    std::string getCurPathShort() const;

    // Entries.
    int Count() const { return static_cast<int>(FileList.size()); }
    int getCount() const { return Count(); }
    std::shared_ptr<TLX_File> getItem(int curIndex) const;
    std::shared_ptr<TLX_File> getItem(const std::string& fileName) const;
    // Position of the first entry named like the file-name part of
    // `fullFileName` (exact comparison), or -1.
    int getIndex(const std::string& fullFileName) const;
    void Add(std::shared_ptr<TLX_File> file);
    // Builds a folder or file entry of this listing from the file system.
    void Add(const std::filesystem::directory_entry& fileInf);
    void Sort();
    // No entries, no pending action, preview loader flags cleared; the
    // previews of the entries go to the kept previews, and a running preview
    // loader of this listing ends.
    void Clear();
    // The next (previous) entry after (before) `curIndex` whose isDir equals
    // `isDir`, wrapping around and never `curIndex` itself; a negative
    // `curIndex` searches the whole list from the start (end). Null and -1
    // in the out index when none qualifies.
    std::shared_ptr<TLX_File> getNextItem(int curIndex, bool isDir, int& nextIndex) const;
    std::shared_ptr<TLX_File> getPrevItem(int curIndex, bool isDir, int& prevIndex) const;

    // Selection.
    int getSelectCount() const;
    void SetSelectAll(bool newSelect);
    std::shared_ptr<TLX_File> getItemFirstSelect() const;
    TLX_FileSelectType getSeletType() const;
    // Appends the selected entries of `files` (the same objects).
    void AddSelect(const TLX_Files& files);
    // Selected names joined by ", ".
    std::string getTextFullSeletList() const;
    // The full text when at most 64 characters, else its first 64 and " ...".
    std::string getTextShortSeletList() const;

    // Folder operations.
    // Creates `newDir` (with missing levels) in curPath: 0 on success or when
    // it exists, -1 for a name the platform rejects (empty, a zero byte).
    // A name that would leave curPath (absolute, or with a ".." part) raises
    // std::invalid_argument; other failures raise tlx::IOError.
    int makeDir(const std::string& newDir);
    // Creates `newDir` in `rootDir` unless it exists; raises tlx::IOError.
    static void makeDir(const std::string& rootDir, const std::string& newDir);
    // Deletes an empty folder; raises tlx::IOError otherwise.
    static void deleteDir(const std::string& DirForDel);
    static void Delete(const TLX_File& delFile);

    // Sharing.
    // Shares the selected entries (in list order) with the type's share text
    // and subject, announced by the MIME type of the first one ("*/*" when
    // none is selected). Sets dbgStep to the step reached (1 paths, 2 text,
    // 3 type, 4 request). Raises std::runtime_error with the executor's
    // message when the share could not be started; a failure while building
    // the text reaches the caller as it is.
    void ShareSelected();
    // The share request of `filePath` with `medioType`, sent with the intent
    // action ACTION_SEND_MULTIPLE (also for one file) and `subject` as the
    // chooser's title; `ChooserText` is not used. "" when it was started, the
    // failure's message text otherwise; never throws.
    std::string ShareAndroid(const std::string& shareText, const std::vector<std::string>& filePath,
                             const std::string& medioType, const std::string& subject,
                             const std::string& ChooserText);

    // Previews.
    // The preview loader over this listing, to be run by a scene
    // (Scene::StartJob) once per frame. Each step does one piece: read an
    // entry's camera data, start decoding its picture off the main thread,
    // wait for it, make the preview. A bad entry is logged and passed. The
    // job ends when the listing goes; a listing not held by a std::shared_ptr
    // gives a job that ends at its first step.
    std::unique_ptr<platform::FrameJob> loadIcons();
    std::shared_ptr<TLX_File> getNextNoLoadIcon() const;
    bool isLoadIconInProgress() const;
    static void LoadIcons(TLX_File& cObj);
    // Counts the times the entries were dropped (Clear); a preview loader
    // started for one listing stops when it changes.
    uint64_t listingGeneration() const { return listingGeneration_; }
    // How many previews of earlier listings are kept at most.
    static constexpr size_t kKeptPreviews = 1024;

  private:
    // A preview made for an earlier listing, valid while the file keeps its
    // size and modification time.
    struct KeptPreview {
        int64_t size = 0;
        std::filesystem::file_time_type modified;
        platform::ui::Sprite sprite;
        std::shared_ptr<platform::Texture2D> texture;
        std::shared_ptr<const TLX_FileExif> exif;
    };
    void KeepPreviews();
    // Gives `entry` the kept preview of its file when the file is unchanged.
    void ReusePreview(TLX_File& entry, const std::filesystem::directory_entry& fileInf);

    uint64_t listingGeneration_ = 0;
    std::unordered_map<std::string, KeptPreview> keptPreviews_;
    // Paths of keptPreviews_, oldest first.
    std::deque<std::string> keptOrder_;
};

}  // namespace tlx::FileBrowser
