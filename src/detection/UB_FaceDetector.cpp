/*
 * Turns a frame into tracked faces with landmarks drawn on it. init() loads the models of one
 * detector type and fixes the frame size; Detect() then makes the grey picture, hands dlib its
 * picture, finds boxes with the cascade or dlib, passes them through the tracker, places points
 * for each tracked box and draws last. When the models fail to load there is no finder, and
 * Detect() gives the frame back unchanged. Beside this, one process-wide worker loads models ahead
 * of time; it shares its state with callers through a mutex and a condition variable and touches
 * no UB_FaceDetector instance.
 */
#include "detection/UB_FaceDetector.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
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

// Both files are looked up before either result is tested, so one run reports both when both are
// missing. The predictor is loaded first, and `cascade` is set only once the classifier has proved
// readable.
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
        // A bad file can show itself as an exception, as false or as an empty classifier; all
        // three end in the same error below.
        loaded = classifier->load(haarcascade_frontalface_alt_xml_filepath);
    } catch (const cv::Exception& e) {
        platform::LogError(e.what());
    }
    if (!loaded || classifier->empty()) {
        initErrors_.push_back("model file " + haarcascade_frontalface_alt_xml_filepath +
                              " is not a cascade that OpenCV can read");
        platform::LogError(initErrors_.back());
        // Drops the predictor that did load, so a failed set-up leaves neither half behind.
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
    // The shared path field holds the cat predictor here, not the human one.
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

void UB_FaceDetector::init(int rows, int cols, const DetectorSettings& settings) {
    // Old models, paths and errors go first, so that a failed or unknown type cannot leave the
    // previous detector's finder in use.
    Destroy();
    initErrors_.clear();
    haarcascade_frontalface_alt_xml_filepath.clear();
    sp_face_68_dat_filepath.clear();
    object_detector_filepath.clear();

    settings_ = settings;
    switch (settings_.type) {
        case DetectorType::Base_haara:
            InitHaar();
            break;
        case DetectorType::Base_Dlib:
            InitDlib();
            break;
        case DetectorType::Cat:
            InitCat();
            break;
        default:
            initErrors_.push_back(
                "detector type " + std::to_string(static_cast<int>(settings_.type)) +
                " is not one of 0 (Haar), 1 (dlib), 2 (cat); no faces are searched until "
                "another detector is chosen");
            platform::LogError(initErrors_.back());
            break;
    }

    rows_ = rows;
    cols_ = cols;
    grayMat = cv::Mat(rows, cols, CV_8UC1);
    // A new tracker, not Reset(): Reset() lets the ids run on, while a newly set-up stream starts
    // again at 0.
    rectangleTracker = RectangleTracker(TrackerParameters());
}

void UB_FaceDetector::init(float /*width*/, float /*height*/, int rows, int cols) {
    init(rows, cols, DetectorSettingsFromOptions(false));
}

bool UB_FaceDetector::hasFaceFinder() const {
    if (!faceLandmarkDetector)
        return false;
    // For Haar the landmark detector is built with a predictor only, so the cascade is what counts
    // as the finder.
    if (settings_.type == DetectorType::Base_haara)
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
    // Any other text, including the empty default, falls through to the next source: an option of
    // "yes" is ignored and the stored setting decides, and if that is neither word, `still` does.
    if (choice != "on" && choice != "off")
        choice = platform::Prefs::Instance().GetString("small_faces", "");
    if (choice == "on")
        return true;
    if (choice == "off")
        return false;
    return still;
}

namespace {

// What a preload reads: the model files of one detector type.
struct PreloadRequest {
    DetectorType type;
    std::string predictor;
    std::string finder;
};

// The preload's worker and what it keeps alive: the predictor cache holds
// models only while someone uses them. The worker takes the latest request
// only, so asking again while it loads never waits for the load.
struct Preloader {
    // Guards wanted, busy, stop and the swap of kept; the worker thread is also started under it.
    std::mutex mutex;
    // Signals in both directions: to the worker for a request or stop, and to WaitForPreload when
    // a load ends. Both kinds of waiter share it, hence notify_all.
    std::condition_variable changed;
    std::optional<PreloadRequest> wanted;
    // Set from taking a request until its models are kept. `wanted` is already empty during that
    // time, so without this flag WaitForPreload would return in the middle of a load.
    bool busy = false;
    bool stop = false;
    std::thread worker;
    std::unique_ptr<FaceLandmarkDetector> kept;

    // Lets a load under way finish, but drops a request not yet started, since Work tests stop
    // first. The join is required: destroying a joinable std::thread ends the process.
    ~Preloader() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        changed.notify_all();
        if (worker.joinable())
            worker.join();
    }

    void Work() {
        std::unique_lock<std::mutex> lock(mutex);
        while (true) {
            changed.wait(lock, [this] { return stop || wanted.has_value(); });
            if (stop)
                return;
            // Copied out, because PreloadModels may write a new request into `wanted` while this
            // one loads without the lock.
            const PreloadRequest request = *wanted;
            wanted.reset();
            busy = true;
            lock.unlock();
            std::unique_ptr<FaceLandmarkDetector> detector = Load(request);
            lock.lock();
            // The models kept before go only now, so that a shared predictor
            // of both types is not read twice.
            std::swap(kept, detector);
            busy = false;
            lock.unlock();
            // After the swap this holds the earlier models. They are freed outside the lock so
            // that a caller of PreloadModels does not wait for it.
            detector.reset();
            changed.notify_all();
            lock.lock();
        }
    }

    static std::unique_ptr<FaceLandmarkDetector> Load(const PreloadRequest& request) {
        std::string error;
        if (request.type == DetectorType::Base_Dlib)
            return FaceLandmarkDetector::CreateWithFrontalFaceDetector(request.predictor, error);
        if (request.type == DetectorType::Cat)
            return FaceLandmarkDetector::CreateWithObjectDetector(request.finder, request.predictor,
                                                                  error);
        // For Haar only the predictor is read ahead; InitHaar reads the cascade itself.
        return FaceLandmarkDetector::CreatePredictorOnly(request.predictor, error);
    }
};

Preloader& ThePreloader() {
    // Built on first use, which C++ makes thread-safe, and destroyed at normal process exit, where
    // the destructor joins the worker.
    static Preloader preloader;
    return preloader;
}

}  // namespace

