// The string tables: loading a language file from the asset folder, the whole-
// table fallback, and the device language.
#include "tlx/locale/TLX_Locale.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/services/language.h"
#include "platform/services/paths.h"
#include "settings/UB_Locale.h"
#include "settings/UB_Options.h"
#include "support/ScopedEnv.h"
#include "support/TestSupport.h"
#include "tlx/FileBrowser/model/TLX_FileBrowseLocale.h"
#include "tlx/locale/AssetText.h"
#include "tlx/locale/TLX_LocaleHelper.h"

using namespace testing_support;
using tlx::TLX_Locale;

namespace {

// Fixture with a temporary asset folder and a loader that falls back on builtIn_. Tests recognise
// the fallback by its address, not by its texts, so builtIn_ must be the very object given to the
// loader.
class LocaleTest : public AppStateTest {
  protected:
    void SetUp() override {
        AppStateTest::SetUp();
        platform::SetAssetDir(assets_.path());
        // Clears any forced language, so a test that sets none gets its language from the
        // environment variables.
        platform::SetSystemLanguage(std::nullopt);
        // ErrorMsg is static, so a message left by an earlier test could otherwise satisfy a check
        // in this one.
        TLX_Locale<UB_Locale>::ErrorMsg.clear();
        builtIn_ = std::make_shared<UB_LocaleDft>();
        loader_.setDefaultLocale(builtIn_, "Dadid");
    }
    void TearDown() override {
        platform::SetSystemLanguage(std::nullopt);
        // The cached browser table would otherwise outlive the asset folder it was read from.
        tlx::TLX_LocaleHelper::FileBrowseLocale.reset();
        AppStateTest::TearDown();
    }
    void Write(const std::string& name, const std::string& text) {
        WriteFile(assets_ / name, text);
    }

    TempDir assets_;
    std::shared_ptr<UB_Locale> builtIn_;
    TLX_Locale<UB_Locale> loader_;
};

}  // namespace

TEST_F(LocaleTest, AMissingFileGivesTheBuiltInTableItself) {
    auto table = loader_.GetLocale("English");
    EXPECT_EQ(table.get(), builtIn_.get());
    EXPECT_EQ(table->Btn_Camera, "Detect Umbrascan (Camera)");
    // The message names the file that was looked for: the loader's prefix, an underscore and the
    // language name.
    EXPECT_NE(TLX_Locale<UB_Locale>::ErrorMsg.find("Dadid_English.json"), std::string::npos);
}

TEST_F(LocaleTest, BrokenFilesGiveTheBuiltInTable) {
    // One bad value rejects the whole file: a number in a text field or in a list gives the
    // built-in table, not a partly filled one.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"only a byte-order mark", "\xEF\xBB\xBF"},
        {"the start of a byte-order mark", "\xEF\xBB"},
        {"not JSON", "App_Name = Umbrascan"},
        {"cut short", "{\"App_Name\": \"U"},
        {"an array", "[\"Umbrascan\"]"},
        {"a text field holding a number", "{\"App_Name\": 5}"},
        {"a list holding a number", "{\"ListDetectorType\": [\"a\", 2]}"},
    };
    for (const auto& c : cases) {
        // The same file is rewritten and the same loader asked each time, so the loader has to
        // read it anew on every call.
        Write("Dadid_Russian.json", c.text);
        // Cleared so that the message checked below can only come from this case.
        TLX_Locale<UB_Locale>::ErrorMsg.clear();
        LogCapture log;
        EXPECT_EQ(loader_.GetLocale("Russian").get(), builtIn_.get()) << c.what;
        EXPECT_FALSE(TLX_Locale<UB_Locale>::ErrorMsg.empty()) << c.what;
        EXPECT_TRUE(log.Contains(TLX_Locale<UB_Locale>::ErrorMsg)) << c.what;
    }
}

