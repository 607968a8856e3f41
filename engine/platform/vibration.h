#pragma once
// The vibration kit: one interface, reached through Vibration::instance() (headless unless the
// app installs another). vibrate() asks for one vibration of a strength for a time; every
// implementation keeps the list of what it was asked (the console's `vibrations` shows it), so
// tests need no device.
//
// Desktop and phones (SDL): every game controller's rumble, both motors at the strength; where
// no pad rumbles, SDL's haptic devices (a phone's vibrator) play a rumble. Browser: the phone's
// vibrator (navigator.vibrate, for the time: a browser takes no strength) and the rumble of pads
// that have one (the Gamepad API). Headless: nothing moves. A device that cannot vibrate simply
// does not. Main thread only.
#include <cstdint>
#include <deque>
#include <memory>

namespace engine {

struct VibrationRequest {
    uint64_t number = 0;  // counts every request from 1
    float strength = 0;   // 0..1
    float seconds = 0;
    uint64_t frame = 0;   // the running world's frame when it was asked (0: none ran)
};

class Vibration {
public:
    static constexpr float kMaxSeconds = 5;  // a longer request is cut to this
    static constexpr size_t kKept = 256;     // the latest requests kept for the list

    virtual ~Vibration() = default;
    static Vibration& instance();
    // Installs the implementation (null: back to a fresh headless one).
    static void setInstance(std::unique_ptr<Vibration> v);

    // Strength clamped to 0..1, seconds to 0..kMaxSeconds. A strength or time of 0 (or no number)
    // asks for nothing and is not listed.
    void vibrate(float strength, float seconds);
    const std::deque<VibrationRequest>& requests() const { return requests_; }  // the latest kKept
    uint64_t count() const { return count_; }  // every request so far

protected:
    // Makes the device vibrate (already clamped, both above 0).
    virtual void play(float strength, float seconds) {}

private:
    std::deque<VibrationRequest> requests_;
    uint64_t count_ = 0;
};

std::unique_ptr<Vibration> makeSdlVibration();
std::unique_ptr<Vibration> makeWebVibration();  // the browser build only

}  // namespace engine
