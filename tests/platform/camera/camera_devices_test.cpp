// The camera devices: a node's description, open errors and their codes, the
// permission that follows the devices, and the --camera option.
#include "platform/camera/camera_devices.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "app/cli/WindowOptions.h"
#include "platform/camera/capture_device.h"
#include "platform/runner/app_runner.h"
#include "platform/services/permissions.h"
#include "settings/UB_Options.h"
#include "support/TestSupport.h"

using namespace platform;
using testing_support::LogCapture;
using testing_support::TempDir;
using testing_support::TestData;

namespace {

// A node that cannot be asked still gets an entry: its name falls back to the last part of the
// path ("video7") and its list of sizes stays empty, with no exception and no dropped choice.
TEST(CameraDevices, ANodeThatDoesNotAnswerHasItsFileNameAndNoSizes) {
    TempDir dir;
    const auto file = dir.path() / "video7";
    testing_support::WriteFile(file, "not a camera");
    // The first path is a plain file and the second was not created, so both kinds of failure must
    // end in the same fallback.
    for (const auto& node : {file, dir.path() / "video9"}) {
        SCOPED_TRACE(node.string());
        EXPECT_EQ(CameraDeviceName(node), node.filename().string());
        EXPECT_TRUE(CameraFrameSizes(node).empty());
        const CameraChoice choice = DescribeV4l2Device(node);
        EXPECT_EQ(choice.node, node);
        EXPECT_EQ(choice.name, node.filename().string());
    }
}

// EBUSY stands for errors without a code of their own, which map to UNKNOWN. Three errno values
// mean a missing device and two a refused one.
TEST(CameraDevices, OpenErrorsMapToTheirCodes) {
    const std::vector<std::pair<int, CameraErrorCode>> cases = {
        {ENOENT, CameraErrorCode::CAMERA_DEVICE_NOT_EXIST},
        {ENODEV, CameraErrorCode::CAMERA_DEVICE_NOT_EXIST},
        {ENXIO, CameraErrorCode::CAMERA_DEVICE_NOT_EXIST},
        {EACCES, CameraErrorCode::CAMERA_PERMISSION_DENIED},
        {EPERM, CameraErrorCode::CAMERA_PERMISSION_DENIED},
        {EBUSY, CameraErrorCode::UNKNOWN},
    };
    for (const auto& [err, code] : cases) EXPECT_EQ(CameraErrorForErrno(err), code) << err;
}

TEST(CameraDevices, V4l2OpenerTellsMissingNodesFromOtherFailures) {
    TempDir temp;
    testing_support::WriteFile(temp / "video0", "a plain file, not a camera");
    // Starts from a code neither call expects, so an opener that returns nullptr without setting
    // the error fails the check below.
    CameraErrorCode error = CameraErrorCode::TIMEOUT;
    EXPECT_EQ(OpenV4l2Device({temp / "video5", 320, 240, 30}, error), nullptr);
    EXPECT_EQ(error, CameraErrorCode::CAMERA_DEVICE_NOT_EXIST);
    // The file exists but is no camera. The error still holds CAMERA_DEVICE_NOT_EXIST from the
    // call above, so UNKNOWN must be written afresh.
    EXPECT_EQ(OpenV4l2Device({temp / "video0", 320, 240, 30}, error), nullptr);
    EXPECT_EQ(error, CameraErrorCode::UNKNOWN);
    // Plain files named like nodes are not cameras.
    SetCameraDeviceDir(temp.path());
    EXPECT_TRUE(ListCameraDevices().empty());
    // The device folder is set for the whole process, so it is put back before the temporary one
    // goes away.
    SetCameraDeviceDir({});
}

TEST(CameraDevices, CameraPermissionFollowsTheDevicesAndTheTestAnswer) {
    TempDir empty;
    SetCameraDeviceDir(empty.path());
    // No device: the demo clip needs no permission.
    EXPECT_TRUE(HasUserPermission(kCameraPermission));
    EXPECT_TRUE(UB_Options::isCameraAccess());
    {
        // The inner block limits the capture to this one request: with access granted, asking must
        // log nothing.
        LogCapture log;
        UB_Options::AskCameraAccess();
        EXPECT_TRUE(log.lines().empty());
    }
    // The forced answer wins over the rule that no device needs no permission, and it leaves other
    // permissions granted, as the audio one below shows.
    SetCameraAccessForTests(false);
    EXPECT_FALSE(UB_Options::isCameraAccess());
    EXPECT_TRUE(HasUserPermission("android.permission.RECORD_AUDIO"));
    {
        LogCapture log;
        UB_Options::AskCameraAccess();
        EXPECT_TRUE(log.Contains("\"video\" group"));
    }
    SetCameraAccessForTests(true);
    EXPECT_TRUE(UB_Options::isCameraAccess());
    // No fixture cleans up here, so the test drops its forced answer and folder itself. The checks
    // are EXPECTs, which go on after a failure, so these lines are still reached.
    ClearCameraAccessForTests();
    SetCameraDeviceDir({});
}

TEST(CameraDevices, CameraOptionNeedsAnExistingFile) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
    };
    const std::string clip = TestData("astronaut_320x240.avi").string();
    // Both spellings are accepted, with the file as the next argument or after the equals sign. A
    // missing file, an empty value and no value at all are refused.
    const std::vector<Case> cases = {
        {{"--headless", "--camera", clip}, true},
        {{"--camera=" + clip}, true},
        {{"--camera", "/no/such/clip.avi"}, false},
        {{"--camera="}, false},
        {{"--camera"}, false},
    };
    for (const auto& c : cases) {
        // The parser removes the arguments it understands, so each case hands it a copy. After
        // success nothing is left, which also shows that --headless was consumed.
        std::vector<std::string> args = c.args;
        AppOptions options;
        std::string error;
        EXPECT_EQ(cli::ParseWindowOptions(args, options, error), c.ok) << c.args.back();
        if (c.ok) {
            EXPECT_EQ(options.cameraFile, clip);
            EXPECT_TRUE(args.empty());
        } else {
            EXPECT_NE(error.find("--camera"), std::string::npos) << error;
        }
    }
}

}  // namespace
