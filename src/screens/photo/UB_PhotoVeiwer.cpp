/*
 * Drives the photo viewer frame by frame on the main thread while a worker thread does the reading
 * and scanning. Start chooses the file; after that each Update takes over finished results, opens
 * the file if isOpen has been cleared, fits the view when the screen size differs from the last
 * fit, and starts a scan once the picture is in its texture. Paging and the scan switch only
 * change fields such as isOpen and curFilePath, and the next Advance acts on them. The worker
 * hands results back through handed_ under handedMutex_, and generation_ decides whether they
 * still belong to the current opening.
 */
#include "screens/photo/UB_PhotoVeiwer.h"

#include <exception>
#include <utility>

#include "detection/FaceScan.h"
#include "detection/UB_FaceDetector.h"
#include "platform/engine/engine.h"
#include "platform/services/log.h"
#include "platform/services/worker_thread.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "platform/ui/widget.h"
#include "screens/photo/PhotoViewerLayout.h"
#include "screens/photo/TLX_ImageReader.h"
#include "screens/photo/UB_ImageViewerControl.h"
#include "settings/UB_Locale.h"
#include "settings/UB_Options.h"
#include "tlx/FileBrowser/model/TLX_File.h"
#include "tlx/FileBrowser/model/TLX_FileBrowseOption.h"
#include "tlx/FileBrowser/model/TLX_FileProvenance.h"
#include "tlx/FileBrowser/model/TLX_Files.h"
#include "tlx/MsgBox/TLX_MsgBox.h"
#include "tlx/locale/TLX_Locale.h"
#include "tlx/locale/TLX_LocaleHelper.h"

using tlx::FileBrowser::TLX_FileBrowseOption;
using tlx::MsgBox::TLX_MsgButtonType;

namespace {

void Show(platform::ui::Widget* widget, bool visible) {
    if (widget)
        widget->SetActive(visible);
}

// A text of the table, or the built-in English one when a loaded table lacks
// it, so that a failed opening is always reported and the status never blank.
const std::string& TableText(std::string UB_Locale::*field) {
    // Static because a reference into it is returned, so the table has to outlive the call.
    static const UB_LocaleDft builtIn;
    const auto& table = UB_Options::curLocale;
    if (!table)
        return builtIn.*field;
    return tlx::TextOrBuiltIn((*table).*field, builtIn.*field);
}

}  // namespace

UB_PhotoVeiwer::UB_PhotoVeiwer() : worker_(std::make_unique<platform::WorkerThread>()) {}

UB_PhotoVeiwer::~UB_PhotoVeiwer() {
    // A newer viewer may already have registered itself in Awake; its entry must survive the
    // destruction of this one.
    if (me1 == this)
        me1 = nullptr;
}

void UB_PhotoVeiwer::Awake() {
    me1 = this;
    ErrHelper = scene()->FindComponent<tlx::MsgBox::TLX_MsgBox>();
    curVeiwer = scene()->FindComponent<tlx::Image::TLX_ImageReader>();
}

void UB_PhotoVeiwer::Start() {
    UB_Options::init();
    handOverCount_ = TLX_FileBrowseOption::handOverCount;
    // Kept before any pan can move the camera, since every fit puts the camera back here.
    cameraSartPosition = scene()->camera().position;
    const std::string& handedFile = TLX_FileBrowseOption::playFileName;
    if (const auto& files = TLX_FileBrowseOption::curFiles) {
        iSelectFile = TLX_FileBrowseOption::iSelectFile;
        // With neither a position nor a handed file, the first entry of the listing is tried.
        if (iSelectFile < 0 && handedFile.empty())
            iSelectFile = 0;
        auto entry = files->getItem(iSelectFile);
        // A listed file wins over the handed one, but a folder does so only when nothing was
        // handed over. For example, position 3 on a folder with a handed "a.png" opens "a.png" and
        // sets the position to -1.
        if (entry && (!entry->isDir || handedFile.empty())) {
            curFilePath = entry->getFullOsName();
        } else if (!handedFile.empty()) {
            // A position that names no file of the listing (a picked or
            // received file that is not listed, or a folder) must not replace
            // the file that was handed over: that file opens, and paging
            // starts from the listing's ends.
            iSelectFile = -1;
        }
    }
    if (curFilePath.empty())
        curFilePath = handedFile;
    if (curFilePath.empty()) {
        platform::LogWarning(
            "UB_ImageViewer: no picture was handed over (no listing entry and no playFileName)");
        ShowOpenError(handedFile);
    }
    setUIScaneFace();
    if (Label_Scanning)
        Label_Scanning->text = TableText(&UB_Locale::Info_Scanning);
}

