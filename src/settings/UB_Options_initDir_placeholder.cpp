// PLACEHOLDER for UB_Options::initDir until the media-folder code (folders and
// file names of saved media) is merged: delete this file and its line in
// src/CMakeLists.txt then. It keeps the contract the main menu relies on:
// static void initDir(), which makes "video" then "photo" in the app data
// folder, sets isInitDir, and throws (leaving isInitDir unset) when a folder
// cannot be made.
#include <filesystem>

#include "platform/paths.h"
#include "settings/UB_Options.h"

void UB_Options::initDir() {
    if (isInitDir)
        return;
    for (const char* name : {"video", "photo"}) {
        std::filesystem::create_directories(platform::DataDir() / name);
    }
    isInitDir = true;
}
