/*
 * Lists a folder from disk, then answers questions about the entries and acts on them. loadDir
 * settles curPath and calls loadCurDir, which clears the old listing, reads the folder, filters
 * the files and sorts the result. Clear first stores finished previews in keptPreviews_, and Add
 * takes them back through ReusePreview, so that clearing must come before any entry is added.
 * Clear also raises listingGeneration_, by which a preview job notices that its entries are gone.
 * Selection lives in the entries themselves and is lost with them on each new listing.
 */
#include "tlx/FileBrowser/model/TLX_Files.h"

#include <algorithm>
#include <string_view>
#include <system_error>

#include "platform/services/log.h"
#include "platform/services/paths.h"
#include "platform/services/user_locale.h"
#include "tlx/FileBrowser/model/FileSystemOps.h"
#include "tlx/FileBrowser/model/IOError.h"
#include "tlx/FileBrowser/model/PathText.h"
#include "tlx/FileBrowser/model/TLX_FilesType.h"
#include "tlx/FileBrowser/model/TLX_PathCategoris.h"

namespace tlx::FileBrowser {
namespace fs = std::filesystem;
namespace {

constexpr size_t kShortListCharacters = 64;

// "*" stands for any run of characters and "?" for one; "*.*" takes every
// name, with or without a dot.
bool WildcardMatch(std::string_view pattern, std::string_view name) {
    // Taken literally "*.*" would need a dot, and a name such as "README" would not be listed.
    if (pattern == "*.*")
        return true;
    // starAt is the last "*" met and resumeAt the first character of the name that it does not yet
    // cover. Only the last star is ever retried, so no recursion is needed.
    size_t p = 0, n = 0, starAt = std::string_view::npos, resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            resumeAt = n;
        } else if (starAt != std::string_view::npos) {
            // A mismatch after a star makes that star take one more character. With "*.avi" and
            // "a.b.avi", the first dot matches but "b" is not "a"; the star then grows until it
            // covers "a.b" and the rest fits.
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The name is used up here, so what remains of the pattern may only be stars, which match
    // nothing at all.
    return p == pattern.size();
}

// True, with `cut` the first `count` characters (code points) of UTF-8
// `text`, when the text is longer than that.
bool CutCharacters(const std::string& text, size_t count, std::string& cut) {
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // UTF-8 continuation bytes have the form 10xxxxxx; every other byte begins a character.
        const bool starts = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        // The cut falls just before the first character too many, so none is split. With count 2
        // and "aéb", the third character starts at byte 3 and `cut` gets the three bytes of "aé".
        // A text of exactly `count` characters never gets here and leaves `cut` untouched.
        if (starts && characters++ == count) {
            cut = text.substr(0, i);
            return true;
        }
    }
    return false;
}

// A lone "/" stays, so the root folder does not turn into an empty path.
std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

// Nothing is listed yet: curPath is empty, so loadCurDir does nothing until loadDir has set a
// folder.
TLX_Files::TLX_Files(std::shared_ptr<TLX_FilesType> Type) : type(std::move(Type)) {}

TLX_Files::TLX_Files(std::shared_ptr<TLX_FilesType> Type, const std::string& fullFileName)
    : type(std::move(Type)) {
    loadByFullFileNume(fullFileName);
}

const std::vector<std::string>& TLX_Files::reservedFolderNames() {
    static const std::vector<std::string> names = {"TLX"};
    return names;
}

const std::vector<std::string>& TLX_Files::reservedAppDataFolderNames() {
    // The model files of the detection layers (OpenCV and dlib).
    static const std::vector<std::string> names = {"models"};
    return names;
}

void TLX_Files::loadDir(const std::string& newDir) {
    // The order of the steps matters: " file:/storage/emulated" loses its blank, then its prefix,
    // and only then equals the path that gets "/0".
    const size_t first = newDir.find_first_not_of(" \t\n\r\f\v");
    std::string dir = first == std::string::npos ? std::string() : newDir.substr(first);
    if (dir.rfind("file:", 0) == 0)
        dir.erase(0, 5);
    // No folder at all (a category without one): the listing and its
    // folder stay as they are, so a later paste or new folder still lands
    // in the folder the user sees.
    if (dir.empty())
        return;
    if (dir == "/storage/emulated")
        dir += "/0";
    curPath = dir;
    loadCurDir();
}

void TLX_Files::loadCurDir() {
    if (curPath.empty())
        return;
    // Clearing comes before the folder test, so a folder that has vanished shows as empty instead
    // of keeping its old entries.
    Clear();
    std::error_code ec;
    if (!fs::is_directory(curPath, ec))
        return;
    const bool inAppData =
        WithoutTrailingSlashes(curPath) == WithoutTrailingSlashes(platform::DataDir().string());
    std::vector<fs::directory_entry> folders, files;
    fs::directory_iterator it(curPath, ec), end;
    if (ec) {
        platform::LogWarning("cannot list '" + curPath + "': " + ec.message());
        return;
    }
    // When increment fails it sets `ec` and makes the iterator the end, so the loop stops and the
    // entries read so far are still listed. `kind` is separate so that one entry whose type cannot
    // be read is passed over without looking like a failed listing.
    for (; it != end; it.increment(ec)) {
        std::error_code kind;
        if (it->is_directory(kind))
            folders.push_back(*it);
        else if (it->is_regular_file(kind))
            files.push_back(*it);
    }
    if (ec)
        platform::LogWarning("listing '" + curPath + "' stopped early: " + ec.message());
    // Applies to folders only: a reserved name is hidden everywhere, an app data one just when
    // curPath is the app data folder itself.
    auto reserved = [&](const std::string& name) {
        const auto& always = reservedFolderNames();
        const auto& appData = reservedAppDataFolderNames();
        return std::find(always.begin(), always.end(), name) != always.end() ||
               (inAppData && std::find(appData.begin(), appData.end(), name) != appData.end());
    };
    for (const auto& folder : folders) {
        if (!reserved(folder.path().filename().string()))
            Add(folder);
    }
    // Without a type every file is listed; a type with an empty filter list shows folders only.
    const std::vector<std::string> filters =
        type ? type->FileFilters : std::vector<std::string>{"*.*"};
    for (const auto& pattern : filters) {
        for (const auto& file : files) {
            if (WildcardMatch(pattern, file.path().filename().string()))
                Add(file);
        }
    }
    Sort();
}

void TLX_Files::loadByFullFileNume(const std::string& fullFileName) {
    loadDir(FolderPart(fullFileName));
}

std::string TLX_Files::getParentPath() const {
    // Browsing stops at the media folder the listing is in, or above the app data folder.
    const std::string root = TLX_PathCategoris::getUserRoot(curPath);
    if (!root.empty() && WithoutTrailingSlashes(curPath) == root)
        return curPath;
    // Outside a media folder only the lengths are compared: with an app data path of 9 characters,
    // a curPath of 12 may go up and one of 9 stays.
    if (root.empty() && platform::DataDir().string().size() >= curPath.size())
        return curPath;
    const std::string parent = FolderPart(WithoutTrailingSlashes(curPath));
    return parent.empty() ? curPath : parent;
}

void TLX_Files::loadParentDir() {
    curPath = getParentPath();
    loadCurDir();
}

std::string TLX_Files::getCurPathShort() const {
    // Inside a media folder: from that folder's own name on ("/Umbrascan/trip").
    const std::string root = TLX_PathCategoris::getUserRoot(curPath);
    if (!root.empty()) {
        const std::string above = FolderPart(root);
        // Cuts what lies above the media folder but keeps the slash before its name. When that is
        // just "/", cutting its one character would take this slash away, so nothing is cut.
        return WithoutTrailingSlashes(curPath).substr(above == "/" ? 0 : above.size());
    }
    const size_t appLength = platform::DataDir().string().size();
    if (appLength >= curPath.size())
        return "/";
    return curPath.substr(appLength);
}

// Any index outside the list gives null, including the -1 of getIndex, so a lookup by an unknown
// name gives null as well.
std::shared_ptr<TLX_File> TLX_Files::getItem(int curIndex) const {
    if (curIndex < 0 || curIndex >= Count())
        return nullptr;
    return FileList[static_cast<size_t>(curIndex)];
}

std::shared_ptr<TLX_File> TLX_Files::getItem(const std::string& fileName) const {
    return getItem(getIndex(fileName));
}

int TLX_Files::getIndex(const std::string& fullFileName) const {
    // The folder part is ignored, so a full path from another folder also finds an entry of the
    // same name here.
    const std::string wanted = FileNamePart(fullFileName);
    for (int i = 0; i < Count(); ++i) {
        if (FileList[static_cast<size_t>(i)]->FileName == wanted)
            return i;
    }
    return -1;
}

void TLX_Files::Add(std::shared_ptr<TLX_File> file) {
    FileList.push_back(std::move(file));
}

void TLX_Files::Add(const fs::directory_entry& fileInf) {
    auto entry = std::make_shared<TLX_File>();
    entry->FileName = fileInf.path().filename().string();
    // The entry takes the type and locale set at this moment; assigning new ones to the listing
    // later does not reach entries already made.
    entry->type = type;
    entry->curLocale = curLocale;
    std::error_code ec;
    if (fileInf.is_directory(ec)) {
        entry->isDir = true;
        // A folder's path includes its own name, while a file's path is the folder that holds it.
        // Code that joins path and FileName, as Delete does, relies on the file form.
        entry->path = PathJoin(curPath, entry->FileName);
        entry->parentPath = curPath;
    } else {
        entry->path = curPath;
        const auto size = fileInf.file_size(ec);
        entry->sizeFile = ec ? 0 : static_cast<int64_t>(size);
        // Must follow the name, path and size, since the kept preview is found by the full name
        // and compared by size.
        ReusePreview(*entry, fileInf);
    }
    Add(std::move(entry));
}

void TLX_Files::KeepPreviews() {
    for (const auto& file : FileList) {
        // Entries still waiting for their preview have nothing to keep.
        if (file->isDir || !file->isLoadIcon)
            continue;
        platform::ui::Sprite sprite = file->PreviewIcon();
        if (sprite.empty())
            continue;
        const std::string full = file->getFullOsName();
        std::error_code ec;
        const auto modified = fs::last_write_time(full, ec);
        if (ec)
            continue;
        KeptPreview kept{file->sizeFile, modified, std::move(sprite), file->Icontexture, nullptr};
        // The camera data is copied, so the kept record does not depend on the entry, which the
        // caller may still hold and change.
        if (file->exifData)
            kept.exif = std::make_shared<const TLX_FileExif>(*file->exifData);
        // `second` is true only for a new path, so keptOrder_ names each kept path once. A path
        // stored again gets the new preview but keeps its old place in the queue.
        if (keptPreviews_.insert_or_assign(full, std::move(kept)).second)
            keptOrder_.push_back(full);
    }
    // Drops the longest-known paths first; map and queue shrink together and so keep holding the
    // same paths.
    while (keptOrder_.size() > kKeptPreviews) {
        keptPreviews_.erase(keptOrder_.front());
        keptOrder_.pop_front();
    }
}

void TLX_Files::ReusePreview(TLX_File& entry, const fs::directory_entry& fileInf) {
    const auto found = keptPreviews_.find(entry.getFullOsName());
    if (found == keptPreviews_.end())
        return;
    std::error_code ec;
    const auto modified = fileInf.last_write_time(ec);
    const KeptPreview& kept = found->second;
    // Any difference in size or time leaves the entry without a preview, and the preview job then
    // makes a new one.
    if (ec || modified != kept.modified || entry.sizeFile != kept.size)
        return;
    entry.setPreviewIcon(kept.sprite);
    entry.Icontexture = kept.texture;
    if (kept.exif)
        entry.exifData = std::make_unique<TLX_FileExif>(*kept.exif);
    // Marks the entry as finished, so getNextNoLoadIcon passes it and the picture is not decoded
    // again. The kept record stays for later listings.
    entry.isLoadIcon = true;
}

void TLX_Files::Sort() {
    // CompareNameDecceden: folders first, then names from last to first by
    // the user's collation. Each name's collation key is made once, so the
    // sort compares bytes instead of collating two names per comparison.
    struct Keyed {
        std::string key;
        std::shared_ptr<TLX_File> file;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(FileList.size());
    for (auto& file : FileList) keyed.push_back({platform::CollateKey(file->FileName), file});
    // Files "a" and "b" with a folder "c" come out as "c", "b", "a". Entries with equal keys keep
    // the order in which they were added.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.file->isDir != b.file->isDir)
            return a.file->isDir;
        return a.key > b.key;
    });
    for (size_t i = 0; i < keyed.size(); ++i) FileList[i] = std::move(keyed[i].file);
}

