// Files that other programs send to the app, driven headless: the main menu
// and the camera screen hand a received picture or video to its viewer with
// the listing of its folder, once, on start, on gaining the focus and on
// resuming; the viewers are stand-ins here that note what they were given.
#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "platform/camera/camera_devices.h"
#include "platform/engine/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/native/java_bridge.h"
#include "platform/native/native_activity.h"
#include "platform/native/pending_file.h"
#include "platform/runner/app_runner.h"
#include "screens/camera/WebCamLayout.h"
#include "screens/photo/PhotoViewerLayout.h"
#include "screens/photo/UB_PhotoVeiwer.h"
#include "screens/video/UB_VideoPlayer.h"
#include "screens/video/UB_VideoPlayerCV.h"
#include "screens/video/VideoPlayerLayout.h"
#include "settings/UB_Options.h"
#include "shell/UB_Activity.h"
#include "shell/UB_MainMenuScene.h"
#include "shell/UB_MainMenuUI.h"
#include "support/ScopedEnv.h"
#include "support/TestSupport.h"
#include "tlx/FileBrowser/model/TLX_FileBrowseOption.h"
#include "tlx/FileBrowser/model/TLX_Files.h"
#include "tlx/FileBrowser/model/TLX_FilesType.h"
#include "tlx/MsgBox/TLX_MsgBox.h"

using namespace platform;
using testing_support::LogCapture;
using testing_support::TestData;
using tlx::FileBrowser::TLX_FileBrowseOption;
namespace fs = std::filesystem;

namespace {

// What a viewer found in the hand-over record when it started.
struct Visit {
    std::string scene;
    std::string file;
    // Starts at -2 because the hand-over itself uses -1 for a file that is not in the listing, so
    // an index that was never set can be told apart.
    int index = -2;
    std::vector<std::string> listing;
    std::string typeName;
    std::string returnScene;
};

// The engine creates the viewers, which have no link to the fixture, so they write to one shared
// list. It outlives scenes and tests, and SetUp has to clear it.
std::vector<Visit>& Visits() {
    static std::vector<Visit> visits;
    return visits;
}

// A viewer screen as far as the hand-over goes: notes what it was given and
// goes back the way the viewers do.
class StandInViewer : public Component {
  public:
    // Copies the record at once, because a later hand-over overwrites the same static fields.
    void Start() override {
        Visit visit;
        visit.scene = SceneManager::ActiveSceneName();
        visit.file = TLX_FileBrowseOption::playFileName;
        visit.index = TLX_FileBrowseOption::iSelectFile;
        // Both the listing and its type can be null; the visit then keeps an empty listing or an
        // empty type name.
        if (const auto& files = TLX_FileBrowseOption::curFiles) {
            for (const auto& entry : files->FileList) visit.listing.push_back(entry->FileName);
            visit.typeName = files->type ? files->type->name : "";
        }
        visit.returnScene = UB_Options::returnSceene;
        Visits().push_back(visit);
    }
    // Static, so a test can go back without finding the component first. With no scene to return
    // to, the app quits.
    static void Back() {
        if (UB_Options::returnSceene.empty())
            Application::Quit();
        else
            SceneManager::LoadScene(UB_Options::returnSceene);
    }
};

void BuildStandInViewer(Scene& scene) {
    scene.AddComponent<StandInViewer>();
    // Lets a viewer take in files too; the tests that send a second file while a viewer shows
    // depend on it.
    scene.AddComponent<UB_Activity>();
}

// Gives each test a folder of known files and an engine whose focus the test controls. The pending
// file, the bridge state, the camera file and the video option are global, so TearDown puts them
// back for the next test.
class ReceivedFiles : public testing_support::AppStateTest {
  protected:
    void SetUp() override {
        AppStateTest::SetUp();
        UB_MainMenuUI::ResetPanels();
        Visits().clear();
        // Links are resolved first, so that the path strings compared later have a single
        // spelling.
        folder_ = fs::canonical(temp_.path()) / "pictures";
        // A subfolder belongs in the listings below, while notes.txt must stay out of them.
        fs::create_directories(folder_ / "older");
        for (const char* name : {"astronaut.png", "chelsea.png", "coffee.png",
                                 "astronaut_320x240.avi", "astronaut_320x240.mp4"})
            fs::copy_file(TestData(name), folder_ / name);
        testing_support::WriteFile(folder_ / "notes.txt", "not a picture");
    }
    void TearDown() override {
        // The scenes and the input hook use this fixture and the globals below, so the engine goes
        // before any of them is reset.
        if (Engine::HasBackend())
            Engine::Destroy();
        native::ClearPendingMediaPath();
        native::SetBridgeReachable(true);
        SetCameraFile({});
        SetVideoScreenOption("");
        ClearCameraAccessForTests();
        UB_MainMenuUI::ResetPanels();
        AppStateTest::TearDown();
    }

