// Linked into every test program: before any test runs, XDG_DATA_HOME points at a fresh
// temporary folder of this process (removed at exit). The persistent data folder (preferences,
// screenshots, the shared picture) of the code under test, and of any game program a test
// starts, lies inside it, so no test touches a player's real files, whether ctest or a developer
// runs the program, and programs running side by side never share one.
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

struct PrivateDataHome {
    std::string dir;
    PrivateDataHome() {
        std::error_code ec;
        std::string pattern = (fs::temp_directory_path(ec) / "td-test-home-XXXXXX").string();
        if (ec || !::mkdtemp(pattern.data()) || ::setenv("XDG_DATA_HOME", pattern.c_str(), 1) != 0) {
            std::fprintf(stderr, "cannot make a private data folder for the tests; not running them\n");
            std::abort();
        }
        dir = pattern;
    }
    ~PrivateDataHome() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

const PrivateDataHome privateDataHome;

}  // namespace
