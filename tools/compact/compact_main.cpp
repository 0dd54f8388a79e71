// compact: writes a smaller dlib shape predictor that keeps the first trees of
// each cascade level (and optionally fewer levels) of a trained one, and
// reports what that costs in accuracy against the full model.
//
//   compact IN OUT --trees N [--last-trees M] [--levels L]
//   compact IN OUT --schedule N0,N1,...
//   compact IN OUT --auto --max-deviation D --faces FILE...
//   compact IN OUT --auto --max-trees T --faces FILE...
#include "faces.h"
#include "predictor_file.h"

#include <dlib/image_processing/shape_predictor.h>
#include <dlib/serialize.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using compact::DeviationReport;
using compact::FaceSet;
using compact::Points;
using compact::PredictorData;
using compact::Schedule;

// Printed to stdout for --help, and to stderr after the error message when the arguments are
// refused. ParseArgs holds the matching option names and rules by hand, so a new option has to be
// added in both places.
const char* const kUsage = R"(usage:
  compact IN OUT --trees N [--last-trees M] [--levels L] [options]
  compact IN OUT --schedule N0,N1,... [options]
  compact IN OUT --auto --max-deviation D --faces FILE... [options]
  compact IN OUT --auto --max-trees T --faces FILE... [options]

Writes OUT, a dlib shape predictor that keeps the first trees of each cascade
level of IN. --trees keeps N trees per level, falling linearly to M at the
last kept level with --last-trees; --levels keeps only the first L levels.
--schedule gives the tree count of every kept level (0 drops a level).
--auto picks the smallest model whose mean deviation from IN on the faces
stays within D times the inter-ocular distance, both with the detector's boxes
and with jittered ones; with --max-trees, the model of at most T trees that
it finds closest to IN.

options:
  --faces FILE...         face pictures to measure the deviation on
  --no-augment            use the pictures only as they are (no mirrored,
                          scaled, rotated or relit variants)
  --jitter PX             shift and resize face boxes by PX pixels (default 4,
                          0 for none)
  --load-runs K           time K loads of each model and report the median
                          (default 5, 0 for none)
  --keep-unused-features  keep feature pixels that no kept tree reads
  --sub-pixel             with --auto, measure the deviation on unrounded
                          points (default: on whole-pixel points, as dlib
                          returns them)
  --per-picture           also report the deviation on each picture
)";

// Result of ParseArgs. The optional fields separate "not given" from any value the user could
// type, which the checks on option combinations rely on; the plain fields start at the defaults
// stated in the usage text.
struct Options {
    std::string in, out;
    std::optional<size_t> trees, lastTrees, levels;
    std::optional<Schedule> schedule;
    bool autoMode = false;
    std::optional<double> maxDeviation;
    std::vector<std::string> faces;
    compact::FaceSetOptions faceOptions;
    int loadRuns = 5;
    bool keepUnusedFeatures = false;
    bool perPicture = false;
    bool wholePixels = true;
    std::optional<size_t> maxTrees;
};

// Digits are checked before conversion because std::stoul alone would read "12x" as 12 and wrap
// "-1" round to a huge number. A number too large for stoul makes it throw std::out_of_range,
// which main reports like the other argument errors.
size_t ParseCount(const std::string& option, const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
        throw std::invalid_argument(option + " needs a whole number, not '" + text + "'");
    }
    return std::stoul(text);
}