    void Open(const std::string& scene = kMainMenuSceneName, bool realViewers = false) {
        WindowConfig config;
        config.width = 540;
        config.height = 960;
        config.dpi = 160;
        std::string error;
        ASSERT_TRUE(Engine::Create(std::make_unique<HeadlessBackend>(), config, error)) << error;
        Engine& engine = Engine::Get();
        engine.RegisterScene(kMainMenuSceneName, BuildMainMenuScene);
        WebCamLayout::RegisterScene(engine);
        engine.RegisterScene("UB_FileBrowser", [](Scene&) {});
        if (realViewers) {
            PhotoViewerLayout::RegisterScene(engine);
            VideoPlayerLayout::RegisterScene(engine);
        } else {
            engine.RegisterScene("UB_ImageViewer", BuildStandInViewer);
            engine.RegisterScene("UB_VideoPlayer", BuildStandInViewer);
        }
        // Overrides the focus state on every frame with focused_. Setting that to false and
        // running a frame is how a test sends the app to the background.
        engine.AddInputHook([this](InputState& state) { state.focused = focused_; });
        engine.LoadScene(scene);
        Frames(3);
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::Get().RunFrame();
    }
    // The activity gets `path` and the window comes to the front, as the
    // desktop activity does when a second `umbrascan FILE` hands it over.
    static void Receive(const fs::path& path) {
        // The path has to be in place before the focus event, because that event is what makes the
        // scene look for it. The frames then allow the scene change and the viewer's start.
        native::SetPendingMediaPath(path.string());
        Engine::Get().SendFocusEvent(true);
        Frames(2);
    }
    // Compares whole lines, so a longer message that merely contains the text is not counted.
    static int Count(const LogCapture& log, const std::string& text) {
        int n = 0;
        for (const auto& line : log.lines()) n += line.text == text;
        return n;
    }

    fs::path folder_;
    bool focused_ = true;
};

// Positions matter here: older is 0, coffee.png 1, chelsea.png 2 and astronaut.png 3, and the
// tests check the selected index against them. The videos and the text file are left out.
const std::vector<std::string> kPictures = {"older", "coffee.png", "chelsea.png", "astronaut.png"};

}  // namespace

