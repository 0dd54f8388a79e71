/*
 * Holds the code behind the static options: it moves the persisted fields to and from the settings
 * store and turns stored codes into values that callers can use. init() raises isInit, loads the
 * stored fields and then sets curLocale, so the string table is null until it has run. LoadOption
 * and SaveOption must agree on the key and value type of each field. The setters change only the
 * field in memory, so a choice outlives the process only after SaveOption. Stored codes are not
 * checked on loading; the getters handle values outside the known range.
 */
#include "settings/UB_Options.h"

#include "platform/services/log.h"
#include "platform/services/permissions.h"
#include "platform/services/prefs.h"
#include "tlx/locale/TLX_Locale.h"

namespace {

platform::Prefs& Store() {
    return platform::Prefs::Instance();
}

// The store keeps these as float, and the default passes through float as well. So -0.35 comes
// back as about -0.34999999 even when the key is missing; do not compare the result for equality
// with a double literal.
double GetStoredDouble(const char* key, double current) {
    return static_cast<double>(Store().GetFloat(key, static_cast<float>(current)));
}

}  // namespace

void UB_Options::init() {
    if (isInit) {
        return;
    }
    // Raised before the loading starts, so an init() reached again during it returns at once.
    isInit = true;
    LoadOption();
    // The app table's files are named "Dadid_<Language>.json".
    tlx::TLX_Locale<UB_Locale> loader;
    // Kept in a variable because its detector names are needed again below to fill up a short
    // table.
    auto builtIn = std::make_shared<UB_LocaleDft>();
    loader.setDefaultLocale(builtIn, "Dadid");
    curLocale = loader.GetLocale();
    // The detector choice needs a name for each of the three detectors: a
    // table with fewer entries gets the built-in names for the rest.
    auto& names = curLocale->ListDetectorType;
    if (names.size() < builtIn->ListDetectorType.size()) {
        platform::LogWarning("locale: ListDetectorType has " + std::to_string(names.size()) +
                             " of 3 names; the rest are the built-in ones");
        // names refers into curLocale, so the table itself grows. i starts at the table's own
        // count, so its names keep their places: with 1 name, the built-in entries 1 and 2 are
        // appended.
        for (size_t i = names.size(); i < builtIn->ListDetectorType.size(); ++i)
            names.push_back(builtIn->ListDetectorType[i]);
    }
}

void UB_Options::LoadOption() {
    platform::Prefs& store = Store();
    FaceTracerColor = store.GetInt("FaceTracerColor", FaceTracerColor);
    CameraResolution = store.GetInt("CameraResolution", CameraResolution);
    CameraFPS = store.GetInt("CameraFPS", CameraFPS);
    CameraSize = store.GetString("cameraSize", CameraSize);
    CameraDevice = store.GetString("cameraDevice", CameraDevice);
    // Taken as stored: a value outside 0 to 2 builds no detector.
    detectorType =
        static_cast<DetectorType>(store.GetInt("detectorType", static_cast<int>(detectorType)));
    isUseExternalFileManager = GetBool("isUseExternalFileManager", isUseExternalFileManager);
    isShowNextPrevButtonInImageViewer =
        GetBool("isShowNextPrevButtonInImageViewer", isShowNextPrevButtonInImageViewer);
    AskRateTimeInter = store.GetFloat("AskRateTimeInter", AskRateTimeInter);
    AskRateTime = store.GetFloat("AskRateTime", AskRateTime);
    isShowAskNext = GetBool("isShowAskNext", isShowAskNext);
    isDrawOnlyCountor = GetBool("isDrawOnlyCountor", isDrawOnlyCountor);
    adjust_threshold_Base_haara =
        GetStoredDouble("adjust_threshold_Base_haara", adjust_threshold_Base_haara);
    adjust_threshold_Base_Dlib =
        GetStoredDouble("adjust_threshold_Base_Dlib", adjust_threshold_Base_Dlib);
    adjust_threshold_Cat = GetStoredDouble("adjust_threshold_Cat", adjust_threshold_Cat);
}

