// Draws the game's icon: the player's character from the front, head and shoulders
// under the game's sky, rendered offscreen at the size asked for. The packages install
// it at 256 and 512 pixels.
//
//   render_icon [--assets DIR] --size N --out FILE
//
// Exit code 0 when the icon was written, 1 when the character could not be drawn or the
// file not written, 2 on a bad command line, 77 when nothing can be drawn on this machine.
#include <cstdio>
#include <filesystem>
#include <string>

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
#include "engine/render/RenderWorld.h"
#include "engine/render/Texture.h"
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

const char* USAGE = "usage: render_icon [--assets DIR] --size N --out FILE\n";

}  // namespace

int main(int argc, char** argv) {
    app::Options options;
    std::filesystem::path out;
    int size = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--help") {
            std::printf("%s", USAGE);
            return 0;
        } else if (a == "--assets" && hasValue) {
            options.assetsDir = argv[++i];
        } else if (a == "--out" && hasValue) {
            out = argv[++i];
        } else if (a == "--size" && hasValue) {
            size = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "render_icon: unknown option '%s'\n%s", a.c_str(), USAGE);
            return 2;
        }
    }
    if (out.empty() || size < 16 || size > 1024) {
        std::fprintf(stderr, "render_icon: --out and a --size from 16 to 1024 are needed\n%s", USAGE);
        return 2;
    }

    engine::Log::SetLevel(engine::LogLevel::Warning);
    game::RegisterGameTypes();
    engine::Resources store(app::ResolveAssets(options));
    game::ResourceLoader::Bind(&store);
    tools::Drawing drawing;
    if (!drawing.Open("render_icon")) return 77;
    try {
        engine::Scene scene{1};
        scene.SetAssets(&store);
        scene.SetHeadless(true);
        scene.Service<engine::Screen>().SetResolution(size, size);
        // The camera in front of the character, looking a little down at its head.
        auto& cam = scene.CreateObject("Camera");
        cam.SetTag("MainCamera");
        cam.Node().SetPosition({0.08f, 1.3f, -3.0f});
        cam.AddComponent<engine::Camera>().fieldOfView = 24.0f;
        auto tpl = store.Load<engine::Template>("Prefabs/Characters/Humanoid");
        auto& character =
            scene.Instantiate(*tpl, engine::Vec3(0.0f), engine::EulerToQuat({0.0f, 180.0f, 0.0f}));
        auto* animator = character.GetComponent<engine::Animator>();
        if (!animator || !animator->controller || animator->controller->layers.empty()) {
            std::fprintf(stderr, "render_icon: the character has no animator to pose it\n");
            return 1;
        }
        // The character's resting pose.
        animator->Play(animator->controller->layers.at(0).states.at(0).name, 0, 0.25f);
        animator->Advance(0.0f);
        engine::GraphicsDevice& device = *drawing.device;
        device.BeginFrame(size, size);
        scene.Render().Draw(device, size, size);
        device.EndFrame();
        const std::vector<uint8_t> pixels = device.ReadPixels();
        std::error_code ec;
        if (out.has_parent_path()) std::filesystem::create_directories(out.parent_path(), ec);
        if (engine::Result<void> written = engine::WritePng(out, size, size, pixels.data()); !written) {
            std::fprintf(stderr, "render_icon: %s\n", written.Text().c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "render_icon: %s\n", e.what());
        return 1;
    }
    return 0;
}
