// The photo viewer's gestures, played into the headless engine frame by
// frame: touch pan by finger speed, swipe paging at the picture's edges,
// pinch and wheel zoom within their bounds, secondary-button pan, the
// paging, zoom and fit keys, and the back key once per press.
#include "screens/photo/UB_ImageViewerControl.h"

#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "screens/photo/PhotoViewerLayout.h"
#include "screens/photo/UB_PhotoVeiwer.h"
#include "screens/photo/photo_test_support.h"
#include "settings/UB_Options.h"
#include "tlx/FileBrowser/model/TLX_FileBrowseOption.h"
#include "tlx/FileBrowser/model/TLX_Files.h"

namespace fs = std::filesystem;
using namespace platform;
using photo_test::FrameInput;
using photo_test::TouchAt;
using tlx::FileBrowser::TLX_FileBrowseOption;

namespace {

class ImageViewerControlTest : public photo_test::PhotoViewerTest {
  protected:
    // Three wide pictures (600 x 400) in one folder, "b.png" open, portrait screen:
    // the fitted picture spans the screen's width exactly (half-height 533.3).
    void StartInFolder() {
        folder_ =
            Folder({{"coffee.png", "a.png"}, {"coffee.png", "b.png"}, {"coffee.png", "c.png"}});
        HandOver(folder_ / "b.png");
        Start();
        start_ = Viewer().iSelectFile;
    }
    // A finger dragging `dx`, `dy` pixels a frame at 60 frames a second.
    FrameInput Drag(float dx, float dy) {
        return TouchAt(270, 480, TouchPhase::Moved, {dx, dy}, 1.0f / 60);
    }
    // Drags until the viewer pages (at most `limit` frames); the frames it took,
    // or -1 when it did not page.
    int DragUntilPaged(float dx, int limit = 200) {
        for (int i = 1; i <= limit; ++i) {
            Feed({Drag(dx, 0)});
            if (Viewer().iSelectFile != start_)
                return i;
        }
        return -1;
    }

    fs::path folder_;
    int start_ = -1;
};

}  // namespace

TEST_F(ImageViewerControlTest, OneFingerPansByItsSpeed) {
    StartInFolder();
    // 10 pixels in 1/60 s is 600 pixels a second: the camera moves 24 units
    // the other way, so the picture follows the finger.
    Feed({Drag(10, 0)});
    EXPECT_FLOAT_EQ(Camera().position.x, -24);
    Feed({Drag(0, -5)});
    EXPECT_FLOAT_EQ(Camera().position.y, 12);
    // A touch that only began or stays still does not pan; nor does one
    // that reports no time since its last change.
    Feed({TouchAt(270, 480, TouchPhase::Began), TouchAt(270, 480, TouchPhase::Stationary),
          TouchAt(270, 480, TouchPhase::Moved, {10, 0}, 0)});
    EXPECT_FLOAT_EQ(Camera().position.x, -24);
    EXPECT_FLOAT_EQ(Camera().position.y, 12);
}

TEST_F(ImageViewerControlTest, DraggingRightPastTheMiddlePagesBackAndLeftPagesOn) {
    StartInFolder();
    auto files = TLX_FileBrowseOption::curFiles;
    // The left edge (world x -300) passes the middle once the camera is left of
    // -300: 13 frames of 24 units; the 14th movement pages instead of panning.
    EXPECT_EQ(DragUntilPaged(10), 14);
    Feed({photo_test::NoTouch()});
    WaitIdle();
    int prev = -1;
    files->getPrevItem(start_, false, prev);
    EXPECT_EQ(Viewer().iSelectFile, prev);
    // The new picture is fitted: the camera is back at its start.
    EXPECT_FLOAT_EQ(Camera().position.x, 0);

    start_ = Viewer().iSelectFile;
    EXPECT_EQ(DragUntilPaged(-10), 14);
    int next = -1;
    files->getNextItem(start_, false, next);
    EXPECT_EQ(Viewer().iSelectFile, next);
}

TEST_F(ImageViewerControlTest, VerticalDragsNeverPage) {
    StartInFolder();
    std::vector<FrameInput> drags(60, Drag(0, 10));
    Feed(drags);
    EXPECT_EQ(Viewer().iSelectFile, start_);
    EXPECT_FLOAT_EQ(Camera().position.y, -24.0f * 60);
    EXPECT_FLOAT_EQ(Camera().position.x, 0);
}

