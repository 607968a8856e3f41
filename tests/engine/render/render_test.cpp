// Draws small fixture scenes offscreen (EGL surfaceless) with both GL APIs and checks pixels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/platform/minimap.h"
#include "engine/render/camera.h"
#include "engine/render/debug_label.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/offscreen.h"
#include "engine/render/particle_emitter.h"
#include "engine/render/render_settings.h"
#include "engine/render/screen_capture.h"
#include "engine/render/static_mesh_batch.h"
#include "engine/runtime/console.h"
#include "engine/runtime/render_commands.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/focus.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

using namespace engine;

namespace {

// A test fills a fresh world through the fixture's camera(), box() and element(), then calls
// draw(), which steps the world once and hands back the pixels as a Frame. Expectations look at
// single pixels, compare frames or count lit and dark pixels. Frame rows count from the top while
// canvas and screen points count from the bottom, hence the kH - 1 - y flips. Many of the expected
// positions are worked out from this 160 x 120 size, its 4:3 aspect and a 60 degree vertical view,
// so a change of kW or kH means working them out again.
constexpr int kW = 160, kH = 120;

// Channels are int rather than uint8_t so that a failed expectation prints them as numbers, not
// characters, and differences such as mid.r - 40 may go below zero.
struct Px {
    int r, g, b, a;
    friend bool operator==(const Px&, const Px&) = default;
    friend std::ostream& operator<<(std::ostream& o, const Px& p) {
        return o << "(" << p.r << "," << p.g << "," << p.b << "," << p.a << ")";
    }
};

// Four bytes a pixel in r, g, b, a order, row after row with no padding; readPixels() fills the
// buffer and both sizes.
struct Frame {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    // (x, y) with y from the top, as in the PNG.
    Px at(int x, int y) const {
        // Pixel (80, 60) of a 160 wide frame starts at byte (60 * 160 + 80) * 4 = 38720. The
        // caller keeps x in 0..w-1 and y in 0..h-1.
        size_t i = (size_t(y) * size_t(w) + size_t(x)) * 4;
        return {px[i], px[i + 1], px[i + 2], px[i + 3]};
    }
};

// The parameter is the GL API to draw with. gtest builds a new fixture for each test and
// parameter, so worlds and canvases are not carried from one test to the next.
class RenderTest : public ::testing::TestWithParam<GlApi> {
protected:
    void SetUp() override {
        std::string why;
        // A skip in SetUp() also keeps the test body from running, so a machine without this API
        // reports a skip and the body never meets the null world.
        if (!offscreenAvailable(GetParam(), &why)) GTEST_SKIP() << "no offscreen GL context here: " << why;
        w = std::make_unique<World>();
        w->makeCurrent();
        // Fatal on purpose: the bodies fetch the Renderer from the world and use it without a null
        // check.
        ASSERT_TRUE(attachOffscreenRenderer(*w, kW, kH, GetParam()));
    }

    // Stands 5 m back on the z axis and looks along +z, so things at the origin land in the middle
    // of the picture. In Color mode the empty background reads exactly (0, 0, 255, 255), which
    // many expectations rely on.
    GameObject& camera(ClearMode mode) {
        GameObject& g = w->createObject("Main Camera");
        g.setTag("MainCamera");
        g.transform().setPosition({0, 0, -5});
        auto& c = g.addComponent<Camera>();
        c.clearMode = mode;
        c.clearColor = {0, 0, 1, 1};
        return g;
    }
    // A box one metre a side before scaling: at the origin its front face is at z = -0.5, 4.5 m
    // from the default camera. It is lit unless the caller sets unlit, which tests do when they
    // compare exact colours.
    MeshRenderer& box(Vec3 pos, Color color) {
        GameObject& g = w->createObject("Box");
        g.transform().setPosition(pos);
        auto& r = g.addComponent<MeshRenderer>();
        r.mesh = "box";
        r.color = color;
        return r;
    }
    // A canvas whose units are screen pixels, and a child element covering `r`.
    GameObject& element(Rect r) {
        // The first call makes the canvas and later calls reuse it, so elements of one test share
        // a canvas and its sort order. A test that changes the canvas itself must call element()
        // first.
        if (!canvas) {
            canvas = &w->createObject("Canvas");
            auto& c = canvas->addComponent<Canvas>();
            c.scaleMode = CanvasScaleMode::ConstantPixelSize;
            canvas->addComponent<RectTransform>();
        }
        GameObject& g = w->createObject("Element", &canvas->transform());
        auto& rt = g.addComponent<RectTransform>();
        // Anchors and pivot in the bottom-left corner make r.x and r.y the distance from that
        // corner. A rectangle {0, 0, 160, 40} therefore covers the frame's rows 80 to 119.
        rt.anchorMin = rt.anchorMax = {0, 0};
        rt.pivot = {0, 0};
        rt.anchoredPosition = {r.x, r.y};
        rt.sizeDelta = {r.width, r.height};
        return g;
    }
    Frame draw() {
        // The step comes first because it runs the components and draws the picture that is then
        // read. It also moves time on by 1/60 s, so two calls show two different moments.
        w->step(1.f / 60);
        Frame f;
        // EXPECT and not ASSERT, since gtest's fatal checks can only be used in functions that
        // return void.
        EXPECT_TRUE(w->findSystem<Renderer>()->readPixels(f.px, f.w, f.h));
        return f;
    }

