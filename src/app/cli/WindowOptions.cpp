/*
 * Takes the window options out of a command line, checks their values and stores them in the
 * application's options, and words parse errors for the user. ParseWindowOptions drives the whole
 * path: it registers the options, parses, applies the values and hands back the arguments it did
 * not know. The other public functions also work on a parser supplied by the caller. Values are
 * bound as text and checked only in ApplyWindowOptions, so the wording of a bad value is decided
 * here and not by CLI11.
 */
#include "app/cli/WindowOptions.h"

#include <filesystem>
#include <map>

#include <CLI/CLI.hpp>

#include "app/browser_choice.h"

namespace cli {
namespace {

// Must name the same options as AddWindowOptions: GivenWindowOption and DescribeParseError know a
// window option only by this table.
const char* const kWindowOptions[] = {"--headless", "--size",   "--dpi",
                                      "--scene",    "--script", "--frame-stats",
                                      "--camera",   "--video",  "--browser"};

// Accepts a number only if it fills the whole text, so "12px" fails because `used` is 2 and not 4.
// Empty or non-numeric text makes std::stod throw, NaN fails both comparisons, and the upper bound
// keeps the callers' casts to int in range. `value` may have been changed even when the result is
// false.
bool ParsePositive(const std::string& text, double& value) {
    try {
        size_t used = 0;
        value = std::stod(text, &used);
        return used == text.size() && value > 0 && value < 100000;
    } catch (const std::exception&) {
        return false;
    }
}

// What an option lacks when it is given no value.
std::string NeedsText(const std::string& longName) {
    static const std::map<std::string, std::string> needs = {
        {"--data-dir", "a folder"},
        {"--config-dir", "a folder"},
        {"--assets", "a folder"},
        {"--models", "a folder"},
        {"--language", "a language name"},
        {"--predictor", "full or compact"},
        {"--threads", "a number of threads"},
        {"--small-faces", "on or off"},
    };
    auto found = needs.find(longName);
    return found == needs.end() ? "a value" : found->second;
}

// The option named `name` (as CLI11 names it, "--output" or "json") as the
// user would write it: its short form when it has one.
std::string UserName(const CLI::App& parser, std::string name, std::string* longName = nullptr) {
    // CLI11 may give a bare name: "json" becomes "--json" before the lookup. `longName` receives
    // that long form even when the short one is returned, because NeedsText is keyed by long
    // names.
    if (name.rfind("-", 0) != 0)
        name = "--" + name;
    const CLI::Option* option = parser.get_option_no_throw(name);
    if (longName)
        *longName = name;
    if (option && !option->get_snames().empty())
        return "-" + option->get_snames().front();
    return name;
}

}  // namespace

// The lookup gives null for an option this parser never registered, so any parser may be asked
// about any name.
bool OptionGiven(const CLI::App& parser, const char* name) {
    const CLI::Option* option = parser.get_option_no_throw(name);
    return option != nullptr && option->count() > 0;
}

// The parser keeps references to the fields of `values`, which must therefore outlive the parse.
// With flag overrides disabled, "--headless=false" is a parse error, which DescribeParseError
// words as "takes no value".
void AddWindowOptions(CLI::App& parser, WindowOptionValues& values) {
    parser.add_flag("--headless", values.headless)->disable_flag_override();
    parser.add_flag("--frame-stats", values.frameStats)->disable_flag_override();
    parser.add_option("--size", values.size);
    parser.add_option("--dpi", values.dpi);
    parser.add_option("--scene", values.scene);
    parser.add_option("--script", values.script);
    parser.add_option("--camera", values.camera);
    parser.add_option("--video", values.video);
    parser.add_option("--browser", values.browser);
}

// When several are given, the one that comes first in the table is returned, not the first on the
// command line.
std::string GivenWindowOption(const CLI::App& parser) {
    for (const char* name : kWindowOptions) {
        if (OptionGiven(parser, name))
            return name;
    }
    return {};
}

// The two flags can only switch a setting on, and other settings change only if their option was
// given. Values are stored as their checks pass, so after a false result the earlier ones are
// already in `options`.
bool ApplyWindowOptions(const CLI::App& parser, const WindowOptionValues& values,
                        platform::AppOptions& options, std::string& error) {
    options.headless = options.headless || values.headless;
    options.frameStats = options.frameStats || values.frameStats;
    if (OptionGiven(parser, "--size")) {
        // Splits at the first 'x': "800x600" gives 800 and 600, while "800x600x2" fails because
        // "600x2" is not wholly a number.
        const auto x = values.size.find('x');
        double w = 0, h = 0;
        if (x == std::string::npos || !ParsePositive(values.size.substr(0, x), w) ||
            !ParsePositive(values.size.substr(x + 1), h)) {
            error = "--size needs WIDTHxHEIGHT in pixels, not '" + values.size + "'";
            return false;
        }
        options.width = static_cast<int>(w);
        options.height = static_cast<int>(h);
        options.sizeGiven = true;
    }
    if (OptionGiven(parser, "--dpi")) {
        double dpi = 0;
        if (!ParsePositive(values.dpi, dpi)) {
            error = "--dpi needs a positive number, not '" + values.dpi + "'";
            return false;
        }
        options.dpi = static_cast<float>(dpi);
    }
    if (OptionGiven(parser, "--scene"))
        options.scene = values.scene;
    if (OptionGiven(parser, "--script"))
        options.script = values.script;
    if (OptionGiven(parser, "--camera")) {
        std::error_code ec;
        if (values.camera.empty() || !std::filesystem::exists(values.camera, ec)) {
            error =
                "--camera needs a picture, a video or a camera device, not '" + values.camera + "'";
            return false;
        }
        // An absolute path keeps naming the same file if the working directory changes later.
        options.cameraFile = std::filesystem::absolute(values.camera, ec).string();
    }
    if (OptionGiven(parser, "--video")) {
        if (values.video != "capture" && values.video != "player") {
            error = "--video needs capture or player, not '" + values.video + "'";
            return false;
        }
        options.video = values.video;
    }
    // This choice is set through a call and not in `options`; as the last step it is reached only
    // when every option before it was accepted.
    if (OptionGiven(parser, "--browser")) {
        if (!app::IsBrowserVariant(values.browser)) {
            error = "--browser needs imgui or list, not '" + values.browser + "'";
            return false;
        }
        // The screen the file browser shows in this run, never stored.
        app::SetBrowserOption(values.browser);
    }
    return true;
}

// Tells the error kinds apart by type where it can and by message text for the flag override, so
// that branch and the cutting of names depend on CLI11's wording. An error that fits no branch
// keeps its own text.
std::string DescribeParseError(const CLI::App& parser, const std::exception& error) {
    const std::string what = error.what();
    if (dynamic_cast<const CLI::ExtrasError*>(&error)) {
        // "The following argument was not expected: X" (or "arguments were ... : X Y")
        const auto colon = what.find(": ");
        std::string extra = colon == std::string::npos ? what : what.substr(colon + 2);
        // Keeps only the first argument, without its value: "--foo=3 bar" becomes "--foo=3" and
        // then "--foo".
        extra = extra.substr(0, extra.find(' '));
        extra = extra.substr(0, extra.find('='));
        // Only a parser with a parent is a subcommand whose name can be put in the message.
        const CLI::App* command = parser.get_parent() != nullptr ? &parser : nullptr;
        for (const char* window : kWindowOptions) {
            if (command != nullptr && extra == window)
                return extra + " is a window option; " + command->get_name() + " does not take it";
        }
        // A lone "-" is not an option and falls through to the unexpected arguments.
        if (extra.size() > 1 && extra[0] == '-')
            return "unknown option " + extra;
        return "unexpected argument '" + extra + "'";
    }
    if (const auto disallowed = what.find(" was given a disallowed flag override");
        disallowed != std::string::npos) {
        return UserName(parser, what.substr(0, disallowed)) + " takes no value";
    }
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error)) {
        // "--output: 1 required TEXT missing"
        std::string longName;
        const std::string name = UserName(parser, what.substr(0, what.find(':')), &longName);
        return name + " needs " + NeedsText(longName);
    }
    return what;
}

