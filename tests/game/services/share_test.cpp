// Sharing through the share bridge, with the shipped scene's store manager for the link: the
// intent a share sends, the screenshot routine waiting in real time for a capture that the
// renderer writes some frames later (or never), and the screenshot file kept inside the
// application's data folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/app_paths.h"
#include "engine/platform/screen_capture.h"
#include "engine/platform/share.h"
#include "engine/render/screen_capture.h"
#include "engine/ui/sprite.h"
#include "game/services/share_manager.h"
#include "tests/game/frontend/menu_fixture.h"

namespace fs = std::filesystem;
using frontend_test::Menu;
using game::ShareManager;

namespace {

class Sharing : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("td_share_" + std::to_string(::getpid())) / "appdata";
        fs::remove_all(folder.parent_path());
        fs::create_directories(folder);
        engine::AppPaths::setPersistentDataPath(folder.string());
        // The renderer's part: a capture asked for is written when the test says so.
        engine::ScreenCapture::setBackend([this](const std::string& file, std::string&) {
            requested.push_back(file);
            return true;
        });
        m.s.h.step(1);
        share = ShareManager::Instance();
        ASSERT_NE(share, nullptr);
    }
    void TearDown() override {
        engine::ScreenCapture::setBackend({});
        engine::AppPaths::setPersistentDataPath("");
        fs::remove_all(folder.parent_path());
    }
    // Writes a small picture where the last capture was asked for.
    void landCapture() {
        ASSERT_FALSE(requested.empty());
        ASSERT_TRUE(engine::writePng(requested.back(), std::vector<uint8_t>(4 * 3 * 4, 200), 4, 3));
    }
    std::string listing() { return "https://apps.example.com/details?id=" + engine::AppPaths::identifier(); }
    const std::vector<engine::SharedIntent>& shared() { return Menu::shared(); }

    Menu m{[](engine::PrefsStore& p) { p.setInt("Gdpr", 1); }};
    fs::path folder;
    std::vector<std::string> requested;
    ShareManager* share = nullptr;
};

