#include "detection/UB_FaceDetector.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <opencv2/imgproc.hpp>

#include "platform/services/log.h"
#include "platform/services/models.h"
#include "platform/services/prefs.h"

namespace {

constexpr const char* kCascadeFile = "haarcascade_frontalface_alt.xml";
constexpr const char* kCatDetectorFile = "frontal_cat_face.svm";
constexpr const char* kCatPredictorFile = "sp_cat_face_68.dat";

}  // namespace

UB_FaceDetector::UB_FaceDetector() = default;
UB_FaceDetector::~UB_FaceDetector() = default;

std::string UB_FaceDetector::LookUpModel(const std::string& name) {
    platform::ModelLookup lookup = platform::FindModelFile(name);
    if (!lookup.found()) {
        initErrors_.push_back(lookup.NotFoundMessage(name));
        platform::LogError(initErrors_.back());
    }
    return lookup.path;
}

void UB_FaceDetector::InitHaar() {
    haarcascade_frontalface_alt_xml_filepath = LookUpModel(kCascadeFile);
    sp_face_68_dat_filepath = LookUpModel(platform::HumanPredictorFile());
    if (haarcascade_frontalface_alt_xml_filepath.empty() || sp_face_68_dat_filepath.empty())
        return;
    std::string error;
    faceLandmarkDetector =
        FaceLandmarkDetector::CreatePredictorOnly(sp_face_68_dat_filepath, error);
    if (!faceLandmarkDetector) {
        initErrors_.push_back(error);
        platform::LogError(error);
        return;
    }
    auto classifier = std::make_unique<cv::CascadeClassifier>();
    bool loaded = false;
    try {
        loaded = classifier->load(haarcascade_frontalface_alt_xml_filepath);
    } catch (const cv::Exception& e) {
        platform::LogError(e.what());
    }
    if (!loaded || classifier->empty()) {
        initErrors_.push_back("model file " + haarcascade_frontalface_alt_xml_filepath +
                              " is not a cascade that OpenCV can read");
        platform::LogError(initErrors_.back());
        faceLandmarkDetector.reset();
        return;
    }
    cascade = std::move(classifier);
}

void UB_FaceDetector::InitDlib() {
    sp_face_68_dat_filepath = LookUpModel(platform::HumanPredictorFile());
    if (sp_face_68_dat_filepath.empty())
        return;
    std::string error;
    faceLandmarkDetector =
        FaceLandmarkDetector::CreateWithFrontalFaceDetector(sp_face_68_dat_filepath, error);
    if (!faceLandmarkDetector) {
        initErrors_.push_back(error);
        platform::LogError(error);
    }
}

void UB_FaceDetector::InitCat() {
    object_detector_filepath = LookUpModel(kCatDetectorFile);
    sp_face_68_dat_filepath = LookUpModel(kCatPredictorFile);
    if (object_detector_filepath.empty() || sp_face_68_dat_filepath.empty())
        return;
    std::string error;
    faceLandmarkDetector = FaceLandmarkDetector::CreateWithObjectDetector(
        object_detector_filepath, sp_face_68_dat_filepath, error);
    if (!faceLandmarkDetector) {
        initErrors_.push_back(error);
        platform::LogError(error);
    }
}

void UB_FaceDetector::init(float /*width*/, float /*height*/, int rows, int cols) {
    Destroy();
    initErrors_.clear();
    haarcascade_frontalface_alt_xml_filepath.clear();
    sp_face_68_dat_filepath.clear();
    object_detector_filepath.clear();

    initType_ = UB_Options::detectorType;
    switch (initType_) {
        case DetectorType::Base_haara:
            InitHaar();
            UB_Options::adjust_threshold = UB_Options::adjust_threshold_Base_haara;
            break;
        case DetectorType::Base_Dlib:
            InitDlib();
            UB_Options::adjust_threshold = UB_Options::adjust_threshold_Base_Dlib;
            break;
        case DetectorType::Cat:
            InitCat();
            UB_Options::adjust_threshold = UB_Options::adjust_threshold_Cat;
            break;
        default:
            initErrors_.push_back(
                "detector type " + std::to_string(static_cast<int>(initType_)) +
                " is not one of 0 (Haar), 1 (dlib), 2 (cat); no faces are searched until "
                "another detector is chosen");
            platform::LogError(initErrors_.back());
            break;
    }

    rows_ = rows;
    cols_ = cols;
    grayMat = cv::Mat(rows, cols, CV_8UC1);
    rectangleTracker = RectangleTracker(TrackerParameters());
    curColor = UB_Options::getFaceColor();
}

