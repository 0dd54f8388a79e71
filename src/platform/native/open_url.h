#pragma once
// Opening a web address in the user's browser, the desktop way: the address
// goes to `xdg-open` as its one argument, spawned directly (no shell sees the
// address). Only http and https addresses are handed on, so an address can
// never turn into an option or a local command for the opener.
//
// The desktop version does not wait for the opener: a child that has ended is
// collected at the next call, and a failure exit it reports is logged then.
// Missing: the phone's own intent; nothing is reported back to the caller
// beyond whether the opener could be started.
//
// Application::OpenURL (engine.h) is the screens' way in; this header adds
// the hook that tests use to see the address without starting anything.
#include <functional>
#include <string>

namespace platform {

// Whether `url` is an address the opener is given: "http://" or "https://"
// followed by at least one character, with no spaces or control characters.
bool IsOpenableUrl(const std::string& url);

// Hands `url` to the opener. False, with one warning logged, when the address
// is not openable or the opener cannot be started.
bool OpenUrl(const std::string& url);

// Hands the local file `path` (an absolute path, so it can never read as an
// option) to the same opener, which shows it in the user's program for its
// type (a page in the browser). The replaced opener is given the path. False,
// with one warning logged, when the path is not absolute or the opener cannot
// be started.
bool OpenLocalFile(const std::string& path);

// The program OpenUrl needs ("xdg-open") when it is not installed; "" when
// addresses can be handed on (always with a replaced opener).
std::string MissingUrlOpener();

// Replaces the opener: OpenUrl then checks the address as usual and calls
// `opener` instead of spawning; its result is OpenUrl's. An empty function
// restores xdg-open.
using UrlOpener = std::function<bool(const std::string& url)>;
void SetUrlOpener(UrlOpener opener);

// Waits until every opener started so far has ended, logging the ones that
// failed (tests; an app that wants no child left behind).
void WaitForOpeners();

// The program OpenUrl spawns (found on PATH); "xdg-open" unless changed (tests).
void SetUrlOpenerProgram(const std::string& program);

}  // namespace platform
