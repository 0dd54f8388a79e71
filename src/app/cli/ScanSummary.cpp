/*
 * Counts are gathered one frame at a time and turned into a summary only when asked. AddFrame
 * feeds the totals and the stretch builder, and Record and Text both read that same state without
 * changing it, so either may be called at any point. WriteSummary picks one of the two forms for
 * standard output.
 */
#include "app/cli/ScanSummary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/cli/JsonRecords.h"
#include "app/cli/ScanProgress.h"
#include "platform/services/log.h"

namespace cli {

ScanSummary::ScanSummary(std::string file, bool timed, double framesPerSecond)
    : file_(std::move(file)), timed_(timed), stretches_(framesPerSecond) {}

void ScanSummary::AddFrame(long frame, int faces) {
    stretches_.Add(frame, faces);
    ++frames_;
    if (faces > 0)
        ++framesWithFaces_;
    mostFaces_ = std::max(mostFaces_, faces);
}

nlohmann::ordered_json ScanSummary::Record() const {
    nlohmann::ordered_json summary;
    PutFileName(summary, file_);
    summary["frames"] = frames_;
    summary["frames_with_faces"] = framesWithFaces_;
    if (timed_) {
        const double fps = stretches_.framesPerSecond();
        // Cuts down to tenths, never rounding up: 12.39 gives 12.3. The added 1e-6 makes up for a
        // product that lands a hair under a whole number, so 0.7 cannot turn into 0.6.
        const auto tenths = [](double seconds) { return std::floor(seconds * 10.0 + 1e-6) / 10.0; };
        nlohmann::ordered_json seen = nlohmann::ordered_json::array();
        for (const FaceStretch& stretch : stretches_.Stretches()) {
            const double start = StretchStartSeconds(stretch, fps);
            const double end = StretchEndSeconds(stretch, fps);
            seen.push_back({{"start", FormatVideoTime(start)},
                            {"end", FormatVideoTime(end)},
                            {"start_seconds", tenths(start)},
                            {"end_seconds", tenths(end)},
                            {"most_faces", stretch.mostFaces}});
        }
        summary["faces_seen"] = std::move(seen);
    }
    summary["most_faces"] = mostFaces_;
    // Without an output the key is still written, as null, so a reader of the records finds the
    // same key either way.
    if (output_)
        PutName(summary, "output", *output_);
    else
        summary["output"] = nullptr;
    nlohmann::ordered_json record;
    record["summary"] = std::move(summary);
    return record;
}

std::string ScanSummary::Text() const {
    std::string text = file_ + "\n";
    text += "  frames scanned: " + std::to_string(frames_) + "\n";
    text += "  frames with faces: " + std::to_string(framesWithFaces_) + "\n";
    if (timed_) {
        std::string ranges;
        const double fps = stretches_.framesPerSecond();
        for (const FaceStretch& stretch : stretches_.Stretches()) {
            // The first range brings its own leading space and later ones a comma, giving " A–B,
            // C–D" to follow "faces seen:"; an untouched string therefore means no stretch at all.
            ranges += ranges.empty() ? " " : ", ";
            ranges += FormatVideoTime(StretchStartSeconds(stretch, fps)) + "\u2013" +
                      FormatVideoTime(StretchEndSeconds(stretch, fps));
        }
        text += "  faces seen:" + (ranges.empty() ? std::string(" never") : ranges) + "\n";
    }
    text += "  most faces at once: " + std::to_string(mostFaces_) + "\n";
    text += "  output: " + output_.value_or("none") + "\n";
    return text;
}

void WriteSummary(const ScanSummary& summary, bool json, ScanProgress& progress) {
    if (json) {
        std::string error;
        if (!WriteRecord(summary.Record(), error))
            platform::LogError(error);
        return;
    }
    // The progress line has to go before the text is written, or the two would share a terminal
    // line.
    progress.Clear();
    const std::string text = summary.Text();
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

}  // namespace cli