// The text goes out as given, or with a line break and the listing address; an image that
// exists makes it "image/png" with the file's address, none (or one that is not there) leaves
// it "text/plain" with no stream.
TEST_F(Sharing, ShareSendsTheTextTheLinkAndTheImageWhenThereIsOne) {
    const std::string picture = (folder / "picture.png").string();
    ASSERT_TRUE(engine::writePng(picture, std::vector<uint8_t>(16, 9), 2, 2));
    struct Case {
        bool includeLink;
        std::string image;
        std::string text, type, stream;
    };
    const std::vector<Case> cases = {
        {true, "", "I'm playing this game:\n" + listing(), "text/plain", ""},
        {false, "", "I'm playing this game:", "text/plain", ""},
        {true, picture, "I'm playing this game:\n" + listing(), "image/png", "file://" + picture},
        {false, (folder / "gone.png").string(), "I'm playing this game:", "text/plain", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        share->Share("I'm playing this game:", c.includeLink, c.image, "unused", "Share via...");
        ASSERT_FALSE(shared().empty());
        const engine::SharedIntent& s = shared().back();
        EXPECT_EQ(s.action, "android.intent.action.SEND");
        EXPECT_EQ(s.text, c.text);
        EXPECT_EQ(s.type, c.type);
        EXPECT_EQ(s.stream, c.stream);
        EXPECT_EQ(s.chooserTitle, "Share via...");
    }
    EXPECT_EQ(shared().size(), cases.size());
}

// With the game clock stopped the routine keeps polling, in real time: the capture that lands
// after a second is shared with its picture; the old file was deleted before the capture.
TEST_F(Sharing, AtTimeScaleZeroTheScreenshotRoutineKeepsPollingUntilTheFileLands) {
    std::ofstream(share->ScreenshotPath()) << "an old screenshot";
    m.s.world().clock().timeScale = 0;
    share->TakeAndShareScreenshot("Look:", false, "", "Share via...");
    ASSERT_EQ(requested.size(), 1u);
    EXPECT_EQ(requested[0], share->ScreenshotPath());
    EXPECT_FALSE(fs::exists(share->ScreenshotPath())) << "deleted before the capture";
    m.s.h.stepSeconds(1.f);
    EXPECT_TRUE(shared().empty()) << "still waiting";
    landCapture();
    m.s.h.step(1);
    ASSERT_EQ(shared().size(), 1u);
    EXPECT_EQ(shared()[0].type, "image/png");
    EXPECT_EQ(shared()[0].stream, "file://" + share->ScreenshotPath());
    EXPECT_EQ(shared()[0].text, "Look:");
    m.s.h.stepSeconds(2.f);
    EXPECT_EQ(shared().size(), 1u);
}

// A capture that never lands: after 2 real seconds (the clock stopped all along) the text goes
// out alone, never pointing at a file that does not exist.
TEST_F(Sharing, ACaptureThatNeverLandsSharesTheTextAloneAfterTwoRealSeconds) {
    m.s.world().clock().timeScale = 0;
    share->TakeAndShareScreenshot("Look:", true, "", "Share via...");
    m.s.h.stepSeconds(1.9f);
    EXPECT_TRUE(shared().empty());
    m.s.h.stepSeconds(0.15f);
    ASSERT_EQ(shared().size(), 1u);
    EXPECT_EQ(shared()[0].type, "text/plain");
    EXPECT_EQ(shared()[0].stream, "");
    EXPECT_EQ(shared()[0].text, "Look:\n" + listing());
}

// Two calls in a row: the second deletes the first's file, captures again and replaces the
// first wait, so one share sheet opens, with the second text.
TEST_F(Sharing, ASecondCallReplacesTheFirst) {
    share->TakeAndShareScreenshot("first", false, "", "Share via...");
    landCapture();
    share->TakeAndShareScreenshot("second", false, "", "Share via...");
    EXPECT_EQ(requested.size(), 2u);
    EXPECT_FALSE(fs::exists(share->ScreenshotPath()));
    m.s.h.step(2);
    EXPECT_TRUE(shared().empty());
    landCapture();
    m.s.h.step(1);
    m.s.h.stepSeconds(2.5f);
    ASSERT_EQ(shared().size(), 1u);
    EXPECT_EQ(shared()[0].text, "second");
    EXPECT_EQ(shared()[0].type, "image/png");
}

// The file operations: availability (a folder is not a file), deleting (a missing file is no
// error; a folder is never removed), and the picture for a button.
TEST_F(Sharing, FileOperationsOnTheScreenshot) {
    const std::string path = share->ScreenshotPath();
    EXPECT_EQ(fs::path(path), folder / "Screenshot.png");
    EXPECT_FALSE(ShareManager::IsFileAvailable(path));
    EXPECT_FALSE(ShareManager::IsFileAvailable(folder.string()));
    EXPECT_FALSE(ShareManager::IsFileAvailable(""));
    EXPECT_EQ(share->GetShareBtnImage(), nullptr);
    share->ClearScreenshot();

    share->TakeAndSaveScreenshot();
    landCapture();
    EXPECT_TRUE(ShareManager::IsFileAvailable(path));
    std::shared_ptr<engine::Sprite> picture = share->GetShareBtnImage();
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->texture, nullptr);
    EXPECT_EQ(picture->texture->width, 4);
    EXPECT_EQ(picture->rect.width, 4.f);
    EXPECT_EQ(picture->rect.height, 3.f);
    EXPECT_EQ(picture->pivot, engine::Vec2(0.5f, 0.5f));
    share->ClearScreenshot();
    EXPECT_FALSE(fs::exists(path));

    fs::create_directories(path);  // a folder where the file would be
    share->ClearScreenshot();
    EXPECT_TRUE(fs::is_directory(path));
}

// A screenshot name that would leave the data folder (or name a folder) is refused: nothing is
// captured, read or deleted, and a share goes out as text.
TEST_F(Sharing, TheScreenshotStaysInsideTheDataFolder) {
    const fs::path outside = folder.parent_path() / "precious.png";
    ASSERT_TRUE(engine::writePng(outside.string(), std::vector<uint8_t>(16, 1), 2, 2));
    for (const std::string& name : std::vector<std::string>{"../precious.png", outside.string(), "sub/shot.png", "..", ""}) {
        SCOPED_TRACE(name);
        share->screenshotName = name;
        EXPECT_EQ(share->ScreenshotPath(), "");
        share->ClearScreenshot();
        share->TakeAndSaveScreenshot();
        EXPECT_EQ(share->GetShareBtnImage(), nullptr);
        EXPECT_TRUE(fs::exists(outside));
        EXPECT_TRUE(requested.empty());
    }
    share->TakeAndShareScreenshot("Look:", false, "", "Share via...");
    ASSERT_EQ(shared().size(), 1u) << "nothing to wait for";
    EXPECT_EQ(shared()[0].type, "text/plain");
    EXPECT_TRUE(m.s.h.log().contains("not a plain file name"));
}

}  // namespace
