#include "detection/FaceLandmarkDetector.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <variant>

#include <dlib/image_processing.h>
#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/opencv/cv_image.h>
#include <dlib/serialize.h>

#include "detection/FlatShapePredictor.h"
#include "detection/FrontalFaceModel.h"
#include "detection/ParallelFhogDetector.h"
#include "platform/services/compute_pool.h"
#include "platform/services/log.h"
#include "platform/services/paths.h"

namespace {

using ObjectDetector = dlib::object_detector<dlib::scan_fhog_pyramid<dlib::pyramid_down<6>>>;
using GrayView = dlib::cv_image<unsigned char>;
using RgbView = dlib::cv_image<dlib::rgb_pixel>;

struct CachedPredictor {
    FlatShapePredictor::SourceStamp stamp;
    std::weak_ptr<const FlatShapePredictor> predictor;
};

// Guards the cache: models may be loaded ahead on a worker thread while a
// screen sets its detector up; the second asker waits for the first load.
std::mutex& PredictorCacheMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, CachedPredictor>& PredictorCache() {
    static std::map<std::string, CachedPredictor> cache;
    return cache;
}

// Reads a dlib model of type T from `path`; false with `error` set when the
// file is missing, unreadable or damaged.
template <typename T>
bool DeserializeModel(const std::string& path, T& model, std::string& error) {
    try {
        dlib::deserialize(path) >> model;
        return true;
    } catch (const dlib::serialization_error& e) {
        error = "model file " + path + " is damaged or not a dlib model: " + e.what();
    } catch (const std::exception& e) {
        error = "model file " + path + " cannot be read: " + e.what();
    }
    return false;
}

// Where the flat copy of the model at `path` is kept: the cache folder's
// models/, named after the model file and a hash of its whole path, so two
// models of one name in different folders never share a copy.
std::string FlatCopyPath(const std::string& path) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : path) hash = (hash ^ c) * 0x100000001b3ull;
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "-%016llx.flat", static_cast<unsigned long long>(hash));
    return (platform::CacheDir() / "models" /
            (std::filesystem::path(path).filename().string() + suffix))
        .string();
}

// The model at `path` from its flat copy in the cache folder; the first use
// (or a copy that is damaged or made from another version of the file) reads
// the dlib file and makes the copy. A copy that cannot be written costs only
// the speed of the next start.
std::shared_ptr<const FlatShapePredictor> ReadPredictor(
    const std::string& path, const FlatShapePredictor::SourceStamp& stamp, std::string& error) {
    const std::string flatPath = FlatCopyPath(path);
    std::string flatError;
    if (auto predictor = FlatShapePredictor::Load(flatPath, stamp, flatError))
        return predictor;
    std::error_code ec;
    const bool hadCopy = std::filesystem::exists(flatPath, ec);
    auto predictor = FlatShapePredictor::FromDlibFile(path, error);
    if (!predictor)
        return nullptr;
    if (hadCopy)
        platform::LogWarning("landmark model copy not used (" + flatError + "); made again");
    std::filesystem::create_directories(std::filesystem::path(flatPath).parent_path(), ec);
    std::string saveError;
    if (predictor->Save(flatPath, stamp, saveError))
        platform::LogInfo("landmark model " + path + " copied for fast loading to " + flatPath);
    else
        platform::LogWarning("landmark model copy not written, so the next start loads slower: " +
                             saveError);
    return predictor;
}

std::shared_ptr<const FlatShapePredictor> LoadPredictor(const std::string& path,
                                                        std::string& error) {
    FlatShapePredictor::SourceStamp stamp;
    if (!FlatShapePredictor::StampOf(path, stamp)) {
        error = "model file " + path + " cannot be read";
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(PredictorCacheMutex());
    CachedPredictor& entry = PredictorCache()[path];
    if (entry.stamp == stamp) {
        if (auto shared = entry.predictor.lock())
            return shared;
    }
    auto predictor = ReadPredictor(path, stamp, error);
    if (!predictor) {
        PredictorCache().erase(path);
        return nullptr;
    }
    if (predictor->num_parts() != 68) {
        error = "model file " + path + " is a shape predictor with " +
                std::to_string(predictor->num_parts()) + " points, not 68";
        PredictorCache().erase(path);
        return nullptr;
    }
    entry.stamp = stamp;
    entry.predictor = predictor;
    return predictor;
}

}  // namespace