TEST_F(ImageViewerControlTest, SwipePagingWorksWithThePagingButtonsHidden) {
    UB_Options::init();
    UB_Options::isShowNextPrevButtonInImageViewer = false;
    StartInFolder();
    EXPECT_FALSE(Viewer().Panel_MenuBot->active());
    EXPECT_GT(DragUntilPaged(-10), 1);
}

TEST_F(ImageViewerControlTest, PinchZoomsBetweenZoomMinAndTheFittedView) {
    StartInFolder();
    const float fitted = Camera().orthographicSize;
    // Fingers 200 apart moving 10 apart each: 20 pixels nearer per frame.
    Feed({photo_test::Pinch(270, 480, 100, 10)});
    EXPECT_FLOAT_EQ(Camera().orthographicSize, fitted - 20);
    Feed(std::vector<FrameInput>(40, photo_test::Pinch(270, 480, 100, 10)));
    EXPECT_FLOAT_EQ(Camera().orthographicSize, 200);
    Feed(std::vector<FrameInput>(40, photo_test::Pinch(270, 480, 100, -10)));
    EXPECT_FLOAT_EQ(Camera().orthographicSize, fitted);
    // A pinch does not pan.
    EXPECT_FLOAT_EQ(Camera().position.x, 0);
}

TEST_F(ImageViewerControlTest, TheWheelZoomsInAwayFromTheUserAboutThePointUnderThePointer) {
    StartInFolder();
    const float fitted = Camera().orthographicSize;
    const auto wheelAt = [](float notches, float x, float y) -> FrameInput {
        return [=](InputState& s) {
            s.touchSupported = false;
            s.touches.clear();
            s.mouseInside = true;
            s.mousePosition = {x, y};
            s.wheel = notches;
        };
    };
    struct Case {
        float notches;  // positive: away from the user
        float x, y;     // the pointer, y up
    };
    for (const Case& c : {Case{1, 100, 700}, Case{2, 400, 300}, Case{-1, 270, 480}}) {
        SCOPED_TRACE(std::to_string(c.notches) + " at " + std::to_string(c.x));
        const Vec2 under = Camera().ScreenToWorldPoint({c.x, c.y}, 540, 960);
        const float size = Camera().orthographicSize;
        Feed({wheelAt(c.notches, c.x, c.y)});
        // Each notch shows the picture 12 % larger (away) or smaller (towards).
        EXPECT_NEAR(size / Camera().orthographicSize, std::pow(1.12f, c.notches), 1e-4);
        const Vec2 still = Camera().ScreenToWorldPoint({c.x, c.y}, 540, 960);
        EXPECT_NEAR(still.x, under.x, 0.01);
        EXPECT_NEAR(still.y, under.y, 0.01);
    }
    // Within the bounds both ways; a touch device ignores the wheel.
    Feed({photo_test::Wheel(1000)});
    EXPECT_FLOAT_EQ(Camera().orthographicSize, 200);
    Feed({photo_test::Wheel(-1000)});
    EXPECT_FLOAT_EQ(Camera().orthographicSize, fitted);
    Feed({[](InputState& s) {
        s.touchSupported = true;
        s.touches.clear();
        s.wheel = 1000;
    }});
    EXPECT_FLOAT_EQ(Camera().orthographicSize, fitted);
}

TEST_F(ImageViewerControlTest, KeysPageZoomAndFit) {
    StartInFolder();
    const float fitted = Camera().orthographicSize;
    const auto key = [](Key k, bool down) -> FrameInput {
        return [=](InputState& s) { s.keys[static_cast<int>(k)] = down; };
    };
    auto files = TLX_FileBrowseOption::curFiles;
    struct Case {
        Key key;
        int page;     // files paged on (-1 back)
        float ratio;  // fitted half-height over the one after the key
    };
    const Case cases[] = {{Key::Plus, 0, 1.12f},  {Key::Plus, 0, 1.12f * 1.12f},
                          {Key::Minus, 0, 1.12f}, {Key::Zero, 0, 1},
                          {Key::Right, 1, 1},     {Key::Left, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key));
        if (c.key == Key::Zero)
            Camera().position = {40, -30};
        Feed({key(c.key, true), key(c.key, false)});
        Frames(2);
        EXPECT_EQ(Viewer().iSelectFile, start_ + c.page);
        EXPECT_NEAR(fitted / Camera().orthographicSize, c.ratio, 1e-4);
        // Zooming keys hold the screen's centre; the fit centres the picture.
        EXPECT_FLOAT_EQ(Camera().position.x, 0);
        EXPECT_FLOAT_EQ(Camera().position.y, 0);
    }
}