    std::unique_ptr<World> w;
    // Points at an object that belongs to the world, so it is good only as long as w is and nobody
    // destroys the canvas.
    GameObject* canvas = nullptr;
};

TEST_P(RenderTest, SkyInTheCornersAndALitRedBoxInTheMiddle) {
    auto& rs = w->createObject("Settings").addComponent<RenderSettings>();
    rs.skyColor = {0, 0, 1, 1};
    rs.horizonColor = {1, 1, 1, 1};
    camera(ClearMode::Sky);
    auto& sun = w->createObject("Sun");
    // Pitched 30 degrees down and turned 20, the light still travels mostly along +z, so it
    // strikes the box face that the camera sees.
    sun.transform().setEulerAngles({30, 20, 0});
    sun.addComponent<Light>().type = LightType::Directional;
    box({0, 0, 0}, Color::red());
    Frame f = draw();
    ASSERT_EQ(f.w, kW);
    ASSERT_EQ(f.h, kH);
    // Above the horizon the sky turns towards its zenith colour: bluer at the top than the
    // horizon colour, white-ish just above the middle row.
    Px top = f.at(0, 0), mid = f.at(0, kH / 2 - 2);
    EXPECT_GT(top.b, 200);
    EXPECT_LT(top.r, mid.r - 40);
    EXPECT_GT(mid.r, 200);
    Px c = f.at(kW / 2, kH / 2);
    EXPECT_GT(c.r, 150);
    EXPECT_LT(c.g, 40);
    EXPECT_LT(c.b, 40);
}

TEST_P(RenderTest, BoxStandsWhereItIsAndHidesWhenDisabled) {
    camera(ClearMode::Color);
    // Right of the camera's view axis (+x is right in the engine's frame).
    auto& r = box({1.5f, 0, 0}, Color::red());
    // Without lighting the red arrives unchanged and can be compared exactly.
    r.unlit = true;
    Frame f = draw();
    EXPECT_EQ(f.at(kW / 2, kH / 2), Px(0, 0, 255, 255)) << "nothing in the middle";
    // Horizontal half-extent of the view at distance 4.5 (the box's front face) is
    // 4.5 * tan(30°) * aspect = 3.46 m; the face spans x 1..2 m -> columns 103..126.
    Px p = f.at(115, kH / 2);
    EXPECT_EQ(p, Px(255, 0, 0, 255));
    // Column 95 is eight columns left of the box's edge at 103, so a box drawn too wide or shifted
    // left shows up here.
    EXPECT_EQ(f.at(95, kH / 2), Px(0, 0, 255, 255));
    r.setEnabled(false);
    f = draw();
    EXPECT_EQ(f.at(115, kH / 2), Px(0, 0, 255, 255));
}

TEST_P(RenderTest, FilledImageCutsAtItsFillColumn) {
    camera(ClearMode::Color);
    struct Case {
        FillMethod method;
        float fill;
    };
    for (Case cs : {Case{FillMethod::Horizontal, 0.25f}, Case{FillMethod::Horizontal, 0.75f}, Case{FillMethod::Vertical, 0.5f}}) {
        auto& img = element({0, 0, 160, 40}).addComponent<Image>();
        img.color = Color::green();
        img.type = ImageType::Filled;
        img.fillMethod = cs.method;
        img.setFillAmount(cs.fill);
        Frame f = draw();
        if (cs.method == FillMethod::Horizontal) {
            // A fill of 0.25 cuts at column 40: column 39 is the last green one and column 40 is
            // background. A fill of 0.75 cuts at 120.
            int cut = int(160 * cs.fill);
            EXPECT_EQ(f.at(cut - 1, kH - 20), Px(0, 255, 0, 255)) << cs.fill;
            EXPECT_EQ(f.at(cut, kH - 20), Px(0, 0, 255, 255)) << cs.fill;
        } else {
            // 20 of the 40 rows from the bottom: rows kH-20..kH-1 from the top.
            EXPECT_EQ(f.at(80, kH - 20), Px(0, 255, 0, 255));
            EXPECT_EQ(f.at(80, kH - 21), Px(0, 0, 255, 255));
        }
        // Without this the 0.75 image would stay on the canvas, covering columns 0 to 119 over the
        // full height, and the vertical case would find green at (80, kH - 21) where it expects
        // background.
        w->destroyImmediate(img.gameObject());
    }
}

// The UI focus's ring: drawn around the focused button once a key is used, in the focus's
// colour, with the button itself uncovered; hidden again for the mouse.
TEST_P(RenderTest, TheFocusRingShowsAroundTheFocusedElementForKeysOnly) {
    camera(ClearMode::Color);
    GameObject& b = element({40, 40, 80, 40});
    b.addComponent<Image>().color = Color::green();
    b.addComponent<Button>();
    const int ringX = 33, ringY = kH - 1 - 60;  // in the ring's bright band, left of the button
    EXPECT_EQ(draw().at(ringX, ringY), Px(0, 0, 255, 255));
    Input& in = w->system<Input>();
    in.queueKey("Down", true);
    Frame f = draw();
    const Px ring = f.at(ringX, ringY);
    EXPECT_EQ(ring, Px(255, 255, 255, 255));
    EXPECT_EQ(f.at(80, kH - 1 - 60), Px(0, 255, 0, 255)) << "the button shows inside the ring";
    EXPECT_EQ(f.at(38, ringY), Px(0, 0, 255, 255)) << "a gap between the ring and the button";
    const Px edge = f.at(36, ringY);
    EXPECT_LT(edge.b, 120) << edge << ": a dark edge outside the bright band";
    EXPECT_EQ(f.at(29, ringY), Px(0, 0, 255, 255)) << "nothing drawn beyond the ring";
    in.setMousePosition({5, 5});
    EXPECT_EQ(draw().at(ringX, ringY), Px(0, 0, 255, 255));
}

TEST_P(RenderTest, TextAndDebugLabelsProduceGlyphPixels) {
    camera(ClearMode::Color);
    auto& t = element({0, 0, 160, 40}).addComponent<Text>();
    t.text = "Defuse";
    t.fontSize = 24;
    t.color = Color::white();
    // Counts pixels in rows y0 up to but not including y1. Red tells white glyphs from the
    // background, whose red is 0; faint glyph edges stay under the limit of 128.
    auto countLit = [](const Frame& f, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < f.w; ++x)
                if (f.at(x, y).r > 128) ++n;
        return n;
    };
    Frame f = draw();
    int bottom = countLit(f, kH - 40, kH);
    EXPECT_GT(bottom, 100) << "the text's glyphs light pixels in its rectangle";
    // Nothing may be lit in rows 0 to 79, which lie above the text's rectangle.
    EXPECT_EQ(countLit(f, 0, kH - 40), 0);

