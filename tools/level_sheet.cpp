// Draws every level template from the side, one row per level, into one PNG: the
// arena with its island's sky and scenery, and marks over what matters to a player:
// a red pin over every enemy (purple and larger for a giant, a ring for one that waits
// on a hover platform), an orange ring around every trap, a green arrow over every jump
// pad, a blue bar under every hexagon floor, a gold dot on every coin and the finish
// line's flag. Each row is labelled with its level, island, coins and enemies.
//
//   level_sheet [--assets DIR] [--out FILE] [--levels N] [--cell WxH]
//
// Writes FILE (default: level_sheet.png next to this program, i.e. in the build folder).
// Exit code 0 when every level was drawn, 1 when a level did not load, has no finish
// line or does not fit its row, 2 on a bad command line, 77 when nothing can be drawn
// on this machine.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/input/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/WorldText.h"
#include "game/GameTypes.h"
#include "game/arena/HexagonField.h"
#include "game/core/ResourceLoader.h"
#include "game/enemies/EnemySpawner.h"
#include "game/enemies/HoverPlatformController.h"
#include "tools/SheetDrawing.h"

#if defined(__SANITIZE_ADDRESS__)
// Mesa's GL driver leaks a few bytes when it unloads; programs that draw do not check leaks.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}
#endif

namespace {

constexpr int GAP = 6;  // pixels between rows
constexpr uint8_t BACKDROP[4] = {30, 32, 44, 255};
// The stretch of world every row shows: x from LEFT to LEFT + SPAN, y around MID_Y.
constexpr float LEFT = -9.0f, SPAN = 108.0f, MID_Y = 2.0f;
constexpr float DISTANCE = 220.0f;  // far enough that the side view is nearly flat

const char* USAGE = "usage: level_sheet [--assets DIR] [--out FILE] [--levels N] [--cell WxH]\n";

struct Settings {
    app::Options options;
    std::filesystem::path out;
    int levels = 20;
    int cellWidth = 2000, cellHeight = 300;
};

std::string Parse(int argc, char** argv, Settings& s) {
    auto integer = [](const std::string& text, int& out) {
        try {
            size_t used = 0;
            out = std::stoi(text, &used);
            return used == text.size();
        } catch (const std::exception&) {
            return false;
        }
    };
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == "--assets" && hasValue) {
            s.options.assetsDir = argv[++i];
        } else if (a == "--out" && hasValue) {
            s.out = argv[++i];
        } else if (a == "--levels" && hasValue) {
            if (!integer(argv[++i], s.levels) || s.levels < 1 || s.levels > 60)
                return "--levels needs a number from 1 to 60";
        } else if (a == "--cell" && hasValue) {
            std::string v = argv[++i];
            size_t x = v.find('x');
            int w = 0, h = 0;
            if (x == std::string::npos || !integer(v.substr(0, x), w) || !integer(v.substr(x + 1), h) ||
                w < 200 || h < 60 || w > 4096 || h > 1024)
                return "--cell needs WxH, from 200x60 to 4096x1024 pixels, not '" + v + "'";
            s.cellWidth = w;
            s.cellHeight = h;
        } else if (a == "--help") {
            return {};
        } else {
            return "unknown option '" + a + "'";
        }
    }
    return {};
}

// A mark drawn in front of the arena (toward the camera), so nothing hides it.
void Mark(engine::Scene& scene, engine::SpriteShape shape, engine::Vec3 at, engine::Vec2 size,
          engine::Color color) {
    auto& o = scene.CreateObject("Mark");
    o.Node().SetPosition({at.x, at.y, -2.5f});
    auto& s = o.AddComponent<engine::SpriteRenderer>();
    s.shape = shape;
    s.size = size;
    s.color = color;
    s.sortingOrder = 20;
}

struct Row {
    std::string label;
    bool fits = true;
};

