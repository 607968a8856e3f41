// Audio and animation components read from data files, the way scenes and templates use them.
#include <gtest/gtest.h>

#include "engine/anim/legacy_animation.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "tests/support/headless.h"

using namespace engine;

namespace {

// Takes the whole path from files to running components: a half-second tone, a one-second fade of
// the volume and a template that names both by path.
TEST(AnimAudioData, TemplateWithClipsByPath) {
    test::HeadlessWorld h;
    auto wav = AudioClip::tone(440, 0.5f)->toWavBytes();
    h.data().write("Sounds/hum.wav", std::string_view(reinterpret_cast<const char*>(wav.data()), wav.size()));
    h.data().write("Anims/Fade.anim.json", R"({"length": 1, "wrapMode": "ClampForever",
        "curves": [{"component": "AudioSource", "field": "volume", "keys": [[0, 1], [1, 0]]}]})");
    h.data().write("Templates/Radio.json", R"({"name": "Radio", "components": [
        {"type": "AudioSource", "clip": "Sounds/hum", "loop": true, "volume": 1, "spatialBlend": 0},
        {"type": "LegacyAnimation", "clips": ["Anims/Fade"], "defaultClip": "Anims/Fade"}]})");
    GameObject& radio = h.instantiate("Templates/Radio");
    auto* src = radio.component<AudioSource>();
    auto* anim = radio.component<LegacyAnimation>();
    ASSERT_TRUE(src && anim) << h.log().text();
    ASSERT_TRUE(src->clip);
    EXPECT_NEAR(src->clip->length(), 0.5f, 1e-4);
    EXPECT_TRUE(src->isPlaying());  // played on creation
    // Thirty frames are 0.5 s, half of the fade from 1 to 0, so the volume stands at 0.5 and the
    // gain follows it.
    h.step(30);
    EXPECT_TRUE(anim->isPlaying("Fade"));  // the default clip, started on the first frame
    EXPECT_NEAR(src->volume, 0.5f, 1e-3);
    EXPECT_NEAR(src->appliedGain(), 0.5f, 1e-3);
    // At 1.5 s the half-second tone has run out several times, so it plays on only by looping; the
    // fade is past its end and ClampForever holds it at 0.
    h.step(60);
    EXPECT_TRUE(src->isPlaying());  // looping
    EXPECT_NEAR(src->volume, 0.f, 1e-4);
}

TEST(AnimAudioData, BadReferencesNameTheFile) {
    test::HeadlessWorld h;
    // The length has the wrong type, so the fault lies inside a file the template refers to, not
    // in the template.
    h.data().write("Anims/Broken.anim.json", R"({"length": "long"})");
    struct Case {
        const char* json;
        const char* fault;
    };
    for (Case c : {Case{R"({"name": "A", "components": [{"type": "AudioSource", "clip": "Sounds/none"}]})", "none.wav"},
                   Case{R"({"name": "A", "components": [{"type": "LegacyAnimation", "clips": ["Anims/Broken"]}]})",
                        "Broken.anim.json: /length: expected a number"},
                   Case{R"({"name": "A", "components": [{"type": "AudioSource", "volume": "loud"}]})", "volume"}}) {
        LoadResult r;
        EXPECT_FALSE(h.templateFromJson(c.json, "Templates/A.json", &r));
        // The message must carry both the inner fault and the template's own file name, so that a
        // broken clip can be traced to its user.
        EXPECT_NE(r.message().find(c.fault), std::string::npos) << r.message();
        EXPECT_NE(r.message().find("Templates/A.json"), std::string::npos) << r.message();
    }
}

}  // namespace