// Works in two passes: the loop records what was given, in any order, and the checks after it
// refuse combinations that don't go together. Run counts on those checks, for instance when it
// uses the face set in --auto mode without testing for it. When a single-valued option is
// repeated, the last value wins.
Options ParseArgs(int argc, char** argv) {
    Options o;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Captures i by reference, so fetching a value also steps the loop past it. It must be
        // called at most once per option that takes one value; a second call would consume the
        // next argument too.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                throw std::invalid_argument(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--trees") {
            o.trees = ParseCount(arg, value());
        } else if (arg == "--last-trees") {
            o.lastTrees = ParseCount(arg, value());
        } else if (arg == "--levels") {
            o.levels = ParseCount(arg, value());
        } else if (arg == "--schedule") {
            o.schedule = compact::ParseSchedule(value());
        } else if (arg == "--auto") {
            o.autoMode = true;
        } else if (arg == "--max-deviation") {
            const std::string text = value();
            size_t used = 0;
            o.maxDeviation = std::stod(text, &used);
            // The length test refuses trailing text such as "0.01x", which std::stod would read as
            // 0.01. Writing the comparison as !(x > 0) refuses NaN as well as zero and negative
            // numbers, since every comparison with NaN is false.
            if (used != text.size() || !(*o.maxDeviation > 0)) {
                throw std::invalid_argument("--max-deviation needs a positive number");
            }
        } else if (arg == "--faces") {
            // Takes arguments up to the next one that begins with "--". IN and OUT therefore have
            // to come before --faces or after a later option: in "--faces a.png b.png IN OUT" all
            // four would be taken as pictures. Repeating --faces adds to the list.
            while (i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0)
                o.faces.push_back(argv[++i]);
            if (o.faces.empty())
                throw std::invalid_argument("--faces needs at least one picture");
        } else if (arg == "--no-augment") {
            o.faceOptions.augment = false;
        } else if (arg == "--jitter") {
            o.faceOptions.jitter = static_cast<long>(ParseCount(arg, value()));
        } else if (arg == "--load-runs") {
            o.loadRuns = static_cast<int>(ParseCount(arg, value()));
        } else if (arg == "--sub-pixel") {
            o.wholePixels = false;
        } else if (arg == "--max-trees") {
            o.maxTrees = ParseCount(arg, value());
        } else if (arg == "--per-picture") {
            o.perPicture = true;
        } else if (arg == "--keep-unused-features") {
            o.keepUnusedFeatures = true;
        } else if (arg == "-h" || arg == "--help") {
            std::cout << kUsage;
            // Leaves at once, so the arguments after --help are not looked at and the missing file
            // names are not reported.
            std::exit(0);
        } else if (arg.rfind("--", 0) == 0) {
            throw std::invalid_argument("unknown option " + arg);
        } else {
            positional.push_back(arg);
        }
    }
    // Everything that is neither an option nor an option's value lands here, including words with
    // a single dash, so a mistyped "-trees 50" shows up as a wrong number of files.
    if (positional.size() != 2)
        throw std::invalid_argument("give one input and one output file");
    o.in = positional[0];
    o.out = positional[1];
    const bool fixed = o.trees || o.levels || o.schedule;
    // Equal values mean either both ways of choosing a size were given or neither was; exactly one
    // is required. --last-trees is left out of the fixed group because it is no size by itself and
    // is tied to --trees below.
    if (o.autoMode == fixed) {
        throw std::invalid_argument(
            "give either --auto or a size (--trees, --levels or --schedule)");
    }
    if (o.schedule && (o.trees || o.levels || o.lastTrees)) {
        throw std::invalid_argument("--schedule replaces --trees, --last-trees and --levels");
    }
    if (o.lastTrees && !o.trees)
        throw std::invalid_argument("--last-trees needs --trees");
    if (o.autoMode && ((!o.maxDeviation && !o.maxTrees) || o.faces.empty())) {
        throw std::invalid_argument("--auto needs --faces and --max-deviation or --max-trees");
    }
    // The search is the sole user of these three settings. wholePixels starts as true, so false
    // here means --sub-pixel was given.
    if (!o.autoMode && (o.maxDeviation || o.maxTrees || !o.wholePixels)) {
        throw std::invalid_argument("--max-deviation, --max-trees and --sub-pixel go with --auto");
    }
    return o;
}

// Turns the size options into one tree count per level. The order of the cases matters: an
// explicit schedule is used as it is, then --levels alone, and what remains has --trees set,
// because ParseArgs demands at least one of the three outside --auto.
Schedule FixedSchedule(const Options& o, const PredictorData& data) {
    if (o.schedule)
        return *o.schedule;
    const size_t levels = o.levels.value_or(data.NumLevels());
    if (!o.trees) {  // --levels alone: every tree of the kept levels
        Schedule full = compact::FullSchedule(data);
        // Without the min, resize would lengthen the schedule with zero entries when more levels
        // are asked for than exist. With 16 levels, --levels 20 gives all 16 and --levels 10 gives
        // the first 10.
        full.resize(std::min(levels, full.size()));
        return full;
    }
    // With no --last-trees both ends are the same and the schedule is flat. With --trees 100
    // --last-trees 40 --levels 4 the linear fall gives 100, 80, 60, 40.
    return compact::TaperedSchedule(levels, *o.trees, o.lastTrees.value_or(*o.trees));
}