TEST_F(ReceivedFiles, APictureSentWhileTheMenuShowsOpensThePhotoViewerAndBackReturnsToTheMenu) {
    Open();
    // Begins after Open, so messages from the menu's own start are not captured.
    LogCapture log;
    const fs::path picture = folder_ / "chelsea.png";
    Receive(picture);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "UB_ImageViewer");
    EXPECT_TRUE(log.Contains("OnApplicationFocus=True"));
    EXPECT_TRUE(log.Contains("isReciveActivity"));
    EXPECT_EQ(Count(log, "Umbrascan receive URI: '" + picture.string() + "'"), 1);
    // Forgetting the path is what keeps later focus events, and the return to the menu, from
    // opening the file again.
    EXPECT_EQ(native::PendingMediaPath(), "") << "the activity forgot it";

    ASSERT_EQ(Visits().size(), 1u);
    const Visit& visit = Visits()[0];
    EXPECT_EQ(visit.file, picture.string());
    EXPECT_EQ(visit.typeName, "photo");
    EXPECT_EQ(visit.listing, kPictures) << "its folder's pictures, the folder first";
    ASSERT_EQ(visit.index, 2);
    EXPECT_EQ(visit.returnScene, "UB_MainMenu");
    EXPECT_EQ(TLX_FileBrowseOption::returnPath, "");

    // The viewer pages through the other pictures of the folder and back to it.
    const auto& files = *TLX_FileBrowseOption::curFiles;
    std::vector<std::string> paged;
    int at = visit.index;
    for (int step = 0; step < 3; ++step) {
        // The last argument receives the new position, which feeds the next step. From 2 it goes
        // to 3 (astronaut.png), then wraps past the folder at 0 to 1 (coffee.png), then to 2
        // (chelsea.png).
        auto next = files.getNextItem(at, false, at);
        ASSERT_NE(next, nullptr);
        paged.push_back(next->FileName);
    }
    EXPECT_EQ(paged, (std::vector<std::string>{"astronaut.png", "coffee.png", "chelsea.png"}));

    StandInViewer::Back();
    Frames(1);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "UB_MainMenu");
    // The menu starts anew here and checks for a file again, but finds none pending.
    EXPECT_EQ(Visits().size(), 1u) << "coming back opens nothing again";
}

TEST_F(ReceivedFiles, AVideoOpensTheVideoScreenWithTheVideosOfItsFolder) {
    Open();
    Receive(folder_ / "astronaut_320x240.avi");
    EXPECT_EQ(SceneManager::ActiveSceneName(), "UB_VideoPlayer");
    ASSERT_EQ(Visits().size(), 1u);
    EXPECT_EQ(Visits()[0].typeName, "video");
    EXPECT_EQ(Visits()[0].listing, (std::vector<std::string>{"older", "astronaut_320x240.mp4",
                                                             "astronaut_320x240.avi"}));
    // Position 0 is the folder and 1 the mp4, which leaves 2 for the avi that was sent.
    EXPECT_EQ(Visits()[0].index, 2);
    EXPECT_EQ(Visits()[0].returnScene, "UB_MainMenu");
}

TEST_F(ReceivedFiles, GainingTheFocusTwiceAfterOneFileOpensItOnce) {
    Open();
    LogCapture log;
    Receive(folder_ / "coffee.png");
    Engine::Get().SendFocusEvent(true);
    Frames(2);
    Engine::Get().SendFocusEvent(true);
    Frames(2);
    EXPECT_EQ(Visits().size(), 1u);
    // One line comes from the focus event in Receive, one from the viewer's start and two from the
    // events sent here, 4 in all. The line marks each check, whereas the URI line below appears
    // only when a file was found.
    EXPECT_EQ(Count(log, "isReciveActivity"), 4) << "the viewer's start and each focus event";
    EXPECT_EQ(Count(log, "Umbrascan receive URI: '" + (folder_ / "coffee.png").string() + "'"), 1);
}

TEST_F(ReceivedFiles, AFileWaitingAtStartOpensWhenTheMenuStarts) {
    // Set before the engine exists, so the menu's start has to find it; no focus event is sent in
    // this test.
    native::SetPendingMediaPath((folder_ / "astronaut.png").string());
    Open();
    EXPECT_TRUE(UB_Options::isInit) << "the options are loaded first";
    EXPECT_EQ(SceneManager::ActiveSceneName(), "UB_ImageViewer");
    ASSERT_EQ(Visits().size(), 1u);
    EXPECT_EQ(Visits()[0].index, 3);
    EXPECT_EQ(Visits()[0].returnScene, "UB_MainMenu");
}

TEST_F(ReceivedFiles, AFileThatArrivesInTheBackgroundOpensOnceWhenTheAppComesBack) {
    Open();
    LogCapture log;
    // The hook reports the lost focus on the next frame. The path is set only after that, so it
    // arrives while the app is away.
    focused_ = false;
    Frames(1);
    native::SetPendingMediaPath((folder_ / "chelsea.png").string());
    Frames(2);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "UB_MainMenu") << "nothing while away";
    focused_ = true;
    // Focus and resume both come back here and both look for a file. The first to find it clears
    // it, so there is one visit and not two.
    Frames(2);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "UB_ImageViewer");
    EXPECT_EQ(Visits().size(), 1u);
    for (const char* line : {"OnApplicationFocus=False", "OnApplicationPause=True",
                             "OnApplicationFocus=True", "OnApplicationPause=False"})
        EXPECT_EQ(Count(log, line), 1) << line;
}

