// The browser page's bridge to the automation console: the page's townDefuse.console(command)
// hands one JSON line to td_console and gets the answer line back, as a script talking to
// `towndefuse --console` would (the protocol and commands are the console's). Commands run
// between two of the page's frames; `step` advances the world at once, as the console does.
#include <emscripten.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/runtime/console.h"
#include "engine/runtime/window_driver.h"

namespace engine {

extern "C" EMSCRIPTEN_KEEPALIVE const char* td_console(const char* line) {
    static std::string answer;
    static std::unique_ptr<Console> console;
    static World* bound = nullptr;
    World* w = hostedWorld();
    if (!w) {
        answer = R"({"ok":false,"error":"the game is not running"})";
        return answer.c_str();
    }
    if (!console || bound != w) {
        console = std::make_unique<Console>(*w);
        bound = w;
    }
    try {
        answer = console->handleLine(line ? line : "");
    } catch (const std::exception& e) {
        answer = Json{{"ok", false}, {"error", std::string("internal error: ") + e.what()}}.dump();
    }
    // The console's own quit ends the game as its window would.
    if (console->quitRequested() && !w->quitRequested()) w->requestQuit(0);
    return answer.c_str();
}

}  // namespace engine