// ---------------------------------------------------------------------------
// Automatic search

struct Candidate {
    Schedule schedule;
    // Measured for exactly the schedule beside it, so callers can log or compare a candidate
    // without evaluating it again.
    DeviationReport deviation;
};

// Finds small schedules whose deviation from the full model stays within the
// bound, measured with the reference evaluation on all face boxes.
class Search {
  public:
    // The defaults are limits that nothing exceeds, so a caller sets just the ones it needs.
    // Greedy also recognises a missing tree budget by maxTrees still having its default value.
    struct Limits {
        double maxDeviation = std::numeric_limits<double>::infinity();
        size_t maxTrees = std::numeric_limits<size_t>::max();
        bool wholePixels = true;  // measure on points rounded as dlib rounds them
    };

    Search(const PredictorData& data, const FaceSet& faces, const Limits& limits, std::ostream& log)
        : data_(data), faces_(faces), limits_(limits), log_(log) {
        // Set in the body because Points reads data_, faces_ and limits_, which must be
        // initialised first. The full model's points are the fixed reference for every later
        // measurement, so they are computed once. The data and faces are held by reference and
        // must outlive the search.
        full_ = Points(compact::FullSchedule(data_));
    }

    // Runs the cut-down model on every face box, which makes this the costly step of the search.
    // Both sides of the comparison come from Points, so they are rounded, or left unrounded,
    // alike.
    DeviationReport Measure(const Schedule& schedule) const {
        return compact::CompareShapes(full_, Points(schedule), faces_);
    }

    // Fewest trees N at every level that fit (binary search; more trees are
    // assumed to fit better).
    std::optional<Candidate> Uniform() const {
        const auto trees = data_.TreesPerLevel();
        // The same count has to exist at every level, so the shortest level sets the upper limit:
        // levels of 240, 240 and 200 trees allow at most 200. Trees above that count in longer
        // levels are left out even in the largest uniform schedule.
        const size_t most = *std::min_element(trees.begin(), trees.end());
        return Smallest(most, [&](size_t n) { return Schedule(trees.size(), n); });
    }

    // Fewest leading levels, with all their trees, that fit.
    std::optional<Candidate> LeadingLevels() const {
        // Relies on the same assumption as Uniform, that a larger model fits better, since both
        // use the binary search in Smallest.
        return Smallest(data_.NumLevels(), [&](size_t levels) {
            Schedule s = compact::FullSchedule(data_);
            s.resize(levels);
            return s;
        });
    }