    // From here on, lit pixels can come only from the label.
    t.text.clear();
    // Labels are queued each frame and use a top-left origin.
    struct Labeller : Component {
        void onTick() override { Debug::label({0, 0, 160, 20}, "16.7 ms (60 fps)", {14, Color::white()}); }
    };
    auto& lab = w->createObject("FPS").addComponent<Labeller>();
    f = draw();
    EXPECT_GT(countLit(f, 0, 20), 40);
    EXPECT_EQ(countLit(f, 20, kH), 0);
    // A disabled component no longer ticks, so nothing queues the label for the next frame.
    lab.setEnabled(false);
    f = draw();
    EXPECT_EQ(countLit(f, 0, kH), 0) << "a label not asked for again is gone";
}

TEST_P(RenderTest, PointLightSwitchesOnAndOff) {
    camera(ClearMode::Color);
    auto& rs = w->createObject("Settings").addComponent<RenderSettings>();
    // With both ambient colours black the point light is the only light in the scene, so switching
    // it off must leave the white box exactly black.
    rs.ambientColor = Color::black();
    rs.ambientGroundColor = Color::black();
    // Wide enough to cover the middle of the view well, but still 1 m thick: its front face stays
    // at z = -0.5, half a metre from the light at z = -1 and well within its range of 5.
    box({0, 0, 0}, Color::white()).transform().setLocalScale({4, 4, 1});
    auto& lg = w->createObject("Danger Light");
    lg.transform().setPosition({0, 0, -1});
    auto& l = lg.addComponent<Light>();
    l.type = LightType::Point;
    l.color = Color::red();
    l.range = 5;
    l.intensity = 2;
    Frame on = draw();
    l.setEnabled(false);
    Frame off = draw();
    EXPECT_GT(on.at(kW / 2, kH / 2).r, 150);
    EXPECT_LT(on.at(kW / 2, kH / 2).g, 10);
    EXPECT_EQ(off.at(kW / 2, kH / 2), Px(0, 0, 0, 255));
}

// A frame with nothing changed is not drawn again (and the kept one still reads back); every
// kind of change that shows is drawn.
TEST_P(RenderTest, AStillFrameIsSkippedAndEveryVisibleChangeIsDrawn) {
    GameObject& cam = camera(ClearMode::Sky);
    w->createObject("Sun").addComponent<Light>().type = LightType::Directional;
    MeshRenderer& crate = box({0, 0, 0}, Color::red());
    auto& label = element({4, 4, 80, 20}).addComponent<Text>();
    label.text = "00:10";
    label.fontSize = 12;
    auto& bar = element({4, 60, 100, 10}).addComponent<Image>();
    bar.type = ImageType::Filled;
    bar.fillMethod = FillMethod::Horizontal;
    bar.setFillAmount(0.25f);
    auto& sparks = w->createObject("Sparks").addComponent<ParticleEmitter>();
    sparks.speed = 0;
    sparks.gravity = 0;
    sparks.lifetime = 100;
    sparks.endColor = sparks.color;  // a spark that holds still, once it is there
    sparks.endSize = sparks.size;
    const Renderer& r = *w->findSystem<Renderer>();

    Frame first = draw();
    draw();  // uploads and glyphs settle
    const int drawn = r.stats().frames, skipped = r.stats().skipped;
    Frame still = draw();
    EXPECT_EQ(r.stats().frames, drawn) << "nothing changed: not drawn";
    EXPECT_EQ(r.stats().skipped, skipped + 1);
    EXPECT_EQ(still.px, first.px) << "the kept frame reads back";

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"a mesh moves", [&] { crate.transform().setPosition({0.5f, 0, 0}); }},
        {"a mesh changes colour (a blink)", [&] { crate.color = Color::green(); }},
        {"a mesh is switched off", [&] { crate.setEnabled(false); }},
        {"a count-up's text", [&] { label.text = "00:09"; }},
        {"a loading bar fills", [&] { bar.setFillAmount(0.5f); }},
        {"a particle appears", [&] { sparks.emit(1); }},
        {"the camera turns", [&] { cam.transform().setEulerAngles({0, 5, 0}); }},
        {"a light dims", [&] { w->findComponents<Light>()[0]->intensity = 0.3f; }},
    };
    for (const Change& c : changes) {
        const int before = r.stats().frames;
        c.apply();
        draw();
        EXPECT_EQ(r.stats().frames, before + 1) << c.what << ": drawn";
        draw();
        EXPECT_EQ(r.stats().frames, before + 1) << c.what << ": then still again";
    }
    w->findSystem<Renderer>()->setRedrawAlways(true);
    const int before = r.stats().frames;
    draw();
    EXPECT_EQ(r.stats().frames, before + 1) << "redraw always";
}

