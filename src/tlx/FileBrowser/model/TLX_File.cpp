/*
 * Carries out what one browser entry can do: path texts, camera data, the preview picture and file
 * operations. Camera data goes into exifData in the constructor or at a later loadExif(), and the
 * getters return neutral values without it. Previews come by two routes: loadIcon() stores the
 * finished sprite, while loadIconCv() leaves a matrix that PreviewIcon() turns into a texture and
 * sprite when asked. Delete, Rename, Copy and Move handle the file itself first and its provenance
 * sidecar second.
 */
#include "tlx/FileBrowser/model/TLX_File.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/pictures/picture_file.h"
#include "platform/pictures/picture_request.h"
#include "platform/services/log.h"
#include "platform/services/paths.h"
#include "platform/services/user_locale.h"
#include "tlx/FileBrowser/model/FileSystemOps.h"
#include "tlx/FileBrowser/model/IOError.h"
#include "tlx/FileBrowser/model/PathText.h"
#include "tlx/FileBrowser/model/TLX_FileBrowseLocale.h"
#include "tlx/FileBrowser/model/TLX_FileProvenance.h"
#include "tlx/FileBrowser/model/TLX_FilesType.h"
#include "tlx/FileBrowser/model/TLX_PathCategoris.h"
#include "tlx/locale/AssetText.h"
#include "tlx/locale/CompositeFormat.h"
#include "tlx/locale/TLX_LocaleHelper.h"

