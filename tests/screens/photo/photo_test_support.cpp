/*
 * Test support for the photo viewer, driving the real viewer in a headless engine. The input
 * builders return closures that change one frame's InputState; Feed queues them and an input hook
 * plays one per frame. Launch creates the engine and loads the scene, and Start, Frames and Run
 * then keep running frames until the viewer's background work is finished. WorkerGate makes that
 * work stoppable job by job, through a static hook that TearDown clears. Folder and HandOver
 * prepare the files and static browser state, so they belong before the scene is launched.
 */
#include "screens/photo/photo_test_support.h"

#include <chrono>

#include <gtest/gtest.h>
#include <exiv2/exiv2.hpp>
#include <opencv2/imgcodecs.hpp>

#include "e2e/scenes/PhotoHandOverScene.h"
#include "platform/headless/headless_backend.h"
#include "screens/photo/PhotoViewerLayout.h"
#include "screens/photo/TLX_ImageReader.h"
#include "screens/photo/UB_ImageViewerControl.h"
#include "screens/photo/UB_PhotoVeiwer.h"
#include "tlx/FileBrowser/model/TLX_FileBrowseOption.h"
#include "tlx/FileBrowser/model/TLX_Files.h"
#include "tlx/MsgBox/TLX_MsgBox.h"

namespace photo_test {

namespace fs = std::filesystem;
using namespace platform;
using tlx::FileBrowser::TLX_FileBrowseOption;

// exiv2 0.27 hands its images over in std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
void WriteJpegWithExif(const fs::path& file, const cv::Mat& bgr, const ExifFields& fields) {
    ASSERT_TRUE(cv::imwrite(file.string(), bgr));
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(file.string());
    ASSERT_TRUE(image.get());
    image->readMetadata();
    Exiv2::ExifData& exif = image->exifData();
    // The cast selects exiv2's unsigned short value, the type EXIF uses for the orientation tag.
    exif["Exif.Image.Orientation"] = static_cast<uint16_t>(fields.orientation);
    if (!fields.dateTimeOriginal.empty())
        exif["Exif.Photo.DateTimeOriginal"] = fields.dateTimeOriginal;
    if (fields.gps) {
        Exiv2::URationalValue latitude, longitude;
        // Degrees, minutes and seconds as fractions: 52 + 31/60 + 12/3600 = 52.52 north, and the
        // longitude below comes to 13.405 east.
        latitude.read("52/1 31/1 12/1");
        longitude.read("13/1 24/1 18/1");
        exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
        exif.add(Exiv2::ExifKey("Exif.GPSInfo.GPSLatitude"), &latitude);
        exif["Exif.GPSInfo.GPSLongitudeRef"] = "E";
        exif.add(Exiv2::ExifKey("Exif.GPSInfo.GPSLongitude"), &longitude);
    }
    // Until this call the tags exist only in memory; the JPEG on disk is still as imwrite left it.
    image->writeMetadata();
}
#pragma GCC diagnostic pop

// The finger id is fixed, so successive calls describe one finger moving. Position and delta are
// independent arguments that the caller must keep consistent.
FrameInput TouchAt(float x, float y, TouchPhase phase, Vec2 delta, float deltaTime) {
    return [=](InputState& s) {
        s.touchSupported = true;
        Touch touch;
        touch.fingerId = 1;
        touch.position = {x, y};
        touch.deltaPosition = delta;
        touch.deltaTime = deltaTime;
        touch.phase = phase;
        s.touches = {touch};
    };
}

// With centreX 270, halfDistance 100 and delta 10 the fingers are at 170 and 370 and the gap grew
// by 20 in this frame.
FrameInput Pinch(float centreX, float y, float halfDistance, float delta) {
    return [=](InputState& s) {
        s.touchSupported = true;
        Touch left, right;
        left.fingerId = 1;
        right.fingerId = 2;
        left.position = {centreX - halfDistance, y};
        right.position = {centreX + halfDistance, y};
        left.deltaPosition = {-delta, 0};
        right.deltaPosition = {delta, 0};
        left.deltaTime = right.deltaTime = 1.0f / 60;
        left.phase = right.phase = TouchPhase::Moved;
        s.touches = {left, right};
    };
}

FrameInput NoTouch() {
    return [](InputState& s) {
        s.touchSupported = true;
        s.touches.clear();
    };
}

// Changes only this button, so a press lasts until another call passes down = false for it.
FrameInput MouseButton(int button, bool down, float x, float y) {
    return [=](InputState& s) {
        s.touchSupported = false;
        s.touches.clear();
        s.mouseInside = true;
        s.mousePosition = {x, y};
        s.mouseButtons[button] = down;
    };
}

FrameInput Wheel(float notches) {
    return [=](InputState& s) {
        s.touchSupported = false;
        s.touches.clear();
        s.wheel = notches;
    };
}

FrameInput BackKey(bool down) {
    return [=](InputState& s) { s.keys[static_cast<int>(Key::Escape)] = down; };
}

std::shared_ptr<WorkerGate> WorkerGate::Install() {
    auto gate = std::make_shared<WorkerGate>();
    // The hook shares ownership, so the gate outlives a test that drops its own pointer while the
    // worker is still waiting in Enter.
    UB_PhotoVeiwer::beforeWork = [gate](bool) { gate->Enter(); };
    return gate;
}

// `jobs` is a running total, not an increment: after Allow(1), Allow(2) releases just the second
// job.
void WorkerGate::Allow(int jobs) {
    std::lock_guard<std::mutex> lock(mutex_);
    allowed_ = jobs;
    changed_.notify_all();
}

// Counts the job being held too: after Allow(1), a result of 2 means the second job has arrived at
// the gate.
int WorkerGate::Entered() {
    std::lock_guard<std::mutex> lock(mutex_);
    return entered_;
}

void WorkerGate::Enter() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Keeps this job's own number for the wait, which releases the mutex so that Allow and Entered
    // can get in.
    const int job = ++entered_;
    // A limit, so that a failed test never keeps the worker.
    changed_.wait_for(lock, std::chrono::seconds(30), [&] { return allowed_ >= job; });
}