TEST_P(RenderTest, StaticBatchDrawsTheSameAsItsParts) {
    camera(ClearMode::Color);
    auto& root = w->createObject("Block");
    for (int i = 0; i < 3; ++i) {
        auto& part = w->createObject("Part", &root.transform());
        part.transform().setLocalPosition({float(i) - 1.f, 0, 0});
        auto& r = part.addComponent<MeshRenderer>();
        // The middle part has its own colour, so a merge that lost the colours of the parts would
        // change the picture.
        r.color = i == 1 ? Color::green() : Color::red();
        r.unlit = false;
    }
    w->createObject("Sun").addComponent<Light>().type = LightType::Directional;
    Frame before = draw();  // first frame: the batch merges on its start
    // Added only after the first picture was taken, so before shows the separate parts. The merge
    // happens in the next draw(), which is why the count is read after it.
    auto& batch = root.addComponent<StaticMeshBatch>();
    Frame after = draw();
    EXPECT_EQ(batch.mergedCount(), 3);
    int differing = 0;
    // Counts channel bytes, not pixels: 160 * 120 * 4 = 76800 of them. A difference of up to 2 is
    // let pass as rounding, and fewer than 40 bytes may differ by more.
    for (size_t i = 0; i < before.px.size(); ++i) differing += std::abs(int(before.px[i]) - int(after.px[i])) > 2;
    EXPECT_LT(differing, 40) << "the merged mesh looks like its parts";
}

// A page's test reads through the console what draws and how often; a page without WebGL2
// (no renderer) must fail the question, not answer it.
TEST_P(RenderTest, TheConsoleNamesTheRendererAndCountsItsFrames) {
    registerRenderConsoleCommands();
    camera(ClearMode::Color);
    Console console(*w);
    draw();
    draw();
    const Json a = Json::parse(console.handleLine(R"({"cmd": "renderer"})"));
    ASSERT_TRUE(a["ok"].get<bool>()) << a.dump();
    EXPECT_EQ(a["frames"], 1) << "the second frame showed nothing new";
    EXPECT_EQ(a["skipped"], 1);
    EXPECT_FALSE(a["device"].get<std::string>().empty());
    EXPECT_NE(a["api"].get<std::string>().find(GetParam() == GlApi::Gles30 ? "OpenGL ES" : "."), std::string::npos) << a.dump();
    EXPECT_EQ(a["quality"], "medium");

    World bare;
    const Json none = Json::parse(Console(bare).handleLine(R"({"cmd": "renderer"})"));
    EXPECT_FALSE(none["ok"].get<bool>());
}

TEST_P(RenderTest, ParticlesDrawAndScreenshotWritesAPng) {
    camera(ClearMode::Color);
    auto& e = w->createObject("Sparks").addComponent<ParticleEmitter>();
    // With no speed and a 10 s lifetime the five particles are still at the origin, one over the
    // other, when the frame is drawn.
    e.speed = 0;
    e.size = 1;
    e.color = Color::yellow();
    e.lifetime = 10;
    e.emit(5);
    Frame f = draw();
    Px c = f.at(kW / 2, kH / 2);
    EXPECT_GT(c.r, 150) << "additive yellow over blue";
    auto file = std::filesystem::temp_directory_path() / "td_render_test.png";
    // Removes a leftover from an earlier run first, so the size check can only be met by a file
    // written now. Both APIs use the same name.
    std::filesystem::remove(file);
    EXPECT_TRUE(writeScreenshot(*w, file.string()));
    EXPECT_GT(std::filesystem::file_size(file), 100u);
    std::filesystem::remove(file);
}