bool UB_PhotoVeiwer::pending() const {
    // The second half covers a picture that is read but not yet in the texture.
    // isNeadUpdateTexture starts out true and a failed first reading leaves it so, which is why
    // the reader must be open as well.
    return busy() || (isNeadUpdateTexture && curVeiwer && curVeiwer->isOpen());
}

void UB_PhotoVeiwer::Update() {
    Advance();
    ShowStatus();
}

void UB_PhotoVeiwer::ShowStatus() {
    if (!pending()) {
        // The clock restarts only after a frame that ends with nothing pending. A scan started in
        // the same frame that took over its reading therefore continues the reading's wait:
        // pending from 10.0 s on, the panel appears at the first frame from 10.3 s, whichever of
        // the two is running.
        pendingSince_ = -1;
        Show(Panel_Scanning, false);
        return;
    }
    const double now = platform::Time::time();
    if (pendingSince_ < 0)
        pendingSince_ = now;
    Show(Panel_Scanning, now - pendingSince_ >= kScanningShownAfter);
}

void UB_PhotoVeiwer::Advance() {
    // An answered box is cleared before TakeHanded, which may put up a new one.
    if (ErrHelper && (ErrHelper->Status == tlx::MsgBox::TLX_MsgStatus::ReplyOK ||
                      ErrHelper->Status == tlx::MsgBox::TLX_MsgStatus::ReplyCancel))
        ErrHelper->clear();
    TakeHanded();
    if (!isOpen)
        Open();
    // Open only queues the reading, so the steps below wait for the frame in which Adopt gives the
    // reader a picture.
    if (!curVeiwer->isOpen())
        return;
    if (platform::Screen::width() != ScreenWidth || platform::Screen::height() != ScreenHeight)
        calkScaleButton();
    if (!isGetImg) {
        rgbMat = curVeiwer->getImage();
        isGetImg = !rgbMat.empty();
    }
    if (rgbMat.empty() || !isNeadUpdateTexture)
        return;
    if (!pictureInTexture_) {
        try {
            if (texture)
                platform::MatToTexture(rgbMat, *texture);
        } catch (const std::exception& e) {
            platform::LogWarning("UB_ImageViewer: cannot show '" + curFilePath + "': " + e.what());
        }
    }
    pictureInTexture_ = false;
    // Cleared even when the copy failed, so that the failure is logged once and not in every
    // frame. It also makes this the one pass per opening that can start a scan.
    isNeadUpdateTexture = false;
    if (displayFacePoints && !scanning_)
        StartScan();
}

void UB_PhotoVeiwer::Open() {
    isOpen = true;
    // Releases the previous picture and drops queued work; it has to run before the new reading is
    // posted, or that would be dropped too.
    OnDestroy();
    // From here on, a reading or scan still running for the previous opening counts as stale when
    // it is handed back.
    ++generation_;
    reading_ = true;
    scanning_ = false;
    scanned_ = false;
    pictureInTexture_ = false;
    propertiesPending_ = false;
    isGetImg = false;
    curVeiwer->adopt(curFilePath, cv::Mat());
    // The path and generation are captured by value, because paging can change the members on the
    // main thread while the worker is reading.
    worker_->Post([this, generation = generation_, path = curFilePath] {
        Handed read;
        read.generation = generation;
        if (beforeWork)
            beforeWork(false);
        read.picture = tlx::Image::TLX_ImageReader::Read(path);
        // The texture's allocation and copy of a large picture take tens of
        // milliseconds: they are done here, the upload on the main thread.
        if (!read.picture.empty()) {
            read.texture = std::make_unique<platform::Texture2D>(
                read.picture.cols, read.picture.rows, platform::TextureFormat::RGB24);
            platform::MatToPixels(read.picture, *read.texture);
        }
        Hand(std::move(read));
    });
}

void UB_PhotoVeiwer::StartScan() {
    // Moving the detector out leaves UBFaceDetector null, so OnDestroy cannot dispose of it while
    // the worker is using it.
    std::shared_ptr<UB_FaceDetector> detector = std::move(UBFaceDetector);
    if (!detector)
        return;
    scanning_ = true;
    scanned_ = false;
    // The shown picture stays as it is: the marks go into a copy.
    worker_->Post([this, generation = generation_, picture = rgbMat, detector] {
        Handed scan;
        scan.generation = generation;
        scan.scan = true;
        scan.detector = detector;
        if (beforeWork)
            beforeWork(true);
        try {
            // The capture copied only the Mat header, which keeps the pixels alive if paging
            // releases rgbMat meanwhile. The deep copy is made here, inside the try, so a failed
            // allocation is also handed back as an error.
            scan.picture = picture.clone();
            ScanFrame(*detector, scan.picture);
        } catch (const std::exception& e) {
            scan.error = e.what();
        }
        // Handed back after an exception too; otherwise scanning_ would stay true and the detector
        // would not return to the main thread.
        Hand(std::move(scan));
    });
}

