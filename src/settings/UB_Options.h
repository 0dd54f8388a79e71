#pragma once
// UB_Options is the app's one options record: process-wide state that every
// screen reads. It holds the user's choices (detector and its sensitivity,
// overlay colour, contour-only drawing, camera size and frame rate, viewer
// paging buttons, the external-file-manager flag), the fixed constants of
// detection, the name templates of saved media, the ask-to-rate timer and
// the screen a viewer returns to. All members are static; the user's choices
// are filled from the settings store once per process by init() and written
// back by SaveOption(). Main thread only.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <opencv2/core.hpp>

#include "settings/UB_Locale.h"

enum class DetectorType : int32_t { Base_haara = 0, Base_Dlib = 1, Cat = 2 };

class UB_Options {
  public:
    UB_Options() = delete;

    static inline std::string AppName = "Umbrascan";
    static inline std::string UrlShopHome = UMBRASCAN_URL_HOME;
    static inline std::string UrlShopGooglPlay = UMBRASCAN_URL_STORE;
    static inline bool extendForehead = true;
    static inline bool displayFaceRects = false;
    static inline std::string returnSceene;
    static inline int32_t FaceTracerColor = 1;
    static inline int32_t CameraResolution = 0;
    static inline int32_t CameraFPS = 1;
    // A camera size of the device's own list ("1280x720"); empty: the size
    // CameraResolution names. Stored apart so that CameraResolution's 0
    // (320 x 240) and 1 (640 x 480) keep their meaning.
    static inline std::string CameraSize;
    // The device node of the chosen camera ("/dev/video2"); empty: the first.
    static inline std::string CameraDevice;
    static inline bool isUseExternalFileManager = false;
    static inline std::string FileNameTemplateVideo =
        "Umbrascan_{0:D4}_{1:D2}_{2:D2}_{3:D2}_{4:D2}_{5:D2}.avi";
    static inline std::string FileNameTemplatePhoto =
        "Umbrascan_{0:D4}_{1:D2}_{2:D2}_{3:D2}_{4:D2}_{5:D2}_{6:D4}.png";
    static inline bool isShowNextPrevButtonInImageViewer = true;
    static inline double minFaceDetectSize = 128.0;
    static inline double adjust_threshold = 0.0;
    static inline double adjust_threshold_Base_haara = 0.0;
    static inline double adjust_threshold_Base_Dlib = -0.4;
    static inline double adjust_threshold_Cat = -0.35;
    static constexpr double adjust_threshold_Base_haara_min = -0.5;
    static constexpr double adjust_threshold_Base_Dlib_min = -0.8;
    static constexpr double adjust_threshold_Cat_min = -0.6;
    static constexpr double adjust_threshold_Base_haara_max = 0.5;
    static constexpr double adjust_threshold_Base_Dlib_max = -0.3;
    static constexpr double adjust_threshold_Cat_max = -0.3;
    static inline DetectorType detectorType = DetectorType::Base_haara;
    static inline bool isInit = false;
    static inline bool isInitDir = false;
    static inline bool isDownSlider = false;
    static inline bool isDrawOnlyCountor = false;
    static inline bool isShowAskNext = false;
    static inline float AskRateTimeInter = 600.0f;
    static inline float AskRateTime = 200.0f;
    static inline float AskRateTimeStart = 0.0f;
    // The clock saved media are named from; null means the system clock.
    // Tests set a fixed time.
    static inline std::function<std::chrono::system_clock::time_point()> utcClock;
    // The app's string table in the device language; null until init().
    static inline std::shared_ptr<UB_Locale> curLocale;
    // The tooltip of the picture button with icon `icon` in the current
    // table (the built-in English one before init).
    static std::string IconTooltip(const std::string& icon);

    // One-time start-up: loads the stored options and the string table of the
    // device language; later calls return at once.
    static void init();
    // Fills the persisted fields from the settings store; a missing key keeps the field's value.
    static void LoadOption();
    // Writes the persisted fields and flushes the store to disk. Returns false
    // (and the store logs why) when the file could not be written.
    static bool SaveOption();

    // The stored integer under `key` (defblval as 1/0 when missing) compared with 1.
    static bool GetBool(const std::string& key, bool defblval);
    // detectorType when it is 0, 1 or 2, else -1.
    static int32_t getDetectorTypeValue();
    // Sets detectorType when val is 0, 1 or 2; other values are ignored.
    static void setDetectorTypeValue(int32_t val);
    // -1 (no rate requested) for CameraFPS 2, 15 for 1, 30 otherwise.
    static int32_t getCameraFPS();
    // The size to ask of the camera: CameraSize when it is a valid size,
    // else 640 x 480 for CameraResolution 1 and 320 x 240 otherwise.
    static int32_t getCameraResulutionWidth();
    static int32_t getCameraResulutionHeight();
    // Reads "WxH" (positive, at most 16384 each); false for anything else.
    static bool parseCameraSize(const std::string& text, int32_t& width, int32_t& height);
    static std::string formatCameraSize(int32_t width, int32_t height);
    // The overlay colour as R, G, B, A; green for an index outside 0 to 6.
    static cv::Scalar getFaceColor();
    // The colour of index 0 to 6 as getFaceColor gives it; green otherwise.
    static cv::Scalar faceColorOf(int32_t index);

    static bool isCameraAccess();
    static void AskCameraAccess();

    // The stored threshold of `type` and its slider bounds; false for a type outside 0 to 2.
    static bool getThresholdRange(DetectorType type, double& value, double& min, double& max);
    // Sets the stored threshold of `type`; a type outside 0 to 2 is ignored.
    static void setStoredThreshold(DetectorType type, double value);

    // Makes the video and photo folders (TLX_PathCategoris::getUserPath) once
    // per run (isInitDir). When they lie outside the data folder, the media
    // in the data folder's old "video" and "photo" folders are moved there.
    // A folder that cannot be made raises tlx::IOError and leaves isInitDir
    // unset, so the next call tries again.
    static void initDir();
    // Full path of a new photo (new video) in the photo (video) folder, named
    // from the UTC time by FileNameTemplatePhoto (FileNameTemplateVideo). When
    // a file of that name exists already, a free name with "-2", "-3", ...
    // before the extension is given instead and a warning names both.
    static std::string getNewFileNameForPhoto();
    static std::string getNewFileNameForVideo();

    // Puts every field back to its initial value and clears isInit, as in a new process.
    static void ResetToInitialValues();
};