TEST_P(RenderTest, MinimapPlacesItemsAroundItsTargetAndClampsOrHidesOffMapOnes) {
    camera(ClearMode::Color);
    GameObject& mapObj = element({0, 0, 120, 120});  // centre (60, 60), radius 60 px
    auto& map = mapObj.addComponent<Minimap>();
    auto& player = w->createObject("Player");
    player.transform().setEulerAngles({0, 90, 0});  // facing +x: +x is up on the map
    map.setTarget(&player.transform());
    // 60 m of view on a 60 px radius makes one metre one pixel, so world distances below can be
    // read as pixel distances from (60, 60).
    map.viewRadius = 60;
    auto item = [&](Vec3 pos, Color c, float size) -> MinimapItem& {
        MinimapItemDesc d;
        d.position = pos;
        d.color = c;
        d.size = size;
        return map.createItem(d);
    };
    item({30, 0, 0}, Color::red(), 8);                        // ahead: 30 px up
    item({0, 0, -30}, Color::green(), 8);                     // -z is the player's right
    item({-500, 0, 0}, Color::red(), 8).setOffscreenSize(8);  // behind, beyond the rim
    item({0, 0, 500}, Color::green(), 8);                     // off the map, hidden
    // Lands at (30, 60), left of the centre. The pixel checked later is 6 px from there: outside
    // the 2 px mark, but inside the area of 10.
    item({0, 0, 30}, Color::white(), 2).setCircleArea(10, Color::rgba(1, 1, 0, 1));
    Frame f = draw();
    // Takes y counted upwards as on the canvas: 90 up is frame row 120 - 1 - 90 = 29.
    auto at = [&](int x, int yUp) { return f.at(x, kH - 1 - yUp); };
    EXPECT_EQ(at(60, 90), (Px{255, 0, 0, 255}));
    EXPECT_EQ(at(90, 60), (Px{0, 255, 0, 255}));
    EXPECT_EQ(at(60, 2), (Px{255, 0, 0, 255})) << "clamped to the rim behind the player";
    EXPECT_NE(at(2, 60), (Px{0, 255, 0, 255})) << "an item without off-screen size hides";
    EXPECT_EQ(at(30 + 6, 60), (Px{255, 255, 0, 255})) << "the circle area around the item on the left";
}

// A minimap on a canvas draws in that canvas's place: a canvas sorted above it (a loading screen,
// a dialog) covers it, one sorted below does not.
TEST_P(RenderTest, AMinimapOnACanvasIsCoveredByTheCanvasesAboveIt) {
    camera(ClearMode::Color);
    GameObject& mapObj = element({0, 0, 120, 120});
    // Can only be set now, because element() above made the canvas. Order 10 leaves room for a
    // cover on either side, at 0 and at 50.
    canvas->component<Canvas>()->sortOrder = 10;
    auto& map = mapObj.addComponent<Minimap>();
    element({200, 0, 10, 10}).addComponent<Image>().color = Color::white();  // the map's canvas draws something
    auto& player = w->createObject("Player");
    map.setTarget(&player.transform());
    MinimapItemDesc d;
    d.color = Color::red();
    d.size = 12;
    d.position = {0, 0, 30};
    map.createItem(d);  // ahead of the target: 30 px up from the map's centre (60, 60)
    // Makes a second canvas with one image over all of it: anchors from (0, 0) to (1, 1) with no
    // extra size stretch the panel to the whole canvas. It returns the canvas object, so
    // destroying that takes the panel along.
    auto cover = [&](int sortOrder, Color c) {
        GameObject& go = w->createObject("Cover");
        go.addComponent<Canvas>().sortOrder = sortOrder;
        go.component<Canvas>()->scaleMode = CanvasScaleMode::ConstantPixelSize;
        go.addComponent<RectTransform>();
        GameObject& panel = w->createObject("Panel", &go.transform());
        auto& rt = panel.addComponent<RectTransform>();
        rt.anchorMin = {0, 0};
        rt.anchorMax = {1, 1};
        rt.sizeDelta = {0, 0};
        panel.addComponent<Image>().color = c;
        return &go;
    };
    auto at = [&](const Frame& f) { return f.at(60, kH - 1 - 90); };
    GameObject* below = cover(0, Color::green());
    EXPECT_EQ(at(draw()), (Px{255, 0, 0, 255})) << "over the canvas sorted below";
    // Leaves only the cover above the map for the second check.
    w->destroyImmediate(*below);
    cover(50, Color::green());
    EXPECT_EQ(at(draw()), (Px{0, 255, 0, 255})) << "under the canvas sorted above";
}

// Resident memory of this process in MB (0 where /proc is missing).
double residentMb() {
    std::ifstream in("/proc/self/statm");
    long pages = 0, resident = 0;
    // The first number is the whole address space and is read only to reach the second, the
    // resident part. If either cannot be read the result is 0, and the growth between two such
    // calls is 0 as well.
    if (!(in >> pages >> resident)) return 0;
    // The count is in pages: 25600 pages of 4096 bytes are 100 MB.
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

TEST_P(RenderTest, ALongRunWaitsForTheDriverAndKeepsMemoryFlat) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer keeps freed memory in quarantine: resident memory says nothing here";
#endif
    camera(ClearMode::Sky);
    box({0, 0, 0}, Color::red());
    element({10, 10, 40, 20}).addComponent<Text>().text = "frame";
    // The first frames load and allocate things that then stay, so 100 of them go by before
    // measuring. step() is called directly because draw() would read pixels back, which makes the
    // driver catch up with its queue.
    for (int i = 0; i < 100; ++i) w->step(1.f / 60);
    double before = residentMb();
    // At 0.1 MB a frame an unbounded queue would add about 40 MB over these 400 frames, well past
    // the limit of 12.
    for (int i = 0; i < 400; ++i) w->step(1.f / 60);
    double grown = residentMb() - before;
    // Without a bound on frames in flight the driver queued about 0.1 MB a frame here.
    EXPECT_LT(grown, 12.0) << "MB grown over 400 frames";
}

