#pragma once
// ParallelFhogDetector runs one dlib HOG object detector (dlib's frontal face
// detector, or the cat detector read from a ".svm" file) on the process's
// compute pool instead of on one core: the picture pyramid is made level by
// level as dlib makes it (each level in bands of rows, one task each), the HOG features of each
// level are one task, and each of the detector's filters on each level is a task of its own. A
// level with more than one thread's share of the work has its features made in horizontal strips,
// each a task: a strip is made from its rows of the picture plus the few rows around it that its
// cells draw on, so its features are those of the whole level, and the strips are put together
// before the filters run.
//
// The detections are dlib's own: the same pixels, features and filter sums,
// gathered in dlib's order and put through dlib's sorting and non-maximum
// suppression, so the boxes (and their order) equal those of
// `object_detector::operator()(img, adjust_threshold)` for every picture.
// It keeps its buffers from one picture to the next; one object serves one
// thread at a time.
#include <memory>
#include <vector>

#include <dlib/image_processing.h>
#include <dlib/opencv/cv_image.h>

class ParallelFhogDetector {
  public:
    using Detector = dlib::object_detector<dlib::scan_fhog_pyramid<dlib::pyramid_down<6>>>;
    struct Detection {
        dlib::rectangle rect;
        double confidence = 0;
        unsigned long weightIndex = 0;
    };

    // Rows [first, end) of a level's HOG cells (without the filters' padding)
    // whose features one task makes.
    struct Strip {
        long first = 0;
        long end = 0;
    };
    // The strips of every pyramid level, for levels of `hogRows[l]` rows of
    // features costing `work[l]` (any unit) each and `threads` threads: a level
    // that costs more than the total over `threads` is split into strips of
    // about that share, of at least kMinStripRows rows; other levels are one
    // strip. The strips of a level cover its rows in order.
    static constexpr long kMinStripRows = 8;
    // The fewest picture rows of a pyramid level one task makes: a level is
    // made in bands of at least this many rows, one per thread at most.
    static constexpr long kMinBandRows = 24;
    static std::vector<std::vector<Strip>> PlanStrips(const std::vector<long>& hogRows,
                                                      const std::vector<double>& work, int threads);

    ParallelFhogDetector();
    ~ParallelFhogDetector();
    ParallelFhogDetector(const ParallelFhogDetector&) = delete;
    ParallelFhogDetector& operator=(const ParallelFhogDetector&) = delete;

    // The detections of `detector` in `img` that score above its thresholds
    // plus `adjustThreshold`, into `found` (cleared first), best first after
    // suppression, as dlib orders them.
    void Detect(const Detector& detector, const dlib::cv_image<unsigned char>& img,
                double adjustThreshold, std::vector<Detection>& found);
    void Detect(const Detector& detector, const dlib::cv_image<dlib::rgb_pixel>& img,
                double adjustThreshold, std::vector<Detection>& found);

  private:
    template <typename Pixel>
    struct Workspace;
    std::unique_ptr<Workspace<unsigned char>> gray_;
    std::unique_ptr<Workspace<dlib::rgb_pixel>> rgb_;
};
