// Sharing the selection of a listing: the MIME types, the request as data
// on the desktop and in the phone's file-provider form, and failures.
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/native/java_bridge.h"
#include "platform/native/share.h"
#include "support/TestSupport.h"
#include "tlx/FileBrowser/model/TLX_FileBrowseOption.h"
#include "tlx/FileBrowser/model/TLX_Files.h"
#include "tlx/FileBrowser/model/TLX_FilesType.h"
#include "tlx/FileBrowser/screens/TLX_FileBrowserUI.h"

namespace fs = std::filesystem;
using namespace tlx::FileBrowser;
using platform::native::ShareRequest;

namespace {

// Fixture that puts a recording executor in place of the platform's share, so a test can check the
// request as plain data. Listing() makes real files to select from, Capture() must run before
// ShareSelected(), and the requests collect in sent_ in the order they were made.
class FilesShareTest : public testing_support::AppStateTest {
  protected:
    // The executor set by Capture() holds `this`, so it has to be replaced before the fixture
    // goes. The API level is likewise set outside the fixture and would carry over into the next
    // test.
    void TearDown() override {
        platform::native::SetShareExecutorForTests({});
        platform::native::SetApiLevelForTests(0);
        AppStateTest::TearDown();
    }
    // A listing of `names` in a temporary folder with the given ones selected.
    std::shared_ptr<TLX_Files> Listing(std::initializer_list<const char*> names,
                                       std::initializer_list<const char*> selected) {
        for (const char* n : names) testing_support::WriteFile(dir_ / n, "x");
        auto type = TLX_FileBrowserUI::initForVideoFile();
        type->FileFilters = {"*.*"};
        auto files = std::make_shared<TLX_Files>(type);
        files->loadDir(dir_.path().string());
        // Each selected name must also be among `names`, since the entry found is used without a
        // null check.
        for (const char* n : selected) files->getItem(std::string(n))->isSelect = true;
        return files;
    }
    std::vector<ShareRequest> sent_;
    // An empty answer counts as success; other text makes ShareSelected() throw with that text as
    // its message.
    void Capture(const std::string& answer = "") {
        platform::native::SetShareExecutorForTests([this, answer](const ShareRequest& r) {
            sent_.push_back(r);
            return answer;
        });
    }
    testing_support::TempDir dir_;
};

}  // namespace

TEST_F(FilesShareTest, MimeTypes) {
    const std::pair<const char*, const char*> cases[] = {
        {"a.jpg", "image/jpeg"}, {"a.JPEG", "image/jpeg"}, {"a.png", "image/png"},
        {"a.gif", "image/*"},    {"a.avi", "video/*"},     {"a.mp4", "video/*"},
        {"a.MOV", "video/*"},    {"a.mjpeg", "video/*"},   {"a.bmp", "*/*"},
        {"noext", "*/*"},        {"dir.d/x", "*/*"},       {"a.", "*/*"},
    };
    // Case does not matter, and only an extension on the last path part counts: "dir.d/x" and "a."
    // both fall back to the type for anything.
    for (const auto& [name, mime] : cases) EXPECT_EQ(TLX_File::getMIMEtype(name), mime) << name;
}

TEST_F(FilesShareTest, AMixedSelectionIsAnnouncedByItsFirstFile) {
    Capture();
    // Listed in descending order: b.jpg, then a.mp4.
    auto files = Listing({"b.jpg", "a.mp4", "c.avi"}, {"b.jpg", "a.mp4"});
    files->ShareSelected();
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].type, "image/jpeg");
    EXPECT_EQ(sent_[0].subject, "The ghost video.");
    EXPECT_EQ(sent_[0].chooserTitle, "The ghost video.");
    ASSERT_EQ(sent_[0].streams.size(), 2u);
    EXPECT_EQ(sent_[0].streams[0].uri, "file://" + (dir_ / "b.jpg").string());
    EXPECT_EQ(sent_[0].streams[1].uri, "file://" + (dir_ / "a.mp4").string());
    EXPECT_EQ(files->dbgStep, 4);
}

TEST_F(FilesShareTest, NothingSelectedStillSharesWithAnyType) {
    Capture();
    Listing({"a.jpg"}, {})->ShareSelected();
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].type, "*/*");
    EXPECT_TRUE(sent_[0].streams.empty());
}

TEST_F(FilesShareTest, ThroughTheFileProviderFromApiLevel24) {
    Capture();
    // The two levels lie on either side of the switch, so sent_[0] is the plain file address of
    // level 23 and sent_[1] the provider form of level 24.
    for (int level : {23, 24}) {
        platform::native::SetApiLevelForTests(level);
        Listing({"a.jpg"}, {"a.jpg"})->ShareSelected();
    }
    ASSERT_EQ(sent_.size(), 2u);
    EXPECT_FALSE(sent_[0].streams[0].viaFileProvider);
    EXPECT_EQ(sent_[0].streams[0].uri, "file://" + (dir_ / "a.jpg").string());
    const auto& provided = sent_[1].streams[0];
    EXPECT_TRUE(provided.viaFileProvider);
    EXPECT_EQ(provided.authority, "com.tlxsoft.umbrascan.fileprovider");
    EXPECT_EQ(provided.path, (dir_ / "a.jpg").string());
    EXPECT_EQ(sent_[1].action, "android.intent.action.SEND_MULTIPLE");
}

TEST_F(FilesShareTest, AFailureBecomesAnExceptionWithItsMessage) {
    Capture("no activity");
    auto files = Listing({"a.jpg"}, {"a.jpg"});
    try {
        files->ShareSelected();
        FAIL() << "no failure raised";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "no activity");
    }
    // The bridge failing for the API level is a message too, never a throw.
    platform::native::SetBridgeReachable(false);
    // EXPECT lets a failed check still reach the next line, which makes the bridge reachable
    // again; the fixture's own TearDown steps do not do that.
    EXPECT_NE(files->ShareAndroid("t", {"/x"}, "*/*", "s", "s"), "");
    platform::native::SetBridgeReachable(true);
}
