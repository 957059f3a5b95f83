// Draws the small country flags of the name labels as PNG pictures.
//
//   draw_flags [OUT]     (default OUT: assets/Canvas/Flags)
//
// Each flag is 48 x 32 pixels, drawn from simple shapes: stripes, crosses and discs,
// with a thin dark rim so that pale flags read against a pale sky.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/Texture.h"

namespace {

// Renders a fixed table of flags to one PNG each. Flags() pairs a file name with a drawing
// function; main hands that function a fresh white Canvas and then saves the result under the
// name. Stripes, crosses and fills come down to Rect, and Rect and Disc both paint through Shade,
// so later shapes cover earlier ones and call order matters. The dark rim is added only while
// saving. The run stops with exit code 1 at the first picture that cannot be written.
constexpr int W = 48, H = 32;

struct Rgb {
    uint8_t r, g, b;
};

// Takes 0xRRGGBB. The casts keep only the low eight bits of each shifted value, so 0xD52B1E
// becomes 213, 43, 30.
Rgb Hex(unsigned v) {
    return {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}

// A picture drawn top row first, as a person reads it.
class Canvas {
public:
    Canvas() : px_(size_t(W * H), Rgb{255, 255, 255}) {}
    void Fill(Rgb c) { Rect(0, 0, W, H, c); }
    // The left and top edges are inside, the right and bottom ones outside, so a sample on the
    // border of two touching rectangles belongs to just one of them.
    void Rect(float x0, float y0, float x1, float y1, Rgb c) {
        Shade([&](float x, float y) { return x >= x0 && x < x1 && y >= y0 && y < y1; }, c);
    }
    void Disc(float cx, float cy, float r, Rgb c) {
        Shade([&](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; }, c);
    }
    // Equal stripes across (horizontal) or down (vertical), in order.
    void Stripes(bool horizontal, const std::vector<Rgb>& colors) {
        const float n = float(colors.size());
        for (size_t i = 0; i < colors.size(); ++i) {
            // Both edges are fractions of the whole side, so a stripe ends exactly where the next
            // begins even when the size does not divide evenly. Three horizontal stripes meet at
            // 10.67 and 21.33, and Shade blends the rows those edges cut through.
            const float a = float(i) / n, b = float(i + 1) / n;
            if (horizontal)
                Rect(0, a * H, W, b * H, colors[i]);
            else
                Rect(a * W, 0, b * W, H, colors[i]);
        }
    }
    // A Nordic cross whose upright sits at `x` (from the hoist), `width` thick.
    void NordicCross(float x, float width, Rgb c) {
        // Both bars are centred on their lines: x = 17 with width 6 covers columns 14 to 19, and
        // the crossbar covers rows 13 to 18.
        Rect(x - width / 2, 0, x + width / 2, H, c);
        Rect(0, H / 2.0f - width / 2, W, H / 2.0f + width / 2, c);
    }
    bool Save(const std::filesystem::path& file) const {
        std::vector<uint8_t> rgba(size_t(W * H * 4));
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                Rgb c = px_[size_t(y * W + x)];
                // The rim is one pixel wide and darkens the copy in c, leaving px_ as drawn. The
                // cast drops the fraction, so white 255 becomes 140.
                if (x == 0 || y == 0 || x == W - 1 || y == H - 1)
                    c = {uint8_t(c.r * 0.55), uint8_t(c.g * 0.55), uint8_t(c.b * 0.55)};
                uint8_t* p = &rgba[size_t(((H - 1 - y) * W + x) * 4)];  // bottom row first
                p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
            }
        return engine::WritePng(file, W, H, rgba.data());
    }

private:
    // Each pixel takes `c` where 4 x 4 samples inside it pass, blended by coverage.
    template <class Inside>
    void Shade(const Inside& inside, Rgb c) {
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                int hits = 0;
                // Samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel on each axis. A stripe
                // ending at 10.67 takes three of the four sample rows in pixel row 10, giving 12
                // hits and t = 0.75.
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx)
                        if (inside(float(x) + (float(sx) + 0.5f) / 4, float(y) + (float(sy) + 0.5f) / 4))
                            ++hits;
                if (!hits) continue;
                const float t = float(hits) / 16.0f;
                Rgb& d = px_[size_t(y * W + x)];
                // The channels are promoted before subtracting, so a darker colour gives a
                // negative step. With t from 0 to 1 the result stays between the old and new value
                // and fits a byte: 255 toward 0 at 0.75 gives 64.
                d = {uint8_t(std::lround(d.r + (c.r - d.r) * t)), uint8_t(std::lround(d.g + (c.g - d.g) * t)),
                     uint8_t(std::lround(d.b + (c.b - d.b) * t))};
            }
    }
    std::vector<Rgb> px_;
};

// The name is also the file name without its extension, so it must be unique, or a later flag
// overwrites an earlier one.
struct Flag {
    const char* name;
    std::function<void(Canvas&)> draw;
};

const Rgb WHITE = Hex(0xFFFFFF), RED = Hex(0xD52B1E), BLUE = Hex(0x0055A4), GREEN = Hex(0x169B62),
          YELLOW = Hex(0xFFD500), BLACK = Hex(0x1A1A1A);