void UB_FaceDetector::PreloadModels(DetectorType type) {
    // The names are looked up here: the lookups read settings of the main thread.
    const std::string predictor =
        platform::FindModelFile(type == DetectorType::Cat ? kCatPredictorFile
                                                          : platform::HumanPredictorFile())
            .path;
    const std::string finder =
        type == DetectorType::Cat ? platform::FindModelFile(kCatDetectorFile).path : "";
    // With a file missing, the request is not made, and models kept from an earlier one stay.
    if (predictor.empty() || (type == DetectorType::Cat && finder.empty()))
        return;
    Preloader& preloader = ThePreloader();
    {
        std::lock_guard<std::mutex> lock(preloader.mutex);
        preloader.wanted = PreloadRequest{type, predictor, finder};
        // Tested under the lock, so two callers cannot both start a worker. The new thread waits
        // for the mutex until this block ends, then finds the request.
        if (!preloader.worker.joinable())
            preloader.worker = std::thread([&preloader] { preloader.Work(); });
    }
    preloader.changed.notify_all();
}

void UB_FaceDetector::WaitForPreload() {
    Preloader& preloader = ThePreloader();
    std::unique_lock<std::mutex> lock(preloader.mutex);
    preloader.changed.wait(lock, [&] { return !preloader.wanted && !preloader.busy; });
}

int UB_FaceDetector::HaarMinFaceSize(int cols, double cap) {
    // The cast cuts the fraction: 330 columns give 49.5, so 49, or 40 with a cap of 40.
    return static_cast<int>(std::min(cols * 0.15, cap));
}

