#pragma once
// The automation console as a scenario test speaks to it: one JSON line in, one answer out,
// each answer expected to be "ok" (a failure names the line and the answer), and the few
// commands every script uses.
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/runtime/console.h"

namespace scenario {

class ConsoleClient {
public:
    using J = nlohmann::json;
    explicit ConsoleClient(engine::World& w) : console_(w) {}

    J ask(const J& line) {
        const std::string answer = console_.handleLine(line.dump());
        J j = J::parse(answer, nullptr, false);
        EXPECT_EQ(j.value("ok", false), true) << line.dump() << " -> " << answer;
        return j;
    }
    J get(const std::string& path, const std::string& component, const std::string& field) {
        return ask({{"cmd", "get"}, {"path", path}, {"component", component}, {"field", field}})["value"];
    }
    void click(const std::string& path) { ask({{"cmd", "click"}, {"path", path}}); }
    void step(int frames) { ask({{"cmd", "step"}, {"frames", frames}}); }
    void stepSeconds(float s) { ask({{"cmd", "step"}, {"seconds", s}}); }

private:
    engine::Console console_;
};

}  // namespace scenario