void UB_PhotoVeiwer::Hand(Handed result) {
    std::lock_guard<std::mutex> lock(handedMutex_);
    handed_.push_back(std::move(result));
}

void UB_PhotoVeiwer::TakeHanded() {
    std::vector<Handed> taken;
    {
        // The lock is held just for the swap. Adopt runs without it, so the worker's Hand does not
        // have to wait for texture uploads.
        std::lock_guard<std::mutex> lock(handedMutex_);
        taken.swap(handed_);
    }
    // Results of an older opening are dropped here, their detectors with them.
    for (Handed& result : taken)
        if (result.generation == generation_)
            Adopt(std::move(result));
}

void UB_PhotoVeiwer::Adopt(Handed result) {
    if (result.scan) {
        scanning_ = false;
        scanned_ = true;
        // Taken back before the error check, so that the next OnDestroy disposes of the detector
        // after a failed scan as well.
        UBFaceDetector = std::move(result.detector);
        if (!result.error.empty()) {
            // The picture is shown without marks rather than not at all.
            platform::LogWarning("UB_ImageViewer: scanning '" + curFilePath +
                                 "' failed: " + result.error);
            return;
        }
        // The marked copy becomes the working picture and the reader's. isNeadUpdateTexture stays
        // false and the texture is refilled right here, so Advance does not start a second scan.
        rgbMat = result.picture;
        curVeiwer->adopt(curFilePath, rgbMat);
        try {
            if (texture)
                platform::MatToTexture(rgbMat, *texture);
        } catch (const std::exception& e) {
            platform::LogWarning("UB_ImageViewer: cannot show '" + curFilePath + "': " + e.what());
        }
        return;
    }
    reading_ = false;
    // Taken and reset before the failure check: if the reading failed, the error box replaces the
    // requested properties.
    const bool showProperties = std::exchange(propertiesPending_, false);
    if (result.picture.empty()) {
        platform::LogWarning("UB_ImageViewer: cannot read the picture '" + curFilePath + "'");
        ShowOpenError(curFilePath);
        return;
    }
    curVeiwer->adopt(curFilePath, std::move(result.picture));
    // Makes Advance fetch the new Mat from the reader in this same frame.
    isGetImg = false;
    isNeadUpdateTexture = true;
    frameWidth = curVeiwer->width();
    frameHeight = curVeiwer->height();
    const int w = curVeiwer->width(), h = curVeiwer->height();
    std::unique_ptr<platform::Texture2D> next = std::move(result.texture);
    // The worker creates a texture for every picture that is not empty, so the pointer is set
    // here.
    next->Apply();
    pictureInTexture_ = true;
    // The quad must point to the new texture before `texture` is reassigned below, because that
    // assignment destroys the old one.
    if (platform::Quad* quad = scene()->FindQuad(PhotoViewerLayout::kQuad)) {
        quad->size = {static_cast<float>(frameWidth), static_cast<float>(frameHeight)};
        quad->texture = next.get();
    }
    texture = std::move(next);
    // Set up here: the settings are read from the options of the main thread.
    UBFaceDetector = MakeFaceDetector(h, w, DetectorSettingsFromOptions(true));
    // Comes last because ShowPropertis needs reading_ to be false, or it would postpone itself
    // again, and takes the size from the reader.
    if (showProperties)
        ShowPropertis();
}

void UB_PhotoVeiwer::ShowOpenError(const std::string& fileName) {
    if (ErrHelper)
        ErrHelper->Error(TLX_MsgButtonType::OK, TableText(&UB_Locale::Error_OpenVideo), {fileName});
}

void UB_PhotoVeiwer::calkScaleButton() {
    // Returns before the screen size is recorded, so the fit is tried again once a picture size is
    // known.
    if (frameWidth == 0)
        return;
    ScreenWidth = platform::Screen::width();
    ScreenHeight = platform::Screen::height();
    const float W = static_cast<float>(ScreenWidth), H = static_cast<float>(ScreenHeight);
    const float w = static_cast<float>(frameWidth), h = static_cast<float>(frameHeight);
    auto& camera = scene()->camera();
    // Takes the half-height at which the whole picture just fits. On a 1920x1080 screen a
    // 4000x3000 picture has ratios 0.48 and 0.36, so the height decides: 3000 / 2 = 1500. For
    // 4000x1000 they are 0.48 and 1.08, so the width decides: 4000 * 1080 / 1920 / 2 = 1125.
    camera.orthographicSize = (W / w < H / h) ? w * H / W / 2 : h / 2;
    UB_ImageViewerControl::zoomMax = camera.orthographicSize;
    camera.position = cameraSartPosition;
    if (Panel_MenuBot) {
        Panel_MenuBot->spacing = W < H ? platform::Vec2{320, 0} : platform::Vec2{620, 0};
        Panel_MenuBot->SetActive(UB_Options::isShowNextPrevButtonInImageViewer);
    }
}