TEST_F(ImageViewerControlTest, APictureFittedBelowZoomMinCannotBeZoomed) {
    // 100 x 60 on a portrait screen: fitted half-height 88.9, below 200.
    const fs::path tiny = temp_ / "tiny.png";
    cv::Mat small(60, 100, CV_8UC3, cv::Scalar(20, 40, 60));
    ASSERT_TRUE(cv::imwrite(tiny.string(), small));
    TLX_FileBrowseOption::playFileName = tiny.string();
    Start();
    const float fitted = Camera().orthographicSize;
    EXPECT_FLOAT_EQ(fitted, 100.0f * 960 / 540 / 2);
    for (float notches : {-100.0f, 100.0f}) {
        Feed({photo_test::Wheel(notches)});
        EXPECT_FLOAT_EQ(Camera().orthographicSize, fitted);
    }
}

TEST_F(ImageViewerControlTest, TheSecondaryButtonHeldPansWithTheMouse) {
    StartInFolder();
    using photo_test::MouseButton;
    // Held from (270, 480), moved 20 right and 10 up: the camera goes the other way.
    Feed({MouseButton(1, true, 270, 480), MouseButton(1, true, 290, 490)});
    EXPECT_FLOAT_EQ(Camera().position.x, -20);
    EXPECT_FLOAT_EQ(Camera().position.y, -10);
    EXPECT_TRUE(UB_ImageViewerControl::me1->isMouseLock);
    // Released: moving the mouse does nothing; the primary button never pans.
    Feed({MouseButton(1, false, 290, 490), MouseButton(1, false, 330, 490),
          MouseButton(0, true, 330, 490), MouseButton(0, true, 400, 490),
          MouseButton(0, false, 400, 490)});
    EXPECT_FALSE(UB_ImageViewerControl::me1->isMouseLock);
    EXPECT_FLOAT_EQ(Camera().position.x, -20);
}

TEST_F(ImageViewerControlTest, TheBackKeyLeavesOncePerPressEvenWithTheMenuHidden) {
    StartInFolder();
    // An unknown return screen: every attempt to leave logs an error and stays.
    UB_Options::returnSceene = "NoSuchScreen";
    Viewer().OnHidenCanvasButton();
    testing_support::LogCapture log;
    Feed({photo_test::BackKey(true), photo_test::BackKey(true), photo_test::BackKey(true),
          photo_test::BackKey(false)});
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    Feed({photo_test::BackKey(true), photo_test::BackKey(false)});
    EXPECT_EQ(log.Count(LogLevel::Error), 2);

    UB_Options::returnSceene = "UB_FileBrowser";
    Feed({photo_test::BackKey(true), photo_test::BackKey(false)});
    EXPECT_EQ(SceneManager::ActiveSceneName(), "UB_FileBrowser");
}

TEST_F(ImageViewerControlTest, ABackKeyHeldWhenTheScreenStartsIsIgnoredUntilPressedAgain) {
    StartInFolder();
    UB_Options::returnSceene = "UB_FileBrowser";
    // The key goes down on another screen, which opens the viewer; it is still held.
    Engine::Get().LoadScene("UB_FileBrowser");
    Feed({photo_test::BackKey(true)});
    Engine::Get().LoadScene(PhotoViewerLayout::kScene);
    Feed({photo_test::BackKey(true), photo_test::BackKey(true), photo_test::BackKey(true)});
    EXPECT_EQ(SceneManager::ActiveSceneName(), PhotoViewerLayout::kScene);
    Feed({photo_test::BackKey(false), photo_test::BackKey(true), photo_test::BackKey(false)});
    EXPECT_EQ(SceneManager::ActiveSceneName(), "UB_FileBrowser");
}
