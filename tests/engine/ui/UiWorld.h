#pragma once
// A small interface world for tests: a scene with its own resource folder, a scripted
// pointer and helpers to build interface trees from template text.
#include <string>

#include "engine/assets/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiInput.h"
#include "engine/ui/UiSystem.h"
#include "game/GameTypes.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace uitest {

class UiWorld {
public:
    explicit UiWorld(engine::Vec2 screen = {720.0f, 1280.0f}) : input(screen) {
        game::RegisterGameTypes();
        scene.SetAssets(&res);
        engine::ui::UiSystem::Of(scene).SetInput(&input);
    }

    // Writes `json` as the template `path` and instantiates it at the top of the scene.
    engine::SceneObject& Spawn(const std::string& json, const std::string& path = "Prefabs/Ui") {
        dir.Write(path + ".prefab.json", json);
        return scene.Instantiate(*res.Load<engine::Template>(path));
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) scene.Frame(1.0f / 60.0f);
    }
    // Plays every queued pointer frame.
    void Play() {
        while (input.Pending() > 0) Step();
    }
    template <class T>
    T& Get(engine::SceneObject& root, const std::string& path) {
        engine::SceneObject* o = path.empty() ? &root : root.Find(path);
        if (!o) throw std::runtime_error("no object " + path);
        T* t = o->GetComponent<T>();
        if (!t) throw std::runtime_error("no component on " + path);
        return *t;
    }
    engine::ui::UiSystem& Ui() { return engine::ui::UiSystem::Of(scene); }

    testing_support::LogCapture log;
    testing_support::TempDir dir{"orbcast-ui"};
    engine::Resources res{dir.Path()};
    engine::Scene scene;
    engine::ui::ScriptedUiInput input;
};

// A screen canvas with the given children (template text of each).
inline std::string CanvasJson(const std::string& children) {
    return R"({"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [)" +
           children + "]}";
}

// Screen position of an element's rectangle centre.
inline engine::Vec2 CenterOf(engine::SceneObject& o) {
    return o.GetComponent<engine::ui::RectTransform>()->ScreenRect().Center();
}

}  // namespace uitest
