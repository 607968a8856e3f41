// Files from outside are read only up to their kind's size limit: each reader refuses a larger
// file before reading it, with a message naming the file, its size and the limit. The files
// here are sparse: gigabytes on paper, nothing on the disk.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/audio/audio_clip.h"
#include "engine/core/file_read.h"
#include "engine/data/loader.h"
#include "engine/nav/nav_cache.h"
#include "engine/platform/prefs_store.h"
#include "engine/render/material.h"
#include "engine/runtime/recording.h"
#include "engine/ui/sprite.h"
#include "tests/support/headless.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A file of `size` bytes that takes no room: a hole after a first line of text.
void sparse(const std::string& path, uintmax_t size) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "{\"objects\": []}\n";
    fs::resize_file(path, size);
}

TEST(FileRead, AFileOfTheLimitIsReadAndOneByteMoreIsRefusedUnread) {
    test::TempDataDir d;
    const std::string file = d.path() + "/prefs.json";
    const size_t limit = fileSizeLimit(FileKind::Preferences);
    std::ofstream(file, std::ios::binary) << std::string(limit, ' ');
    std::string text, why;
    EXPECT_EQ(readRegularFile(file, FileKind::Preferences, text, why), FileRead::Ok) << why;
    EXPECT_EQ(text.size(), limit);
    fs::resize_file(file, limit + 1);
    EXPECT_EQ(readRegularFile(file, FileKind::Preferences, text, why), FileRead::TooLarge);
    EXPECT_EQ(why, "is 1048577 bytes, more than the 1 MiB a preference file may be");
    EXPECT_TRUE(text.empty());
    sparse(file, uintmax_t(2) << 30);
    EXPECT_EQ(readRegularFile(file, FileKind::Preferences, text, why), FileRead::TooLarge);
    EXPECT_EQ(why, "is 2147483648 bytes, more than the 1 MiB a preference file may be");
}

TEST(FileRead, EveryReaderRefusesAFileBeyondItsKindsLimitByName) {
    test::HeadlessWorld h;
    const std::string root = h.data().path();
    struct Case {
        const char* kind;
        std::string file;
        FileKind limit;
        std::function<std::string()> read;  // the reader's error text
    };
    const Case cases[] = {
        {"scene", root + "/Scenes/Huge.json", FileKind::Scene,
         [&] {
             h.loadScene("Huge");
             return lastSceneLoadResult().message();
         }},
        {"template", root + "/Templates/Huge.json", FileKind::Template,
         [] {
             std::string e;
             Resources::load<Template>("Templates/Huge", &e);
             return e;
         }},
        {"material", root + "/Materials/Huge.json", FileKind::DataFile,
         [] {
             std::string e;
             Resources::load<Material>("Materials/Huge", &e);
             return e;
         }},
        {"recording", root + "/huge.jsonl", FileKind::Recording,
         [&] {
             Recording r;
             std::string e;
             readRecording(root + "/huge.jsonl", r, e);
             return e;
         }},
        {"sound", root + "/Sounds/Huge.wav", FileKind::Sound,
         [&] {
             std::string e;
             AudioClip::fromWavFile(root + "/Sounds/Huge.wav", e);
             return e;
         }},
        {"picture", root + "/Textures/Huge.png", FileKind::Picture,
         [&] {
             std::string e;
             Texture::fromFile(root + "/Textures/Huge.png", &e);
             return e;
         }},
        {"navigation cache", root + "/Scenes/Huge.navcache", FileKind::NavCache,
         [&] {
             std::vector<unsigned char> data;
             std::string e;
             readNavCache(root + "/Scenes/Huge.navcache", 1, data, e);
             return e;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        sparse(c.file, fileSizeLimit(c.limit) + 1);
        const auto t0 = std::chrono::steady_clock::now();
        const std::string error = c.read();
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5)) << "read before refused";
        // The cache's reader says why; its caller, which names the file, bakes again.
        if (c.limit != FileKind::NavCache) {
            EXPECT_NE(error.find(c.file), std::string::npos) << error;
        }
        EXPECT_NE(error.find(std::to_string(fileSizeLimit(c.limit) + 1) + " bytes, more than the "), std::string::npos) << error;
        EXPECT_NE(error.find(std::string(fileKindName(c.limit)) + " may be"), std::string::npos) << error;
    }
}

// A preference file of gigabytes is refused unread and set aside cut to the limit: the game
// starts from the last good copy, and the data folder holds no gigabyte copy.
TEST(FileRead, AHugePreferenceFileIsSetAsideCutToTheLimit) {
    test::TempDataDir d;
    const std::string file = d.path() + "/prefs.json";
    {
        PrefsStore s;
        s.open(file);
        s.setInt("Cash", 40);
        ASSERT_TRUE(s.save());
    }
    {
        PrefsStore again;  // loads cleanly: keeps the last good copy
        ASSERT_TRUE(again.open(file));
    }
    sparse(file, uintmax_t(2) << 30);
    PrefsStore s;
    LogCapture log;
    EXPECT_FALSE(s.open(file));
    EXPECT_EQ(s.getInt("Cash"), 40) << "the last good copy";
    ASSERT_EQ(log.lines().size(), 1u) << log.text();
    EXPECT_NE(log.text().find(file + " is damaged (is 2147483648 bytes, more than the 1 MiB a preference file may be)"),
              std::string::npos)
        << log.text();
    size_t aside = 0;
    for (const auto& e : fs::directory_iterator(d.path()))
        if (e.path().filename().string().rfind("prefs.json.damaged-", 0) == 0) {
            ++aside;
            EXPECT_LE(fs::file_size(e.path()), fileSizeLimit(FileKind::Preferences));
        }
    EXPECT_EQ(aside, 1u);
}

}  // namespace