// The pixel where a world point lands (y from the top, as Frame::at takes it).
glm::ivec2 pixelOf(const Camera& cam, Vec3 p) {
    // Screen points count y from the bottom, so s.y = 0 becomes row 119. Fractions are cut off.
    // The point has to be in view, as the result is used to index a Frame.
    Vec3 s = cam.worldToScreenPoint(p);
    return {int(s.x), kH - 1 - int(s.y)};
}
// Runs from 0 for black to 765 for white; the plain blue background gives 255.
int brightness(const Px& p) { return p.r + p.g + p.b; }

TEST_P(RenderTest, TheSunsShadowFallsAtMediumAndHighQualityOnly) {
    Renderer* r = w->findSystem<Renderer>();
    auto& cam = camera(ClearMode::Color).transform();
    cam.setPosition({0, 6, -6});
    cam.setEulerAngles({45, 0, 0});
    auto& ground = w->createObject("Ground").addComponent<MeshRenderer>();
    ground.mesh = "plane";
    auto& sun = w->createObject("Sun");
    sun.transform().setEulerAngles({80, 0, 0});
    sun.addComponent<Light>().type = LightType::Directional;
    box({0, 1.5f, 0}, Color::white());
    Vec3 dir = sun.transform().forward();
    // Follows the sun's ray from the box's centre down to y = 0. At 80 degrees dir.y is about
    // -0.985, so the ray runs 1.52 m and lands at z = 0.26, which the camera sees under the raised
    // box. The open point lies well outside the shadow.
    Vec3 shade = Vec3(0, 1.5f, 0) + dir * (1.5f / -dir.y), open{3, 0, 3};
    const Camera& c = *w->findComponent<Camera>();

    struct Case {
        QualitySetting q;
        bool shadow;
    };
    for (Case cs : {Case{QualitySetting::Low, false}, Case{QualitySetting::Medium, true}, Case{QualitySetting::High, true}}) {
        r->setQuality(cs.q);
        Frame f = draw();
        glm::ivec2 ps = pixelOf(c, shade), po = pixelOf(c, open);
        int inShade = brightness(f.at(ps.x, ps.y)), inSun = brightness(f.at(po.x, po.y));
        // The shadow must take at least 40 percent of the light: with 600 in the sun, the shade
        // has to be under 360. Without shadows the two points may differ by no more than 12.
        if (cs.shadow) EXPECT_LT(inShade, inSun * 0.6) << int(cs.q);
        else EXPECT_NEAR(inShade, inSun, 12) << int(cs.q);
    }
    r->setQuality(QualitySetting::Auto);
    EXPECT_EQ(r->quality(), RenderQuality::Medium) << "auto starts in the middle";
}

// The shadow map takes only casters over the part of the view that shows shadows: a tall wall
// behind the camera, out of view, still darkens the ground in front of it; a box far off to
// the side, whose shadow falls out of view, is left out of the map.
TEST_P(RenderTest, ACasterOutOfViewStillShadowsTheViewAndOneWhoseShadowMissesItIsLeftOut) {
    Renderer* r = w->findSystem<Renderer>();
    auto& cam = camera(ClearMode::Color).transform();
    cam.setPosition({0, 3, 0});
    cam.setEulerAngles({30, 0, 0});  // looking forward (+z) and down
    auto& ground = w->createObject("Ground").addComponent<MeshRenderer>();
    ground.mesh = "plane";
    ground.transform().setLocalScale({4, 1, 4});
    auto& sun = w->createObject("Sun");
    sun.transform().setEulerAngles({35, 0, 0});  // low, from behind the camera: shadows fall forward
    sun.addComponent<Light>().type = LightType::Directional;
    auto& wall = box({0, 4, -3}, Color::white());
    wall.transform().setLocalScale({6, 8, 0.5f});
    const Camera& c = *w->findComponent<Camera>();
    r->setQuality(QualitySetting::Medium);
    Frame with = draw();
    const glm::ivec2 near = pixelOf(c, {0, 0, 4}), far = pixelOf(c, {0, 0, 16});
    EXPECT_LT(brightness(with.at(near.x, near.y)), brightness(with.at(far.x, far.y)) * 0.6) << "the wall behind shades the ground ahead";
    const int casts = r->stats().drawCalls;
    auto& aside = box({-30, 1, 5}, Color::white());  // its shadow falls further to the side and ahead, never in view
    aside.transform().setLocalScale({1, 2, 1});
    Frame still = draw();
    EXPECT_EQ(r->stats().drawCalls, casts) << "out of view and its shadow too: not drawn at all";
    EXPECT_EQ(still.px, with.px);
}