    // Greedy descent from the full model: each step cuts one level by a
    // fraction of its trees (or drops it when few are left), choosing the cut
    // that raises the deviation least per tree removed while staying within
    // the bound. Cuts start at half a level and get finer once no coarse cut
    // fits. This covers uniform, tapered and level-dropping schedules alike.
    // With a tree budget the descent stops once the model fits in it.
    std::optional<Candidate> Greedy() const {
        Schedule s = compact::FullSchedule(data_);
        // The full model compared with itself gives the starting point; after that, current always
        // describes s, and each cut's cost is measured from it.
        DeviationReport current = Measure(s);
        if (current.Worst() > limits_.maxDeviation)
            return std::nullopt;
        const bool budget = limits_.maxTrees != std::numeric_limits<size_t>::max();
        // Against a budget alone every cut fits, so it starts finer.
        const std::vector<double> cuts = budget ? std::vector<double>{0.25, 0.1, 0.04}
                                                : std::vector<double>{0.5, 0.25, 0.1, 0.04};
        // Without a budget this is always true and the inner loop ends when no cut fits. With one,
        // it turns false as soon as the model is small enough, which also skips the remaining
        // finer cuts; a full model already within the budget is returned uncut.
        auto goOn = [&] { return !budget || compact::KeptTrees(s) > limits_.maxTrees; };
        for (double cut : cuts) {
            while (goOn()) {
                // One round tries the cut on each level separately, always starting from s, and
                // applies just the best. A round therefore costs one measurement per level that
                // still has trees, apart from a cut that would empty the model.
                std::optional<Candidate> best;
                double bestCost = 0;
                size_t bestRemoved = 0;
                for (size_t level = 0; level < s.size(); ++level) {
                    const size_t n = s[level];
                    if (n == 0)
                        continue;
                    // Rounding down means at least one tree goes: with a cut of 0.25, 10 trees
                    // become 7. The adjustments that follow keep the number removed above zero, so
                    // the division for the cost is defined, and turn a remainder of 1 or 2 trees
                    // into a dropped level.
                    auto keep =
                        static_cast<size_t>(std::floor(static_cast<double>(n) * (1.0 - cut)));
                    if (keep == n)
                        keep = n - 1;
                    if (keep < kFewestTrees)
                        keep = 0;
                    Schedule c = s;
                    c[level] = keep;
                    // Skips the cut that would empty the last level still holding trees, so the
                    // search never proposes a model with no trees at all.
                    if (compact::KeptTrees(c) == 0)
                        continue;
                    DeviationReport r = Measure(c);
                    if (r.Worst() > limits_.maxDeviation)
                        continue;
                    const size_t removed = n - keep;
                    // Deviation added per tree removed: going from 0.0100 to 0.0124 by removing
                    // 120 trees costs 0.00002 per tree. A cut that happens to lower the deviation
                    // counts as free instead of negative.
                    const double cost =
                        std::max(0.0, r.Worst() - current.Worst()) / static_cast<double>(removed);
                    // On equal cost the larger cut wins. This matters mostly at cost zero, where
                    // several cuts may be free and taking the biggest reaches a small model in
                    // fewer rounds.
                    if (!best || cost < bestCost || (cost == bestCost && removed > bestRemoved)) {
                        best = Candidate{c, r};
                        bestCost = cost;
                        bestRemoved = removed;
                    }
                }
                // No level can be cut by this fraction within the bound, so the outer loop goes on
                // from the same s with the next, finer one.
                if (!best)
                    break;
                s = best->schedule;
                current = best->deviation;
                Log(s, current);
            }
        }
        // Reached with too many trees when the deviation bound, or the rule against an empty
        // model, stopped the descent before the budget was met. Without a budget the limit is the
        // largest size_t and this can't happen.
        if (compact::KeptTrees(s) > limits_.maxTrees)
            return std::nullopt;
        while (s.size() > 1 && s.back() == 0) s.pop_back();
        // Only zeros at the end were trimmed. A zero between kept levels stays, because an entry's
        // position says which level of the full model it belongs to.
        return Candidate{s, current};
    }

    void Log(const Schedule& s, const DeviationReport& r) const {
        log_ << std::setw(6) << compact::KeptTrees(s) << " trees  " << std::fixed
             << std::setprecision(4) << r.detector.mean << "  " << r.jittered.mean << "  "
             << compact::FormatSchedule(s) << "\n";
        // std::fixed stays in force on a stream until cleared, and the log may be std::cout,
        // shared with the other reports. The precision of 4 is not restored, so later output sets
        // its own.
        log_.unsetf(std::ios::floatfield);
    }

  private:
    // A level left with fewer trees than this is dropped instead.
    static constexpr size_t kFewestTrees = 3;

    // Binary search shared by Uniform and LeadingLevels; make turns a count into a schedule. It
    // gives up if even the largest count misses the bound. Otherwise lo is a count that failed, or
    // 0, which is never measured. With most = 8 and 5 the smallest that fits, it tries 4 (fails),
    // 6 (fits), 5 (fits) and returns 5.
    template <typename MakeSchedule>
    std::optional<Candidate> Smallest(size_t most, MakeSchedule make) const {
        const double bound = limits_.maxDeviation;
        if (Measure(make(most)).Worst() > bound)
            return std::nullopt;
        size_t lo = 0, hi = most;  // hi always fits
        while (hi - lo > 1) {
            const size_t mid = (lo + hi) / 2;
            (Measure(make(mid)).Worst() <= bound ? hi : lo) = mid;
        }
        return Candidate{make(hi), Measure(make(hi))};
    }