// Builds level `n` into a fresh scene, marks it and draws it. Throws on a broken template.
Row DrawLevel(engine::Resources& store, engine::GraphicsDevice& device, const Settings& s, int n,
              std::vector<uint8_t>& pixels) {
    engine::Scene scene{1};
    scene.SetAssets(&store);
    scene.SetHeadless(true);
    scene.Service<engine::Screen>().SetResolution(s.cellWidth, s.cellHeight);

    auto& cam = scene.CreateObject("Camera");
    cam.SetTag("MainCamera");
    const float aspect = float(s.cellWidth) / float(s.cellHeight);
    const float halfHeight = SPAN / aspect * 0.5f;
    cam.Node().SetPosition({LEFT + SPAN * 0.5f, MID_Y, -DISTANCE});
    auto& camera = cam.AddComponent<engine::Camera>();
    camera.fieldOfView = 2.0f * std::atan(halfHeight / DISTANCE) * 180.0f / 3.14159265f;
    camera.farClipPlane = DISTANCE + 200.0f;
    camera.nearClipPlane = 10.0f;

    const std::string name = "Level" + std::to_string(n);
    auto tpl = store.Load<engine::Template>("Prefabs/Levels/" + name);
    engine::SceneObject& level = scene.Instantiate(*tpl);
    // Hexagon floors lay their tiles out before their first frame; no frame runs here.
    for (game::HexagonField* field : scene.FindComponents<game::HexagonField>()) {
        const engine::Vec3 at = field->Node().Position();
        field->Start();
        Mark(scene, engine::SpriteShape::Rectangle, at + engine::Vec3(0, -0.6f, 0), {3.8f, 0.35f},
             {0.25f, 0.65f, 1.0f, 0.95f});
    }

    Row row;
    int coins = 0, enemies = 0, giants = 0;
    float right = LEFT;
    for (engine::SceneObject* coin : scene.FindAllWithTag("Coin")) {
        ++coins;
        Mark(scene, engine::SpriteShape::Circle, coin->Node().Position(), {0.55f, 0.55f},
             {1.0f, 0.85f, 0.1f, 1});
    }
    for (engine::SceneObject* trap : scene.FindAllWithTag("Trap"))
        Mark(scene, engine::SpriteShape::Ring, trap->Node().Position() + engine::Vec3(0, 0.35f, 0),
             {1.9f, 1.9f}, {1.0f, 0.45f, 0.1f, 1});
    for (engine::SceneObject* pad : scene.FindAllWithTag("Jumper")) {
        Mark(scene, engine::SpriteShape::Rectangle, pad->Node().Position() + engine::Vec3(0, 0.9f, 0),
             {0.22f, 1.3f}, {0.2f, 1.0f, 0.4f, 1});
        Mark(scene, engine::SpriteShape::Star, pad->Node().Position() + engine::Vec3(0, 1.6f, 0),
             {0.8f, 0.8f}, {0.2f, 1.0f, 0.4f, 1});
    }
    std::vector<engine::Vec3> hovers;
    for (game::HoverPlatformController* h : scene.FindComponents<game::HoverPlatformController>())
        hovers.push_back(h->Node().Position());
    for (game::EnemySpawner* spawner : scene.FindComponents<game::EnemySpawner>()) {
        ++enemies;
        const bool giant = spawner->useType && spawner->enemyType == game::EnemyType::GiantEnemy;
        giants += giant;
        const engine::Vec3 at = spawner->Node().Position();
        const float size = giant ? 1.5f : 1.0f;
        Mark(scene, engine::SpriteShape::Rectangle, at + engine::Vec3(0, 0.8f * size, 0),
             {0.7f * size, 1.6f * size},
             giant ? engine::Color{0.6f, 0.25f, 0.9f, 1} : engine::Color{0.9f, 0.12f, 0.12f, 1});
        Mark(scene, engine::SpriteShape::Circle, at + engine::Vec3(0, 1.9f * size, 0),
             {0.7f * size, 0.7f * size},
             giant ? engine::Color{0.6f, 0.25f, 0.9f, 1} : engine::Color{0.9f, 0.12f, 0.12f, 1});
        for (const engine::Vec3& h : hovers)
            if (std::abs(h.x - at.x) < 0.5f && std::abs(h.y - at.y) < 1.0f)
                Mark(scene, engine::SpriteShape::Ring, h, {2.6f, 2.6f}, {0.55f, 0.85f, 1.0f, 1});
    }
    std::vector<engine::SceneObject*> finish = scene.FindAllWithTag("FinishLine");
    if (finish.empty()) {
        std::fprintf(stderr, "level_sheet: %s has no finish line\n", name.c_str());
        row.fits = false;
    }
    for (engine::SceneObject* f : finish) {
        right = std::max(right, f->Node().Position().x);
        Mark(scene, engine::SpriteShape::Star, f->Node().Position() + engine::Vec3(0, 3.4f, 0), {1.4f, 1.4f},
             {1, 1, 1, 1});
    }
    for (engine::SceneObject* p : scene.FindAllWithTag("Platform"))
        right = std::max(right, p->Node().Position().x);
    if (right > LEFT + SPAN) {
        std::fprintf(stderr, "level_sheet: %s reaches x %.1f, past the row's right edge\n", name.c_str(),
                     double(right));
        row.fits = false;
    }

    std::string island = "?";
    for (const auto* child : level.Node().Children()) {
        const std::string& childName = child->Object().Name();
        if (childName == "Sky") {
            const auto* sprite = child->Object().GetComponent<engine::SpriteRenderer>();
            if (sprite && sprite->sprite)
                island = sprite->sprite.Path().substr(sprite->sprite.Path().rfind('/') + 1);
        }
    }
    row.label = "Level " + std::to_string(n) + "  " + island + "  " + std::to_string(coins) + " coins  " +
                std::to_string(enemies) + (enemies == 1 ? " enemy" : " enemies") +
                (giants ? " (giant boss)" : "") + (n % 5 == 0 ? "  BOSS" : "");
    auto& text = scene.CreateObject("Label");
    text.Node().SetPosition({LEFT + 1.0f, MID_Y + halfHeight - 1.2f, -3.0f});
    auto& label = text.AddComponent<engine::WorldText>();
    label.text = row.label;
    label.fontSize = halfHeight * 0.16f;
    label.alignment = engine::TextAlign::Left;
    label.anchor = engine::TextAnchor::Top;
    label.color = engine::Color(1, 1, 1, 1);
    label.outlineColor = engine::Color(0.05f, 0.05f, 0.15f, 1);
    label.outlineWidth = 0.8f;
    label.sortingOrder = 30;

    device.BeginFrame(s.cellWidth, s.cellHeight);
    scene.Render().Draw(device, s.cellWidth, s.cellHeight);
    device.EndFrame();
    pixels = device.ReadPixels();
    return row;
}

}  // namespace