void TLX_Files::Clear() {
    // Has to run while FileList still holds the entries.
    KeepPreviews();
    ++listingGeneration_;
    FileList.clear();
    DoActionType = TLX_ActionsStandart::None;
    // A preview job stopped by the new generation returns without touching these flags, so they
    // are reset here.
    isStartLoadIcons = false;
    isEndLoadIcons = false;
}

std::shared_ptr<TLX_File> TLX_Files::getNextItem(int curIndex, bool isDir, int& nextIndex) const {
    const int n = Count();
    nextIndex = -1;
    // Outside the list: every position once, from the first.
    const bool whole = curIndex < 0 || curIndex >= n;
    // Starting at step 1 and stopping before n leaves out curIndex itself. With 5 entries and
    // curIndex 3 the order is 4, 0, 1, 2. An empty list skips the loop and gives null and -1.
    for (int step = whole ? 0 : 1; step < n; ++step) {
        const int i = whole ? step : (curIndex + step) % n;
        nextIndex = i;
        if (FileList[static_cast<size_t>(i)]->isDir == isDir)
            return FileList[static_cast<size_t>(i)];
    }
    nextIndex = -1;
    return nullptr;
}

std::shared_ptr<TLX_File> TLX_Files::getPrevItem(int curIndex, bool isDir, int& prevIndex) const {
    const int n = Count();
    prevIndex = -1;
    // Outside the list: every position once, from the last.
    const bool whole = curIndex < 0 || curIndex >= n;
    for (int step = whole ? 0 : 1; step < n; ++step) {
        // The added n keeps the remainder from being negative: with 4 entries and curIndex 1, step
        // 2 gives -1 and so position 3.
        const int i = whole ? n - 1 - step : ((curIndex - step) % n + n) % n;
        prevIndex = i;
        if (FileList[static_cast<size_t>(i)]->isDir == isDir)
            return FileList[static_cast<size_t>(i)];
    }
    prevIndex = -1;
    return nullptr;
}

