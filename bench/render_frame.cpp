// Frame time of drawing a 1280x720 frame offscreen: 300 scene objects (primitives over a town
// block grid, a sun, four point lights, fog, sky) and 20 UI elements (10 images, 10 texts).
// Counters split each frame into the renderer's own CPU work (collecting, sorting, building
// quads, issuing GL calls: submit_ms) and the wait for the GL driver to finish it (finish_ms,
// glFinish). Run: bench_render_frame --benchmark_min_time=2
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/offscreen.h"
#include "engine/render/render_settings.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

using namespace engine;

namespace {

// Positions, sizes, colors and labels are constants or follow from the loop index, with no
// randomness, so each run draws the same scene. Changing a count or formula here changes what the
// benchmark measures.
void buildScene(World& w) {
    GameObject& cam = w.createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.transform().setPosition({0, 12, -40});
    cam.transform().setEulerAngles({15, 0, 0});
    cam.addComponent<Camera>().farClip = 400;
    auto& rs = w.createObject("Render Settings").addComponent<RenderSettings>();
    rs.fog = true;
    rs.fogDensity = 0.008f;
    auto& sun = w.createObject("Sun");
    sun.transform().setEulerAngles({50, 30, 0});
    sun.addComponent<Light>().type = LightType::Directional;
    // The lamps stand in a diagonal row: x is -18, -6, 6 and 18 while z is 0, 8, 16 and 24.
    for (int i = 0; i < 4; ++i) {
        auto& l = w.createObject("Lamp");
        l.transform().setPosition({float(i * 12 - 18), 3, float(i * 8)});
        auto& lc = l.addComponent<Light>();
        lc.type = LightType::Point;
        lc.range = 15;
        lc.color = Color::yellow();
    }
    // Box is listed three times so that `i % 6` makes about half of the props boxes.
    const char* meshes[] = {"box", "box", "box", "cylinder", "sphere", "capsule"};
    auto& ground = w.createObject("Ground").addComponent<MeshRenderer>();
    ground.mesh = "plane";
    ground.transform().setLocalScale({20, 1, 20});
    // With the ground plane these 299 props make 300 mesh renderers.
    for (int i = 0; i < 299; ++i) {
        auto& g = w.createObject(fmt::format("Prop {}", i));
        // Twenty props to a row: i = 45 gives gx = 5 and gz = 2, which lands at x = -27, z = -8.
        int gx = i % 20, gz = i / 20;
        // 37 leaves 1 when divided by 9, so the height climbs from 1 to 9 with i and starts again.
        float h = 1.f + float((i * 37) % 9);
        // Raising by half the height puts the foot at y = 0 for a mesh one unit tall and centered
        // on its origin.
        g.transform().setPosition({float(gx) * 6.f - 57.f, h * 0.5f, float(gz) * 6.f - 20.f});
        g.transform().setLocalScale({3, h, 3});
        auto& r = g.addComponent<MeshRenderer>();
        r.mesh = meshes[i % 6];
        r.color = Color::rgba(0.4f + 0.05f * float(i % 7), 0.4f + 0.04f * float(i % 5), 0.5f, 1);
    }
    GameObject& canvas = w.createObject("Canvas");
    canvas.addComponent<Canvas>();
    canvas.addComponent<RectTransform>();
    for (int i = 0; i < 20; ++i) {
        GameObject& e = w.createObject(fmt::format("UI {}", i), &canvas.transform());
        auto& rt = e.addComponent<RectTransform>();
        rt.anchorMin = rt.anchorMax = {0, 0};
        rt.pivot = {0, 0};
        // Five columns and four rows: the last element starts at (980, 500) and, being 220 by 60,
        // ends at (1200, 560).
        rt.anchoredPosition = {float(20 + (i % 5) * 240), float(20 + (i / 5) * 160)};
        rt.sizeDelta = {220, 60};
        if (i % 2 == 0) {
            auto& img = e.addComponent<Image>();
            img.color = Color::rgba(0.1f, 0.1f, 0.1f, 0.6f);
            img.type = ImageType::Filled;
            img.setFillAmount(0.3f + 0.07f * float(i));
        } else {
            auto& t = e.addComponent<Text>();
            // The highest odd i is 19, giving 00:57, so the seconds keep two digits.
            t.text = fmt::format("Label {} 00:{:02}", i, i * 3);
            t.fontSize = 28;
            t.color = Color::white();
        }
    }
}

void BM_RenderFrame1280x720(benchmark::State& state) {
    World w;
    w.makeCurrent();
    GlApi api = state.range(0) ? GlApi::Gles30 : GlApi::Desktop33;
    // The attach comes first: without a GL context the benchmark is skipped before the scene is
    // built, and the renderer lookup below relies on it having succeeded.
    if (!attachOffscreenRenderer(w, 1280, 720, api)) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    buildScene(w);
    Renderer* r = w.findSystem<Renderer>();
    r->setMeasureDriver(true);
    r->setRedrawAlways(true);  // a still scene: every frame is timed drawing
    for (int i = 0; i < 5; ++i) w.step(1.f / 60);  // uploads and glyphs
    double submit = 0, finish = 0;
    int frames = 0;
    for (auto _ : state) {
        w.step(1.f / 60);
        submit += r->stats().submitMs;
        finish += r->stats().finishMs;
        ++frames;
    }
    state.counters["submit_ms"] = submit / frames;
    state.counters["finish_ms"] = finish / frames;
    // With 2 ms submitting and 6 ms finishing this reads 25.
    state.counters["own_share_%"] = 100 * submit / (submit + finish);
    // Draw calls and triangles are those of the last frame, not means; the scene stands still.
    state.counters["draw_calls"] = r->stats().drawCalls;
    state.counters["triangles"] = r->stats().triangles;
    state.SetLabel(api == GlApi::Gles30 ? "GLES 3.0" : "GL 3.3 core");
}
BENCHMARK(BM_RenderFrame1280x720)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
