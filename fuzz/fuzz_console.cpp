// The automation console's line handling: each input is a short session (one line per input
// line) against a fresh world holding a scene from data/ (the first byte picks it). Every line
// gets one JSON answer with "ok", and no line ends the session or the process.
//
// With TD_FUZZ_CONSOLE_SEEDS=<folder> the target first writes seeds there, made from the
// scenes: for every component of every object, a session that lists, reads and writes back
// its fields and calls its methods.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/random.h"
#include "engine/data/loader.h"
#include "engine/platform/prefs_store.h"
#include "engine/runtime/console.h"
#include "fuzz/support.h"

namespace {

// Steps that would take long are left out: the fuzzer looks for faults, not for slow scripts.
bool tooLong(const std::string& line) {
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_object()) return false;
    auto cmd = j.find("cmd");
    if (cmd == j.end()) cmd = j.find("command");
    if (cmd == j.end() || *cmd != "step") return false;
    auto big = [&](const char* key, double limit) {
        auto it = j.find(key);
        return it != j.end() && it->is_number() && it->get<double>() > limit;
    };
    return big("frames", 30) || big("seconds", 0.5);
}

const char* const kScenes[] = {"MainMenu", "Training"};

void writeSeeds(const std::string& dir) {
    using J = nlohmann::json;
    std::filesystem::create_directories(dir);
    int n = 0;
    auto seed = [&](size_t scene, const std::string& lines) {
        fuzz::writeFile(dir + "/seed-" + std::to_string(n++), std::string(1, char(scene)) + lines);
    };
    for (size_t s = 0; s < std::size(kScenes); ++s) {
        engine::World w;
        engine::installSceneLoader(w);
        if (!w.loadSceneNow(kScenes[s])) continue;
        engine::Console console(w);
        seed(s, "{\"cmd\": \"scene\"}\n{\"cmd\": \"objects\", \"depth\": 1}\n{\"cmd\": \"step\", \"frames\": 2}\n"
                "{\"cmd\": \"prefs_set\", \"key\": \"Cash\", \"value\": 100, \"type\": \"int\"}\n{\"cmd\": \"prefs\"}\n"
                "{\"cmd\": \"key\", \"key\": \"Escape\", \"down\": true}\n{\"cmd\": \"log\", \"since\": 0}\n");
        J objects = J::parse(console.handleLine(R"({"cmd": "objects"})"), nullptr, false);
        for (const J& o : objects.value("objects", J::array())) {
            for (const J& c : o.value("components", J::array())) {
                J ask = {{"cmd", "fields"}, {"path", o["path"]}, {"component", c}};
                J f = J::parse(console.handleLine(ask.dump()), nullptr, false);
                if (!f.value("ok", false)) continue;
                std::string lines = ask.dump() + "\n";
                for (auto it = f["fields"].begin(); it != f["fields"].end(); ++it) {
                    J get = {{"cmd", "get"}, {"path", o["path"]}, {"component", c}, {"field", it.key()}};
                    J set = {{"cmd", "set"}, {"path", o["path"]}, {"component", c}, {"field", it.key()}, {"value", *it}};
                    lines += get.dump() + "\n" + set.dump() + "\n";
                }
                for (const J& m : f["methods"]) lines += J({{"cmd", "call"}, {"path", o["path"]}, {"component", c}, {"method", m}}).dump() + "\n";
                if (c == "Button") lines += J({{"cmd", "click"}, {"path", o["path"]}}).dump() + "\n";
                seed(s, lines);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    if (const char* dir = std::getenv("TD_FUZZ_CONSOLE_SEEDS")) writeSeeds(dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    if (size == 0) return 0;
    engine::Random::seed(1);
    engine::PrefsStore::instance().openInMemory();
    // One world for the whole run, as in the game (its systems, the audio device among them, are
    // made once); each input starts by loading its scene, which replaces the last one's.
    static engine::World& w = [] () -> engine::World& {
        static engine::World world;
        engine::installSceneLoader(world);
        return world;
    }();
    if (!w.loadSceneNow(kScenes[data[0] % std::size(kScenes)])) std::abort();  // the shipped scenes load
    engine::Console console(w);
    std::string_view rest = fuzz::text(data + 1, size - 1);
    for (int n = 0; n < 32 && !rest.empty() && !console.quitRequested() && !w.quitRequested(); ++n) {
        size_t end = rest.find('\n');
        std::string line(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (tooLong(line)) continue;
        std::string answer = console.handleLine(line);
        if (answer.empty()) continue;  // a blank line
        nlohmann::json a = nlohmann::json::parse(answer, nullptr, false);
        if (!a.is_object() || !a.contains("ok") || !a["ok"].is_boolean()) std::abort();
        if (a["ok"] == false && !a["error"].is_string()) std::abort();
    }
    return 0;
}
