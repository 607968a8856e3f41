/*
 * Lays out UTF-8 text as textured quads, rasterising glyphs through FreeType the first time they
 * are needed. FontLibrary::layout gets a SizedFace from Impl::face, splits the text into lines,
 * measures them, then places one quad for each visible glyph. Both passes fetch glyphs through
 * Impl::glyph, so measuring has already filled the atlas when the quads are made. Faces, glyphs
 * and atlases stay cached until the library is destroyed.
 */
#include "engine/render/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <filesystem>
#include <fmt/format.h>
#include <map>
#include <set>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/data/resources.h"

namespace engine {

const char* defaultFontPath() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }

namespace {

// An atlas side for glyphs of `pixels`: room for a few hundred of them (a 1024-texel atlas a
// size held a few dozen small ones in 4 MB, each uploaded whole when glyphs were added).
int atlasSide(int pixels) {
    // Doubles until about twelve glyph heights fit along a side: 14 pixels needs 168 and stays at
    // 256, 30 needs 360 and gets 512, 300 stops at 1024.
    int side = 256;
    while (side < 1024 && side < pixels * 12) side *= 2;
    return side;
}

struct Glyph {
    int w = 0, h = 0;       // bitmap size
    int left = 0, top = 0;  // bearing from the pen on the baseline
    float advance = 0;
    int ax = 0, ay = 0;     // atlas position (top-left, rows down)
};

// One font file at one pixel size. When the font did not load, face and atlas both stay null;
// Impl's destructor releases the face, not this struct.
struct SizedFace {
    FT_Face face = nullptr;
    int pixels = 0;
    float ascender = 0, lineHeight = 0;
    std::shared_ptr<Texture> atlas;
    std::unordered_map<uint32_t, Glyph> glyphs;
    int side = 256;                    // of the square atlas
    int penX = 1, penY = 1, rowH = 0;  // shelf packing
};

// Decodes one UTF-8 code point; malformed bytes become U+FFFD and advance by one.
uint32_t nextCodepoint(const std::string& s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the length; 0 marks a stray continuation byte or an invalid
    // lead.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + size_t(len) > s.size()) {
        ++i;
        return 0xFFFD;
    }
    // Keeps the lead byte's payload, and each continuation byte adds six bits. For C3 A9 that is
    // 3, then 3 * 64 + 0x29 = 0xE9.
    uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1f) : len == 3 ? (c & 0x0f) : (c & 0x07);
    for (int k = 1; k < len; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + size_t(k)]);
        if ((cc >> 6) != 2) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3f);
    }
    i += size_t(len);
    return cp;
}

}  // namespace

struct FontLibrary::Impl {
    FT_Library lib = nullptr;
    std::map<std::pair<std::string, int>, std::unique_ptr<SizedFace>> faces;
    std::set<std::string> warned;

    // Faces go before the library, because FT_Done_FreeType destroys the faces it still owns and
    // releasing them afterwards would touch freed memory.
    ~Impl() {
        for (auto& [k, f] : faces)
            if (f->face) FT_Done_Face(f->face);
        if (lib) FT_Done_FreeType(lib);
    }

    std::string resolve(const std::string& file) {
        if (file.empty()) return defaultFontPath();
        std::filesystem::path p = std::filesystem::path(Resources::dataRoot()) / file;
        // With an error_code, is_regular_file reports a failure as false instead of throwing.
        std::error_code ec;
        if (file.find("..") == std::string::npos && std::filesystem::is_regular_file(p, ec)) return p.string();
        if (warned.insert(file).second)
            Log::warning(fmt::format("Text.font: font file '{}' not found under the data folder; using DejaVu Sans", file));
        return defaultFontPath();
    }

    SizedFace* face(const std::string& file, int pixels) {
        std::string path = resolve(file);
        // Keyed by the resolved path, so an empty name and a missing file share the default font's
        // atlas.
        auto key = std::make_pair(path, pixels);
        if (auto it = faces.find(key); it != faces.end()) return it->second.get();
        auto sf = std::make_unique<SizedFace>();
        sf->pixels = pixels;
        // A font that fails is cached as well, with a null face, so later calls return at once
        // without opening the file again.
        if (!lib || FT_New_Face(lib, path.c_str(), 0, &sf->face) != 0) {
            if (warned.insert(path).second) Log::error(fmt::format("renderer: cannot load font '{}'", path));
            sf->face = nullptr;
        } else {
            FT_Set_Pixel_Sizes(sf->face, 0, FT_UInt(pixels));
            // FreeType gives these metrics in 64ths of a pixel.
            sf->ascender = float(sf->face->size->metrics.ascender) / 64.f;
            sf->lineHeight = float(sf->face->size->metrics.height) / 64.f;
            sf->side = atlasSide(pixels);
            sf->atlas = Texture::fromPixels(sf->side, sf->side, std::vector<uint8_t>(size_t(sf->side) * size_t(sf->side) * 4, 0));
            for (size_t i = 0; i < sf->atlas->pixels.size(); i += 4)
                sf->atlas->pixels[i] = sf->atlas->pixels[i + 1] = sf->atlas->pixels[i + 2] = 255;
        }
        SizedFace* out = sf.get();
        faces.emplace(key, std::move(sf));
        return out;
    }