// A wide merged block draws the runs of its parts in view only: fewer triangles than it holds,
// the same picture as its parts drawn one by one.
TEST_P(RenderTest, AWideBlockDrawsOnlyItsPartsInView) {
    GameObject& cam = camera(ClearMode::Color);
    cam.transform().setPosition({0, 1, -6});
    w->createObject("Sun").addComponent<Light>().type = LightType::Directional;
    Renderer* r = w->findSystem<Renderer>();
    r->setQuality(QualitySetting::Low);
    auto& row = w->createObject("Row");
    for (int i = 0; i < 40; ++i) {  // a row of crates 80 m long, straight ahead and far behind
        auto& part = w->createObject("Crate", &row.transform());
        part.transform().setLocalPosition({0, 0, float(i) * 2 - 40});
        part.addComponent<MeshRenderer>().color = i % 2 ? Color::red() : Color::green();
    }
    Frame parts = draw();
    row.addComponent<StaticMeshBatch>();
    Frame merged = draw();
    ASSERT_EQ(row.component<StaticMeshBatch>()->mergedCount(), 40);
    const int all = int(row.component<MeshRenderer>()->customMesh->indices.size() / 3);
    EXPECT_LT(r->stats().triangles, all * 2 / 3) << "the crates behind the camera are left out";
    int differing = 0;
    for (size_t i = 0; i < parts.px.size(); ++i) differing += std::abs(int(parts.px[i]) - int(merged.px[i])) > 2;
    EXPECT_LT(differing, 40) << "the merged row looks like its parts";
}

TEST_P(RenderTest, MaterialTexturesRepeatByTheirSizeInMetresOnAnyScale) {
    auto& cam = camera(ClearMode::Color).transform();
    cam.setPosition({0, 8, 0});
    cam.setEulerAngles({90, 0, 0});
    // Two texels a side, red and green in a checker; one texel a metre.
    const uint8_t R[4] = {255, 0, 0, 255}, G[4] = {0, 255, 0, 255};
    std::vector<uint8_t> px;
    // Gives the rows red, green and green, red: four texels of four bytes, 16 in all.
    for (const uint8_t* t : {R, G, G, R}) px.insert(px.end(), t, t + 4);
    auto mat = std::make_shared<Material>();
    mat->texture = Texture::fromPixels(2, 2, px);
    mat->mapping = UvMapping::Box;
    // Two texels over 2 m make one texel a metre, so points one metre apart differ and points two
    // metres apart match.
    mat->tileSize = {2, 2};
    auto& plane = w->createObject("Ground").addComponent<MeshRenderer>();
    plane.mesh = "plane";
    plane.unlit = true;
    plane.material = mat;
    const Camera& c = *w->findComponent<Camera>();
    auto colorAt = [&](const Frame& f, float x) {
        glm::ivec2 p = pixelOf(c, {x, 0, -2.5f});
        return f.at(p.x, p.y);
    };
    for (float scale : {1.f, 2.f}) {
        // A larger plane must show more repeats, not larger ones, so the same world points are
        // checked at both scales.
        plane.transform().setLocalScale({scale, 1, scale});
        Frame f = draw();
        Px a = colorAt(f, -2.5f), b = colorAt(f, -1.5f), a2 = colorAt(f, -0.5f);
        // Either colour may come first, since only the change from metre to metre matters here,
        // not where the pattern starts.
        EXPECT_TRUE((a == Px{255, 0, 0, 255} && b == Px{0, 255, 0, 255}) || (a == Px{0, 255, 0, 255} && b == Px{255, 0, 0, 255}))
            << "scale " << scale << ": " << a << " " << b;
        EXPECT_EQ(a2, a) << "repeats every 2 m at scale " << scale;
    }
    // The same picture on the mesh's own coordinates covers the whole plane once: a texel is
    // 5 m wide, a metre on is still mostly the same texel.
    plane.material.reset();
    plane.texture = mat->texture;
    plane.transform().setLocalScale({1, 1, 1});
    Frame f = draw();
    Px a = colorAt(f, -2.5f), b = colorAt(f, -1.5f);
    // One metre is a fifth of a 5 m texel, so even a smooth blend moves red by only about 51. A
    // checker that still repeated by the metre would move it by 255.
    EXPECT_LT(std::abs(a.r - b.r), 128) << a << " " << b;
}

TEST_P(RenderTest, ParticlesFadeWhereTheyMeetTheGroundAndHideBelowIt) {
    camera(ClearMode::Color).transform().setPosition({0, 1, -5});
    auto& ground = w->createObject("Ground").addComponent<MeshRenderer>();
    ground.mesh = "plane";
    ground.unlit = true;
    // Dark grey, about 26 in red, so the bright fire stands out and a bare patch of ground stays
    // under the limit of 40.
    ground.color = Color::rgba(0.1f, 0.1f, 0.1f, 1);
    ground.transform().setLocalScale({5, 1, 5});
    auto& e = w->createObject("Fire").addComponent<ParticleEmitter>();
    e.speed = 0;
    // Start and end values are equal, so size and colour do not change with the particle's age. At
    // 2 m across and centred on the origin, its lower half is below the ground.
    e.size = e.endSize = 2;
    e.color = e.endColor = Color::yellow();
    e.lifetime = 10;
    e.emit(1);
    Frame f = draw();
    const Camera& c = *w->findComponent<Camera>();
    auto at = [&](float y) {
        glm::ivec2 p = pixelOf(c, {0, y, 0});
        return f.at(p.x, p.y);
    };
    // Three heights on the particle's own axis: just above the ground where it fades, clear of the
    // ground at full strength, and below it, where the line of sight meets the ground first.
    Px nearGround = at(0.04f), above = at(0.35f), below = at(-0.3f);
    EXPECT_GT(above.r, 240);
    EXPECT_LT(nearGround.r, above.r - 60) << "a soft edge where the fire meets the ground, not a cut";
    EXPECT_GT(nearGround.r, 60) << "faded, not hidden";
    EXPECT_LT(below.r, 40) << "the ground hides what is below it";
}

