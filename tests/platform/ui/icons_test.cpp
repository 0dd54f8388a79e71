// The UI's icons.
#include "platform/ui/UiFixture.h"

namespace {

// The fixture's namespace brings the widgets' and the input's names along.
using namespace ui_testing;

TEST(UiIcons, LoadedByNameCachedAndAMissingOneWarnsOnce) {
    testing_support::TempDir dir;
    std::filesystem::create_directories(dir / "icons");
    // Rows come first, so this is 2 wide and 4 high; the unequal sides would expose a swap of
    // width and height.
    cv::Mat bgra(4, 2, CV_8UC4, cv::Scalar(0, 0, 0, 255));
    // OpenCV orders the channels blue, green, red, alpha.
    bgra.at<cv::Vec4b>(0, 0) = {255, 0, 0, 128};  // top-left pixel blue, half transparent
    ASSERT_TRUE(cv::imwrite((dir / "icons" / "dot.png").string(), bgra));
    platform::SetAssetDir(dir.path());
    // The cache goes by name, so after a change of folder it has to be emptied or an icon from the
    // earlier folder could be returned.
    ClearIconCache();
    testing_support::LogCapture log;

    auto dot = LoadIcon("dot");
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot->width(), 2);
    EXPECT_EQ(dot->height(), 4);
    EXPECT_EQ(dot->format(), platform::TextureFormat::RGBA32);
    // RGBA, and the top row stored last.
    const uint8_t* topLeft = dot->pixels().data() + 3 * 2 * 4;
    // The top row starts at byte 3 * 2 * 4 = 24 of 32, as the last of four rows. Blue {255, 0, 0,
    // 128} in the file's order reads {0, 0, 255, 128} here, with the alpha unchanged.
    EXPECT_EQ(std::vector<int>(topLeft, topLeft + 4), (std::vector<int>{0, 0, 255, 128}));
    // Comparing the pointers shows that the second call hands out the same texture and does not
    // decode the file again.
    EXPECT_EQ(LoadIcon("dot"), dot);

    EXPECT_EQ(LoadIcon("no_such_icon"), nullptr);
    // The failure is remembered too: asking again gives null without a second warning, so a
    // missing icon asked for in every frame does not flood the log.
    EXPECT_EQ(LoadIcon("no_such_icon"), nullptr);
    // This path would lead to the existing dot.png, yet it is refused: a name may not step out of
    // the icons folder.
    EXPECT_EQ(LoadIcon("../icons/dot"), nullptr);
    // Three failed calls, two warnings: one for the missing name asked for twice and one for the
    // name with a path.
    EXPECT_EQ(log.Count(platform::LogLevel::Warning), 2);
    EXPECT_TRUE(log.Contains("no_such_icon"));
    // Drops the icons of the temporary folder, which is deleted when the test ends.
    ClearIconCache();
}

TEST(UiIcons, TheAppsIconsAreInTheAssets) {
    // Two steps up from the test data folder lead to the folder that holds assets, so moving the
    // test data to another depth breaks this path.
    platform::SetAssetDir(std::filesystem::path(UMBRASCAN_TEST_DATA).parent_path().parent_path() /
                          "assets");
    ClearIconCache();
    testing_support::LogCapture log;
    // Each name is a file in the icons folder without its .png, so renaming an icon has to be done
    // here as well. An icon not listed here is not checked.
    const std::vector<std::string> names = {"play",
                                            "pause",
                                            "stop",
                                            "photo",
                                            "photo_face",
                                            "video",
                                            "video_face",
                                            "gallery",
                                            "back",
                                            "scan_on",
                                            "scan_off",
                                            "watch",
                                            "watch_off",
                                            "camera_switch",
                                            "folder",
                                            "folder_up",
                                            "file",
                                            "file_image",
                                            "file_video",
                                            "ok",
                                            "cancel",
                                            "menu",
                                            "home",
                                            "options",
                                            "share",
                                            "copy",
                                            "move",
                                            "delete",
                                            "rename",
                                            "create_folder",
                                            "properties",
                                            "select",
                                            "select_all",
                                            "next",
                                            "prev",
                                            "slower",
                                            "faster",
                                            "rate",
                                            "quit",
                                            "hide_menu",
                                            "Icon_Categor_Save",
                                            "Icon_Categor_Camera",
                                            "Icon_Categor_Documents",
                                            "Icon_Categor_Downloads",
                                            "Icon_Categor_Pictures",
                                            "Icon_Categor_Movies",
                                            "Icon_Categor_Music",
                                            "Icon_Categor_Root"};
    // Keeps the pixels of each icon so far, so that every new one is compared with all before it:
    // 48 names make 1128 pairs. A file copied under a second name is caught this way.
    std::vector<std::vector<uint8_t>> seen;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        auto icon = LoadIcon(name);
        // Stops the test at the first missing icon, because the lines below use the pointer; the
        // trace above tells which name it was.
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->width(), 128);
        EXPECT_EQ(icon->height(), 128);
        // Every icon is its own drawing.
        for (const auto& other : seen) EXPECT_NE(icon->pixels(), other);
        seen.push_back(icon->pixels());
    }
    // Captured since before the first load, so a warning about an icon that did load fails the
    // test too.
    EXPECT_EQ(log.Count(platform::LogLevel::Warning), 0);
    ClearIconCache();
}

}  // namespace