int TLX_Files::getSelectCount() const {
    return static_cast<int>(
        std::count_if(FileList.begin(), FileList.end(), [](const auto& f) { return f->isSelect; }));
}

void TLX_Files::SetSelectAll(bool newSelect) {
    for (auto& file : FileList) file->isSelect = newSelect;
}

std::shared_ptr<TLX_File> TLX_Files::getItemFirstSelect() const {
    for (const auto& file : FileList) {
        if (file->isSelect)
            return file;
    }
    return nullptr;
}

TLX_FileSelectType TLX_Files::getSeletType() const {
    TLX_FileSelectType kind = TLX_FileSelectType::None;
    for (const auto& file : FileList) {
        if (!file->isSelect)
            continue;
        const TLX_FileSelectType one =
            file->isDir ? TLX_FileSelectType::Dir : TLX_FileSelectType::File;
        // The first selected entry sets the kind and a different one turns it into FileAndDir,
        // which no later entry can change back.
        if (kind == TLX_FileSelectType::None)
            kind = one;
        else if (kind != one)
            kind = TLX_FileSelectType::FileAndDir;
    }
    return kind;
}

// Both listings then share the entries, so a selection mark changed in one shows in the other.
// `files` must be another listing, because Add grows FileList during the walk.
void TLX_Files::AddSelect(const TLX_Files& files) {
    for (const auto& file : files.FileList) {
        if (file->isSelect)
            Add(file);
    }
}