void UB_PhotoVeiwer::setUIScaneFace() {
    Show(Btn_NoScaneFace, displayFacePoints);
    Show(Btn_ScaneFace, !displayFacePoints);
}

void UB_PhotoVeiwer::OnBtnScaneFace(bool isdisplayFacePoints) {
    displayFacePoints = isdisplayFacePoints;
    // The marks are part of the picture's pixels, so switching needs a fresh reading. ScreenWidth
    // is left alone, which keeps the current zoom and pan.
    isOpen = false;
    setUIScaneFace();
}

void UB_PhotoVeiwer::OnBtnNextImage() {
    Page(true);
}

void UB_PhotoVeiwer::OnBtnPrevImage() {
    Page(false);
}

void UB_PhotoVeiwer::Page(bool next) {
    isOpen = false;
    const auto& files = TLX_FileBrowseOption::curFiles;
    if (!files)
        return;
    // No real width is 0, so Advance fits the new picture although the screen has not changed.
    ScreenWidth = 0;
    if (ErrHelper)
        ErrHelper->clear();
    int index = -1;
    auto entry = next ? files->getNextItem(iSelectFile, false, index)
                      : files->getPrevItem(iSelectFile, false, index);
    iSelectFile = index;
    // Without an entry curFilePath stays, and the cleared isOpen makes the same picture open
    // again.
    if (entry)
        curFilePath = entry->getFullOsName();
}

void UB_PhotoVeiwer::ShowPropertis() {
    if (reading_ && isOpen) {
        propertiesPending_ = true;
        return;
    }
    if (!curVeiwer->isOpen()) {
        ShowOpenError(curFilePath);
        return;
    }
    const auto& table = UB_Options::curLocale;
    std::string text = tlx::Format(table ? table->Info_ImageFilePropertis : std::string(),
                                   {curFilePath, curVeiwer->width(), curVeiwer->height()});
    tlx::FileBrowser::TLX_File file(curFilePath);
    if (file.isExifLoad())
        text += file.getExifStr();
    text += tlx::FileBrowser::ProvenanceText(tlx::FileBrowser::CheckProvenance(curFilePath),
                                             tlx::TLX_LocaleHelper::getFileBrowseLocale().get());
    // No arguments: the finished text is shown as it stands, braces and all.
    if (ErrHelper)
        ErrHelper->Info(TLX_MsgButtonType::OK, text);
}

void UB_PhotoVeiwer::OnHidenCanvasButton() {
    Show(Canvas_Menu, false);
    if (UB_ImageViewerControl::me1)
        UB_ImageViewerControl::me1->timeLastHiden = static_cast<float>(platform::Time::time());
}

void UB_PhotoVeiwer::OnScreenClick() {
    Show(Canvas_Menu, true);
}

void UB_PhotoVeiwer::OnBackButtonClick() {
    if (UB_Options::returnSceene.empty()) {
        platform::Application::Quit();
        return;
    }
    platform::SceneManager::LoadScene(UB_Options::returnSceene);
}

void UB_PhotoVeiwer::OnDestroy() {
    TLX_FileBrowseOption::ForgetHandedFile(handOverCount_);
    // Work not yet begun for this opening is not wanted any more.
    worker_->DropPending();
    // Null while a scan runs; that detector belongs to the worker and is left alone here.
    if (UBFaceDetector) {
        UBFaceDetector->Dispose();
        UBFaceDetector->Destroy();
        UBFaceDetector.reset();
    }
    // The working picture and the reader's are one Mat: both headers let go,
    // and the worker frees it (a large picture takes milliseconds to free).
    cv::Mat working = std::move(rgbMat);
    rgbMat.release();
    cv::Mat read;
    if (curVeiwer) {
        read = std::move(curVeiwer->imgMat);
        curVeiwer->imgMat.release();
    }
    // Posted after DropPending, which would otherwise discard this job along with the unwanted
    // work.
    if (!working.empty() || !read.empty())
        worker_->Post([working, read]() mutable {
            working.release();
            read.release();
        });
}