TEST_F(LocaleTest, AFileSuppliesTheWholeTableAndMissingTextsStayEmpty) {
    // One known text, one list, one unknown name and one known name in the wrong case. The last
    // two must be ignored without rejecting the file.
    const std::string json =
        "{\"Btn_Camera\": \"Камера\", \"ListDetectorType\": [\"a\", \"b\", \"c\"],"
        " \"Not_A_Field\": \"ignored\", \"btn_options\": \"wrong case\"}";
    // Read once without and once with a UTF-8 byte-order mark, which must not change the result.
    for (const std::string& prefix : {std::string(), std::string("\xEF\xBB\xBF")}) {
        Write("Dadid_Russian.json", prefix + json);
        auto table = loader_.GetLocale("Russian");
        ASSERT_NE(table.get(), builtIn_.get());
        EXPECT_EQ(table->Btn_Camera, "Камера");
        EXPECT_EQ(table->ListDetectorType, (std::vector<std::string>{"a", "b", "c"}));
        // Empty for two reasons: names are matched by case, so "btn_options" does not count, and a
        // text the file lacks is not taken from the built-in table.
        EXPECT_EQ(table->Btn_Options, "");
        EXPECT_EQ(table->App_Name, "");
    }
}

TEST_F(LocaleTest, LanguageCodesNameTheFiles) {
    EXPECT_EQ(platform::LanguageName(18), "Hungarian");
    EXPECT_EQ(platform::LanguageName(43), "Unknown");
    EXPECT_EQ(platform::LanguageName(0), "Afrikaans");
    // Codes outside the table turn into their own digits, while 43 has the name "Unknown". Either
    // can name a file, as the last cases here show.
    EXPECT_EQ(platform::LanguageName(44), "44");
    EXPECT_EQ(platform::LanguageName(-3), "-3");

    Write("Dadid_Hungarian.json", "{\"Btn_Options\": \"Beállítások\"}");
    EXPECT_EQ(loader_.GetLocale(18)->Btn_Options, "Beállítások");
    // CurLanguage is static and holds the code of the latest request.
    EXPECT_EQ(TLX_Locale<UB_Locale>::CurLanguage, 18);
    Write("Dadid_Unknown.json", "{\"Btn_Options\": \"?\"}");
    EXPECT_EQ(loader_.GetLocale(43)->Btn_Options, "?");
    Write("Dadid_77.json", "{\"Btn_Options\": \"77\"}");
    EXPECT_EQ(loader_.GetLocale(77)->Btn_Options, "77");
}