    // Null means the glyph can be neither drawn nor measured; layout skips it without moving the
    // pen. The pointer stays good as more glyphs are added, since an unordered_map does not move
    // its elements.
    const Glyph* glyph(SizedFace& f, uint32_t cp) {
        if (auto it = f.glyphs.find(cp); it != f.glyphs.end()) return &it->second;
        if (f.glyphs.size() > 4096) return nullptr;  // a bounded atlas: odd input cannot grow it
        Glyph g;
        if (FT_Load_Char(f.face, cp, FT_LOAD_RENDER) != 0) return nullptr;
        // The slot is overwritten by the next load on this face, so its metrics and bitmap are
        // copied out here.
        FT_GlyphSlot s = f.face->glyph;
        g.w = int(s->bitmap.width);
        g.h = int(s->bitmap.rows);
        g.left = s->bitmap_left;
        g.top = s->bitmap_top;
        g.advance = float(s->advance.x) / 64.f;
        if (g.w > 0 && g.h > 0) {
            // Starts a new shelf under the tallest glyph of this one when the row is full: with a
            // side of 256 and penX at 250, a glyph 10 wide would need 261. The spare texel keeps
            // neighbours from bleeding into each other when sampled.
            if (f.penX + g.w + 1 > f.side) {
                f.penX = 1;
                f.penY += f.rowH + 1;
                f.rowH = 0;
            }
            if (f.penY + g.h + 1 > f.side || g.w + 2 > f.side) {
                g.w = g.h = 0;  // atlas full: the glyph keeps its advance but draws nothing
            } else {
                g.ax = f.penX;
                g.ay = f.penY;
                for (int y = 0; y < g.h; ++y)
                    for (int x = 0; x < g.w; ++x) {
                        // Rows are pitch bytes apart, which can be more than the width. Only alpha
                        // is written, as face() already made the colour white.
                        uint8_t v = s->bitmap.buffer[y * s->bitmap.pitch + x];
                        f.atlas->pixels[(size_t(g.ay + y) * size_t(f.side) + size_t(g.ax + x)) * 4 + 3] = v;
                    }
                f.penX += g.w + 1;
                f.rowH = std::max(f.rowH, g.h);
                // Marks the pixels as changed, so the atlas is uploaded again.
                ++f.atlas->revision;
            }
        }
        return &f.glyphs.emplace(cp, g).first->second;
    }
};

FontLibrary::FontLibrary() : impl_(std::make_unique<Impl>()) {
    // With lib left null, face() fails for each font and layout returns empty results.
    if (FT_Init_FreeType(&impl_->lib) != 0) {
        Log::error("renderer: FreeType does not initialise; text will not draw");
        impl_->lib = nullptr;
    }
}
// Defaulted here, where Impl is complete; unique_ptr cannot delete the type the header only
// declares.
FontLibrary::~FontLibrary() = default;

TextLayout FontLibrary::layout(const std::string& fontFile, const std::string& text, float pixelSize, const Rect& rect,
                               TextAnchor anchor) {
    TextLayout out;
    // NaN is caught first because clamping does not remove it and converting it to int is
    // undefined.
    const int px = std::isnan(pixelSize) ? 1 : int(math::clamp(std::round(pixelSize), 1.f, 300.f));
    SizedFace* f = impl_->face(fontFile, px);
    if (!f || !f->face) return out;
    out.atlas = f->atlas;

    // Split into lines of code points and measure them.
    std::vector<std::vector<uint32_t>> lines(1);
    // nextCodepoint moves i forward by at least one byte even on malformed input, so the loop
    // ends.
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = nextCodepoint(text, i);
        if (cp == '\n') lines.emplace_back();
        else if (cp != '\r') lines.back().push_back(cp);
    }
    std::vector<float> widths;
    for (auto& l : lines) {
        float w = 0;
        for (uint32_t cp : l)
            if (const Glyph* g = impl_->glyph(*f, cp)) w += g->advance;
        widths.push_back(w);
        out.size.x = std::max(out.size.x, w);
    }
    // There is at least one line, so empty text still has the height of one.
    out.size.y = f->lineHeight * float(lines.size());

    float ax = anchorX(anchor), ay = anchorY(anchor);
    // ay shares out the spare height: 1 puts the text against the top edge, 0 against the bottom.
    // With y 100, height 50, text 20 high and ay 0.5, top is 150 - 0.5 * 30 = 135.
    float top = rect.y + rect.height - (1.f - ay) * (rect.height - out.size.y);
    const float inv = 1.f / float(f->side);
    for (size_t li = 0; li < lines.size(); ++li) {
        // Baseline and pen start on whole pixels, so atlas texels line up with the screen's and
        // the text stays sharp.
        float baseline = std::round(top - f->ascender - f->lineHeight * float(li));
        float pen = std::round(rect.x + ax * (rect.width - widths[li]));
        for (uint32_t cp : lines[li]) {
            const Glyph* g = impl_->glyph(*f, cp);
            if (!g) continue;
            if (g->w > 0 && g->h > 0) {
                GlyphQuad q;
                // top counts up from the baseline, so top - h is the bottom edge: a glyph 13 high
                // with top 10 reaches 3 pixels below it.
                q.rect = {pen + float(g->left), baseline + float(g->top - g->h), float(g->w), float(g->h)};
                // Atlas rows run down from t=0, so the quad's bottom edge is the glyph's last row.
                q.uv0 = {float(g->ax) * inv, float(g->ay + g->h) * inv};
                q.uv1 = {float(g->ax + g->w) * inv, float(g->ay) * inv};
                out.quads.push_back(q);
            }
            pen += g->advance;
        }
    }
    return out;
}

}  // namespace engine