bool UB_Options::SaveOption() {
    platform::Prefs& store = Store();
    // Each key must be spelled as in LoadOption, including the mix of capitals ("CameraFPS" but
    // "cameraSize"); a renamed key makes the saved choice fall back to its default.
    store.SetInt("FaceTracerColor", FaceTracerColor);
    store.SetInt("CameraResolution", CameraResolution);
    store.SetInt("isUseExternalFileManager", isUseExternalFileManager ? 1 : 0);
    store.SetInt("CameraFPS", CameraFPS);
    store.SetString("cameraSize", CameraSize);
    store.SetString("cameraDevice", CameraDevice);
    store.SetInt("detectorType", static_cast<int>(detectorType));
    store.SetInt("isShowNextPrevButtonInImageViewer", isShowNextPrevButtonInImageViewer ? 1 : 0);
    store.SetFloat("AskRateTimeInter", AskRateTimeInter);
    store.SetFloat("AskRateTime", AskRateTime);
    store.SetInt("isShowAskNext", isShowAskNext ? 1 : 0);
    store.SetInt("isDrawOnlyCountor", isDrawOnlyCountor ? 1 : 0);
    store.SetFloat("adjust_threshold_Base_haara", static_cast<float>(adjust_threshold_Base_haara));
    store.SetFloat("adjust_threshold_Base_Dlib", static_cast<float>(adjust_threshold_Base_Dlib));
    store.SetFloat("adjust_threshold_Cat", static_cast<float>(adjust_threshold_Cat));
    return store.Save();
}

bool UB_Options::GetBool(const std::string& key, bool defblval) {
    // Only a stored 1 is true: 2 or -1 reads as false even when defblval is true.
    return Store().GetInt(key, defblval ? 1 : 0) == 1;
}

int32_t UB_Options::getDetectorTypeValue() {
    int32_t value = static_cast<int32_t>(detectorType);
    // LoadOption can leave any integer in detectorType. A stored 7 gives -1 here, while the field
    // keeps 7 and SaveOption writes 7 back.
    return value >= 0 && value <= 2 ? value : -1;
}

void UB_Options::setDetectorTypeValue(int32_t val) {
    if (val >= 0 && val <= 2) {
        detectorType = static_cast<DetectorType>(val);
    }
}

int32_t UB_Options::getCameraFPS() {
    // CameraFPS is a code, not a rate: 1 gives 15, but a stored 15 gives 30 like every code other
    // than 1 and 2.
    if (CameraFPS == 2)
        return -1;
    if (CameraFPS == 1)
        return 15;
    return 30;
}

int32_t UB_Options::getCameraResulutionWidth() {
    int32_t width = 0, height = 0;
    // Width and height each parse the whole text, and a half-valid size fails in both. "1280x"
    // therefore falls back to the same CameraResolution pair in both methods, never to a mix.
    if (parseCameraSize(CameraSize, width, height))
        return width;
    return CameraResolution == 1 ? 640 : 320;
}
int32_t UB_Options::getCameraResulutionHeight() {
    int32_t width = 0, height = 0;
    if (parseCameraSize(CameraSize, width, height))
        return height;
    return CameraResolution == 1 ? 480 : 240;
}

// Reads the text in one pass, with part telling which number is being built. width and height are
// written only on success, so the caller's values survive a false.
bool UB_Options::parseCameraSize(const std::string& text, int32_t& width, int32_t& height) {
    constexpr int32_t kLargest = 16384;
    int32_t parts[2] = {0, 0};
    size_t part = 0, digits = 0;
    for (const char c : text) {
        // One 'x' is taken, and only after a digit, so "x720" and "1x2x3" fail. Restarting digits
        // lets the check after the loop reject "1280x".
        if (c == 'x' && part == 0 && digits > 0) {
            part = 1;
            digits = 0;
        } else if (c >= '0' && c <= '9' && parts[part] <= kLargest) {
            // The limit is tested before the digit is added, so a part can reach at most 16384 *
            // 10 + 9 = 163849. However long the text is, int32_t cannot overflow.
            parts[part] = parts[part] * 10 + (c - '0');
            ++digits;
        } else {
            return false;
        }
    }
    if (part != 1 || digits == 0)
        return false;
    // Catches what the loop lets through: "0x480" has digits but no width, and 16385 passes
    // because 1638 was still within the limit when the last 5 came.
    for (const int32_t value : parts)
        if (value <= 0 || value > kLargest)
            return false;
    width = parts[0];
    height = parts[1];
    return true;
}

