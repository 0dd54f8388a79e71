#pragma once
// UB_PhotoVeiwer is the photo viewer screen "UB_ImageViewer": it shows one
// picture file at full resolution on a quad fitted to the screen, scans it
// once per opening for faces when scanning is on (the marks are drawn into
// the picture), shows the file's properties with its camera data, pages to
// the next or previous picture of the listing it was handed, hides and shows
// its menu layer, and goes back to the screen named by UB_Options::returnSceene
// (an empty name ends the app). The file comes through TLX_FileBrowseOption:
// the listing entry at its position, else playFileName.
//
// The file is read and scanned on a worker thread, so that the window keeps
// drawing: the picture is shown as soon as it is read and again with its
// marks when the scan is done; a picture that takes longer than a moment
// shows "Label_Scanning" meanwhile. Every opening has a generation number; what
// the worker hands back for an older opening (the user paged on) is dropped.
// The detector is set up on the main thread and, while a scan runs, belongs
// to the worker; UBFaceDetector holds it only once the scan is back.
//
// World units are picture pixels: the quad is frameWidth x frameHeight, so
// the camera's half-height is measured in picture pixels. Zoom, pan, swipe
// paging, the keys and the back key belong to UB_ImageViewerControl, which
// calls the handlers below through me1.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/engine/component.h"
#include "platform/engine/input.h"
#include "platform/gui/texture.h"

class UB_FaceDetector;

namespace platform {
class WorkerThread;
}
namespace platform::ui {
class Canvas;
class Panel;
class Button;
class Text;
}  // namespace platform::ui

namespace tlx::MsgBox {
class TLX_MsgBox;
}
namespace tlx::Image {
class TLX_ImageReader;
}
namespace PhotoViewerLayout {
class GridPanel;
}

class UB_PhotoVeiwer : public platform::Component {
  public:
    UB_PhotoVeiwer();
    ~UB_PhotoVeiwer() override;

    platform::ui::Canvas* Canvas_Menu = nullptr;
    PhotoViewerLayout::GridPanel* Panel_MenuTop = nullptr;
    platform::ui::Button* Btn_ScaneFace = nullptr;
    platform::ui::Button* Btn_NoScaneFace = nullptr;
    PhotoViewerLayout::GridPanel* Panel_MenuBot = nullptr;
    platform::ui::Button* Btn_GetNext = nullptr;
    platform::ui::Button* Btn_GetPrev = nullptr;
    // Shown while pending() has held for longer than kScanningShownAfter.
    platform::ui::Panel* Panel_Scanning = nullptr;
    platform::ui::Text* Label_Scanning = nullptr;
    // Seconds a picture may take before the user is told it is being worked on.
    static constexpr double kScanningShownAfter = 0.3;
    // Whether a newly opened picture is scanned for faces.
    bool displayFacePoints = true;
    // The open picture's size in pixels; 0 until one has been opened.
    double frameWidth = 0;
    double frameHeight = 0;
    // The working picture: the reader's Mat itself, not a copy.
    cv::Mat rgbMat;
    // The picture as the quad shows it (RGB, no mipmaps).
    std::unique_ptr<platform::Texture2D> texture;
    // The absolute path of the picture shown.
    std::string curFilePath;
    // The detector of the last scan handed back; null while a scan runs.
    std::shared_ptr<UB_FaceDetector> UBFaceDetector;
    tlx::MsgBox::TLX_MsgBox* ErrHelper = nullptr;
    tlx::Image::TLX_ImageReader* curVeiwer = nullptr;
    // An opening of curFilePath has been done; clearing it reads the file again next frame.
    bool isOpen = false;
    // The working picture has been taken over from the reader since the last opening.
    bool isGetImg = false;
    // The texture still has to be filled from the working picture.
    bool isNeadUpdateTexture = true;
    // Position of the shown picture in TLX_FileBrowseOption::curFiles; -1 for none.
    int32_t iSelectFile = -1;
    // The screen size at the last fit; 0 forces a new fit.
    int32_t ScreenWidth = 0;
    int32_t ScreenHeight = 0;
    // The camera's position when the screen started (the 2-D view has no depth).
    platform::Vec2 cameraSartPosition;
    // The running viewer, for the gesture component; null when none runs.
    static inline UB_PhotoVeiwer* me1 = nullptr;
    // Called on the worker before each reading (false) and each scan (true);
    // tests hold the worker there.
    static inline std::function<void(bool scan)> beforeWork;

    // True while an opening waits or the worker reads or scans for it.
    bool busy() const { return !isOpen || reading_ || scanning_; }
    // True from the moment a picture is asked for until it is shown, with its
    // marks when scanning is on (or until its reading or scan has failed).
    bool pending() const;
    // True once the current opening's scan has been handed back.
    bool scanned() const { return isOpen && scanned_; }

    // Control handlers.
    // Leaves the viewer: to UB_Options::returnSceene, or ends the app when it is empty.
    void OnBackButtonClick();
    // Hides the menu layer and tells the gesture component when.
    void OnHidenCanvasButton();
    // Shows the menu layer.
    void OnScreenClick();
    // The properties box: path, size and, when the file has them, its camera
    // data; asked for while the file is being read, it opens once it is read.
    void ShowPropertis();
    // Scanning on (true) or off (false); the picture is read again from its file.
    void OnBtnScaneFace(bool isdisplayFacePoints);
    // The next or previous file of the listing, wrapping around; without a
    // listing or another file the same picture is read and fitted again.
    void OnBtnNextImage();
    void OnBtnPrevImage();

    // Opens curFilePath after releasing the previous picture.
    void Open();
    // Fits the picture to the screen (undoing zoom and pan) and lays out the lower panel.
    void calkScaleButton();
    // Shows the scan button that switches to the other state.
    void setUIScaneFace();

    void Awake() override;
    void Start() override;
    void Update() override;
    // Releases the open picture's detector and pictures (also before each opening).
    void OnDestroy() override;

  private:
    // What the worker hands back for one opening.
    struct Handed {
        uint64_t generation = 0;
        bool scan = false;  // a scan's result, else a reading's
        cv::Mat picture;    // empty when the file could not be read
        // A reading's picture, already in a texture's pixels (not applied).
        std::unique_ptr<platform::Texture2D> texture;
        std::shared_ptr<UB_FaceDetector> detector;
        std::string error;  // why the scan failed; empty when it did not
    };

    // TLX_FileBrowseOption::handOverCount when this screen started.
    uint64_t handOverCount_ = 0;
    uint64_t generation_ = 0;
    bool reading_ = false;
    bool scanning_ = false;
    bool scanned_ = false;
    // The texture already holds the working picture (filled on the worker).
    bool pictureInTexture_ = false;
    // When pending() last began to hold; negative while it does not.
    double pendingSince_ = -1;
    // The properties were asked for while the file was being read.
    bool propertiesPending_ = false;
    // The worker's results, taken by the main thread each frame.
    std::mutex handedMutex_;
    std::vector<Handed> handed_;

    void ShowOpenError(const std::string& fileName);
    // One frame's work of Update, before the status is shown.
    void Advance();
    // Shows or hides the scanning label for this frame's state.
    void ShowStatus();
    void Page(bool next);
    // Takes the worker's results; drops those of older openings.
    void TakeHanded();
    void Adopt(Handed result);
    // Sets the detector up for the working picture and scans a copy on the worker.
    void StartScan();
    void Hand(Handed result);
    // Declared last: it is joined before the slot above goes.
    std::unique_ptr<platform::WorkerThread> worker_;
};