namespace tlx::FileBrowser {
namespace fs = std::filesystem;
namespace {

constexpr int kPreviewSide = 128;

// A recording's provenance lives beside it in "NAME.avi.xmp": it follows the
// recording when the recording is copied, moved, renamed or deleted. The
// recording's own operation has already succeeded; a sidecar that cannot
// follow is logged and left where it is, since the recording matters more.
enum class SidecarStep { Copy, Move, Delete };
void CarrySidecar(SidecarStep step, const std::string& from, const std::string& to = {}) {
    const std::string sidecar = ProvenanceSidecar(from);
    std::error_code ec;
    // No sidecar, or one that cannot be queried, ends the step silently; the error_code form keeps
    // the query itself from throwing.
    if (!fs::is_regular_file(sidecar, ec))
        return;
    try {
        switch (step) {
            case SidecarStep::Copy:
                CopyFileNoOverwrite(sidecar, ProvenanceSidecar(to));
                break;
            case SidecarStep::Move:
                MoveFileNoOverwrite(sidecar, ProvenanceSidecar(to));
                break;
            case SidecarStep::Delete:
                DeleteFileOnly(sidecar);
                break;
        }
    } catch (const std::exception& e) {
        platform::LogWarning("the provenance of '" + from + "' stays in '" + sidecar +
                             "': " + e.what());
    }
}
const std::string kNoData = " - ";

std::string Lower(std::string text) {
    // std::tolower is undefined for negative values other than EOF, so each byte passes through
    // unsigned char first.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The square of the scaled picture from its origin corner.
platform::ui::Sprite SquareFromOrigin(std::shared_ptr<platform::Texture2D> picture) {
    platform::ui::Sprite sprite = platform::ui::Sprite::Whole(picture);
    // The shorter side sets the square: a 227 x 128 picture gives a 128 x 128 sprite, and the 99
    // columns on the right stay outside it.
    const float side = static_cast<float>(std::min(picture->width(), picture->height()));
    sprite.x = 0;
    sprite.y = 0;
    sprite.width = side;
    sprite.height = side;
    return sprite;
}

// A missing or unreadable path counts as no folder, since the error lands in ec and is not looked
// at.
bool IsFolder(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

void RequireFolder(const std::string& folder) {
    CheckPathArgument(folder);
    if (!IsFolder(folder))
        throw IOError("no folder '" + folder + "'");
}

}  // namespace

// loadExif() builds the full path from FileName and path, so both must be set before the body
// runs. A failed read is no error here: exifData just stays null.
TLX_File::TLX_File(const std::string& fullFileName)
    : FileName(FileNamePart(fullFileName)),
      path(FolderPart(fullFileName)),
      curLocale(TLX_LocaleHelper::getFileBrowseLocale()) {
    loadExif();
}

std::string TLX_File::getFullOsName() const {
    return PathJoin(path, FileName);
}

std::string TLX_File::getFileExt() const {
    return getFileExt(FileName);
}

std::string TLX_File::getFileExt(const std::string& p) {
    // The search is limited to the name part, so a dot in a folder name is not taken for an
    // extension: "/a.b/c" gives an empty text, "/a.b/c.tar.gz" gives "gz".
    const std::string fileName = FileNamePart(p);
    const size_t dot = fileName.rfind('.');
    if (dot == std::string::npos)
        return {};
    return fileName.substr(dot + 1);
}

bool TLX_File::isImage() const {
    const std::string ext = Lower(getFileExt());
    return ext == "jpeg" || ext == "jpg" || ext == "png";
}

std::string TLX_File::getWWWFileName() const {
    return GetWWWFileName(getFullOsName());
}

std::string TLX_File::GetWWWFileName(const std::string& originalFileName) {
    std::string address = originalFileName;
    std::replace(address.begin(), address.end(), '\\', '/');
    if (IsUrl(address) || address.rfind("file:", 0) == 0)
        return address;
    address = "file:///" + address;
    for (size_t at = address.find("////"); at != std::string::npos; at = address.find("////", at))
        address.replace(at, 4, "///");
    return address;
}

bool TLX_File::IsUrl(const std::string& path) {
    if (path.empty())
        return false;
    const std::string lower = Lower(path.substr(0, 8));
    return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

std::string TLX_File::getSaveOsName(const std::string& savePath,
                                    const std::string& FileSufix) const {
    std::string newName = FileName;
    const size_t dot = newName.rfind('.');
    // With "_1" as suffix, "shot.jpg" has its dot at 4 and becomes "shot_1.jpg".
    if (dot != std::string::npos && dot + 1 < newName.size())
        newName.insert(dot, FileSufix);
    return PathJoin(savePath, newName);
}

std::string TLX_File::getSaveOsName(const std::string& FileSufix) const {
    return getSaveOsName(platform::DataDir().string(), FileSufix);
}

bool TLX_File::loadExif() {
    if (exifData)
        return true;
    auto exif = std::make_unique<TLX_FileExif>(getFullOsName());
    // The object moves into exifData after a successful load, so a failed read leaves the entry as
    // it was and the next call starts afresh.
    if (!exif->isLoad())
        return false;
    exifData = std::move(exif);
    return true;
}

bool TLX_File::isExifLoad() const {
    return exifData && exifData->isLoad();
}

void TLX_File::loadInfo() {
    // After a successful read in the constructor, loadExif() returns true at once and this merely
    // sets the flag.
    if (!isLoadInfo)
        isLoadInfo = loadExif();
}

int TLX_File::getImageOrientation() const {
    if (!isExifLoad())
        return 0;
    // The mirrored EXIF orientations 2, 4, 5 and 7 fall to the default, so callers get 0 and no
    // hint of the mirroring.
    switch (exifData->ImageOrientation) {
        case 3:
            return 180;
        case 6:
            return 90;
        case 8:
            return 270;
        default:
            return 0;
    }
}

std::string TLX_File::getGPSInfo() const {
    if (!isExifLoad() || !exifData->isLat)
        return kNoData;
    const std::string separator = platform::DecimalSeparator();
    // A missing longitude prints as zero.
    const std::string lon =
        exifData->isLon ? exifData->lon.decimalDegrees(separator) : "0" + separator + "000000";
    return exifData->lat.decimalDegrees(separator) + " " + lon;
}

std::string TLX_File::getShotDate() const {
    if (!isExifLoad() || !exifData->isDateTaken)
        return kNoData;
    const TLX_ExifDateTime& date = exifData->DateTaken;
    std::tm time{};
    // std::tm counts years from 1900 and months from 0: March 2024 is stored as 124 and 2.
    time.tm_year = date.year - 1900;
    time.tm_mon = date.month - 1;
    time.tm_mday = date.day;
    time.tm_hour = date.hour;
    time.tm_min = date.minute;
    time.tm_sec = date.second;
    // A negative value says that it is unknown whether daylight saving time applied.
    time.tm_isdst = -1;
    return platform::FormatGeneralDateTime(time);
}

std::string TLX_File::getExifStr() const {
    if (!curLocale)
        return {};
    // The order of the arguments is the numbering of the places in the text: {0} orientation, {1}
    // GPS, {2} date.
    return tlx::Format(curLocale->Info_FileExif,
                       {getImageOrientation(), getGPSInfo(), getShotDate()});
}

platform::ui::Sprite TLX_File::PreviewIcon() {
    // A stored sprite wins, so the conversion below is done once; a matrix filled later waits
    // until the sprite is replaced by an empty one.
    if (!previewIcon_.empty())
        return previewIcon_;
    // The texture is made as RGB24, so the matrix must hold three 8-bit channels with no gaps
    // between rows. Any other matrix stays where it is and the caller gets an empty sprite.
    if (!PreviewIconMat.empty() && PreviewIconMat.isContinuous() && PreviewIconMat.total() > 0 &&
        PreviewIconMat.type() == CV_8UC3) {
        auto picture = std::make_shared<platform::Texture2D>(
            PreviewIconMat.cols, PreviewIconMat.rows, platform::TextureFormat::RGB24);
        platform::MatToTexture(PreviewIconMat, *picture);
        Icontexture = picture;
        PreviewIconMat.release();
        previewIcon_ = SquareFromOrigin(picture);
        return previewIcon_;
    }
    return {};
}

// isLoadIcon means that the attempt is over, not that a preview exists, so it is set for a null
// picture too. The early release of the large picture takes effect if the caller moved its pointer
// in, as loadIcon() does.
void TLX_File::loadIcon(std::shared_ptr<platform::Texture2D> tex) {
    isLoadIcon = true;
    if (!tex)
        return;
    const cv::Size target = PreviewSize(tex->width(), tex->height());
    std::shared_ptr<platform::Texture2D> scaled = ResizeImage(*tex, target.width, target.height);
    // Only the small copy stays.
    tex.reset();
    previewIcon_ = SquareFromOrigin(std::move(scaled));
}

cv::Size TLX_File::PreviewSize(int width, int height) {
    cv::Size target(kPreviewSide, kPreviewSide);
    // This guard keeps the divisions below from a zero side; such a size gets the plain 128 x 128
    // square.
    if (width <= 0 || height <= 0)
        return target;
    // The side of 128 is a power of two, so for a picture already of the
    // result's size the ratio times 128 gives its longer side back exactly.
    if (width > height) {
        // For 1920 x 1080 the ratio 1.7778 times 128 is about 227.56, cut to 227, so the result is
        // 227 x 128.
        target.width = static_cast<int>(static_cast<float>(width) / static_cast<float>(height) *
                                        static_cast<float>(kPreviewSide));
    } else {
        target.height = static_cast<int>(static_cast<float>(height) / static_cast<float>(width) *
                                         static_cast<float>(kPreviewSide));
    }
    return target;
}

void TLX_File::loadIcon() {
    isLoadIcon = true;
    const std::string file = getFullOsName();
    std::error_code ec;
    // Leaving here keeps isLoadIcon set, so loadIconCv() will not try this entry again.
    if (!isImage() || !fs::is_regular_file(file, ec))
        return;
    std::string error;
    cv::Mat rgb = platform::DecodePictureFile(file, error);
    if (rgb.empty())
        return;
    auto picture =
        std::make_shared<platform::Texture2D>(rgb.cols, rgb.rows, platform::TextureFormat::RGB24);
    platform::MatToTexture(rgb, *picture);
    rgb.release();
    loadIcon(std::move(picture));
}

std::shared_ptr<platform::Texture2D> TLX_File::ResizeImage(const platform::Texture2D& source,
                                                           int targetX, int targetY) {
    auto target = std::make_shared<platform::Texture2D>(targetX, targetY, source.format());
    cv::Mat from, to;
    platform::TextureToMat(source, from);
    // INTER_AREA averages the source pixels that fall into one target pixel, which avoids moiré
    // when shrinking. If either side stays equal or grows, linear filtering is used instead.
    const bool shrinking = targetX < source.width() && targetY < source.height();
    cv::resize(from, to, cv::Size(targetX, targetY), 0, 0,
               shrinking ? cv::INTER_AREA : cv::INTER_LINEAR);
    platform::MatToTexture(to, *target);
    return target;
}

void TLX_File::loadIconCv() {
    if (isLoadIcon)
        return;
    // While isStartLoadIcon is set and isLoadIcon is not, a first load is under way. The second
    // flag is set at the end whether or not a picture came out, so a failed file is not read again
    // by this method.
    isStartLoadIcon = true;
    const std::string file = getFullOsName();
    std::error_code ec;
    if (isImage() && fs::is_regular_file(file, ec)) {
        // As stored: the screens rotate previews by getImageOrientation().
        cv::Mat picture =
            platform::ReadPicture(file, cv::IMREAD_COLOR | cv::IMREAD_IGNORE_ORIENTATION);
        if (!picture.empty()) {
            // PreviewIcon() hands this matrix to an RGB24 texture, so the channels must be in RGB
            // order by then.
            cv::cvtColor(picture, picture, cv::COLOR_BGR2RGB);
            // The ratio is taken in double precision here but in single precision in
            // PreviewSize(), so truncation can make the two routes differ by a pixel.
            const double w = picture.cols, h = picture.rows;
            cv::Size target(kPreviewSide, kPreviewSide);
            if (w > h)
                target.width = static_cast<int>(w / h * kPreviewSide);
            else
                target.height = static_cast<int>(h / w * kPreviewSide);
            cv::Mat scaled;
            cv::resize(picture, scaled, target, 0, 0, cv::INTER_AREA);
            PreviewIconMat = scaled;
        }
    }
    isLoadIcon = true;
}

void TLX_File::Delete() {
    // If this throws, the sidecar step is not reached, and a recording that stays keeps its
    // provenance.
    DeleteFileOnly(getFullOsName());
    CarrySidecar(SidecarStep::Delete, getFullOsName());
}

void TLX_File::Rename(const std::string& newFileName) {
    // The typed name itself must name a file here: an empty name would make
    // a hidden ".ext" file, a separator would move the file elsewhere.
    CheckTypedNameArgument(newFileName);
    std::string target = newFileName;
    // Renaming "a.avi" to "clip" gives "clip.avi", but "clip.v2" already holds a dot and is taken
    // as it stands.
    if (target.find('.') == std::string::npos)
        target += "." + getFileExt(FileName);
    // The name is checked again because the extension may have been added since the first check.
    CheckFileNameArgument(target);
    MoveFileNoOverwrite(getFullOsName(), PathJoin(path, target));
    // The entry still holds the old name after the move, which is why getFullOsName() can still
    // locate the old sidecar. Callers must refresh the entry themselves.
    CarrySidecar(SidecarStep::Move, getFullOsName(), PathJoin(path, target));
}

void TLX_File::Copy(const std::string& destFilePath) {
    // A wrong destination raises IOError here, before the source or the target is touched.
    RequireFolder(destFilePath);
    CopyFileNoOverwrite(getFullOsName(), PathJoin(destFilePath, FileName));
    CarrySidecar(SidecarStep::Copy, getFullOsName(), PathJoin(destFilePath, FileName));
}

void TLX_File::Move(const std::string& destFilePath) {
    RequireFolder(destFilePath);
    MoveFileNoOverwrite(getFullOsName(), PathJoin(destFilePath, FileName));
    CarrySidecar(SidecarStep::Move, getFullOsName(), PathJoin(destFilePath, FileName));
}

void TLX_File::renameDir(const std::string& newDir) {
    CheckTypedNameArgument(newDir);
    // For a folder entry path is the folder itself. Neither path nor parentPath is updated, so the
    // entry names the old place afterwards.
    moveDir(path, PathJoin(parentPath, newDir));
}

void TLX_File::moveDir(const std::string& rootDir, const std::string& newDir) {
    MoveDirNoOverwrite(rootDir, newDir);
}

std::string TLX_File::Load() const {
    const std::string file = getFullOsName();
    // This accepts a "://" anywhere in the path, which is wider than IsUrl(), so addresses of
    // other schemes go to FetchAddress as well.
    if (file.find("://") != std::string::npos) {
        FetchResult result = FetchAddress(file);
        if (result.status != FetchResult::Status::Ok)
            throw IOError("cannot read '" + file + "': " + result.message);
        // A member of a local object is not moved by a plain return, so std::move is what spares a
        // copy of the fetched bytes.
        return std::move(result.bytes);
    }
    CheckPathArgument(file);
    // On Linux a folder can be opened as a stream and fails only when read, so it is refused by
    // its own test.
    if (IsFolder(file))
        throw IOError("'" + file + "' is a folder");
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw IOError("cannot open '" + file + "'");
    std::ostringstream text;
    text << in.rdbuf();
    // Inserting an empty file sets the fail bit of `text`, as no character was written. Testing
    // `in` for a read error instead lets an empty file come back as an empty text.
    if (in.bad())
        throw IOError("cannot read '" + file + "'");
    return text.str();
}

void TLX_File::Save(const std::string& newName) {
    // typeSave replaces type for good, so a later Save() without a typeSave keeps using it. With
    // neither set the call throws before name or FileName changes.
    if (typeSave)
        type = typeSave;
    if (!type)
        throw std::invalid_argument("the entry has no file type to save as");
    name = newName;
    // FileName receives a whole path here, not a bare name, and path is left alone. When that path
    // begins with "/", PathJoin in getFullOsName() returns it alone and ignores the old folder.
    FileName = PathJoin(TLX_PathCategoris::getUserPath(type->fType),
                        newName + "." + type->mainFileExtention);
}

}  // namespace tlx::FileBrowser