    // Inside the class this name hides the type of the same name, which is why the type is written
    // compact::Points here and for full_.
    compact::Points Points(const Schedule& schedule) const {
        return compact::ImagePoints(compact::PredictAll(data_, schedule, faces_), faces_,
                                    limits_.wholePixels);
    }

    const PredictorData& data_;
    const FaceSet& faces_;
    Limits limits_;
    compact::Points full_;
    std::ostream& log_;
};

// ---------------------------------------------------------------------------
// Reporting

double LoadSeconds(const std::string& path) {
    // Constructed before the clock starts, so the time covers opening the file and deserialising
    // it, not setting up or destroying the object.
    dlib::shape_predictor predictor;
    const auto start = std::chrono::steady_clock::now();
    dlib::deserialize(path) >> predictor;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes a copy, so sorting leaves the caller's list alone. For an even count it returns the upper
// of the two middle values (index 2 of 4) without averaging. The list must not be empty; Run asks
// for timings only when loadRuns is above 0.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Median load times of two files, loaded in turn so that a busy machine slows
// both alike.
std::pair<double, double> MedianLoadSeconds(const std::string& a, const std::string& b, int runs) {
    std::vector<double> first, second;
    for (int r = 0; r < runs; ++r) {
        first.push_back(LoadSeconds(a));
        second.push_back(LoadSeconds(b));
    }
    return {Median(first), Median(second)};
}

std::string Megabytes(uintmax_t bytes) {
    std::ostringstream s;
    // Decimal megabytes, not units of 1,048,576 bytes: 12,345,678 bytes prints as 12.35 MB.
    s << std::fixed << std::setprecision(2) << static_cast<double>(bytes) / 1e6 << " MB";
    return s.str();
}

void PrintDeviation(const std::string& what, const DeviationReport& r) {
    auto line = [](const char* name, const compact::Deviation& d) {
        std::cout << "    " << name << " (" << d.boxes << " boxes): mean " << std::fixed
                  << std::setprecision(4) << d.mean << ", worst box " << d.max << ", worst point "
                  << d.maxPoint << "\n";
        std::cout.unsetf(std::ios::floatfield);
    };
    std::cout << what << " (fraction of the inter-ocular distance):\n";
    line("detector boxes", r.detector);
    line("jittered boxes", r.jittered);
}

// boxDeviations must run parallel to faces.boxes, one value per box in the same order. The boxes
// are scanned once per picture and matched by their image index, so they need not be grouped.
void PrintPerPicture(const FaceSet& faces, const std::vector<double>& boxDeviations) {
    std::cout << "  per picture: mean on detector boxes, on jittered boxes, worst box\n";
    for (size_t image = 0; image < faces.images.size(); ++image) {
        double sum[2] = {0, 0}, worst = 0;
        size_t count[2] = {0, 0};
        for (size_t i = 0; i < faces.boxes.size(); ++i) {
            if (faces.boxes[i].image != image)
                continue;
            // Index 0 gathers detector boxes and index 1 jittered ones, while worst covers both.
            // Detector boxes at 0.01 and 0.03 with a jittered one at 0.05 print as 0.0200, 0.0500
            // and 0.0500. A kind with no boxes prints 0.0000, which also avoids dividing by zero.
            const int kind = faces.boxes[i].jittered ? 1 : 0;
            sum[kind] += boxDeviations[i];
            ++count[kind];
            worst = std::max(worst, boxDeviations[i]);
        }
        std::cout << "    " << std::fixed << std::setprecision(4);
        for (int kind : {0, 1})
            std::cout << (count[kind] ? sum[kind] / static_cast<double>(count[kind]) : 0.0) << "  ";
        std::cout << worst << "  " << faces.labels[image] << "\n";
        std::cout.unsetf(std::ios::floatfield);
    }
}

// Lets dlib's whole-pixel points go through the same CompareShapes as the sub-pixel ones. The
// conversion changes the type only; the coordinates stay whole numbers.
std::vector<std::vector<dlib::dpoint>> ToDouble(
    const std::vector<std::vector<dlib::point>>& points) {
    std::vector<std::vector<dlib::dpoint>> out(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        for (const auto& p : points[i]) out[i].push_back(dlib::dpoint(p));
    }
    return out;
}

int Run(const Options& o) {
    const PredictorData data = compact::ReadFile(o.in);
    std::cout << o.in << ": " << data.NumParts() << " points, " << data.NumLevels() << " levels, "
              << data.NumTrees() << " trees\n";

    // Stays empty when no pictures were given; the model is then still written and checked, but no
    // deviation is reported.
    std::optional<FaceSet> faces;
    Points fullPoints;
    if (!o.faces.empty()) {
        faces = compact::BuildFaceSet(o.faces, o.faceOptions, std::cerr);
        if (faces->boxes.empty())
            throw std::runtime_error("no face found in the pictures");
        if (data.NumParts() != 68)
            throw std::runtime_error("deviation needs a 68-point predictor");
        std::cout << "faces: " << faces->images.size() << " pictures, " << faces->boxes.size()
                  << " boxes\n";
        fullPoints = compact::ImagePoints(
            compact::PredictAll(data, compact::FullSchedule(data), *faces), *faces);
    }

    Schedule schedule;
    if (o.autoMode) {
        const auto start = std::chrono::steady_clock::now();
        Search::Limits limits;
        if (o.maxDeviation)
            limits.maxDeviation = *o.maxDeviation;
        if (o.maxTrees)
            limits.maxTrees = *o.maxTrees;
        limits.wholePixels = o.wholePixels;
        Search search(data, *faces, limits, std::cout);
        // Without a deviation bound every schedule fits, so the two simple searches would just
        // return one tree per level and one level, which says nothing useful as a comparison.
        if (o.maxDeviation) {
            std::cout << "for comparison, the smallest simple schedules within the bound "
                         "(trees, mean deviation on detector / jittered boxes, schedule):\n";
            std::cout << "  same trees at every level: ";
            if (auto u = search.Uniform()) {
                search.Log(u->schedule, u->deviation);
            } else {
                std::cout << "none\n";
            }
            std::cout << "  leading levels only:       ";
            if (auto l = search.LeadingLevels()) {
                search.Log(l->schedule, l->deviation);
            } else {
                std::cout << "none\n";
            }
        }
        std::cout
            << "greedy search (trees, mean deviation on detector / jittered boxes, schedule):\n";
        auto best = search.Greedy();
        if (!best)
            throw std::runtime_error("no model meets the limits");
        schedule = best->schedule;
        // Earlier log lines may have left another precision on std::cout, so it is set again. With
        // the fixed format cleared, 3 means significant digits, not decimals.
        std::cout << "search took " << std::setprecision(3)
                  << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
                  << " s\n";
    } else {
        schedule = FixedSchedule(o, data);
    }
    // A fixed schedule comes straight from the command line and may not suit this model, so it is
    // checked before any trees are copied. An empty string means no problem was found, as with
    // Validate below.
    if (std::string problem = compact::CheckSchedule(data, schedule); !problem.empty()) {
        throw std::invalid_argument("cannot keep that many: " + problem);
    }

    PredictorData small = compact::Compact(data, schedule);
    // Edits small in place and returns how many feature pixels were removed, so it has to run
    // before the model is validated and written.
    size_t dropped = o.keepUnusedFeatures ? 0 : compact::DropUnusedFeatures(small);
    if (std::string problem = compact::Validate(small); !problem.empty()) {
        throw std::logic_error("compacted model is inconsistent: " + problem);
    }
    // Written next to OUT and renamed, so OUT is never a partial file.
    const std::string temp = o.out + ".part";
    compact::WriteFile(temp, small);
    // Happens only once the whole file has been written, since an exception from WriteFile leaves
    // this function first. The temporary name differs from OUT just by its suffix, so both are in
    // the same directory and no copy between file systems is needed.
    std::filesystem::rename(temp, o.out);

    // The output must load with stock dlib as a predictor with the same points
    // and the leaves of the kept trees.
    dlib::shape_predictor stock;
    dlib::deserialize(o.out) >> stock;
    size_t leaves = 0;
    for (const auto& forest : small.forests) {
        for (const auto& tree : forest) leaves += tree.num_leaves();
    }
    // dlib reports one feature per leaf over all trees, so the two sums must agree: 1,000 trees of
    // depth 2, with 4 leaves each, make 4,000.
    if (stock.num_parts() != data.NumParts() || stock.num_features() != leaves) {
        throw std::runtime_error("dlib reads the written model with other contents");
    }

    std::cout << "schedule: --schedule " << compact::FormatSchedule(schedule) << "\n"
              << "kept " << small.NumTrees() << " of " << data.NumTrees() << " trees in "
              << small.NumLevels() << " of " << data.NumLevels() << " levels";
    if (dropped)
        std::cout << ", dropped " << dropped << " unread feature pixels";
    std::cout << "\n";

    const auto inBytes = std::filesystem::file_size(o.in);
    const auto outBytes = std::filesystem::file_size(o.out);
    std::cout << "size: " << Megabytes(inBytes) << " -> " << Megabytes(outBytes) << " ("
              << std::setprecision(3)
              << 100.0 * static_cast<double>(outBytes) / static_cast<double>(inBytes) << " %)\n";
    if (o.loadRuns > 0) {
        const auto [inSeconds, outSeconds] = MedianLoadSeconds(o.in, o.out, o.loadRuns);
        std::cout << "load (dlib deserialise, median of " << o.loadRuns
                  << "): " << std::setprecision(4) << inSeconds * 1e3 << " ms -> "
                  << outSeconds * 1e3 << " ms (ratio " << std::setprecision(3)
                  << outSeconds / inSeconds << ")\n";
    }

    if (faces) {
        // small holds nothing but the kept trees, so its own full schedule is the right one here;
        // the schedule chosen above counts in levels of the original model.
        const Schedule kept = compact::FullSchedule(small);
        const auto shapes = compact::PredictAll(small, kept, *faces);
        const Points smallPoints = compact::ImagePoints(shapes, *faces);
        PrintDeviation("deviation from the full model, sub-pixel",
                       compact::CompareShapes(fullPoints, smallPoints, *faces));
        if (o.perPicture)
            PrintPerPicture(*faces, compact::BoxDeviations(fullPoints, smallPoints));

        // What the app sees: stock dlib's whole-pixel points of both models.
        // Stock dlib on the written file must also agree with the reference
        // evaluation to the pixel.
        dlib::shape_predictor stockFull;
        dlib::deserialize(o.in) >> stockFull;
        const auto stockPoints = compact::PredictAll(stock, *faces);
        size_t mismatches = 0;
        // shapes, stockPoints and faces->boxes share one index per box. A box counts once as a
        // mismatch however many of its points differ, and the error is raised only after the
        // deviation has been printed.
        for (size_t i = 0; i < shapes.size(); ++i) {
            if (compact::ToDlibPoints(shapes[i], faces->boxes[i].box) != stockPoints[i])
                ++mismatches;
        }
        PrintDeviation("deviation from the full model, dlib's whole-pixel points",
                       compact::CompareShapes(ToDouble(compact::PredictAll(stockFull, *faces)),
                                              ToDouble(stockPoints), *faces));
        if (mismatches) {
            throw std::runtime_error(
                std::to_string(mismatches) +
                " boxes where dlib and the reference evaluation of the written model differ");
        }
        std::cout
            << "dlib's predictions with the written model match the reference evaluation on all "
            << shapes.size() << " boxes\n";
    }
    return 0;
}

}  // namespace

// Exit status 2 means the command line was refused, and the usage text follows the message; 1
// means the work itself failed, where the usage would not help. Options is declared outside the
// first try block so that the second can use it.
int main(int argc, char** argv) {
    Options options;
    try {
        options = ParseArgs(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "compact: " << e.what() << "\n\n" << kUsage;
        return 2;
    }
    try {
        return Run(options);
    } catch (const std::exception& e) {
        std::cerr << "compact: " << e.what() << "\n";
        return 1;
    }
}
