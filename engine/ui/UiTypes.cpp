/*
 * Enters the interface's components, its sprite resource and its material record in the engine's
 * registries with one call.
 */
#include "engine/ui/UiTypes.h"

#include "engine/assets/Resources.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiMaterial.h"

namespace engine::ui {

void RegisterUiTypes() {
    // The strings are the names the types are looked up by, so they are separate from the C++
    // names: renaming a class need not change its string.
    auto& t = Types();
    t.Register<Canvas>("Canvas");
    t.Register<RectTransform>("RectTransform");
    t.Register<Image>("Image");
    t.Register<Text>("Text");
    t.Register<Button>("Button");
    t.Register<Slider>("Slider");
    t.Register<InputField>("InputField");
    t.Register<Joystick>("Joystick");
    t.Register<GridLayout>("GridLayout");
    t.Register<Shadow>("Shadow");
    // Sprites are registered as a resource kind, not as a component, and take no name here.
    RegisterResourceKind<Sprite>();
    RegisterRecordType<UiMaterial>("UiMaterial");
}

}  // namespace engine::ui