TEST_F(LocaleTest, TheDeviceLanguageComesFromTheUsersLocale) {
    // The encoding after the dot is ignored, and the region matters for Chinese: zh_CN is 40 and
    // zh_TW 41. C, POSIX and an empty locale count as English, 10; a language not in the table
    // gives 43, the code for Unknown.
    const struct {
        const char* locale;
        int code;
    } cases[] = {
        {"ru_RU.UTF-8", 30}, {"C", 10},          {"POSIX", 10}, {"C.UTF-8", 10},
        {"en_GB", 10},       {"pt_BR.utf8", 28}, {"zh_CN", 40}, {"zh_TW.UTF-8", 41},
        {"nb_NO", 26},       {"hu_HU", 18},      {"xx_YY", 43}, {"", 10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::LanguageCodeFromLocale(c.locale), c.code) << c.locale;

    // Names are matched without regard to case. An unknown name gives no code at all, unlike an
    // unknown locale, which gives 43.
    EXPECT_EQ(platform::LanguageCodeFromName("russian"), 30);
    EXPECT_EQ(platform::LanguageCodeFromName("Klingon"), std::nullopt);
    platform::SetSystemLanguage(30);
    Write("Dadid_Russian.json", "{\"Btn_Options\": \"Настройки\"}");
    // Without an argument the loader uses the device language, here the one forced above.
    EXPECT_EQ(loader_.GetLocale()->Btn_Options, "Настройки");
    EXPECT_EQ(TLX_Locale<UB_Locale>::CurLanguage, 30);
}

TEST_F(LocaleTest, LanguagePreferencesComeFirstUnlessTheLocaleIsC) {
    // Texts exist in English (built in) and Russian only.
    const auto have = [](int code) { return code == platform::kLanguageRussian; };
    const std::optional<std::string> unset;
    const struct {
        // LC_ALL outranks LC_MESSAGES, which outranks LANG. The winner decides whether LANGUAGE
        // counts: with LC_MESSAGES en_GB and LANG C, "ru" still gives 30. A filled LANGUAGE then
        // replaces the locale altogether, so "de:fr" under ru_RU gives 10, while an empty one is
        // treated as unset and leaves ru_RU to decide.
        std::optional<std::string> language, lcAll, lcMessages, lang;
        int code;
    } cases[] = {
        {"ru:en", unset, unset, "en_US.UTF-8", 30},
        {"de:ru", unset, unset, "en_US.UTF-8", 30},  // no German texts: the next one
        {"en:ru", unset, unset, "ru_RU.UTF-8", 10},
        {":ru_RU.UTF-8:en", unset, unset, "en_US.UTF-8", 30},  // empty entries are skipped
        {"de:fr", unset, unset, "ru_RU.UTF-8", 10},            // none we have: untranslated
        {"ru", unset, unset, "C", 10},                         // the C locale ignores LANGUAGE
        {"ru", unset, unset, "POSIX", 10},
        {"ru", unset, unset, unset, 10},
        {"ru", "C", unset, "en_US.UTF-8", 10},
        {"ru", unset, "en_GB.UTF-8", "C", 30},
        {"", unset, unset, "ru_RU.UTF-8", 30},
        {unset, unset, "ru_RU.UTF-8", "en_US.UTF-8", 30},
        {unset, "en_US.UTF-8", "ru_RU.UTF-8", unset, 10},
    };
    for (const auto& c : cases) {
        testing_support::ScopedEnv env;
        // All four are set in every case, the unset ones too, so that the locale of the machine
        // running the tests cannot leak in.
        env.Set("LANGUAGE", c.language);
        env.Set("LC_ALL", c.lcAll);
        env.Set("LC_MESSAGES", c.lcMessages);
        env.Set("LANG", c.lang);
        EXPECT_EQ(platform::SystemLanguage(have), c.code)
            << "LANGUAGE=" << c.language.value_or("(unset)")
            << " LC_ALL=" << c.lcAll.value_or("(unset)")
            << " LC_MESSAGES=" << c.lcMessages.value_or("(unset)")
            << " LANG=" << c.lang.value_or("(unset)");
    }
}

TEST_F(LocaleTest, TheTableIsTheFirstPreferredLanguageWithAFile) {
    testing_support::ScopedEnv env;
    // Hungarian comes first but has no file here, so Russian is taken before English is reached.
    env.Set("LANGUAGE", "hu:ru:en");
    env.Set("LC_ALL", std::nullopt);
    env.Set("LC_MESSAGES", std::nullopt);
    env.Set("LANG", "en_US.UTF-8");
    Write("Dadid_Russian.json", "{\"Btn_Options\": \"Настройки\"}");
    EXPECT_EQ(loader_.GetLocale()->Btn_Options, "Настройки");
    EXPECT_EQ(TLX_Locale<UB_Locale>::CurLanguage, platform::kLanguageRussian);
}

TEST_F(LocaleTest, ALanguageFileCanBeReadThroughAnAddress) {
    Write("Dadid_Russian.json", "\xEF\xBB\xBF{\"Btn_Options\": \"Настройки\"}");
    // The path is absolute, so the address gets its three slashes from this plain joining.
    platform::SetAssetDir("file://" + assets_.path().string());
    EXPECT_EQ(loader_.GetLocale("Russian")->Btn_Options, "Настройки");
    // A file missing behind an address ends in the same fallback and message as one missing from a
    // folder.
    EXPECT_EQ(loader_.GetLocale("German").get(), builtIn_.get());
    EXPECT_NE(TLX_Locale<UB_Locale>::ErrorMsg.find("Dadid_German.json"), std::string::npos);
    // Only file and web addresses are read.
    platform::SetAssetDir("gopher://" + assets_.path().string());
    EXPECT_EQ(loader_.GetLocale("Russian").get(), builtIn_.get());
}

namespace {

// A TCP port on 127.0.0.1 that takes connections (the kernel completes them)
// and never answers; closed when the object ends.
class SilentServer {
  public:
    SilentServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port is left at zero, which lets the kernel pick a free one; getsockname then
        // reports which.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        // Whichever call fails, port_ stays 0, and the test checks for that before using the
        // server.
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(fd_, 16) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        port_ = ntohs(address.sin_port);
    }
    ~SilentServer() {
        // Also closes a socket that was opened but could not be bound or listened on.
        if (fd_ >= 0)
            ::close(fd_);
    }
    int port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace

TEST_F(LocaleTest, AServerThatNeverAnswersGivesTheBuiltInTablesOnce) {
    // The default limits are checked before the test shortens the total below.
    EXPECT_EQ(tlx::CurrentFetchLimits().connectSeconds, 3);
    EXPECT_EQ(tlx::CurrentFetchLimits().totalSeconds, 10);
    SilentServer server;
    ASSERT_NE(server.port(), 0);
    // A copy: CurrentFetchLimits gives access to the shared limits themselves, which are put back
    // at the end.
    const tlx::FetchLimits kept = tlx::CurrentFetchLimits();
    // One second in place of ten keeps the test short. Connecting succeeds at once, so it is the
    // total limit that runs out.
    tlx::CurrentFetchLimits().totalSeconds = 1;
    platform::SetSystemLanguage(30);
    platform::SetAssetDir("http://127.0.0.1:" + std::to_string(server.port()) + "/assets");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(loader_.GetLocale().get(), builtIn_.get());
    const auto firstTook = std::chrono::steady_clock::now() - start;
    EXPECT_NE(TLX_Locale<UB_Locale>::ErrorMsg.find("timed out"), std::string::npos)
        << TLX_Locale<UB_Locale>::ErrorMsg;
    // The browser's table asks the same server, which is not waited for again.
    auto browser = tlx::TLX_LocaleHelper::getFileBrowseLocale();
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->Btn_Copy, tlx::FileBrowser::TLX_FileBrowseLocaleDft().Btn_Copy);
    // Asks directly, past both tables, to see why the server was left alone: the message and not
    // the clock is the evidence.
    const tlx::FetchResult again = tlx::FetchAddress(
        "http://127.0.0.1:" + std::to_string(server.port()) + "/assets/Dadid_Russian.json");
    EXPECT_EQ(again.status, tlx::FetchResult::Status::TransferFailed);
    EXPECT_NE(again.message.find("not asked again"), std::string::npos) << again.message;
    // Correctness bounds, far above the time limits, not a measure of speed.
    EXPECT_LT(firstTook, std::chrono::seconds(8));
    // Counts the browser's table and the direct request together, on top of the first wait.
    EXPECT_LT(std::chrono::steady_clock::now() - start, firstTook + std::chrono::seconds(5));
    tlx::CurrentFetchLimits() = kept;
    // The server is remembered as silent beyond this test; a later one that got the same port
    // would be refused without being asked.
    tlx::ForgetSilentServers();
}

TEST_F(LocaleTest, TheBrowserTableIsLoadedOnce) {
    platform::SetSystemLanguage(30);
    Write("TLXFileBrowser_Russian.json", "{\"Btn_Copy\": \"Копировать\"}");
    auto first = tlx::TLX_LocaleHelper::getFileBrowseLocale();
    EXPECT_EQ(first->Btn_Copy, "Копировать");
    EXPECT_EQ(first->Btn_Move, "");
    // With the file gone, a second read could only give the fallback, so the same address proves
    // that the table was kept.
    std::filesystem::remove(assets_ / "TLXFileBrowser_Russian.json");
    EXPECT_EQ(tlx::TLX_LocaleHelper::getFileBrowseLocale().get(), first.get());
}

TEST_F(LocaleTest, OptionsStartUpLoadsTheAppTableAndCompletesTheDetectorNames) {
    platform::SetSystemLanguage(30);
    Write("Dadid_Russian.json",
          "{\"Btn_Options\": \"Настройки\", \"ListDetectorType\": [\"Лицо\"]}");
    UB_Options::init();
    ASSERT_TRUE(UB_Options::curLocale);
    EXPECT_EQ(UB_Options::curLocale->Btn_Options, "Настройки");
    // The file lists one name. Start-up keeps it and fills the remaining places by position, where
    // the loader alone would leave the list as the file has it.
    EXPECT_EQ(UB_Options::curLocale->ListDetectorType,
              (std::vector<std::string>{"Лицо", "Face Dlib", "Cat"}));
}

TEST_F(LocaleTest, TheShippedRussianFilesTranslateEveryText) {
    platform::SetAssetDir(std::filesystem::path(UMBRASCAN_SOURCE_ASSETS));
    auto app = loader_.GetLocale("Russian");
    ASSERT_NE(app.get(), builtIn_.get()) << TLX_Locale<UB_Locale>::ErrorMsg;
    for (const auto& field : UB_Locale::Fields()) {
        // A field's member pointer is either a text or a list. Lists give null here and are
        // checked separately below.
        if (auto* text = std::get_if<std::string UB_Locale::*>(&field.member)) {
            EXPECT_FALSE(((*app).*(*text)).empty()) << field.name;
            // Placeholders survive translation.
            for (int i = 0; i < 6; ++i) {
                // The closing brace is left off so that an item with a format, such as {1:F1}, is
                // found as well as a plain {1}.
                std::string placeholder = "{" + std::to_string(i);
                // Passes when both texts have the placeholder or both lack it, so one dropped and
                // one added in translation are both caught.
                EXPECT_EQ(((*builtIn_).*(*text)).find(placeholder) == std::string::npos,
                          ((*app).*(*text)).find(placeholder) == std::string::npos)
                    << field.name << " " << placeholder;
            }
        }
    }
    EXPECT_EQ(app->ListDetectorType.size(), 3u);
    // Fatal, because the loop below indexes both lists by the same position.
    ASSERT_EQ(app->ListFaceColor.size(), builtIn_->ListFaceColor.size());
    for (size_t i = 0; i < app->ListFaceColor.size(); ++i)
        EXPECT_NE(app->ListFaceColor[i], builtIn_->ListFaceColor[i]) << "colour " << i;

    tlx::TLX_Locale<tlx::FileBrowser::TLX_FileBrowseLocale> browserLoader;
    auto browserBuiltIn = std::make_shared<tlx::FileBrowser::TLX_FileBrowseLocaleDft>();
    browserLoader.setDefaultLocale(browserBuiltIn, "TLXFileBrowser");
    auto browser = browserLoader.GetLocale("Russian");
    ASSERT_NE(browser.get(), browserBuiltIn.get());
    for (const auto& field : tlx::FileBrowser::TLX_FileBrowseLocale::Fields()) {
        // std::get throws if the field is not a text, so a list added to the browser's table would
        // fail here and not be passed over.
        auto text = std::get<std::string tlx::FileBrowser::TLX_FileBrowseLocale::*>(field.member);
        EXPECT_FALSE(((*browser).*text).empty()) << field.name;
    }
}

TEST_F(LocaleTest, TheBuiltInEnglishTextsReadAsEnglish) {
    const tlx::FileBrowser::TLX_FileBrowseLocaleDft browser;
    EXPECT_EQ(browser.Btn_Propertis, "Properties");
    EXPECT_EQ(browser.Categories_Save, "Saved");
    EXPECT_EQ(builtIn_->ListFaceColor, (std::vector<std::string>{"Red", "Green", "Blue", "Cyan",
                                                                 "Yellow", "Magenta", "Pink"}));
    // No text of either table shows a misspelling or an internal name.
    const char* leaks[] = {"Propertis", "Zozov", "Categor", "Sceene"};
    std::vector<std::string> texts;
    for (const auto& field : UB_Locale::Fields()) {
        // Gathers text fields only; the app table's lists are left out of this search.
        if (auto* text = std::get_if<std::string UB_Locale::*>(&field.member))
            texts.push_back((*builtIn_).*(*text));
    }
    for (const auto& field : tlx::FileBrowser::TLX_FileBrowseLocale::Fields())
        texts.push_back(
            browser.*std::get<std::string tlx::FileBrowser::TLX_FileBrowseLocale::*>(field.member));
    for (const std::string& text : texts) {
        for (const char* leak : leaks) EXPECT_EQ(text.find(leak), std::string::npos) << text;
    }
}