// Must follow the grey conversion in Detect(), because the cat and Haar cases read grayMat.
void UB_FaceDetector::GiveDlibPicture(const cv::Mat& frame) {
    switch (settings_.type) {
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

// The Mat is passed by value but shares its pixels, so the marks appear in the caller's frame. A
// rejected frame throws before anything is cleared, leaving the last results in place.
cv::Mat UB_FaceDetector::Detect(cv::Mat rgbaMat) {
    if (rgbaMat.empty() || rgbaMat.rows != rows_ || rgbaMat.cols != cols_ ||
        (rgbaMat.type() != CV_8UC4 && rgbaMat.type() != CV_8UC3)) {
        throw std::invalid_argument("rgbaMat: expected an 8-bit RGBA or RGB frame of " +
                                    std::to_string(cols_) + " x " + std::to_string(rows_));
    }
    // Cleared before the finder test, so that a detector without models reports no faces instead
    // of old ones.
    detectedRects.clear();
    trackedRects.clear();
    facePoints.clear();
    if (!hasFaceFinder()) {
        return rgbaMat;
    }

    cv::cvtColor(rgbaMat, grayMat,
                 rgbaMat.channels() == 4 ? cv::COLOR_RGBA2GRAY : cv::COLOR_RGB2GRAY);
    GiveDlibPicture(rgbaMat);

    if (settings_.type == DetectorType::Base_haara) {
        // Only the cascade gets the equalised picture; the landmarks are read from the plain grey
        // one.
        cv::equalizeHist(grayMat, equalized_);
        const int minSize = HaarMinFaceSize(rgbaMat.cols, settings_.haarMinFaceCap);
        // The float 1.1f widened to double is slightly more than 1.1, so writing 1.1 here would
        // change the scale steps of the search.
        cascade->detectMultiScale(equalized_, detectedRects, static_cast<double>(1.1f), 2, 2,
                                  cv::Size(minSize, minSize), cv::Size());
        for (cv::Rect& r : detectedRects) {
            // Moves the whole box down by a tenth of its height, 12 pixels for a height of 125,
            // with its size unchanged. The tracker, the landmarks and the drawn boxes all use the
            // moved box.
            r.y += static_cast<int>(r.height * 0.1);
        }
    } else {
        // The size limit overrides the setting: a 1920 x 1080 frame may get the enlarged search, a
        // 2400 x 1000 one does not.
        const bool small =
            settings_.smallFaces && std::max(rgbaMat.rows, rgbaMat.cols) <= kSmallFaceMaxSide;
        faceLandmarkDetector->Detect(settings_.threshold, detectedRects, small);
    }

    // Called with an empty list too, since that is how missed frames are counted and lost faces
    // age out.
    rectangleTracker.UpdateTrackedObjects(detectedRects);
    rectangleTracker.GetObjects(trackedRects, true);

    // facePoints runs parallel to trackedRects. Objects in any state get points, and for one
    // missed in this frame they are looked for at its last known place in the new picture.
    facePoints.resize(trackedRects.size());
    for (size_t i = 0; i < trackedRects.size(); ++i) {
        const TrackedRect& r = trackedRects[i];
        faceLandmarkDetector->DetectLandmark(
            cv::Rect2f(static_cast<float>(r.x), static_cast<float>(r.y),
                       static_cast<float>(r.width), static_cast<float>(r.height)),
            facePoints[i]);
        if (settings_.extendForehead) {
            AddForeheadPoints(facePoints[i]);
        }
    }

    // Drawing has to come last: an RGB frame may itself be the picture dlib was given, and marks
    // in it would disturb the landmark search.
    DrawMarks(rgbaMat, detectedRects, trackedRects, facePoints);
    return rgbaMat;
}

void UB_FaceDetector::DrawMarks(cv::Mat& frame, const std::vector<cv::Rect>& detected,
                                const std::vector<TrackedRect>& tracked,
                                const std::vector<std::vector<cv::Point2f>>& points) const {
    if (settings_.drawRects) {
        for (const cv::Rect& r : detected) cv::rectangle(frame, r, cv::Scalar(255, 0, 0, 255), 2);
        // Drawn after the raw boxes, so yellow covers red where they coincide. The fourth value
        // keeps RGBA pixels opaque.
        for (const TrackedRect& r : tracked)
            cv::rectangle(frame, r, cv::Scalar(255, 255, 0, 255), 2);
    }
    for (const auto& face : points)
        DrawFaceLandmark(frame, face, settings_.colour, 2, settings_.contourOnly);
}

// Models, settings and frame size stay, so Detect() can go on afterwards; OpenCV allocates the
// pictures again when it writes to them.
void UB_FaceDetector::Dispose() {
    grayMat.release();
    rgbMat_.release();
    paddedMat_.release();
    equalized_.release();
    rectangleTracker.Reset();
}

// Leaves no finder, so Detect() returns frames undrawn until the next init(). The null test makes
// a repeated call, or the one from a first init(), harmless.
void UB_FaceDetector::Destroy() {
    cascade.reset();
    if (faceLandmarkDetector) {
        faceLandmarkDetector->Dispose();
        faceLandmarkDetector.reset();
    }
    rectangleTracker.Reset();
}
