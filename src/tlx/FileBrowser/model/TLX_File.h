#pragma once
// TLX_File is one file or folder as the media browser shows it: its names
// and paths, its size, its selection mark, its camera data and its small
// preview picture, and the file operations done through it.
//
// For a file entry `path` is the folder that holds the file and the full
// path is getFullOsName(); for a folder entry `path` is the folder itself
// and `parentPath` the folder above it.
//
// File operations never overwrite; they raise tlx::IOError for input/output
// failures (existing target, missing source, full disk, refused access) and
// std::invalid_argument for a name the platform rejects. They change only
// the file system, never the entry.
#include <cstdint>
#include <memory>
#include <string>

#include <opencv2/core.hpp>

#include "platform/gui/texture.h"
#include "platform/ui/sprite.h"
#include "tlx/FileBrowser/model/TLX_FileExif.h"

namespace tlx::FileBrowser {

class TLX_FilesType;
class TLX_FileBrowseLocale;

class TLX_File {
  public:
    // An empty entry.
    TLX_File() = default;
    // An entry for the file `fullFileName` with the browser's string table;
    // reads its camera data at once.
    explicit TLX_File(const std::string& fullFileName);
    TLX_File(const TLX_File&) = delete;
    TLX_File& operator=(const TLX_File&) = delete;

    std::string name;
    std::string FileName;
    std::string path;
    std::string parentPath;
    int64_t sizeFile = 0;
    std::shared_ptr<TLX_FilesType> type;
    std::shared_ptr<TLX_FilesType> typeSave;
    int32_t retIndex = 0;
    bool isSelect = false;
    std::shared_ptr<TLX_FileBrowseLocale> curLocale;
    std::unique_ptr<TLX_FileExif> exifData;
    bool isStartLoadIcon = false;
    bool isLoadIcon = false;
    bool isDir = false;
    bool isLoadInfo = false;
    // A prepared preview awaiting conversion (loadIconCv); empty when none.
    cv::Mat PreviewIconMat;
    // The picture behind a preview converted from PreviewIconMat.
    std::shared_ptr<platform::Texture2D> Icontexture;

    // The square preview, or an empty sprite. Without a stored sprite, a
    // pending PreviewIconMat is turned into Icontexture and the sprite here.
    platform::ui::Sprite PreviewIcon();
    void setPreviewIcon(platform::ui::Sprite sprite) { previewIcon_ = std::move(sprite); }

    // Names and paths.
    std::string getFullOsName() const;
    std::string getListName() const { return FileName; }
    // Text after the last "." of FileName, case kept; empty without a "."
    // or when the name ends with it.
    std::string getFileExt() const;
    static std::string getFileExt(const std::string& p);
    // A "jpeg", "jpg" or "png" extension, any case.
    bool isImage() const;
    // The MIME type announced when the file is shared, from the lower-cased
    // text from the last "." of `filename`: ".jpg"/".jpeg" "image/jpeg",
    // ".png" "image/png", ".gif" "image/*", ".avi"/".mp4"/".mjpeg"/".mov"
    // "video/*", anything else or no "." "*/*".
    static std::string getMIMEtype(const std::string& filename);
    std::string getWWWFileName() const;
    // "\" becomes "/"; web addresses and "file:" addresses stay; any other
    // path becomes "file:///" + the path with exactly three slashes.
    static std::string GetWWWFileName(const std::string& originalFileName);
    // Whether `path` starts with "http://" or "https://", any case.
    static bool IsUrl(const std::string& path);
    // FileName with `FileSufix` put before its last "." (unchanged without
    // one or when it ends with one), joined to `savePath`.
    std::string getSaveOsName(const std::string& savePath, const std::string& FileSufix) const;
    // The same in the app data folder.
    std::string getSaveOsName(const std::string& FileSufix) const;

    // Camera data. loadExif() reads it once (a failed read is tried again at
    // the next call) and tells whether it is there.
    bool loadExif();
    bool isExifLoad() const;
    void loadInfo();
    // Degrees the Orientation value asks for: 3 is 180, 6 is 90, 8 is 270,
    // anything else (and no data) 0.
    int getImageOrientation() const;
    // "lat lon" in decimal degrees with six decimals and the user's decimal
    // separator; " - " without a loaded latitude.
    std::string getGPSInfo() const;
    // The shooting date in the user's general date-and-time form; " - " without one.
    std::string getShotDate() const;
    // Info_FileExif of curLocale filled with orientation, GPS text and date;
    // empty without curLocale.
    std::string getExifStr() const;

    // Preview from a decoded picture (taken over and released at once): the
    // shorter side scaled to 128 pixels, the sprite the square from the
    // origin corner (left edge, bottom row). Null: no preview. Always sets
    // isLoadIcon.
    void loadIcon(std::shared_ptr<platform::Texture2D> tex);
    // The same from the entry's own file (image entries only).
    void loadIcon();
    // The size loadIcon(tex) scales a width x height picture to: the shorter
    // side 128 pixels, the longer one by the aspect ratio (single precision,
    // truncated). A picture of that size is scaled to itself.
    static cv::Size PreviewSize(int width, int height);
    // `source` stretched with filtering into a new picture of exactly
    // targetX by targetY pixels.
    static std::shared_ptr<platform::Texture2D> ResizeImage(const platform::Texture2D& source,
                                                            int targetX, int targetY);
    // The OpenCV variant: fills PreviewIconMat; PreviewIcon() converts it.
    void loadIconCv();

    // File operations (see the header comment for the failures).
    void Delete();
    // Renames within the folder; a name without "." gets the old extension.
    // An empty name, "." or "..", or one holding "/" or "\" is refused
    // (std::invalid_argument).
    void Rename(const std::string& newFileName);
    // Copies or moves the file into the folder `destFilePath` under its own name.
    void Copy(const std::string& destFilePath);
    void Move(const std::string& destFilePath);
    // Folder entries: moves the folder `path` to parentPath joined with
    // `newDir`; the same names as for Rename are refused.
    void renameDir(const std::string& newDir);
    // Moves the folder `rootDir` with its contents to the path `newDir`.
    void moveDir(const std::string& rootDir, const std::string& newDir);
    // The whole file as text; an address (holding "://") is fetched, blocking.
    std::string Load() const;
    // A new name in the app's media folder of its type; nothing is written.
    void Save(const std::string& newName);

  private:
    platform::ui::Sprite previewIcon_;
};

}  // namespace tlx::FileBrowser