bool ParseWindowOptions(std::vector<std::string>& args, platform::AppOptions& options,
                        std::string& error) {
    CLI::App parser;
    // Without its built-in help flag the parser treats --help like any unknown argument, and
    // allow_extras collects those for the caller instead of failing.
    parser.set_help_flag();
    parser.allow_extras();
    WindowOptionValues values;
    AddWindowOptions(parser, values);
    for (const std::string& arg : args) {
        // Catches an empty value before CLI11 sees it: "--dpi=" is reported as "--dpi needs a
        // value". This covers every long option in `args`, not just the window options.
        if (arg.size() > 3 && arg.rfind("--", 0) == 0 && arg.back() == '=') {
            error = UserName(parser, arg.substr(0, arg.size() - 1)) + " needs a value";
            if (arg == "--camera=")
                error = "--camera needs a picture, a video or a camera device, not ''";
            return false;
        }
    }
    // CLI11's parse on a vector expects the arguments last to first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        parser.parse(reversed);
    } catch (const CLI::ParseError& e) {
        error = DescribeParseError(parser, e);
        return false;
    }
    if (!ApplyWindowOptions(parser, values, options, error))
        return false;
    // Replaced only on success; after any failure `args` is still the full list.
    args = parser.remaining();
    return true;
}

}  // namespace cli