std::vector<Flag> Flags() {
    // The returned function holds its own copy of the colours, because it runs in main after this
    // parameter is gone.
    auto h = [](std::vector<Rgb> c) { return [c](Canvas& k) { k.Stripes(true, c); }; };
    auto v = [](std::vector<Rgb> c) { return [c](Canvas& k) { k.Stripes(false, c); }; };
    auto nordic = [](Rgb field, Rgb cross, Rgb inner = Rgb{0, 0, 0}, bool bordered = false) {
        return [=](Canvas& k) {
            k.Fill(field);
            // With a border, the inner cross of width 4 is painted over one of width 8, leaving 2
            // pixels of the outer colour on each side. The wider cross has to come first.
            k.NordicCross(17, bordered ? 8 : 6, cross);
            if (bordered) k.NordicCross(17, 4, inner);
        };
    };
    return {
        {"Armenia", h({Hex(0xD90012), Hex(0x0033A0), Hex(0xF2A800)})},
        {"Austria", h({Hex(0xED2939), WHITE, Hex(0xED2939)})},
        {"Bangladesh",
         [](Canvas& k) {
             k.Fill(Hex(0x006A4E));
             k.Disc(21, 16, 9.5f, Hex(0xF42A41));
         }},
        {"Belgium", v({BLACK, Hex(0xFAE042), Hex(0xED2939)})},
        {"Bulgaria", h({WHITE, Hex(0x00966E), Hex(0xD62612)})},
        {"Colombia",
         [](Canvas& k) {
             // The top band takes half the height and the other two a quarter each, which Stripes
             // cannot do since it divides evenly.
             k.Rect(0, 0, W, 16, Hex(0xFCD116));
             k.Rect(0, 16, W, 24, Hex(0x003893));
             k.Rect(0, 24, W, H, Hex(0xCE1126));
         }},
        {"Denmark", nordic(Hex(0xC8102E), WHITE)},
        {"Estonia", h({Hex(0x0072CE), BLACK, WHITE})},
        {"Finland", nordic(WHITE, Hex(0x003580))},
        {"France", v({Hex(0x002395), WHITE, Hex(0xED2939)})},
        {"Gabon", h({Hex(0x009E60), Hex(0xFCD116), Hex(0x3A75C4)})},
        {"Germany", h({BLACK, Hex(0xDD0000), Hex(0xFFCE00)})},
        {"Hungary", h({Hex(0xCD2A3E), WHITE, Hex(0x436F4D)})},
        {"Iceland", nordic(Hex(0x02529C), WHITE, Hex(0xDC1E35), true)},
        {"Indonesia", h({Hex(0xFF0000), WHITE})},
        {"Ireland", v({GREEN, WHITE, Hex(0xFF883E)})},
        {"Italy", v({Hex(0x009246), WHITE, Hex(0xCE2B37)})},
        {"Japan",
         [](Canvas& k) {
             k.Fill(WHITE);
             k.Disc(24, 16, 9.5f, Hex(0xBC002D));
         }},
        {"Lithuania", h({Hex(0xFDB913), Hex(0x006A44), Hex(0xC1272D)})},
        {"Mali", v({Hex(0x14B53A), Hex(0xFCD116), Hex(0xCE1126)})},
        {"Netherlands", h({Hex(0xAE1C28), WHITE, Hex(0x21468B)})},
        {"Nigeria", v({Hex(0x008751), WHITE, Hex(0x008751)})},
        {"Norway", nordic(Hex(0xBA0C2F), WHITE, Hex(0x00205B), true)},
        {"Palau",
         [](Canvas& k) {
             k.Fill(Hex(0x0099FF));
             k.Disc(21, 16, 9, Hex(0xFFDE00));
         }},
        {"Peru", v({Hex(0xD91023), WHITE, Hex(0xD91023)})},
        {"Poland", h({WHITE, Hex(0xDC143C)})},
        {"Romania", v({Hex(0x002B7F), Hex(0xFCD116), Hex(0xCE1126)})},
        {"Russia", h({WHITE, Hex(0x0039A6), Hex(0xD52B1E)})},
        {"SierraLeone", h({Hex(0x1EB53A), WHITE, Hex(0x0072C6)})},
        {"Sweden", nordic(Hex(0x006AA7), Hex(0xFECC02))},
        {"Switzerland",
         [](Canvas& k) {
             k.Fill(RED);
             // The two bars, 8 by 18 and 18 by 8, share the centre (24, 16) and together form the
             // cross.
             k.Rect(20, 7, 28, 25, WHITE);
             k.Rect(15, 12, 33, 20, WHITE);
         }},
        {"Thailand", h({Hex(0xA51931), WHITE, Hex(0x2D2A4A), Hex(0x2D2A4A), WHITE, Hex(0xA51931)})},
        {"Ukraine", h({Hex(0x0057B7), YELLOW})},
        {"Yemen", h({Hex(0xCE1126), WHITE, BLACK})},
    };
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path out = argc > 1 ? argv[1] : "assets/Canvas/Flags";
    // Passing ec keeps a file system error from throwing here; the result of Save decides whether
    // the run fails.
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    int written = 0;
    for (const Flag& f : Flags()) {
        // A new canvas for each flag gives every drawing a white ground with nothing left from the
        // one before.
        Canvas c;
        f.draw(c);
        const auto file = out / (std::string(f.name) + ".png");
        if (!c.Save(file)) {
            std::fprintf(stderr, "draw_flags: cannot write %s\n", file.string().c_str());
            return 1;
        }
        ++written;
    }
    std::printf("%d flags written to %s\n", written, out.string().c_str());
    return 0;
}