struct FaceLandmarkDetector::Impl {
    // dlib's frontal face detector is an object detector of the same type.
    FinderKind kind = FinderKind::None;
    ObjectDetector finder;
    // Runs `finder` on the compute pool, with dlib's own detections.
    ParallelFhogDetector parallel;
    std::vector<ParallelFhogDetector::Detection> found;
    // The small-face search's enlarged picture and what was found in it.
    dlib::array2d<unsigned char> grayUp;
    dlib::array2d<dlib::rgb_pixel> rgbUp;
    std::vector<ParallelFhogDetector::Detection> foundUp;
    std::shared_ptr<const FlatShapePredictor> predictor;
    std::variant<std::monostate, GrayView, RgbView> image;
};

FaceLandmarkDetector::FaceLandmarkDetector(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
FaceLandmarkDetector::~FaceLandmarkDetector() = default;

std::unique_ptr<FaceLandmarkDetector> FaceLandmarkDetector::CreatePredictorOnly(
    const std::string& predictorPath, std::string& error) {
    auto impl = std::make_unique<Impl>();
    impl->predictor = LoadPredictor(predictorPath, error);
    if (!impl->predictor)
        return nullptr;
    return std::unique_ptr<FaceLandmarkDetector>(new FaceLandmarkDetector(std::move(impl)));
}

std::unique_ptr<FaceLandmarkDetector> FaceLandmarkDetector::CreateWithFrontalFaceDetector(
    const std::string& predictorPath, std::string& error) {
    auto detector = CreatePredictorOnly(predictorPath, error);
    if (detector) {
        detector->impl_->finder = FrontalFaceModel();
        detector->impl_->kind = FinderKind::FrontalFace;
    }
    return detector;
}

std::unique_ptr<FaceLandmarkDetector> FaceLandmarkDetector::CreateWithObjectDetector(
    const std::string& detectorPath, const std::string& predictorPath, std::string& error) {
    ObjectDetector objectDetector;
    if (!DeserializeModel(detectorPath, objectDetector, error))
        return nullptr;
    if (objectDetector.num_detectors() == 0) {
        error = "model file " + detectorPath + " holds no detector";
        return nullptr;
    }
    auto detector = CreatePredictorOnly(predictorPath, error);
    if (detector) {
        detector->impl_->finder = std::move(objectDetector);
        detector->impl_->kind = FinderKind::ObjectDetector;
    }
    return detector;
}

FaceLandmarkDetector::FinderKind FaceLandmarkDetector::finderKind() const {
    return impl_->kind;
}

void FaceLandmarkDetector::SetImage(const cv::Mat& image, cv::Point origin) {
    origin_ = origin;
    if (image.empty()) {
        throw std::invalid_argument("image: empty picture");
    }
    switch (image.type()) {
        case CV_8UC1:
            impl_->image = GrayView(image);
            break;
        case CV_8UC3:
            impl_->image = RgbView(image);
            break;
        default:
            throw std::invalid_argument("image: expected an 8-bit grey or RGB picture");
    }
}

namespace {

// A view of a dlib picture as an OpenCV one, in place.
template <typename Pixel>
dlib::cv_image<Pixel> ViewOf(dlib::array2d<Pixel>& picture) {
    constexpr int type = std::is_same_v<Pixel, unsigned char> ? CV_8UC1 : CV_8UC3;
    cv::Mat mat(static_cast<int>(picture.nr()), static_cast<int>(picture.nc()), type,
                dlib::image_data(picture), static_cast<size_t>(dlib::width_step(picture)));
    return dlib::cv_image<Pixel>(mat);
}

}  // namespace

void FaceLandmarkDetector::Detect(double adjustThreshold, std::vector<cv::Rect>& faces,
                                  bool alsoUpsampled) {
    faces.clear();
    if (impl_->kind == FinderKind::None || impl_->image.index() == 0)
        return;
    Impl& impl = *impl_;
    std::visit(
        [&](const auto& view) {
            using View = std::decay_t<decltype(view)>;
            if constexpr (std::is_same_v<View, std::monostate>) {
                impl.found.clear();
            } else {
                const dlib::pyramid_down<2> pyr;
                auto search = [&](auto& enlarged) {
                    // The enlarged picture (one thread's work) is made while the
                    // picture's own search runs on the pool.
                    platform::TaskGroup enlarging;
                    if (alsoUpsampled)
                        enlarging.Run([&] { dlib::pyramid_up(view, enlarged, pyr); });
                    impl.parallel.Detect(impl.finder, view, adjustThreshold, impl.found);
                    enlarging.Wait();
                    // Small false faces (a patch, a button) come mostly from the
                    // enlarged search: it never goes below the finder's own threshold.
                    if (alsoUpsampled)
                        impl.parallel.Detect(impl.finder, ViewOf(enlarged),
                                             std::max(adjustThreshold, 0.0), impl.foundUp);
                };
                if constexpr (std::is_same_v<View, GrayView>)
                    search(impl.grayUp);
                else
                    search(impl.rgbUp);
                if (!alsoUpsampled)
                    return;
                // Both searches' boxes in one list, best first (the picture's own
                // first among equals), then the finder's suppression. The enlarged
                // search adds only faces smaller than the finder's window: larger
                // ones the picture's own search has judged already.
                const unsigned long window = impl.finder.get_scanner().get_detection_window_width();
                for (auto& detection : impl.foundUp) {
                    detection.rect = pyr.rect_down(detection.rect);
                    if (detection.rect.width() < window)
                        impl.found.push_back(detection);
                }
                std::stable_sort(
                    impl.found.begin(), impl.found.end(),
                    [](const auto& a, const auto& b) { return a.confidence > b.confidence; });
                const dlib::test_box_overlap& overlaps = impl.finder.get_overlap_tester();
                std::vector<ParallelFhogDetector::Detection> kept;
                for (const auto& candidate : impl.found) {
                    const bool suppressed = std::any_of(
                        kept.begin(), kept.end(),
                        [&](const auto& k) { return overlaps(k.rect, candidate.rect); });
                    if (!suppressed)
                        kept.push_back(candidate);
                }
                impl.found.swap(kept);
            }
        },
        impl.image);
    for (const ParallelFhogDetector::Detection& detection : impl.found) {
        const dlib::rectangle& r = detection.rect;
        faces.emplace_back(static_cast<int>(r.left()) - origin_.x,
                           static_cast<int>(r.top()) - origin_.y, static_cast<int>(r.width()),
                           static_cast<int>(r.height()));
    }
}

void FaceLandmarkDetector::DetectLandmark(const cv::Rect2f& rect,
                                          std::vector<cv::Point2f>& points) const {
    points.clear();
    if (impl_->image.index() == 0) {
        throw std::logic_error("DetectLandmark: no current picture");
    }
    const long left = static_cast<long>(rect.x) + origin_.x;
    const long top = static_cast<long>(rect.y) + origin_.y;
    dlib::rectangle box(left, top, left + static_cast<long>(rect.width) - 1,
                        top + static_cast<long>(rect.height) - 1);
    dlib::full_object_detection shape = std::visit(
        [&](const auto& view) -> dlib::full_object_detection {
            using View = std::decay_t<decltype(view)>;
            if constexpr (std::is_same_v<View, std::monostate>) {
                return {};
            } else {
                return (*impl_->predictor)(view, box);
            }
        },
        impl_->image);
    points.reserve(shape.num_parts());
    for (unsigned long i = 0; i < shape.num_parts(); ++i) {
        points.emplace_back(static_cast<float>(shape.part(i).x() - origin_.x),
                            static_cast<float>(shape.part(i).y() - origin_.y));
    }
}

void FaceLandmarkDetector::Dispose() {
    impl_->finder = ObjectDetector();
    impl_->kind = FinderKind::None;
    impl_->image = std::monostate{};
}

void FaceLandmarkDetector::ClearPredictorCache() {
    std::lock_guard<std::mutex> lock(PredictorCacheMutex());
    PredictorCache().clear();
}
