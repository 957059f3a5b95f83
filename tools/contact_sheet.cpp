// Draws every body clip of a character from the side, at the start, the middle and
// near the end of the clip, into one labelled PNG grid, to check at a glance that each
// clip reads as its action.
//
//   contact_sheet [--assets DIR] [--out FILE] [--template PATH] [--columns N]
//                 [--cell WxH] [--moments A,B,C] [--facing DEG] [CLIP...]
//
// CLIP filters the clips by name (any part of it, e.g. "Death"). The clips are the
// states of the character's first animator layer, in the controller's order; moments
// are shares of each clip's length (default 0, 0.5 and 0.85); the character faces right unless
// --facing turns it (180 faces the camera). Writes FILE (default:
// contact_sheet.png next to this program, i.e. in the build folder). Exit code 0 when
// every pose was drawn, 1 when a clip failed to load or a pose left the character out
// of the picture, 2 on a bad command line, 77 when nothing can be drawn on this machine.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/input/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/WorldText.h"
#include "game/GameTypes.h"
#include "game/core/ResourceLoader.h"
#include "tools/SheetDrawing.h"

#if defined(__SANITIZE_ADDRESS__)
// Mesa's GL driver leaks a few bytes when it unloads; programs that draw do not check leaks.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}
#endif

namespace {

constexpr int GAP = 4;         // pixels between the cells of one clip
constexpr int GROUP_GAP = 14;  // pixels between clips
constexpr uint8_t BACKDROP[4] = {38, 42, 56, 255};

struct Settings {
    app::Options options;
    std::filesystem::path out;
    std::string templatePath = "Prefabs/Characters/Humanoid";
    int columns = 3;  // clips per row
    int cellWidth = 280, cellHeight = 250;
    std::vector<float> moments{0.0f, 0.5f, 0.85f};
    float facing = 90.0f;  // the character's yaw, degrees: 90 faces right, 180 the camera
    std::vector<std::string> filters;
};

const char* USAGE =
    "usage: contact_sheet [--assets DIR] [--out FILE] [--template PATH] [--columns N]\n"
    "                     [--cell WxH] [--moments A,B,C] [--facing DEG] [CLIP...]\n";

// Returns an error text, empty when the command line is good.
std::string Parse(int argc, char** argv, Settings& s) {
    auto number = [](const std::string& text, float& out) {
        try {
            size_t used = 0;
            out = std::stof(text, &used);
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
        } else if (a == "--template" && hasValue) {
            s.templatePath = argv[++i];
        } else if (a == "--columns" && hasValue) {
            float n = 0;
            if (!number(argv[++i], n) || n < 1 || n > 18) return "--columns needs a number from 1 to 18";
            s.columns = int(n);
        } else if (a == "--facing" && hasValue) {
            if (!number(argv[++i], s.facing)) return "--facing needs an angle in degrees";
        } else if (a == "--cell" && hasValue) {
            std::string v = argv[++i];
            size_t x = v.find('x');
            float w = 0, h = 0;
            if (x == std::string::npos || !number(v.substr(0, x), w) || !number(v.substr(x + 1), h) ||
                w < 64 || h < 64 || w > 1024 || h > 1024)
                return "--cell needs WxH, each from 64 to 1024 pixels, not '" + v + "'";
            s.cellWidth = int(w);
            s.cellHeight = int(h);
        } else if (a == "--moments" && hasValue) {
            std::string v = argv[++i];
            s.moments.clear();
            size_t start = 0;
            while (start <= v.size()) {
                size_t comma = v.find(',', start);
                std::string part =
                    v.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                float m = 0;
                if (!number(part, m) || m < 0 || m > 1)
                    return "--moments needs shares of the clip from 0 to 1, separated by commas, not '" + v +
                           "'";
                s.moments.push_back(m);
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
            if (s.moments.size() > 8) return "--moments takes at most 8 moments";
        } else if (a.rfind("--", 0) == 0) {
            return a == "--help" ? std::string() : "unknown option '" + a + "'";
        } else {
            s.filters.push_back(a);
        }
    }
    return {};
}

// The stage every pose is drawn on: a camera looking at the character's right side
// (the character faces +X, as when it runs right), the ground and a label.
struct Stage {
    engine::Scene scene{1};
    engine::SceneObject* character = nullptr;
    engine::Animator* animator = nullptr;
    engine::WorldText* label = nullptr;

    Stage(engine::Resources& store, const Settings& s) {
        scene.SetAssets(&store);
        scene.SetHeadless(true);
        scene.Service<engine::Screen>().SetResolution(s.cellWidth, s.cellHeight);

        auto& cam = scene.CreateObject("Camera");
        cam.SetTag("MainCamera");
        cam.Node().SetPosition({0.0f, 1.15f, -5.06f});
        auto& camera = cam.AddComponent<engine::Camera>();
        camera.fieldOfView = 32.0f;

        auto& ground = scene.CreateObject("Ground");
        ground.Node().SetLocal({0.0f, -0.05f, -1.0f}, engine::QuatIdentity(), {8.0f, 0.1f, 6.0f});
        auto& g = ground.AddComponent<engine::MeshRenderer>();
        g.mesh = store.Load<engine::Mesh>("Meshes/Box");
        g.material = store.Load<engine::Material>("Materials/Ground");

        auto& text = scene.CreateObject("Label");
        text.Node().SetPosition({0.0f, 2.36f, -0.3f});
        label = &text.AddComponent<engine::WorldText>();
        label->fontSize = 0.2f;
        label->color = engine::Color(1, 1, 1, 1);
        label->outlineColor = engine::Color(0.08f, 0.12f, 0.3f, 1);
        label->outlineWidth = 0.8f;

        auto tpl = store.Load<engine::Template>(s.templatePath);
        character = &scene.Instantiate(*tpl, engine::Vec3(0.0f), engine::EulerToQuat({0.0f, s.facing, 0.0f}));
        animator = character->GetComponent<engine::Animator>();
    }
};

// Whether the whole body lies inside the picture: a pose that flies off is a broken
// clip. (Whether a pose sinks into the floor, the character's clip tests measure.)
bool CharacterInCell(engine::Scene& scene, engine::SceneObject& character) {
    auto* skin = character.GetComponent<engine::SkinnedMeshRenderer>();
    engine::Camera* cam = engine::Camera::Main(scene);
    if (!skin || !cam) return false;
    engine::Bounds b = skin->WorldBounds();
    for (engine::Vec3 corner : {b.Min(), b.Max()}) {
        engine::Vec3 v = cam->WorldToViewportPoint(engine::Vec3(corner.x, corner.y, b.center.z));
        if (v.z <= 0 || v.x < 0 || v.x > 1 || v.y < 0 || v.y > 1) return false;
    }
    return true;
}

std::string Seconds(float t) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2fs", double(t));
    return buffer;
}

}  // namespace