bool UB_FaceDetector::hasFaceFinder() const {
    if (!faceLandmarkDetector)
        return false;
    if (initType_ == DetectorType::Base_haara)
        return cascade != nullptr;
    return faceLandmarkDetector->finderKind() != FaceLandmarkDetector::FinderKind::None;
}

namespace {
std::string& SmallFacesOption() {
    static std::string value;
    return value;
}
}  // namespace

void UB_FaceDetector::SetSmallFacesOption(const std::string& value) {
    SmallFacesOption() = value;
}

bool UB_FaceDetector::SearchesSmallFaces(bool still) {
    std::string choice = SmallFacesOption();
    if (choice != "on" && choice != "off")
        choice = platform::Prefs::Instance().GetString("small_faces", "");
    if (choice == "on")
        return true;
    if (choice == "off")
        return false;
    return still;
}

namespace {

// The preload's worker and what it keeps alive: the predictor cache holds
// models only while someone uses them.
struct Preloader {
    std::mutex mutex;
    std::thread worker;
    std::unique_ptr<FaceLandmarkDetector> kept;
    ~Preloader() {
        if (worker.joinable())
            worker.join();
    }
};

Preloader& ThePreloader() {
    static Preloader preloader;
    return preloader;
}

}  // namespace

void UB_FaceDetector::PreloadModels(DetectorType type) {
    Preloader& preloader = ThePreloader();
    std::lock_guard<std::mutex> lock(preloader.mutex);
    if (preloader.worker.joinable())
        preloader.worker.join();
    // The names are looked up here: the lookups read settings of the main thread.
    const std::string predictor = platform::FindModelFile(
        type == DetectorType::Cat ? kCatPredictorFile : platform::HumanPredictorFile()).path;
    const std::string finder =
        type == DetectorType::Cat ? platform::FindModelFile(kCatDetectorFile).path : "";
    if (predictor.empty() || (type == DetectorType::Cat && finder.empty()))
        return;
    preloader.worker = std::thread([&preloader, type, predictor, finder] {
        std::string error;
        std::unique_ptr<FaceLandmarkDetector> detector;
        if (type == DetectorType::Base_Dlib)
            detector = FaceLandmarkDetector::CreateWithFrontalFaceDetector(predictor, error);
        else if (type == DetectorType::Cat)
            detector = FaceLandmarkDetector::CreateWithObjectDetector(finder, predictor, error);
        else
            detector = FaceLandmarkDetector::CreatePredictorOnly(predictor, error);
        preloader.kept = std::move(detector);
    });
}

void UB_FaceDetector::WaitForPreload() {
    Preloader& preloader = ThePreloader();
    std::lock_guard<std::mutex> lock(preloader.mutex);
    if (preloader.worker.joinable())
        preloader.worker.join();
}

int UB_FaceDetector::HaarMinFaceSize(int cols) {
    return static_cast<int>(std::min(cols * 0.15, UB_Options::minFaceDetectSize));
}