TEST_F(ReceivedFiles, AnUnreachableActivityClassLogsTheErrorAndHandsNothingOver) {
    Open();
    // Makes the activity class impossible to reach, so the check fails before the path can be read
    // and the path stays pending.
    native::SetBridgeReachable(false);
    LogCapture log;
    Receive(folder_ / "chelsea.png");
    EXPECT_TRUE(log.Contains("Not create class:com.tlxsoft.umbrascan.UmbraMainActivity"));
    EXPECT_EQ(SceneManager::ActiveSceneName(), "UB_MainMenu");
    EXPECT_TRUE(Visits().empty());
    EXPECT_EQ(TLX_FileBrowseOption::playFileName, "");
    EXPECT_EQ(native::PendingMediaPath(), (folder_ / "chelsea.png").string());

    UB_Activity::clearMediaUri();
    // This message has a space after the colon and the one above has none. The two texts cannot
    // match each other, so each call is shown to log its own error.
    EXPECT_TRUE(log.Contains("Not create class: com.tlxsoft.umbrascan.UmbraMainActivity"));

    // The activity still keeps the file: once reachable, the next focus opens it.
    native::SetBridgeReachable(true);
    Engine::Get().SendFocusEvent(true);
    Frames(2);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "UB_ImageViewer");
}

TEST_F(ReceivedFiles, AFileReceivedInAViewerKeepsTheViewersWayBack) {
    Open();
    Receive(folder_ / "chelsea.png");
    ASSERT_EQ(SceneManager::ActiveSceneName(), "UB_ImageViewer");
    Receive(folder_ / "coffee.png");
    Receive(folder_ / "astronaut_320x240.mp4");
    ASSERT_EQ(Visits().size(), 3u);
    EXPECT_EQ(Visits()[1].scene, "UB_ImageViewer");
    EXPECT_EQ(Visits()[1].file, (folder_ / "coffee.png").string());
    EXPECT_EQ(Visits()[2].scene, "UB_VideoPlayer");
    // A hand-over made from a viewer leaves the return scene as it was. If it stored the viewer's
    // own name, going back would land in a viewer instead of the menu.
    for (const Visit& visit : Visits()) EXPECT_EQ(visit.returnScene, "UB_MainMenu") << visit.file;
    StandInViewer::Back();
    Frames(1);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "UB_MainMenu");
}

TEST_F(ReceivedFiles, AVideoSentWhileThePhotoViewerShowsASentPictureIsPlayed) {
    // Both variants of the video screen have to take over from the real photo viewer. The option
    // is set before Open, ahead of the video scene being built.
    for (const char* variant : {"", "capture"}) {
        SCOPED_TRACE(std::string("video screen variant '") + variant + "'");
        SetVideoScreenOption(variant);
        Open(kMainMenuSceneName, true);
        Receive(folder_ / "chelsea.png");
        ASSERT_EQ(SceneManager::ActiveSceneName(), "UB_ImageViewer");
        LogCapture log;
        const fs::path video = folder_ / "astronaut_320x240.avi";
        Receive(video);
        ASSERT_EQ(SceneManager::ActiveSceneName(), "UB_VideoPlayer");
        Scene* scene = Engine::Get().ActiveScene();
        std::string playing;
        // The scene may carry either class, so both are asked. If neither is there, playing stays
        // empty and the comparison below fails.
        if (auto* screen = scene->FindComponent<UB_VideoPlayer>())
            playing = screen->couple_avi_filepath;
        if (auto* screen = scene->FindComponent<UB_VideoPlayerCV>())
            playing = screen->couple_avi_filepath;
        EXPECT_EQ(playing, video.string());
        EXPECT_FALSE(log.Contains("Error open file:"));
        auto* box = scene->FindComponent<tlx::MsgBox::TLX_MsgBox>();
        ASSERT_NE(box, nullptr);
        // The box belongs to the scene even when there is nothing to report, so its status is
        // checked and not its presence. Its text is printed if an error did come up.
        EXPECT_NE(box->Status, tlx::MsgBox::TLX_MsgStatus::Show) << box->msgText;

        // And the other way round: a picture sent while the video plays shows.
        Receive(folder_ / "coffee.png");
        ASSERT_EQ(SceneManager::ActiveSceneName(), "UB_ImageViewer");
        auto* viewer = Engine::Get().ActiveScene()->FindComponent<UB_PhotoVeiwer>();
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(viewer->curFilePath, (folder_ / "coffee.png").string());
        // Open creates a new engine for the next variant, so this one has to go first.
        Engine::Destroy();
    }
}