int main(int argc, char** argv) {
    Settings s;
    if (std::string error = Parse(argc, argv, s); !error.empty()) {
        std::fprintf(stderr, "contact_sheet: %s\n%s", error.c_str(), USAGE);
        return 2;
    }
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--help") {
            std::printf("%s", USAGE);
            return 0;
        }
    if (s.out.empty()) s.out = tools::DefaultOut(argv[0], "contact_sheet");

    engine::Log::SetLevel(engine::LogLevel::Warning);
    game::RegisterGameTypes();
    engine::Resources store(app::ResolveAssets(s.options));
    game::ResourceLoader::Bind(&store);

    tools::Drawing drawing;
    if (!drawing.Open("contact_sheet")) return 77;
    engine::GraphicsDevice* device = drawing.device.get();

    int failures = 0;
    try {
        Stage stage(store, s);
        if (!stage.animator || !stage.animator->controller) {
            std::fprintf(stderr, "contact_sheet: %s has no animator with a controller\n",
                         s.templatePath.c_str());
            return 1;
        }
        const engine::AnimatorController& controller = *stage.animator->controller;
        std::vector<const engine::AnimatorState*> clips;
        for (const auto& state : controller.layers.at(0).states) {
            bool wanted = s.filters.empty();
            for (const auto& f : s.filters) wanted |= state.name.find(f) != std::string::npos;
            if (wanted && state.clip) clips.push_back(&state);
        }
        if (clips.empty()) {
            std::fprintf(stderr, "contact_sheet: no clip matches\n");
            return 1;
        }

        const int perClip = int(s.moments.size());
        const int columns = std::min<int>(s.columns, int(clips.size()));
        const int rows = (int(clips.size()) + columns - 1) / columns;
        const int groupWidth = perClip * s.cellWidth + (perClip - 1) * GAP;
        const int sheetWidth = columns * groupWidth + (columns + 1) * GROUP_GAP;
        const int sheetHeight = rows * s.cellHeight + (rows + 1) * GROUP_GAP;
        std::vector<uint8_t> sheet(size_t(sheetWidth) * size_t(sheetHeight) * 4);
        for (size_t i = 0; i < sheet.size(); i += 4) std::copy_n(BACKDROP, 4, &sheet[i]);

        for (size_t c = 0; c < clips.size(); ++c) {
            const engine::AnimatorState& state = *clips[c];
            const float length = state.clip->length;
            const int groupLeft = GROUP_GAP + int(c % size_t(columns)) * (groupWidth + GROUP_GAP);
            const int groupTop = GROUP_GAP + int(c / size_t(columns)) * (s.cellHeight + GROUP_GAP);
            for (int m = 0; m < perClip; ++m) {
                const float t = s.moments[size_t(m)];
                stage.animator->Play(state.name, 0, t);
                stage.animator->Advance(0.0f);
                stage.label->SetText(state.name + "  " + Seconds(t * length));
                if (!CharacterInCell(stage.scene, *stage.character)) {
                    std::fprintf(stderr, "contact_sheet: %s at %s leaves the character out of the picture\n",
                                 state.name.c_str(), Seconds(t * length).c_str());
                    ++failures;
                }
                device->BeginFrame(s.cellWidth, s.cellHeight);
                stage.scene.Render().Draw(*device, s.cellWidth, s.cellHeight);
                device->EndFrame();
                tools::Blit(sheet, sheetWidth, sheetHeight, device->ReadPixels(), s.cellWidth, s.cellHeight,
                            groupLeft + m * (s.cellWidth + GAP), groupTop);
            }
        }
        std::error_code ec;
        if (s.out.has_parent_path()) std::filesystem::create_directories(s.out.parent_path(), ec);
        if (engine::Result<void> written = engine::WritePng(s.out, sheetWidth, sheetHeight, sheet.data());
            !written) {
            std::fprintf(stderr, "contact_sheet: %s\n", written.Text().c_str());
            return 1;
        }
        std::printf("%zu clips x %d moments written to %s (%dx%d)\n", clips.size(), perClip,
                    s.out.string().c_str(), sheetWidth, sheetHeight);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "contact_sheet: %s\n", e.what());
        return 1;
    }
    return failures ? 1 : 0;
}
