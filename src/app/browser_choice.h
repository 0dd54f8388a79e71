#pragma once
// Which of the two file browser screens "UB_FileBrowser" carries in this
// run: "list", the scroll-list screen with previews (the default), or
// "imgui", the immediate-mode screen. The command-line option
// `--browser NAME` wins for the run it is given to, without being stored;
// otherwise the settings store's string "browser" decides.
#include <string>

namespace app {

inline constexpr const char* kBrowserSettingKey = "browser";
inline constexpr const char* kBrowserList = "list";
inline constexpr const char* kBrowserImgui = "imgui";

// Whether `name` is "list" or "imgui".
bool IsBrowserVariant(const std::string& name);
// The command-line choice of this run; "" clears it.
void SetBrowserOption(const std::string& name);
// The command-line choice when there is one, else the stored setting when it
// names a variant, else "list". An unknown stored value logs one warning.
std::string BrowserVariant();

}  // namespace app