void UB_FaceDetector::GiveDlibPicture(const cv::Mat& frame) {
    switch (initType_) {
        case DetectorType::Base_Dlib:
            // dlib's human detector finds more faces on colour (its features
            // take the strongest gradient of the three channels): the frame
            // itself when it is RGB, else a reused RGB copy of it.
            if (frame.channels() == 3) {
                faceLandmarkDetector->SetImage(frame);
            } else {
                cv::cvtColor(frame, rgbMat_, cv::COLOR_RGBA2RGB);
                faceLandmarkDetector->SetImage(rgbMat_);
            }
            break;
        case DetectorType::Cat: {
            // The cat model was trained on grey pictures. A cat close to the
            // camera has a face box reaching past the frame, which the detector
            // cannot place; a border of repeated edge pixels gives it room.
            const int border = std::max(grayMat.cols, grayMat.rows) / 3;
            cv::copyMakeBorder(grayMat, paddedMat_, border, border, border, border,
                               cv::BORDER_REPLICATE);
            faceLandmarkDetector->SetImage(paddedMat_, cv::Point(border, border));
            break;
        }
        default:
            // The Haar path only asks dlib for landmarks, which read intensities.
            faceLandmarkDetector->SetImage(grayMat);
            break;
    }
}

cv::Mat UB_FaceDetector::Detect(cv::Mat rgbaMat) {
    if (rgbaMat.empty() || rgbaMat.rows != rows_ || rgbaMat.cols != cols_ ||
        (rgbaMat.type() != CV_8UC4 && rgbaMat.type() != CV_8UC3)) {
        throw std::invalid_argument("rgbaMat: expected an 8-bit RGBA or RGB frame of " +
                                    std::to_string(cols_) + " x " + std::to_string(rows_));
    }
    detectedRects.clear();
    trackedRects.clear();
    facePoints.clear();
    if (!hasFaceFinder()) {
        return rgbaMat;
    }

    cv::cvtColor(rgbaMat, grayMat,
                 rgbaMat.channels() == 4 ? cv::COLOR_RGBA2GRAY : cv::COLOR_RGB2GRAY);
    GiveDlibPicture(rgbaMat);

    if (initType_ == DetectorType::Base_haara) {
        cv::equalizeHist(grayMat, equalized_);
        int minSize = HaarMinFaceSize(rgbaMat.cols);
        cascade->detectMultiScale(equalized_, detectedRects, static_cast<double>(1.1f), 2, 2,
                                  cv::Size(minSize, minSize), cv::Size());
        for (cv::Rect& r : detectedRects) {
            r.y += static_cast<int>(r.height * 0.1);
        }
    } else {
        const bool small = std::max(rgbaMat.rows, rgbaMat.cols) <= kSmallFaceMaxSide &&
                           SearchesSmallFaces(stillPicture);
        faceLandmarkDetector->Detect(UB_Options::adjust_threshold, detectedRects, small);
    }

    rectangleTracker.UpdateTrackedObjects(detectedRects);
    rectangleTracker.GetObjects(trackedRects, true);

    facePoints.resize(trackedRects.size());
    for (size_t i = 0; i < trackedRects.size(); ++i) {
        const TrackedRect& r = trackedRects[i];
        faceLandmarkDetector->DetectLandmark(
            cv::Rect2f(static_cast<float>(r.x), static_cast<float>(r.y),
                       static_cast<float>(r.width), static_cast<float>(r.height)),
            facePoints[i]);
        if (extendForehead) {
            AddForeheadPoints(facePoints[i]);
        }
    }

    if (displayFaceRects) {
        for (const cv::Rect& r : detectedRects)
            cv::rectangle(rgbaMat, r, cv::Scalar(255, 0, 0, 255), 2);
        for (const TrackedRect& r : trackedRects)
            cv::rectangle(rgbaMat, r, cv::Scalar(255, 255, 0, 255), 2);
    }
    for (const auto& points : facePoints) {
        DrawFaceLandmark(rgbaMat, points, curColor, 2);
    }
    return rgbaMat;
}

void UB_FaceDetector::Dispose() {
    grayMat.release();
    rgbMat_.release();
    paddedMat_.release();
    equalized_.release();
    rectangleTracker.Reset();
}

void UB_FaceDetector::Destroy() {
    cascade.reset();
    if (faceLandmarkDetector) {
        faceLandmarkDetector->Dispose();
        faceLandmarkDetector.reset();
    }
    rectangleTracker.Reset();
}
