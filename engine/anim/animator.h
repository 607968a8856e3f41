#pragma once
// A state machine driven by named boolean parameters (setBool/getBool). The parameters may be
// declared in `parameters`; then an undeclared name is refused with one warning. Without a
// declaration any name is accepted.
//
// Optionally `parameterStates[i]` names the state that `parameters[i]` selects: the current
// state is that of the first true parameter in declaration order. When a LegacyAnimation sits on
// the same object, the animation system cross-fades it to the current state's clip (by name)
// over transitionLength whenever the current state changes — checked once per frame after the
// tick, so several setBool calls in one frame make one transition.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"

namespace engine {

class Animator : public Component {
public:
    std::vector<std::string> parameters;
    std::vector<std::string> parameterStates;
    float transitionLength = 0.25f;

    void setBool(const std::string& name, bool value);
    bool getBool(const std::string& name) const;  // false when never set
    // The state of the first true parameter that names one, or "".
    std::string currentState() const;

    // Cross-fades a LegacyAnimation on the object when the current state changed (the
    // animation system calls it).
    void update();

protected:
    void onEnable() override;
    void onDisable() override;

private:
    bool declared(const std::string& name) const;
    std::unordered_map<std::string, bool> values_;
    std::string applied_;
    std::vector<std::string> warned_;
};

}  // namespace engine