std::string TLX_Files::getTextFullSeletList() const {
    std::string text;
    for (const auto& file : FileList) {
        if (!file->isSelect)
            continue;
        if (!text.empty())
            text += ", ";
        text += file->FileName;
    }
    return text;
}

std::string TLX_Files::getTextShortSeletList() const {
    const std::string full = getTextFullSeletList();
    std::string cut;
    // The " ..." comes on top of the 64 characters, so a shortened text has 68.
    if (!CutCharacters(full, kShortListCharacters, cut))
        return full;
    return cut + " ...";
}

// Works on the disk only; the new folder appears in FileList after the next loadCurDir.
int TLX_Files::makeDir(const std::string& newDir) {
    // A name the file system cannot take at all.
    if (newDir.empty() || newDir.find('\0') != std::string::npos)
        return -1;
    // Nested levels are fine, but the new folder stays inside curPath.
    CheckTypedSubFolderArgument(newDir);
    if (curPath.empty())
        throw IOError("no folder is listed to create '" + newDir + "' in");
    const std::string target = PathJoin(curPath, newDir);
    std::error_code ec;
    // symlink_status looks at the link itself, so a link whose target is missing also counts as an
    // existing non-folder and gets this clear message.
    if (fs::exists(fs::symlink_status(target, ec)) && !fs::is_directory(target, ec))
        throw IOError("'" + target + "' exists and is not a folder",
                      std::make_error_code(std::errc::file_exists));
    // A folder that already exists is no error here, so that case returns 0 too.
    fs::create_directories(target, ec);
    if (ec)
        throw IOError("cannot create the folder '" + target + "': " + ec.message(), ec);
    return 0;
}