TEST_P(RenderTest, TheSkyShowsTheSunAndMeltsIntoTheFogAtTheHorizon) {
    auto& rs = w->createObject("Settings").addComponent<RenderSettings>();
    rs.fog = true;
    rs.fogColor = Color::rgba(0.8f, 0.6f, 0.4f, 1);
    rs.skyColor = Color::rgba(0.1f, 0.3f, 0.9f, 1);
    auto& cam = camera(ClearMode::Sky).transform();
    cam.setPosition({0, 0, 0});
    auto& sun = w->createObject("Sun");
    sun.transform().setEulerAngles({10, 180, 0});  // shining back at the camera from 10 degrees up
    sun.addComponent<Light>().type = LightType::Directional;
    const Camera& c = *w->findComponent<Camera>();
    Frame f = draw();
    // The light travels along forward(), so the sun is seen the opposite way. The camera is at the
    // origin, so the factor 100 sets only the distance and not the direction.
    glm::ivec2 s = pixelOf(c, -sun.transform().forward() * 100.f);
    Px disc = f.at(s.x, s.y);
    // The sky's own red is about 26 and the fog's is 204, so a red above 240 can only come from
    // the sun.
    EXPECT_GT(disc.r, 240);
    EXPECT_GT(disc.b, 200);
    // Away from the sun, just above the horizon: the fog's colour.
    cam.setEulerAngles({0, 180, 0});
    f = draw();
    // A rise of 0.002 on a distance of 1 is about 0.1 degrees, less than a pixel above the
    // horizon. The direction is -z because the camera has turned round.
    glm::ivec2 hz = pixelOf(c, Vec3(0, 0.002f, -1) * 100.f);
    Px h = f.at(hz.x, hz.y);
    SCOPED_TRACE(::testing::Message() << "horizon " << h << " at " << hz.x << "," << hz.y);
    // The fog colour in bytes: 0.8, 0.6 and 0.4 times 255 are 204, 153 and 102.
    EXPECT_NEAR(h.r, 204, 8);
    EXPECT_NEAR(h.g, 153, 8);
    EXPECT_NEAR(h.b, 102, 8);
    EXPECT_GT(f.at(kW / 2, 0).b, h.b + 40) << "bluer towards the zenith";
}

TEST_P(RenderTest, DecalsWinOverTheirSurfaceAndStayReadableFarAway) {
    camera(ClearMode::Color);
    w->findComponent<Camera>()->transform().setPosition({0, 0, 0});
    auto& wall = box({0, 0, 40}, Color::white());
    wall.unlit = true;
    wall.transform().setLocalScale({10, 10, 0.2f});
    // A mark 10 cm wide whose front face lies exactly on the wall's.
    auto& mark = box({0, 0, 39.9f + 0.0015f}, Color::black());
    mark.unlit = true;
    mark.transform().setLocalScale({0.1f, 0.1f, 0.003f});
    auto countDark = [](const Frame& f) {
        int n = 0;
        // The limit of 150 counts the black mark but neither the white wall (765) nor the blue
        // background (255).
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) n += brightness(f.at(x, y)) < 150;
        return n;
    };
    int plain = countDark(draw());
    auto decal = std::make_shared<Material>();
    decal->decal = true;
    mark.material = decal;
    int asDecal = countDark(draw());
    // At this distance a metre is about 2.6 pixels, so the mark is only a quarter of a pixel wide.
    EXPECT_LE(plain, 2) << "a 10 cm box at 40 m is under a pixel";
    // 16 pixels are a square of 4 by 4.
    EXPECT_GE(asDecal, 16) << "a decal is drawn a few pixels wide at least, in front of its wall";
}

// Runs each test of the fixture once per API and ends its name in Desktop33 or Gles30. gtest wants
// these endings to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Apis, RenderTest, ::testing::Values(GlApi::Desktop33, GlApi::Gles30),
                         [](const auto& p) { return p.param == GlApi::Gles30 ? "Gles30" : "Desktop33"; });

TEST(ScreenshotNames, OnlyPlainFileNamesAreAccepted) {
    struct Case {
        const char* name;
        bool ok;
    };
    // Letters, digits, spaces, dashes, underscores and a single dot pass. Empty names, slashes,
    // backslashes, colons, line breaks, a leading dot and two dots in a row are refused, the last
    // even without a folder in the name, as in a..png.
    for (Case c : {Case{"Screenshot.png", true}, Case{"shot 2-b_c.png", true}, Case{"", false}, Case{"../x.png", false},
                   Case{"a/b.png", false}, Case{"/tmp/x.png", false}, Case{".hidden.png", false}, Case{"a..png", false},
                   Case{"C:\\x.png", false}, Case{"x\npng", false}})
        EXPECT_EQ(isPlainFileName(c.name), c.ok) << c.name;
}

}  // namespace
