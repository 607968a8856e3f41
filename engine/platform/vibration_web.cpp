// The vibration kit in a browser: the phone's vibrator for the time asked (a browser takes no
// strength), and the rumble of pads whose browser offers one.
#include <emscripten.h>

#include "engine/platform/vibration.h"

namespace engine {

namespace {

class WebVibration : public Vibration {
protected:
    void play(float strength, float seconds) override {
        EM_ASM(
            {
                var ms = Math.round($1 * 1000);
                try {
                    if (navigator.vibrate) navigator.vibrate(ms);
                } catch (e) {
                }
                var pads = navigator.getGamepads ? navigator.getGamepads() : [];
                for (var i = 0; i < pads.length; ++i) {
                    var a = pads[i] && pads[i].vibrationActuator;
                    if (a && a.playEffect)
                        a.playEffect('dual-rumble', {duration : ms, strongMagnitude : $0, weakMagnitude : $0})
                            .catch(function() {});
                }
            },
            strength, seconds);
    }
};

}  // namespace

std::unique_ptr<Vibration> makeWebVibration() { return std::make_unique<WebVibration>(); }

}  // namespace engine