// parseCameraSize reads the result back only when both numbers are 1 to 16384; nothing is checked
// here.
std::string UB_Options::formatCameraSize(int32_t width, int32_t height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

cv::Scalar UB_Options::getFaceColor() {
    return faceColorOf(FaceTracerColor);
}

// The components suit an RGBA image. On a BGR image red and blue would swap, so index 0 would draw
// blue.
cv::Scalar UB_Options::faceColorOf(int32_t index) {
    switch (index) {
        case 0:
            return cv::Scalar(255, 0, 0, 255);
        case 1:
            return cv::Scalar(0, 255, 0, 255);
        case 2:
            return cv::Scalar(0, 0, 255, 255);
        case 3:
            return cv::Scalar(0, 255, 255, 255);
        case 4:
            return cv::Scalar(255, 255, 0, 255);
        case 5:
            return cv::Scalar(255, 0, 255, 255);
        case 6:
            return cv::Scalar(255, 128, 128, 255);
        default:
            return cv::Scalar(0, 255, 0, 255);
    }
}

bool UB_Options::isCameraAccess() {
    return platform::HasUserPermission(platform::kCameraPermission);
}
void UB_Options::AskCameraAccess() {
    // No answer comes back from here; callers learn the state from isCameraAccess.
    platform::RequestUserPermission(platform::kCameraPermission);
}

// value is handed out as stored, not clamped to min and max.
bool UB_Options::getThresholdRange(DetectorType type, double& value, double& min, double& max) {
    switch (type) {
        case DetectorType::Base_haara:
            value = adjust_threshold_Base_haara;
            min = adjust_threshold_Base_haara_min;
            max = adjust_threshold_Base_haara_max;
            return true;
        case DetectorType::Base_Dlib:
            value = adjust_threshold_Base_Dlib;
            min = adjust_threshold_Base_Dlib_min;
            max = adjust_threshold_Base_Dlib_max;
            return true;
        case DetectorType::Cat:
            value = adjust_threshold_Cat;
            min = adjust_threshold_Cat_min;
            max = adjust_threshold_Cat_max;
            return true;
    }
    // Reached when detectorType holds a loaded number outside 0 to 2; value, min and max are then
    // untouched.
    return false;
}

// Takes the value without a bounds check; keeping it within getThresholdRange's limits is up to
// the caller.
void UB_Options::setStoredThreshold(DetectorType type, double value) {
    switch (type) {
        case DetectorType::Base_haara:
            adjust_threshold_Base_haara = value;
            break;
        case DetectorType::Base_Dlib:
            adjust_threshold_Base_Dlib = value;
            break;
        case DetectorType::Cat:
            adjust_threshold_Cat = value;
            break;
    }
}

// These values repeat the initialisers in the class, so change both together. The settings store
// is not touched: the next init() loads the saved choices again.
void UB_Options::ResetToInitialValues() {
    returnSceene.clear();
    extendForehead = true;
    displayFaceRects = false;
    FaceTracerColor = 1;
    CameraResolution = 0;
    CameraFPS = 1;
    CameraSize.clear();
    CameraDevice.clear();
    isUseExternalFileManager = false;
    isShowNextPrevButtonInImageViewer = true;
    minFaceDetectSize = 128.0;
    adjust_threshold = 0.0;
    adjust_threshold_Base_haara = 0.0;
    adjust_threshold_Base_Dlib = -0.4;
    adjust_threshold_Cat = -0.35;
    detectorType = DetectorType::Base_haara;
    isInit = false;
    curLocale.reset();
    isInitDir = false;
    isDownSlider = false;
    isDrawOnlyCountor = false;
    isShowAskNext = false;
    AskRateTimeInter = 600.0f;
    AskRateTime = 200.0f;
    AskRateTimeStart = 0.0f;
    utcClock = nullptr;
}

std::string UB_Options::IconTooltip(const std::string& icon) {
    if (curLocale)
        return curLocale->IconTooltip(icon);
    // A temporary table serves this one call; curLocale stays null.
    return UB_LocaleDft().IconTooltip(icon);
}
