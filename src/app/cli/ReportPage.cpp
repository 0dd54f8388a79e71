/*
 * Builds the report page as one string, in two passes over the entries: the first sums the totals,
 * the second writes a section per video, then the photos by folder, then the inputs that failed.
 * Face stretches are worked out from the per-frame counts wherever they are needed, so totals,
 * text and timeline agree. The timeline and the contact sheet are tied together by ids made of a
 * video prefix and a frame number, which both sides must build alike. Text from outside goes
 * through XmlEscape before it is joined to the markup.
 */
#include "app/cli/ReportPage.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <map>

#include "app/cli/JsonRecords.h"
#include "detection/FaceStretches.h"

namespace cli {
namespace {

// Goes into the page's style element unescaped, so it must hold no "<" or "&", or the page is no
// longer well-formed XML. The figure:target rule outlines the contact-sheet picture that a
// timeline band has just jumped to.
const char* const kStyle =
    "body{background:#15171c;color:#e8e8e8;font-family:sans-serif;margin:24px;}"
    "h1{font-size:26px;margin:0 0 12px 0;}h2{font-size:20px;margin:28px 0 8px 0;"
    "word-break:break-all;}h3{font-size:16px;margin:16px 0 8px 0;}"
    "table.totals{border-collapse:collapse;margin-bottom:12px;}"
    "table.totals td{padding:3px 16px 3px 0;}table.totals td.n{font-weight:bold;"
    "text-align:right;}"
    ".grid{display:flex;flex-wrap:wrap;gap:10px;}"
    "figure{margin:0;background:#23262e;padding:6px;border-radius:4px;}"
    "figure:target{outline:3px solid #ffc83d;}"
    "figcaption{font-size:13px;margin-top:4px;max-width:320px;word-break:break-all;}"
    "img{display:block;}svg{background:#1d2027;border-radius:4px;max-width:100%;}"
    "p.note{color:#b0b0b0;}ul.failed li{word-break:break-all;}";

// The plot's geometry, in SVG user units.
constexpr double kWidth = 800, kHeight = 170;
// The margins leave a plot of 744 by 130 units: the left one holds the face counts, the bottom one
// the times.
constexpr double kLeft = 44, kRight = 12, kTop = 12, kBottom = 28;

// One decimal, with a point whatever the locale says (SVG and CSS need one).
std::string Number(double value) {
    // to_chars writes no terminating zero, so the string ends at end.ptr. The value is rounded:
    // 29.97 gives "30.0".
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
    return std::string(text, end.ptr);
}

std::string Plural(long n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Every frame is handed to the builder in index order, those without a face too.
std::vector<FaceStretch> StretchesOf(const ReportEntry& video) {
    FaceStretchBuilder builder(video.fps);
    for (size_t i = 0; i < video.counts.size(); ++i)
        builder.Add(static_cast<long>(i), video.counts[i]);
    return builder.Stretches();
}

// The contact-sheet frame a stretch links to: the first one in it, else the
// last one before it; -1 when there is none.
long SheetFrameFor(const ReportEntry& video, const FaceStretch& stretch) {
    // Relies on the sheet being in frame order, so that `before` ends as the nearest earlier
    // frame. With sheet frames 10, 50 and 90, a stretch 40 to 55 links to 50, a stretch 60 to 80
    // falls back to 50, and a stretch 0 to 5 gets -1.
    long before = -1;
    for (const ReportThumb& thumb : video.sheet) {
        if (thumb.frame >= stretch.firstFrame && thumb.frame <= stretch.lastFrame)
            return thumb.frame;
        if (thumb.frame < stretch.firstFrame)
            before = thumb.frame;
    }
    return before;
}

// `id` and `caption` are inserted as they are, the caption also inside the alt attribute, so the
// caller must have escaped them. Only the file name is escaped here. An empty `id` leaves the
// attribute out.
std::string Figure(const ReportThumb& thumb, const std::string& id, const std::string& caption) {
    std::string html = "<figure";
    if (!id.empty())
        html += " id=\"" + id + "\"";
    html += "><a href=\"" + XmlEscape(thumb.file) + "\"><img src=\"" + XmlEscape(thumb.file) +
            "\" width=\"" + std::to_string(thumb.width) + "\" height=\"" +
            std::to_string(thumb.height) + "\" alt=\"" + caption + "\"/></a><figcaption>" +
            caption + "</figcaption></figure>\n";
    return html;
}

// Asks for the time of the index one past the last frame, so the last frame's own time counts too.
double DurationOf(const ReportEntry& video) {
    return FrameSeconds(static_cast<long>(video.counts.size()), video.fps);
}

std::string VideoSection(const ReportEntry& video, int number) {
    // Shared by the band links in TimelineSvg and the figure ids below: for video 3, frame 120 is
    // "v3-f120" on both sides. The number keeps equal frame numbers of different videos apart.
    const std::string prefix = "v" + std::to_string(number) + "-";
    const auto stretches = StretchesOf(video);
    double withFaces = 0;
    for (const FaceStretch& s : stretches)
        withFaces += StretchEndSeconds(s, video.fps) - StretchStartSeconds(s, video.fps);
    std::string html = "<section class=\"video\" id=\"v" + std::to_string(number) + "\">\n<h2>" +
                       XmlEscape(video.name) + "</h2>\n<p>" + FormatVideoTime(DurationOf(video)) +
                       " (" + Plural(static_cast<long>(video.counts.size()), "frame", "frames") +
                       " at " + Number(video.fps) + " fps); faces in " +
                       Plural(static_cast<long>(stretches.size()), "stretch", "stretches") + ", " +
                       FormatVideoTime(withFaces) + " in all; " +
                       Plural(video.newFaces, "face", "faces") + " seen.</p>\n";
    html += TimelineSvg(video, prefix);
    // This early return has to close the section itself, since the closing tag at the end is not
    // reached.
    if (video.sheet.empty()) {
        html += "<p class=\"note\">No face was seen.</p>\n</section>\n";
        return html;
    }
    html += "<h3>Where a face appeared</h3>\n<div class=\"grid sheet\">\n";
    for (const ReportThumb& thumb : video.sheet) {
        std::string caption = FormatVideoTime(FrameSeconds(thumb.frame, video.fps)) + ", frame " +
                              std::to_string(thumb.frame) + ", " +
                              Plural(thumb.faces, "face", "faces");
        if (!thumb.newIds.empty()) {
            caption += thumb.newIds.size() == 1 ? "; new face" : "; new faces";
            for (int id : thumb.newIds) caption += " #" + std::to_string(id);
        }
        html += Figure(thumb, prefix + "f" + std::to_string(thumb.frame), caption);
    }
    html += "</div>\n";
    if (video.sheetLeftOut > 0)
        html += "<p class=\"note\">" + Plural(video.sheetLeftOut, "more frame", "more frames") +
                " where a face appeared " + (video.sheetLeftOut == 1 ? "is" : "are") +
                " not shown.</p>\n";
    html += "</section>\n";
    return html;
}

// A bare file name such as "a.jpg" has no parent path; "." gives such photos a heading and a group
// of their own.
std::string FolderOf(const std::string& name) {
    std::string folder = std::filesystem::path(name).parent_path().string();
    return folder.empty() ? "." : folder;
}

}  // namespace

const char* const kReportGenerator = "Umbrascan scan report";

// Escapes exactly once: calling it on text already escaped turns "&amp;" into "&amp;amp;".
// ValidUtf8 runs first, so the loop can pass the bytes of longer UTF-8 sequences through one by
// one.
std::string XmlEscape(const std::string& text) {
    const std::string valid = ValidUtf8(text);
    std::string out;
    out.reserve(valid.size());
    for (char c : valid) {
        // Where char is signed, the bytes of a multi-byte character are negative and would pass
        // for control characters in the test below; the unsigned value prevents that.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                // XML 1.0 allows no control character but tab, newline and return.
                if (byte < 0x20 && c != '\t' && c != '\n' && c != '\r')
                    out += "\xEF\xBF\xBD";
                else
                    out += c;
        }
    }
    return out;
}

std::string TimelineSvg(const ReportEntry& video, const std::string& anchorPrefix) {
    const double plotW = kWidth - kLeft - kRight, plotH = kHeight - kTop - kBottom;
    const long frames = static_cast<long>(video.counts.size());
    // At least 1, because y() divides by it and a video without faces has only zeros. The test on
    // `frames` keeps max_element's end iterator of an empty vector from being dereferenced.
    const int most =
        std::max(1, frames > 0 ? *std::max_element(video.counts.begin(), video.counts.end()) : 0);
    // Gives the left edge of a frame, so x(frames) is the right edge of the plot, 788. Of 100
    // frames, frame 50 starts at 44 + 744 * 0.5 = 416.
    auto x = [&](long frame) {
        return kLeft + (frames > 0 ? plotW * static_cast<double>(frame) / frames : 0.0);
    };
    // SVG's y grows downwards: the highest count lies at the top, 12, and zero on the axis, 142.
    // With a highest count of 4, one face is drawn at 12 + 130 * 0.75 = 109.5.
    auto y = [&](int faces) { return kTop + plotH * (1.0 - static_cast<double>(faces) / most); };

    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"timeline\" width=\"" +
                      Number(kWidth) + "\" height=\"" + Number(kHeight) + "\" viewBox=\"0 0 " +
                      Number(kWidth) + " " + Number(kHeight) +
                      "\" role=\"img\" aria-label=\"number of faces over time\">\n";
    // The stretches: bands behind the plot, each a link to its sheet frame.
    for (const FaceStretch& s : StretchesOf(video)) {
        // lastFrame belongs to the stretch, hence the + 1. The minimum of 2 units keeps short
        // stretches visible and clickable: one frame of 10000 would be about 0.07 wide. At the
        // very end of a video this may reach past the plot, which the right margin has room for.
        const double left = x(s.firstFrame), right = std::max(x(s.lastFrame + 1), left + 2.0);
        std::string band = "<rect class=\"stretch\" data-first-frame=\"" +
                           std::to_string(s.firstFrame) + "\" data-last-frame=\"" +
                           std::to_string(s.lastFrame) + "\" x=\"" + Number(left) + "\" y=\"" +
                           Number(kTop) + "\" width=\"" + Number(right - left) + "\" height=\"" +
                           Number(plotH) + "\" fill=\"#ffc83d\" fill-opacity=\"0.35\"><title>" +
                           FormatVideoTime(StretchStartSeconds(s, video.fps)) + " to " +
                           FormatVideoTime(StretchEndSeconds(s, video.fps)) + ", up to " +
                           Plural(s.mostFaces, "face", "faces") + "</title></rect>";
        // A stretch with no sheet frame in or before it keeps its band but gets no link, which
        // would lead nowhere.
        const long target = SheetFrameFor(video, s);
        if (target >= 0)
            band =
                "<a href=\"#" + anchorPrefix + "f" + std::to_string(target) + "\">" + band + "</a>";
        svg += band + "\n";
    }
    // The count: one step per column of the plot, the most faces of its frames.
    const long columns = std::max(1L, std::min(frames, static_cast<long>(plotW)));
    std::string points;
    for (long c = 0; c < columns && frames > 0; ++c) {
        // Each column starts where the one before it ended and the last ends at `frames`, so no
        // frame is skipped. With 1000 frames in 744 columns, column 1 covers frame 1 alone and
        // column 2 covers frames 2 and 3. Taking the highest count of a column keeps a face seen
        // in a single frame from vanishing.
        const long from = frames * c / columns, to = std::max(from + 1, frames * (c + 1) / columns);
        int faces = 0;
        for (long f = from; f < to; ++f)
            faces = std::max(faces, video.counts[static_cast<size_t>(f)]);
        // Two points at one height make the flat part of a step; the next column starts at the
        // same x, which draws the upright part.
        points += Number(x(from)) + "," + Number(y(faces)) + " " + Number(x(to)) + "," +
                  Number(y(faces)) + " ";
    }
    if (!points.empty())
        svg +=
            "<polyline class=\"count\" fill=\"none\" stroke=\"#ff5a4e\" stroke-width=\"2\" "
            "points=\"" +
            points + "\"/>\n";
    // The axes: time below, faces on the left.
    svg += "<g stroke=\"#8a8f9c\" stroke-width=\"1\"><line x1=\"" + Number(kLeft) + "\" y1=\"" +
           Number(kTop + plotH) + "\" x2=\"" + Number(kLeft + plotW) + "\" y2=\"" +
           Number(kTop + plotH) + "\"/><line x1=\"" + Number(kLeft) + "\" y1=\"" + Number(kTop) +
           "\" x2=\"" + Number(kLeft) + "\" y2=\"" + Number(kTop + plotH) + "\"/></g>\n";
    svg += "<g fill=\"#b9bdc8\" font-size=\"11\" font-family=\"sans-serif\">";
    const double duration = DurationOf(video);
    // Five labels at the quarters of the duration. The first is anchored at its start and the last
    // at its end, so that neither runs out past the ends of the axis.
    for (int tick = 0; tick <= 4; ++tick) {
        const double at = kLeft + plotW * tick / 4.0;
        svg += "<text x=\"" + Number(at) + "\" y=\"" + Number(kHeight - 8) + "\" text-anchor=\"" +
               (tick == 0   ? "start"
                : tick == 4 ? "end"
                            : "middle") +
               "\">" + FormatVideoTime(duration * tick / 4.0) + "</text>";
    }
    svg += "<text x=\"" + Number(kLeft - 6) + "\" y=\"" + Number(kTop + 10) +
           "\" text-anchor=\"end\">" + std::to_string(most) + "</text><text x=\"" +
           Number(kLeft - 6) + "\" y=\"" + Number(kTop + plotH) + "\" text-anchor=\"end\">0</text>";
    svg += "</g>\n</svg>\n";
    return svg;
}

std::string ReportPage(const std::vector<ReportEntry>& entries) {
    // An entry that was not scanned counts only as failed. The faces are summed entry by entry, so
    // a person seen in two inputs counts twice.
    long videos = 0, photos = 0, photosWithFaces = 0, stretches = 0, faces = 0, failed = 0;
    double videoTime = 0, faceTime = 0;
    for (const ReportEntry& e : entries) {
        if (!e.scanned) {
            ++failed;
            continue;
        }
        faces += e.newFaces;
        if (e.kind == MediaKind::Picture) {
            ++photos;
            // A photo has a sheet picture exactly when a face was found in it.
            photosWithFaces += e.sheet.empty() ? 0 : 1;
            continue;
        }
        ++videos;
        videoTime += DurationOf(e);
        for (const FaceStretch& s : StretchesOf(e)) {
            ++stretches;
            faceTime += StretchEndSeconds(s, e.fps) - StretchStartSeconds(s, e.fps);
        }
    }
    std::string html =
        "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n"
        "<meta charset=\"UTF-8\"/>\n<meta name=\"generator\" content=\"" +
        std::string(kReportGenerator) + "\"/>\n<title>Faces found</title>\n<style>" + kStyle +
        "</style>\n</head>\n<body>\n"
        "<h1>Faces found</h1>\n<table class=\"totals\">\n";
    const std::pair<std::string, std::string> totals[] = {
        {"videos scanned", std::to_string(videos)},
        {"video time", FormatVideoTime(videoTime)},
        {"time with faces", FormatVideoTime(faceTime)},
        {"stretches with faces", std::to_string(stretches)},
        {"photos scanned", std::to_string(photos)},
        {"photos with faces", std::to_string(photosWithFaces)},
        {"faces seen", std::to_string(faces)},
        {"inputs not scanned", std::to_string(failed)},
    };
    for (const auto& [label, value] : totals)
        html += "<tr><td class=\"n\">" + value + "</td><td>" + label + "</td></tr>\n";
    html += "</table>\n";

    int number = 0;
    for (const ReportEntry& e : entries) {
        // Counts every entry, photos and failed ones included, so a video's number is its place
        // among the inputs: after one photo, the first video is "v2".
        ++number;
        if (e.scanned && e.kind == MediaKind::Video)
            html += VideoSection(e, number);
    }
    // Photos by folder, folders in the order they first appear.
    std::vector<std::string> folders;
    // The map would give the folders in alphabetical order, so `folders` keeps the order of first
    // appearance. The pointers refer into `entries`, which stays unchanged while the page is
    // built.
    std::map<std::string, std::vector<const ReportEntry*>> byFolder;
    for (const ReportEntry& e : entries) {
        if (!e.scanned || e.kind != MediaKind::Picture)
            continue;
        const std::string folder = FolderOf(e.name);
        // Has to come before byFolder[folder], which creates the key and would make each folder
        // look known.
        if (!byFolder.count(folder))
            folders.push_back(folder);
        byFolder[folder].push_back(&e);
    }
    for (const std::string& folder : folders) {
        const auto& list = byFolder[folder];
        // Photos without faces count in the total of the heading but get no figure in the grid.
        const long withFaces = std::count_if(
            list.begin(), list.end(), [](const ReportEntry* e) { return !e->sheet.empty(); });
        html += "<section class=\"photos\">\n<h2>Photos in " + XmlEscape(folder) + "</h2>\n<p>" +
                std::to_string(withFaces) + " of " +
                Plural(static_cast<long>(list.size()), "photo", "photos") +
                " with faces.</p>\n<div class=\"grid\">\n";
        for (const ReportEntry* e : list) {
            if (e->sheet.empty())
                continue;
            // Escaped here because Figure inserts the caption as it is.
            const std::string caption =
                XmlEscape(std::filesystem::path(e->name).filename().string()) + ", " +
                Plural(e->sheet.front().faces, "face", "faces");
            // The id is empty because nothing links to a photo.
            html += Figure(e->sheet.front(), "", caption);
        }
        html += "</div>\n</section>\n";
    }
    if (failed > 0) {
        html += "<section>\n<h2>Not scanned</h2>\n<ul class=\"failed\">\n";
        // Lists pictures and videos alike, in input order; they appear nowhere else on the page
        // but in the totals.
        for (const ReportEntry& e : entries) {
            if (!e.scanned)
                html += "<li>" + XmlEscape(e.name) + "</li>\n";
        }
        html += "</ul>\n</section>\n";
    }
    html += "</body>\n</html>\n";
    return html;
}

}  // namespace cli