void TLX_Files::makeDir(const std::string& rootDir, const std::string& newDir) {
    const std::string target = PathJoin(rootDir, newDir);
    CheckPathArgument(target);
    std::error_code ec;
    if (fs::is_directory(target, ec))
        return;
    if (fs::exists(fs::symlink_status(target, ec)))
        throw IOError("'" + target + "' exists and is not a folder");
    fs::create_directories(target, ec);
    if (ec)
        throw IOError("cannot create the folder '" + target + "': " + ec.message());
}

void TLX_Files::deleteDir(const std::string& DirForDel) {
    DeleteEmptyDir(DirForDel);
}

// Meant for file entries, whose path is the folder holding them. The entry stays in FileList until
// the folder is listed again.
void TLX_Files::Delete(const TLX_File& delFile) {
    DeleteFileOnly(PathJoin(delFile.path, delFile.FileName));
}

// Gives the first entry in list order that is neither started nor finished. The preview job marks
// failed entries and non-pictures as finished too, so it moves on past them; null tells it that
// the listing is done.
std::shared_ptr<TLX_File> TLX_Files::getNextNoLoadIcon() const {
    for (const auto& file : FileList) {
        if (!file->isStartLoadIcon && !file->isLoadIcon)
            return file;
    }
    return nullptr;
}

bool TLX_Files::isLoadIconInProgress() const {
    return std::any_of(FileList.begin(), FileList.end(),
                       [](const auto& f) { return f->isStartLoadIcon && !f->isLoadIcon; });
}

void TLX_Files::LoadIcons(TLX_File& cObj) {
    cObj.loadIconCv();
}

}  // namespace tlx::FileBrowser
