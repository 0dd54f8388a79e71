/*
 * Carries a video frame from the decoder to the screen and supplies the messages around it. A
 * frame passes through RetrieveRgb, then ScanFrame, then ShowFrame, and each returns false when
 * its step fails. FrameTracking holds the only state kept between frames, and its Before has to
 * run ahead of the scan of the same frame. The message helpers take their text from the current
 * locale table or the built-in one.
 */
#include "screens/video/VideoScreenParts.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include <opencv2/imgproc.hpp>

#include "detection/FaceScan.h"
#include "detection/UB_FaceDetector.h"
#include "platform/engine/engine.h"
#include "platform/gui/texture.h"
#include "platform/services/log.h"
#include "platform/ui/widget.h"
#include "platform/video/frame_rate.h"
#include "settings/UB_Locale.h"
#include "settings/UB_Options.h"
#include "tlx/MsgBox/TLX_MsgBox.h"
#include "tlx/locale/CompositeFormat.h"
#include "tlx/locale/TLX_Locale.h"

namespace VideoScreenParts {
namespace {

constexpr float kFallbackRate = 25;

// Truncates toward zero and clamps to the 32-bit range, because casting an out-of-range double is
// undefined: 3000000000 becomes 2147483647. NaN is tested first, since it would fail both range
// comparisons and reach the cast.
int32_t To32(double value) {
    if (std::isnan(value))
        return 0;
    const double t = std::trunc(value);
    if (t <= std::numeric_limits<int32_t>::lowest())
        return std::numeric_limits<int32_t>::lowest();
    if (t >= std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(t);
}

// The table's text, or the built-in one when the table has none.
std::string Text(std::string UB_Locale::*field) {
    // Built on the first call and kept. `field` is a pointer to member, so the same function reads
    // any string of either table.
    static const UB_LocaleDft builtIn;
    const std::string none;
    return tlx::TextOrBuiltIn(UB_Options::curLocale ? (*UB_Options::curLocale).*field : none,
                              builtIn.*field);
}

}  // namespace

std::string ProgressText(int64_t frame, uint64_t frameCount, float speed) {
    return tlx::Format("{0}({1})x{2:F3}", {To32(static_cast<double>(frame)),
                                           To32(static_cast<double>(frameCount)), speed});
}

void ShowOpenError(tlx::MsgBox::TLX_MsgBox* box, const std::string& path) {
    if (box)
        box->Error(tlx::MsgBox::TLX_MsgButtonType::OK, Text(&UB_Locale::Error_OpenVideo), {path});
}

void ShowProperties(tlx::MsgBox::TLX_MsgBox* box, const std::string& path, double seconds,
                    uint64_t frameCount, float frameRate, uint32_t width, uint32_t height) {
    // The order of the values is the contract with the text's placeholders {0} to {5}.
    if (box)
        box->Info(tlx::MsgBox::TLX_MsgButtonType::OK, Text(&UB_Locale::Info_VideoFilePropertis),
                  {path, seconds, frameCount, frameRate, width, height});
}

void ClearAnswered(tlx::MsgBox::TLX_MsgBox* box) {
    using tlx::MsgBox::TLX_MsgStatus;
    // Any status other than Show and Hiden counts as answered, so an open box is left alone.
    if (box && box->Status != TLX_MsgStatus::Show && box->Status != TLX_MsgStatus::Hiden)
        box->clear();
}

void GoBack() {
    if (UB_Options::returnSceene.empty()) {
        platform::Application::Quit();
    } else {
        platform::SceneManager::LoadScene(UB_Options::returnSceene);
    }
}

// When the width is the tighter side, the half-height grows until the full width fits: a 1920x1080
// video on a 1080x1920 screen gives 1920 * 1920 / 1080 / 2, about 1707, which makes the visible
// half-width 960. Otherwise half the video height is enough. All sizes must be above zero.
float FitHalfHeight(float screenWidth, float screenHeight, float videoWidth, float videoHeight) {
    return (screenWidth / videoWidth < screenHeight / videoHeight)
               ? videoWidth * screenHeight / screenWidth / 2
               : videoHeight / 2;
}

float PlausibleRate(double rate) {
    return static_cast<float>(platform::BelievableFrameRate(rate, kFallbackRate));
}

bool RetrieveRgb(cv::VideoCapture& capture, cv::Mat& rgbFrame) {
    try {
        // Frames deeper than 8 bits are refused here without a log line. After a false return
        // `rgbFrame` may already have been overwritten.
        if (!capture.retrieve(rgbFrame) || rgbFrame.empty() || rgbFrame.depth() != CV_8U)
            return false;
        const int code = rgbFrame.channels() == 1   ? cv::COLOR_GRAY2RGB
                         : rgbFrame.channels() == 4 ? cv::COLOR_BGRA2RGB
                                                    : cv::COLOR_BGR2RGB;
        cv::cvtColor(rgbFrame, rgbFrame, code);
        return true;
    } catch (const cv::Exception& e) {
        platform::LogWarning(std::string("Video frame cannot be decoded: ") + e.what());
        return false;
    }
}

bool ScanFrame(UB_FaceDetector* detector, cv::Mat& rgbFrame) {
    // Having no detector counts as success, and the frame stays unmarked.
    if (!detector)
        return true;
    // The leading :: calls the global function, not this one again.
    try {
        ::ScanFrame(*detector, rgbFrame);
        return true;
    } catch (const std::exception& e) {
        platform::LogWarning(std::string("video scan: ") + e.what());
        return false;
    }
}

// After frame 120, frame 121 or 120 again keeps the followed faces and frame 90 drops them. A jump
// ahead to 500 is not noticed here, so the caller has to ask for it with Restart.
void FrameTracking::Before(UB_FaceDetector* detector, int64_t shown) {
    if ((fresh_ || shown < last_) && detector)
        detector->rectangleTracker.Reset();
    fresh_ = false;
    last_ = shown;
}

bool ShowFrame(const cv::Mat& rgbFrame, platform::Texture2D* texture) {
    if (!texture)
        return false;
    // Only std::invalid_argument is turned into false; other exceptions reach the caller.
    try {
        platform::MatToTexture(rgbFrame, *texture);
        return true;
    } catch (const std::invalid_argument& e) {
        platform::LogWarning(std::string("video frame not shown: ") + e.what());
        return false;
    }
}

// Either widget may be null. No layout is done here, so a button shown for the first time gets its
// share of the row from the next Arrange.
void ShowOneOf(platform::ui::Widget* whenOn, platform::ui::Widget* whenOff, bool on) {
    if (whenOn)
        whenOn->SetActive(on);
    if (whenOff)
        whenOff->SetActive(!on);
}

}  // namespace VideoScreenParts
