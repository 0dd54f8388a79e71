#include "screens/photo/UB_PhotoVeiwer.h"

#include <exception>

#include "detection/UB_FaceDetector.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/ui/button.h"
#include "platform/ui/widget.h"
#include "screens/photo/PhotoViewerLayout.h"
#include "screens/photo/TLX_ImageReader.h"
#include "screens/photo/UB_ImageViewerControl.h"
#include "settings/UB_Locale.h"
#include "settings/UB_Options.h"
#include "tlx/FileBrowser/TLX_File.h"
#include "tlx/FileBrowser/TLX_FileBrowseOption.h"
#include "tlx/FileBrowser/TLX_FileProvenance.h"
#include "tlx/FileBrowser/TLX_Files.h"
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

// The open-error text: the table's, or the built-in English one when a
// loaded table lacks it, so that a failed opening is always reported.
const std::string& OpenErrorText() {
    static const UB_LocaleDft builtIn;
    const auto& table = UB_Options::curLocale;
    if (!table)
        return builtIn.Error_OpenVideo;
    return tlx::TextOrBuiltIn(table->Error_OpenVideo, builtIn.Error_OpenVideo);
}

}  // namespace

UB_PhotoVeiwer::UB_PhotoVeiwer() = default;

UB_PhotoVeiwer::~UB_PhotoVeiwer() {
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
    cameraSartPosition = scene()->camera().position;
    const std::string& handedFile = TLX_FileBrowseOption::playFileName;
    if (const auto& files = TLX_FileBrowseOption::curFiles) {
        iSelectFile = TLX_FileBrowseOption::iSelectFile;
        if (iSelectFile < 0 && handedFile.empty())
            iSelectFile = 0;
        auto entry = files->getItem(iSelectFile);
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
}

void UB_PhotoVeiwer::Update() {
    if (ErrHelper && (ErrHelper->Status == tlx::MsgBox::TLX_MsgStatus::ReplyOK ||
                      ErrHelper->Status == tlx::MsgBox::TLX_MsgStatus::ReplyCancel))
        ErrHelper->clear();
    if (!isOpen)
        Open();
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
    if (displayFacePoints && UBFaceDetector) {
        try {
            UBFaceDetector->Detect(rgbMat);
        } catch (const std::exception& e) {
            // The picture is shown without marks rather than not at all.
            platform::LogWarning("UB_ImageViewer: scanning '" + curFilePath +
                                 "' failed: " + e.what());
        }
    }
    try {
        if (texture)
            platform::MatToTexture(rgbMat, *texture);
    } catch (const std::exception& e) {
        platform::LogWarning("UB_ImageViewer: cannot show '" + curFilePath + "': " + e.what());
    }
    isNeadUpdateTexture = false;
}

void UB_PhotoVeiwer::Open() {
    isOpen = true;
    OnDestroy();
    curVeiwer->open(curFilePath);
    if (!curVeiwer->isOpen()) {
        platform::LogWarning("UB_ImageViewer: cannot read the picture '" + curFilePath + "'");
        ShowOpenError(curFilePath);
        return;
    }
    isGetImg = false;
    isNeadUpdateTexture = true;
    frameWidth = curVeiwer->width();
    frameHeight = curVeiwer->height();
    const int w = curVeiwer->width(), h = curVeiwer->height();
    auto next = std::make_unique<platform::Texture2D>(w, h, platform::TextureFormat::RGB24);
    if (platform::Quad* quad = scene()->FindQuad(PhotoViewerLayout::kQuad)) {
        quad->size = {static_cast<float>(frameWidth), static_cast<float>(frameHeight)};
        quad->texture = next.get();
    }
    texture = std::move(next);
    UBFaceDetector = std::make_unique<UB_FaceDetector>();
    UBFaceDetector->stillPicture = true;
    UBFaceDetector->init(static_cast<float>(frameWidth), static_cast<float>(frameHeight), h, w);
    UBFaceDetector->extendForehead = UB_Options::extendForehead;
    UBFaceDetector->displayFaceRects = UB_Options::displayFaceRects;
}

void UB_PhotoVeiwer::ShowOpenError(const std::string& fileName) {
    if (ErrHelper)
        ErrHelper->Error(TLX_MsgButtonType::OK, OpenErrorText(), {fileName});
}

void UB_PhotoVeiwer::calkScaleButton() {
    if (frameWidth == 0)
        return;
    ScreenWidth = platform::Screen::width();
    ScreenHeight = platform::Screen::height();
    const float W = static_cast<float>(ScreenWidth), H = static_cast<float>(ScreenHeight);
    const float w = static_cast<float>(frameWidth), h = static_cast<float>(frameHeight);
    auto& camera = scene()->camera();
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
    ScreenWidth = 0;
    if (ErrHelper)
        ErrHelper->clear();
    int index = -1;
    auto entry = next ? files->getNextItem(iSelectFile, false, index)
                      : files->getPrevItem(iSelectFile, false, index);
    iSelectFile = index;
    if (entry)
        curFilePath = entry->getFullOsName();
}

void UB_PhotoVeiwer::ShowPropertis() {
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
    if (UBFaceDetector) {
        UBFaceDetector->Dispose();
        UBFaceDetector->Destroy();
        UBFaceDetector.reset();
    }
    // The working picture and the reader's are one Mat: both headers let go.
    rgbMat.release();
    if (curVeiwer)
        curVeiwer->imgMat.release();
}
