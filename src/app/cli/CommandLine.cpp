/*
 * Turns the argument list into a filled CommandLine, or into printed help or a usage error with an
 * exit code. Option values are first collected as plain text and checked and converted only after
 * the parse, so that bad values get messages in the app's own words. The top parser and the scan
 * and info parsers write into the same CommonValues, which lets a common option stand before or
 * after the command. ReadCommandLine drives it all: parse, answer help and version, hand the
 * common options to their setters, then finish the request of the chosen command.
 */
#include "app/cli/CommandLine.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include <CLI/CLI.hpp>

#include "app/cli/ScanInputs.h"
#include "app/cli/WindowOptions.h"
#include "detection/UB_FaceDetector.h"
#include "platform/services/compute_pool.h"
#include "platform/services/language.h"
#include "platform/services/models.h"
#include "platform/services/paths.h"

namespace cli {
namespace {
namespace fs = std::filesystem;

// Written by hand, since the parser's built-in help is switched off in ReadCommandLine. An option
// added, renamed or given another range in the parser code has to be changed here too.
const char* const kTopUsage =
    "usage: umbrascan [-v|-q] [--data-dir DIR] [--config-dir DIR] [--assets DIR]\n"
    "                 [COMMAND [ARGS] | FILE]\n"
    "\n"
    "Umbrascan scans pictures, videos and cameras for human and cat faces and marks them\n"
    "with 68 landmark points and a forehead arc. Without a command it opens the app's\n"
    "window at the main menu. With a FILE (a picture or a video) the window opens it in\n"
    "the photo viewer or the video screen; when the app's window is open already, FILE\n"
    "goes to that window, which comes to the front.\n"
    "\n"
    "commands:\n"
    "  scan INPUT...   scan pictures, videos or camera:N and write marked copies\n"
    "                  (umbrascan scan --help for its options)\n"
    "  info FILE...    print each file's name, folder, size and camera data\n"
    "                  (--json: one JSON object per file)\n"
    "  help [COMMAND]  this help, or the command's own\n"
    "\n"
    "window options (run the app's screens):\n"
    "  --headless        no window: a virtual screen and clock (tests, scripts)\n"
    "  --size WxH        window size in pixels (default: the size the window had\n"
    "                    when the last run ended, else 540x960)\n"
    "  --dpi N           screen density instead of the display's\n"
    "  --scene NAME      start at that screen instead of UB_MainMenu\n"
    "  --script FILE     run the steps of FILE against the live app\n"
    "  --frame-stats     print frame-time figures at exit\n"
    "  --camera FILE     play FILE (a picture, a video, or a device such as /dev/video2)\n"
    "                    as the camera (default: the first camera, else the demo clip)\n"
    "  --video KIND      the video screen: player (frame-stepped, seeks; the default)\n"
    "                    or capture (OpenCV decodes every file); overrides the setting\n"
    "                    \"video\" of settings.json for this run\n"
    "  --browser NAME    the file browser for this run: list (thumbnails in a scrolling\n"
    "                    list, the default) or imgui (the immediate-mode browser);\n"
    "                    without it the setting \"browser\" in settings.json decides\n"
    "\n"
    "  --data-dir DIR    app data folder (default ~/.local/share/umbrascan)\n"
    "  --config-dir DIR  settings folder (default ~/.config/umbrascan)\n"
    "  --assets DIR      asset folder (default: installed or source-tree assets)\n"
    "  --models DIR      read model files from DIR only\n"
    "  --threads N       compute threads for face finding (default: $UMBRASCAN_THREADS,\n"
    "                    else one per core the process may run on)\n"
    "  --small-faces on|off  search dlib's and the cat finder's pictures once more\n"
    "                    enlarged 2x for faces down to 40 px (default: still pictures\n"
    "                    up to 2000 px only; the setting \"small_faces\" overrides)\n"
    "  --predictor NAME  the human faces' 68-point model: full (the default, the most\n"
    "                    accurate points) or compact (smaller, faster to fit); overrides\n"
    "                    the setting \"predictor\" of settings.json for this run\n"
    "  --language NAME   texts in that language (English, Russian, ...) instead of the\n"
    "                    one of the user's locale (LC_ALL, LC_MESSAGES, LANG)\n"
    "  -v, --verbose     every log line on standard error, and the libraries' own\n"
    "                    notes; without it the terminal gets errors only (the scanner:\n"
    "                    warnings and errors). A window session's whole log is kept in\n"
    "                    $XDG_STATE_HOME/umbrascan/umbrascan.log (default\n"
    "                    ~/.local/state/umbrascan), with the four sessions before it\n"
    "                    as umbrascan.log.1 to .4\n"
    "  -q, --quiet       errors only on standard error (scan and info: no warnings,\n"
    "                    no progress, no \"INPUT -> OUTPUT\" lines)\n"
    "  --help, --version\n"
    "\n"
    "An option's value follows it after a space or an = sign (a one-letter option's\n"
    "also right after it: -oVALUE); after --, every argument is a file.\n"
    "umbrascan help COMMAND shows a command's help.\n";

const char* const kScanUsage =
    "usage: umbrascan scan INPUT... [-r] [--files-from LIST [-0]] [-o OUT]\n"
    "                      [--detector haar|dlib|cat] [--threshold X]\n"
    "                      [--color 0-6|red|green|blue|cyan|yellow|magenta|pink] [--contour]\n"
    "                      [--rects] [--json] [--report DIR] [--frames N] [-j N]\n"
    "                      [--segments N] [--demo] [--shard K/N] [--no-clobber]\n"
    "                      [--summary] [-v|-q]\n"
    "\n"
    "Scans pictures, videos and cameras (camera:N) for faces and writes marked copies:\n"
    "pictures as PNG, videos as Motion-JPEG AVI. Without -o, x.jpg gives x.umbrascan.png\n"
    "next to it and an existing file is never overwritten. A folder stands for its\n"
    "pictures and videos (hidden files and *.umbrascan.* outputs left out).\n"
    "\n"
    "  -r, --recursive   folders: the files of their subfolders too\n"
    "  --files-from LIST also scan the names in LIST, one a line (- for standard input)\n"
    "  -0, --null        the names in LIST end with a NUL byte, not a newline\n"
    "  -o, --output OUT  output file (one input) or folder (several); replaced once complete;\n"
    "                    a folder input's files keep their subfolders below OUT\n"
    "  --no-clobber      never replace an existing output under -o (that input fails)\n"
    "  --detector D      haar, dlib or cat (default: the stored option)\n"
    "  --threshold X     sensitivity of the detector for this run\n"
    "  --color C         overlay colour by index or name\n"
    "  --contour         draw only the face outline\n"
    "  --rects           also outline the found and tracked rectangles\n"
    "  --json            one JSON object per frame on standard output; alone, no files are "
    "written\n"
    "  --report DIR      write an HTML report to the folder DIR (new, empty or an earlier\n"
    "                    report): faces over time per video, the frames where a face\n"
    "                    appeared, the photos with faces; alone, no marked copies are written\n"
    "  --frames N        scan at most N frames of each video or camera\n"
    "  -j, --jobs N      scan N inputs at once (default: one per compute thread, --threads);\n"
    "                    the records keep the order of the inputs\n"
    "  --segments N      cut each video into up to N parts at keyframes and scan them at\n"
    "                    once; the tracker starts afresh in each part\n"
    "  --demo            scan the bundled demo photo\n"
    "  --shard K/N       scan only the K-th of N slices of the inputs (by a hash of\n"
    "                    each name), so that N machines share a library\n"
    "  --summary         after each input: frames scanned and with faces, the times\n"
    "                    faces were seen, the most faces at once, the output\n"
    "  -v, --verbose     every log line on standard error, not only warnings and errors\n"
    "  -q, --quiet       errors only on standard error: no warnings, progress or \"->\" lines\n"
    "  --data-dir D, --config-dir D, --assets D, --models D, --language L, --threads N,\n"
    "  --predictor P, --small-faces on|off   as for umbrascan (umbrascan --help)\n";

const char* const kInfoUsage =
    "usage: umbrascan info [--json] [-v|-q] FILE...\n"
    "\n"
    "Prints each file's name, folder and size, and its camera data (orientation,\n"
    "GPS position, shooting date) when it has some, and how it was made when the\n"
    "app made it (a photo edited since says \"modified after capture\").\n"
    "\n"
    "  --json   one JSON object per file and line:\n"
    "           {\"file\":..,\"size\":..,\"orientation\":..,\"gps\":[lat,lon] or null,\n"
    "            \"taken\":\"YYYY-MM-DDTHH:MM:SS\" or null,\n"
    "            \"provenance\":{\"app\":..,\"detector\":..,\"faces\":[..],\"modified\":..} or "
    "null}\n"
    "  -v       every log line on standard error, not only warnings and errors\n"
    "  -q       errors only on standard error\n"
    "  the options every command accepts: umbrascan --help\n";

// A usage error: what is wrong, then where to read how it is done.
int UsageError(const std::string& command, const std::string& error) {
    // An empty command stands for the top level: scan gives the prefix "umbrascan scan" and the
    // hint "try 'umbrascan scan --help'", no command gives plain "umbrascan".
    const std::string prefix = command.empty() ? "umbrascan" : "umbrascan " + command;
    std::fprintf(stderr, "%s: %s\ntry '%s --help'\n", prefix.c_str(), error.c_str(),
                 prefix.c_str());
    return 2;
}

// The options every command accepts, as given.
struct CommonValues {
    // Raw text throughout, threads included, so that ApplyCommonOptions can report a wrong value
    // itself. An empty string can mean an option left out or one given an empty value, hence the
    // separate test with OptionGiven.
    std::string dataDir, configDir, assets, models, language, threads, predictor, smallFaces;
};

// Registers the same options on one parser; ReadCommandLine calls it for top, scan and info with
// the same values and line. The parser keeps references to both, so they must outlive the parse.
void AddCommonOptions(CLI::App& parser, CommonValues& values, CommandLine& line) {
    parser.add_option("--data-dir", values.dataDir);
    parser.add_option("--config-dir", values.configDir);
    parser.add_option("--assets", values.assets);
    parser.add_option("--models", values.models);
    parser.add_option("--language", values.language);
    parser.add_option("--threads", values.threads);
    parser.add_option("--predictor", values.predictor);
    parser.add_option("--small-faces", values.smallFaces);
    // A flag normally accepts a value, as in --verbose=false; with the override disabled that is a
    // parse error, so the flag can only switch something on.
    parser.add_flag("-v,--verbose", line.verbose)->disable_flag_override();
    parser.add_flag("-q,--quiet", line.quiet)->disable_flag_override();
}

// Folders given on the command line are made absolute once, so paths built
// from them (file addresses, previews, listings) do not depend on the
// working folder.
std::string Absolute(const std::string& folder) {
    // The error_code overload keeps a failure, such as a working folder that is gone, from
    // throwing; the name is then used as it was given.
    std::error_code ec;
    fs::path absolute = fs::absolute(folder, ec);
    // Normalizing works on the text alone: ../data seen from /home/u/work becomes /home/u/data,
    // and symbolic links are not resolved.
    return ec ? folder : absolute.lexically_normal().string();
}

// Checks and applies the options every command accepts; false with `error` set.
bool ApplyCommonOptions(const CLI::App& top, const CLI::App* command, const CommonValues& values,
                        std::string& error) {
    // True when the option stands before the command or after it, as in umbrascan --threads 4 scan
    // x.jpg and umbrascan scan --threads 4 x.jpg. command is null in a window run, where only the
    // top parser counts.
    auto given = [&](const char* name) {
        return OptionGiven(top, name) || (command != nullptr && OptionGiven(*command, name));
    };
    // Each setter below is called only for an option that was given, so the others keep whatever
    // setting or default applies. A failure further down does not undo the setters already called;
    // the caller then ends the run.
    if (given("--language")) {
        std::optional<int> code = platform::LanguageCodeFromName(values.language);
        if (!code) {
            error =
                "unknown language '" + values.language + "' (a name such as English or Russian)";
            return false;
        }
        platform::SetSystemLanguage(code);
    }
    if (given("--small-faces")) {
        if (values.smallFaces != "on" && values.smallFaces != "off") {
            error = "--small-faces needs on or off, not '" + values.smallFaces + "'";
            return false;
        }
        UB_FaceDetector::SetSmallFacesOption(values.smallFaces);
    }
    if (given("--threads")) {
        char* end = nullptr;
        const long threads = std::strtol(values.threads.c_str(), &end, 10);
        // strtol leaves end at the first character it could not read, so 8x is refused for its
        // rest. 1025 is above the limit, and a number too large for a long comes back as the
        // largest long and fails the same range check.
        if (values.threads.empty() || *end != '\0' || threads < 1 || threads > 1024) {
            error =
                "--threads needs a number of threads from 1 to 1024, not '" + values.threads + "'";
            return false;
        }
        platform::SetComputeThreads(static_cast<int>(threads));
    }
    if (given("--predictor")) {
        if (!platform::IsPredictorName(values.predictor)) {
            error = "unknown predictor '" + values.predictor + "' (full or compact)";
            return false;
        }
        platform::SetPredictorOption(values.predictor);
    }
    // All four are checked for an empty value before the first folder is set, so a bad one leaves
    // none of them changed.
    const std::pair<const char*, const std::string*> folders[] = {
        {"--data-dir", &values.dataDir},
        {"--config-dir", &values.configDir},
        {"--assets", &values.assets},
        {"--models", &values.models}};
    for (const auto& [name, value] : folders) {
        if (given(name) && value->empty()) {
            error = std::string(name) + " needs a folder";
            return false;
        }
    }
    if (given("--data-dir"))
        platform::SetDataDir(Absolute(values.dataDir));
    if (given("--config-dir"))
        platform::SetConfigDir(Absolute(values.configDir));
    if (given("--models"))
        platform::SetModelDir(Absolute(values.models));
    // Absolute would put the working folder before an address and shrink its double slash to one,
    // so text containing :// skips it.
    if (given("--assets")) {
        // An address ("file://...", "http://...") is kept as it is.
        platform::SetAssetDir(values.assets.find("://") == std::string::npos
                                  ? Absolute(values.assets)
                                  : values.assets);
    }
    return true;
}

// The scan's own options, as given.
struct ScanValues {
    std::string output, detector, threshold, color, frames, filesFrom, report, jobs, segments,
        shard;
    bool help = false;
};

// Returns the position in names, so cyan and 3 both give 3. The comparison is exact: Cyan, 03 and
// 7 match nothing and give nullopt, which the caller turns into an error. The order of the names
// is therefore the numbering users type.
std::optional<int> ParseColor(const std::string& text) {
    static const char* names[] = {"red", "green", "blue", "cyan", "yellow", "magenta", "pink"};
    for (int i = 0; i < 7; ++i) {
        if (text == names[i] || text == std::to_string(i))
            return i;
    }
    return std::nullopt;
}

// Accepts only text that is a finite number up to its last character. For 0.5x stod reads three of
// four characters, so used differs from the size; inf and nan parse but are not finite; empty text
// and 1e999 throw, and the catch lets them fall through to nullopt.
std::optional<double> ParseNumber(const std::string& text) {
    try {
        size_t used = 0;
        double value = std::stod(text, &used);
        if (used == text.size() && std::isfinite(value))
            return value;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// Binds the switches and the list of inputs directly to request, and the options that take a value
// to values. Both must outlive the parse, and request is complete only after FinishScanRequest.
void AddScanOptions(CLI::App& scan, ScanValues& values, ScanRequest& request) {
    scan.add_flag("-h,--help", values.help)->disable_flag_override();
    scan.add_option("-o,--output", values.output);
    scan.add_option("--detector", values.detector);
    scan.add_option("--threshold", values.threshold);
    scan.add_option("--color", values.color);
    scan.add_option("--frames", values.frames);
    scan.add_flag("--contour", request.contour)->disable_flag_override();
    scan.add_flag("--rects", request.rects)->disable_flag_override();
    scan.add_flag("--json", request.json)->disable_flag_override();
    scan.add_flag("--demo", request.demo)->disable_flag_override();
    scan.add_flag("-r,--recursive", request.recursive)->disable_flag_override();
    scan.add_option("--files-from", values.filesFrom);
    scan.add_option("--report", values.report);
    scan.add_flag("-0,--null", request.nulSeparated)->disable_flag_override();
    scan.add_option("-j,--jobs", values.jobs);
    scan.add_option("--segments", values.segments);
    scan.add_option("--shard", values.shard);
    scan.add_flag("--no-clobber", request.noClobber)->disable_flag_override();
    scan.add_flag("--summary", request.summary)->disable_flag_override();
    scan.add_option("INPUT", request.inputs);
}

// Checks the scan's values into `request`; false with `error` set.
bool FinishScanRequest(const CLI::App& scan, const ScanValues& values, ScanRequest& request,
                       std::string& error) {
    if (OptionGiven(scan, "--output"))
        request.output = values.output;
    if (OptionGiven(scan, "--detector")) {
        if (values.detector == "haar")
            request.detector = DetectorType::Base_haara;
        else if (values.detector == "dlib")
            request.detector = DetectorType::Base_Dlib;
        else if (values.detector == "cat")
            request.detector = DetectorType::Cat;
        else {
            error = "--detector must be haar, dlib or cat, not '" + values.detector + "'";
            return false;
        }
    }
    if (OptionGiven(scan, "--threshold")) {
        request.threshold = ParseNumber(values.threshold);
        if (!request.threshold) {
            error = "--threshold needs a number, not '" + values.threshold + "'";
            return false;
        }
    }
    if (OptionGiven(scan, "--color")) {
        request.color = ParseColor(values.color);
        if (!request.color) {
            error =
                "--color must be 0 to 6 or red, green, blue, cyan, yellow, magenta, pink; not '" +
                values.color + "'";
            return false;
        }
    }
    if (OptionGiven(scan, "--frames")) {
        auto n = ParseNumber(values.frames);
        // Working with a double lets 1e3 stand for 1000, while 2.5 fails the floor test and 0 the
        // lower bound. The upper limit of 1e12 keeps the cast within a 64-bit long.
        if (!n || *n < 1 || *n != std::floor(*n) || *n > 1e12) {
            error = "--frames needs a whole number of at least 1, not '" + values.frames + "'";
            return false;
        }
        request.frames = static_cast<long>(*n);
    }
    // Pairs each option's name with its text and the field it fills, so both share one check and
    // one message: 4 and 4.0 give 4, while 0, 1.5 and 1025 are refused.
    const std::pair<const char*, std::pair<const std::string*, int*>> counts[] = {
        {"--jobs", {&values.jobs, &request.jobs}},
        {"--segments", {&values.segments, &request.segments}}};
    for (const auto& [name, value] : counts) {
        if (!OptionGiven(scan, name))
            continue;
        auto n = ParseNumber(*value.first);
        if (!n || *n < 1 || *n > 1024 || *n != std::floor(*n)) {
            error = std::string(name) + " needs a whole number from 1 to 1024, not '" +
                    *value.first + "'";
            return false;
        }
        *value.second = static_cast<int>(*n);
    }
    if (OptionGiven(scan, "--files-from")) {
        if (values.filesFrom.empty()) {
            error = "--files-from needs a file (- for standard input)";
            return false;
        }
        request.filesFrom = values.filesFrom;
    }
    if (OptionGiven(scan, "--report")) {
        if (values.report.empty()) {
            error = "--report needs a folder";
            return false;
        }
        request.report = values.report;
    }
    if (OptionGiven(scan, "--shard")) {
        request.shard = ParseShard(values.shard);
        if (!request.shard) {
            error =
                "--shard needs K/N with K from 1 to N (such as 2/8), not '" + values.shard + "'";
            return false;
        }
    }
    // Has to follow the --files-from step above, because it looks at the request field set there.
    // The switch describes only that list, so without one it is treated as a mistake rather than
    // ignored.
    if (request.nulSeparated && !request.filesFrom) {
        error = "-0 reads the list of --files-from, and none was given";
        return false;
    }
    if (request.inputs.empty() && !request.demo && !request.filesFrom) {
        error =
            "no input given (name a picture, a video, a folder, camera:N, --files-from LIST, "
            "or use --demo)";
        return false;
    }
    // The demo photo counts as one input, so --demo with x.jpg makes two and -o must name a
    // folder. Only an existing path that is no folder is refused; one that does not exist yet
    // passes. The error_code overloads make a path that cannot be looked up count as not existing
    // instead of throwing.
    if (request.output && request.inputs.size() + (request.demo ? 1 : 0) > 1) {
        std::error_code ec;
        if (fs::exists(*request.output, ec) && !fs::is_directory(*request.output, ec)) {
            error = "-o " + *request.output + " is a file; with several inputs -o names a folder";
            return false;
        }
    }
    return true;
}

// The command a usage error is about: the first command word before "--".
std::string CommandWord(const std::vector<std::string>& args) {
    // A plain search through the words, usable before the parser has run. What follows -- is a
    // file, so the search stops there. help is not looked for, and no match gives empty text,
    // which UsageError takes as the top level.
    for (const std::string& arg : args) {
        if (arg == "--")
            break;
        if (arg == "scan" || arg == "info")
            return arg;
    }
    return {};
}

}  // namespace

const char* TopUsage() {
    return kTopUsage;
}

const char* ScanUsage() {
    return kScanUsage;
}

const char* InfoUsage() {
    return kInfoUsage;
}

// The order of the steps matters: help and version are answered before any value is checked for
// its meaning or applied, and the common options are applied before the command's own checks. When
// an exit code is returned, line may be half filled, since the parse writes flags straight into
// it.
std::optional<int> ReadCommandLine(const std::vector<std::string>& args, CommandLine& line) {
    CLI::App top("", "umbrascan");
    // Called without a name, this removes the parser's own help flag, which would answer with
    // generated text instead of the usage texts above.
    top.set_help_flag();
    bool help = false, version = false;
    top.add_flag("-h,--help", help)->disable_flag_override();
    top.add_flag("--version", version)->disable_flag_override();
    CommonValues common;
    AddCommonOptions(top, common, line);
    WindowOptionValues window;
    AddWindowOptions(top, window);
    std::vector<std::string> files;
    top.add_option("FILE", files);

    CLI::App* scan = top.add_subcommand("scan");
    scan->set_help_flag();
    ScanValues scanValues;
    AddCommonOptions(*scan, common, line);
    AddScanOptions(*scan, scanValues, line.scan);

    CLI::App* info = top.add_subcommand("info");
    info->set_help_flag();
    bool infoHelp = false;
    AddCommonOptions(*info, common, line);
    info->add_flag("-h,--help", infoHelp)->disable_flag_override();
    info->add_flag("--json", line.info.json)->disable_flag_override();
    info->add_option("FILE", line.info.files);

    CLI::App* helpCommand = top.add_subcommand("help");
    // What follows "help" is its topic; the name of a command is read as that
    // command, run after "help".
    helpCommand->allow_extras();

    // "--name=" with nothing after the "=" would take the next argument as its value.
    for (const std::string& arg : args) {
        if (arg == "--")
            break;
        // For --output= this cuts out the name --output and reports it as lacking a value. More
        // than three characters means at least one between the dashes and the sign, so a bare --=
        // is left to the parser.
        if (arg.size() > 3 && arg.rfind("--", 0) == 0 && arg.back() == '=') {
            const std::string name = arg.substr(0, arg.size() - 1);
            // Nothing is parsed yet, so the command comes from the words themselves; it decides
            // whose options and whose --help the message refers to.
            const std::string command = CommandWord(args);
            const CLI::App& parser = command == "scan" ? *scan : command == "info" ? *info : top;
            return UsageError(
                command, DescribeParseError(parser, CLI::ArgumentMismatch(name + ": missing")));
        }
    }
    const CLI::App* current = nullptr;
    std::string commandName;
    try {
        // CLI11 reads such a vector from its end and consumes it, so the arguments go in back to
        // front and as a copy: scan a.jpg becomes a.jpg, scan.
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        top.parse(reversed);
    } catch (const CLI::ParseError& e) {
        // After a failure parsed() still tells which command the parser had reached, so a wrong
        // option after scan is explained with scan's options.
        const CLI::App& parser = scan->parsed() ? *scan : info->parsed() ? *info : top;
        return UsageError(scan->parsed()   ? "scan"
                          : info->parsed() ? "info"
                                           : "",
                          DescribeParseError(parser, e));
    }
    if (scan->parsed()) {
        current = scan;
        commandName = "scan";
    } else if (info->parsed()) {
        current = info;
        commandName = "info";
    }
    // Help comes first, so it wins over --version and over option values that would fail the later
    // checks. Arguments the parser itself rejects have already ended the run above.
    if (help) {
        std::fputs(kTopUsage, stdout);
        return 0;
    }
    if (version) {
        std::printf("umbrascan %s\n", UMBRASCAN_VERSION);
        return 0;
    }
    if (helpCommand->parsed()) {
        // For help scan the parser ran scan as a command and left nothing over, so the name is put
        // back in front and about becomes scan. For help foo the list holds foo, which is refused
        // below; a bare help leaves about empty and gets the top text.
        std::vector<std::string> topic = helpCommand->remaining();
        if (current != nullptr)
            topic.insert(topic.begin(), commandName);
        const std::string about = topic.empty() ? "" : topic.front();
        if (topic.size() > 1 ||
            (about != "" && about != "scan" && about != "info" && about != "help"))
            return UsageError("", "help knows the commands scan and info, not '" + about + "'");
        std::fputs(about == "scan" ? kScanUsage : about == "info" ? kInfoUsage : kTopUsage, stdout);
        return 0;
    }
    if ((current == scan && scanValues.help) || (current == info && infoHelp)) {
        std::fputs(current == scan ? kScanUsage : kInfoUsage, stdout);
        return 0;
    }
    // Tested after the help texts, so scan -v -q --help still prints help. The two flags may have
    // come through different parsers, one before the command and one after it.
    if (line.verbose && line.quiet)
        return UsageError(commandName, "-v and -q exclude each other");
    std::string error;
    if (!ApplyCommonOptions(top, current, common, error))
        return UsageError(commandName, error);
    if (current != nullptr) {
        // The window options are registered on top alone, so umbrascan --headless scan x.jpg gets
        // through the parser; it is turned down here by the option's name instead of being
        // silently ignored.
        const std::string windowOption = GivenWindowOption(top);
        if (!windowOption.empty()) {
            return UsageError(commandName, windowOption + " is a window option; " + commandName +
                                               " does not take it");
        }
    }
    if (current == scan) {
        line.command = CommandLine::Command::Scan;
        line.scan.quiet = line.quiet;
        if (!FinishScanRequest(*scan, scanValues, line.scan, error))
            return UsageError(commandName, error);
        return std::nullopt;
    }
    if (current == info) {
        line.command = CommandLine::Command::Info;
        if (line.info.files.empty())
            return UsageError(commandName, "no file given");
        return std::nullopt;
    }
    line.command = CommandLine::Command::Window;
    if (!ApplyWindowOptions(top, window, line.window, error))
        return UsageError("", error);
    // A mistyped command is read as a file: scna a.jpg puts both words into files, and the message
    // names the first, scna. A single word cannot be told from a file name and is passed on as
    // mediaFile.
    if (files.size() > 1)
        return UsageError("", "unknown command '" + files.front() + "'");
    if (!files.empty())
        line.window.mediaFile = files.front();
    return std::nullopt;
}

}  // namespace cli
