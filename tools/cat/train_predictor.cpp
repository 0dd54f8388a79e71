// train-predictor: the 68-point cat-face shape predictor (dlib's ensemble of
// regression trees).
//
// The photos carry nine annotated points; each face's 68 training points are
// the fixed map of those nine (MapTo68), and its box is the box rule's, the
// same square the detector is trained to find, so the predictor starts from
// the kind of box the app hands it. The trainer shifts the boxes at random
// (translation jitter) so a tracked box that has drifted a little still fits.
// Every photo is added mirrored too: the nine points are mirrored first (left
// and right swap meaning) and then mapped, so a mirrored face's 68 points keep
// the layout's order. --turns adds copies turned by the given angles (tried:
// it did not help on the validation part, so the models are trained without).
//
// The defaults are the settings chosen on the validation part: 16 cascade
// levels of 240 trees of depth 2 with nu 0.3 (about 13 MB; at that size many
// shallow trees beat fewer deep ones), oversampling 30,
// 800 candidate pixels per level sampled up to 20% beyond the mean face's
// bounding box (the ear tips are at its edge), 40 candidate splits per node.
#include <chrono>
#include <cstdio>

#include <dlib/image_processing.h>
#include <dlib/image_transforms.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "tool.h"

namespace cattools {

namespace {

dlib::full_object_detection MakeFace(const NinePoints& points) {
    const Shape68 shape = MapTo68(points);
    std::vector<dlib::point> parts;
    parts.reserve(kShapePoints);
    for (const Point& p : shape) parts.emplace_back(std::lround(p.x()), std::lround(p.y()));
    return dlib::full_object_detection(FaceBoxPixels(points), parts);
}

}  // namespace

int RunTrainPredictor(const Options& options) {
    options.Allow({"data", "out", "parts", "cascade-depth", "tree-depth", "trees", "nu",
                   "oversampling", "feature-pool", "test-splits", "jitter", "seed", "padding",
                   "lambda", "turns", "threads", "verbose", "score-on"});
    const std::string out = options.Get("out", "");
    if (out.empty())
        throw std::runtime_error("train-predictor needs --out FILE");
    const unsigned threads = ThreadCount(options);
    const auto start = std::chrono::steady_clock::now();

    const std::vector<Sample> all = ListDataset(options.Get("data", DefaultDataDir()));
    const std::vector<Part> parts = ParseParts(options.Get("parts", "train+validation"));
    if (std::find(parts.begin(), parts.end(), Part::Test) != parts.end()) {
        throw std::runtime_error(
            "the test part is kept for evaluation; train on train and validation");
    }
    const std::vector<Sample> samples = SamplesIn(all, parts);
    const std::vector<cv::Mat> pictures = LoadGreyPictures(samples, threads);

    // Each photo, its mirror image, and with --turns both of them turned by
    // each of the given angles (so the predictor meets tilted heads).
    std::vector<double> turns = {0};
    if (options.Has("turns")) {
        for (double t : options.Numbers("turns", {})) turns.push_back(t);
    }
    const size_t copies = 2 * turns.size();
    dlib::array<dlib::array2d<unsigned char>> images(samples.size() * copies);
    std::vector<std::vector<dlib::full_object_detection>> faces(samples.size() * copies);
    for (size_t i = 0; i < samples.size(); ++i) {
        cv::Mat mirrored;
        cv::flip(pictures[i], mirrored, 1);
        const NinePoints mirroredPoints = MirrorNine(samples[i].points, pictures[i].cols);
        for (size_t k = 0; k < copies; ++k) {
            cv::Mat picture = k % 2 == 0 ? pictures[i] : mirrored;
            NinePoints points = k % 2 == 0 ? samples[i].points : mirroredPoints;
            if (turns[k / 2] != 0)
                Turn(picture, points, turns[k / 2]);
            const size_t j = k * samples.size() + i;
            ToDlib(picture, images[j]);
            faces[j] = {MakeFace(points)};
        }
    }

    dlib::shape_predictor_trainer trainer;
    trainer.set_cascade_depth(static_cast<unsigned long>(options.Number("cascade-depth", 16)));
    trainer.set_tree_depth(static_cast<unsigned long>(options.Number("tree-depth", 2)));
    trainer.set_num_trees_per_cascade_level(
        static_cast<unsigned long>(options.Number("trees", 240)));
    trainer.set_nu(options.Number("nu", 0.3));
    trainer.set_oversampling_amount(static_cast<unsigned long>(options.Number("oversampling", 30)));
    trainer.set_feature_pool_size(static_cast<unsigned long>(options.Number("feature-pool", 800)));
    trainer.set_num_test_splits(static_cast<unsigned long>(options.Number("test-splits", 40)));
    trainer.set_oversampling_translation_jitter(options.Number("jitter", 0.05));
    trainer.set_feature_pool_region_padding(options.Number("padding", 0.2));
    trainer.set_lambda(options.Number("lambda", 0.1));
    trainer.set_random_seed(options.Get("seed", "umbrascan-cat-68"));
    trainer.set_num_threads(threads);
    if (options.Has("verbose"))
        trainer.be_verbose();
    std::printf(
        "training on %zu faces of the %s part(s), %zu with mirrors and any turned copies: cascade "
        "depth %lu, tree depth %lu, "
        "%lu trees per level, nu %g, oversampling %lu, jitter %g, feature pool %lu, test splits "
        "%lu, "
        "padding %g, lambda %g\n",
        samples.size(), options.Get("parts", "train+validation").c_str(), images.size(),
        trainer.get_cascade_depth(), trainer.get_tree_depth(),
        trainer.get_num_trees_per_cascade_level(), trainer.get_nu(),
        trainer.get_oversampling_amount(), trainer.get_oversampling_translation_jitter(),
        trainer.get_feature_pool_size(), trainer.get_num_test_splits(),
        trainer.get_feature_pool_region_padding(), trainer.get_lambda());
    std::fflush(stdout);
    const auto trainStart = std::chrono::steady_clock::now();
    const dlib::shape_predictor predictor = trainer.train(images, faces);
    std::printf("trained in %.1f s\n", SecondsSince(trainStart));
    dlib::serialize(out) << predictor;
    std::printf("wrote %s (%lu points) after %.1f s in all\n", out.c_str(), predictor.num_parts(),
                SecondsSince(start));

    // Optional quick look at another part (the validation part while choosing settings).
    if (options.Has("score-on")) {
        const std::vector<Part> scoreParts = ParseParts(options.Get("score-on", "validation"));
        if (std::find(scoreParts.begin(), scoreParts.end(), Part::Test) != scoreParts.end()) {
            throw std::runtime_error(
                "--score-on is for choosing settings; the test part is for evaluate");
        }
        const std::vector<Sample> held = SamplesIn(all, scoreParts);
        const PredictorScore score =
            ScorePredictor(predictor, held, LoadGreyPictures(held, threads), threads);
        std::printf("mean error at the nine points on %ld faces of %s: %.4f eye distances\n",
                    score.faces, options.Get("score-on", "").c_str(), score.all);
    }
    return 0;
}

}  // namespace cattools