int main(int argc, char** argv) {
    Settings s;
    if (std::string error = Parse(argc, argv, s); !error.empty()) {
        std::fprintf(stderr, "level_sheet: %s\n%s", error.c_str(), USAGE);
        return 2;
    }
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--help") {
            std::printf("%s", USAGE);
            return 0;
        }
    if (s.out.empty()) s.out = tools::DefaultOut(argv[0], "level_sheet");

    engine::Log::SetLevel(engine::LogLevel::Warning);
    game::RegisterGameTypes();
    engine::Resources store(app::ResolveAssets(s.options));
    game::ResourceLoader::Bind(&store);

    tools::Drawing drawing;
    if (!drawing.Open("level_sheet")) return 77;
    engine::GraphicsDevice* device = drawing.device.get();

    const int sheetWidth = s.cellWidth;
    const int sheetHeight = s.levels * s.cellHeight + (s.levels - 1) * GAP;
    std::vector<uint8_t> sheet(size_t(sheetWidth) * size_t(sheetHeight) * 4);
    for (size_t i = 0; i < sheet.size(); i += 4) std::copy_n(BACKDROP, 4, &sheet[i]);
    int failures = 0;
    for (int n = 1; n <= s.levels; ++n) {
        std::vector<uint8_t> pixels;
        try {
            Row row = DrawLevel(store, *device, s, n, pixels);
            failures += row.fits ? 0 : 1;
            tools::Blit(sheet, sheetWidth, sheetHeight, pixels, s.cellWidth, s.cellHeight, 0,
                        (n - 1) * (s.cellHeight + GAP));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "level_sheet: level %d: %s\n", n, e.what());
            ++failures;
        }
    }
    std::error_code ec;
    if (s.out.has_parent_path()) std::filesystem::create_directories(s.out.parent_path(), ec);
    if (engine::Result<void> written = engine::WritePng(s.out, sheetWidth, sheetHeight, sheet.data());
        !written) {
        std::fprintf(stderr, "level_sheet: %s\n", written.Text().c_str());
        return 1;
    }
    std::printf("%d levels written to %s (%dx%d)\n", s.levels, s.out.string().c_str(), sheetWidth,
                sheetHeight);
    return failures ? 1 : 0;
}