void PhotoViewerTest::SetUp() {
    AppStateTest::SetUp();
    // A static limit, set again here so that a value changed by one test does not reach the next.
    UB_ImageViewerControl::zoomMax = 2500;
}

void PhotoViewerTest::TearDown() {
    runner_.reset();
    // A test may never have launched the engine, or its launch may have failed.
    if (Engine::HasBackend())
        Engine::Destroy();
    UB_PhotoVeiwer::beforeWork = nullptr;
    AppStateTest::TearDown();
}

void PhotoViewerTest::Start(int width, int height) {
    Launch(width, height);
    // A failed ASSERT in Launch returns from Launch only; without this check Frames would run with
    // no engine.
    if (HasFatalFailure())
        return;
    Frames(3);
}

void PhotoViewerTest::Launch(int width, int height) {
    // The input of an earlier engine (touches, held keys) does not carry over.
    Input::BeginFrame(InputState{});
    Input::BeginFrame(InputState{});
    WindowConfig config;
    config.width = width;
    config.height = height;
    config.dpi = 160;
    std::string error;
    ASSERT_TRUE(Engine::Create(std::make_unique<HeadlessBackend>(), config, error)) << error;
    PhotoViewerLayout::RegisterScene(Engine::Get());
    // An empty scene under the browser's name, so that a switch to it has a target.
    Engine::Get().RegisterScene("UB_FileBrowser", [](Scene&) {});
    Engine::Get().LoadScene(PhotoViewerLayout::kScene);
}

void PhotoViewerTest::Frames(int n) {
    for (int i = 0; i < n; ++i) Engine::Get().RunFrame();
    WaitIdle();
}

// The condition is tested before each frame, so none runs if it already holds. The time limit is
// checked between frames and cannot interrupt a slow one.
bool PhotoViewerTest::FramesUntil(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        Engine::Get().RunFrame();
    }
    return true;
}

void PhotoViewerTest::WaitIdle() {
    Scene* scene = Engine::Get().ActiveScene();
    if (!scene || !scene->FindComponent<UB_PhotoVeiwer>())
        return;
    // A frame more: the texture is filled in the frame after the reading is back.
    ASSERT_TRUE(FramesUntil([] {
        // Looked up afresh on each check, since a frame may change the scene; a viewer that has
        // gone counts as idle. A pending texture update holds the wait only while the current
        // viewer is open.
        const UB_PhotoVeiwer* viewer = UB_PhotoVeiwer::me1;
        return !viewer ||
               (!viewer->busy() && (!viewer->isNeadUpdateTexture || !viewer->curVeiwer->isOpen()));
    }));
}

std::string PhotoViewerTest::Run(const std::string& text) {
    std::string failure = testing_support::RunScript(text, runner_);
    WaitIdle();
    return failure;
}

void PhotoViewerTest::Feed(const std::vector<FrameInput>& inputs) {
    Engine& engine = Engine::Get();
    engine.ClearInputHooks();
    // A member rather than a local, because the hook stays installed after Feed returns. Once the
    // queue is empty the hook leaves the state alone.
    inputs_.assign(inputs.begin(), inputs.end());
    engine.AddInputHook([this](InputState& state) {
        if (inputs_.empty())
            return;
        inputs_.front()(state);
        inputs_.pop_front();
    });
    while (!inputs_.empty() && !engine.quitting()) engine.RunFrame();
}

UB_PhotoVeiwer& PhotoViewerTest::Viewer() {
    auto* viewer = Engine::Get().ActiveScene()->FindComponent<UB_PhotoVeiwer>();
    // EXPECT, because gtest's ASSERT macros need a function returning void.
    EXPECT_NE(viewer, nullptr);
    return *viewer;
}

tlx::MsgBox::TLX_MsgBox& PhotoViewerTest::Box() {
    auto* box = Engine::Get().ActiveScene()->FindComponent<tlx::MsgBox::TLX_MsgBox>();
    EXPECT_NE(box, nullptr);
    return *box;
}

OrthoCamera2D& PhotoViewerTest::Camera() {
    return Engine::Get().ActiveScene()->camera();
}

// copy_file throws if the target exists, so the new names must differ across all calls within one
// test.
fs::path PhotoViewerTest::Folder(const std::vector<std::pair<std::string, std::string>>& pictures) {
    const fs::path folder = temp_ / "pictures";
    fs::create_directories(folder);
    for (const auto& [source, name] : pictures)
        fs::copy_file(testing_support::TestData(source), folder / name);
    return folder;
}

void PhotoViewerTest::HandOver(const fs::path& file) {
    TLX_FileBrowseOption::curFiles = demo::PhotoListing(file);
    // The index refers to the listing assigned just above, so that assignment has to come first.
    TLX_FileBrowseOption::iSelectFile = TLX_FileBrowseOption::curFiles->getIndex(file.string());
    TLX_FileBrowseOption::playFileName = file.string();
    ASSERT_GE(TLX_FileBrowseOption::iSelectFile, 0);
}

}  // namespace photo_test