TEST_F(ReceivedFiles, AFileInAFolderThatCannotBeListedStillReachesTheViewer) {
    Open();
    Receive("/nowhere/at/all/shot.png");
    ASSERT_EQ(Visits().size(), 1u);
    EXPECT_EQ(Visits()[0].file, "/nowhere/at/all/shot.png");
    EXPECT_TRUE(Visits()[0].listing.empty());
    // -1 was written by the hand-over, since an untouched visit would hold -2. The file is opened
    // although its folder gives no listing to page through.
    EXPECT_EQ(Visits()[0].index, -1);
}

TEST_F(ReceivedFiles, TheCameraScreenHandsOverAndTheViewerReturnsToIt) {
    // Supplies a picture in place of a camera, and has to be set before the camera scene opens.
    SetCameraFile(TestData("astronaut.png"));
    Open("UB_WebCam");
    ASSERT_EQ(SceneManager::ActiveSceneName(), "UB_WebCam");
    Receive(folder_ / "astronaut_320x240.avi");
    EXPECT_EQ(SceneManager::ActiveSceneName(), "UB_VideoPlayer");
    ASSERT_EQ(Visits().size(), 1u);
    EXPECT_EQ(Visits()[0].returnScene, "UB_WebCam");
}

TEST_F(ReceivedFiles, AFileHandedOverTheSocketOpensInTheRunningApp) {
    testing_support::ScopedEnv env;
    // Set before the socket path is worked out, so that the socket lies in the test's own folder
    // and an app already running for the user is not contacted.
    env.Set("XDG_RUNTIME_DIR", temp_.path().string());
    Open();
    native::ActivityServer server;
    std::string error;
    const fs::path socket = native::ActivitySocketPath();
    ASSERT_EQ(server.Listen(socket, error), native::ActivityServer::Start::Listening) << error;
    // Returns at once when no sender is waiting, which is what allows the polling loop below.
    EXPECT_FALSE(ReceiveHandedOverFile(server, Engine::Get())) << "nothing yet";

    // The sender waits for the window's answer, so it runs beside the window.
    native::HandOver handed = native::HandOver::Failed;
    std::string sendError;
    // The thread writes handed and sendError by reference, so they must not be read until it has
    // been joined.
    std::thread sender([&] {
        handed = native::HandOverToRunningInstance(socket, (folder_ / "chelsea.png").string(),
                                                   sendError);
    });
    bool received = false;
    // Gives up after ten seconds, so a sender that never connects fails the test instead of
    // hanging the loop. The engine stays on this thread, and only the sending runs on the other.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!received && std::chrono::steady_clock::now() < limit)
        received = ReceiveHandedOverFile(server, Engine::Get());
    // No assertion that could leave the test stands between the thread's start and this join.
    // Leaving earlier would destroy a joinable thread, which ends the whole program.
    sender.join();
    EXPECT_TRUE(received);
    EXPECT_EQ(handed, native::HandOver::Done) << sendError;
    Frames(2);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "UB_ImageViewer");
    ASSERT_EQ(Visits().size(), 1u);
    EXPECT_EQ(Visits()[0].index, 2);
}
