#pragma once
namespace engine::ui {
// Registers the interface's component types ("Canvas", "RectTransform", "Image",
// "Text", "Button", "Slider", "InputField", "Joystick", "GridLayout", "Shadow"), its
// resource kinds (".sprite.json", ".font.json") and the "UiMaterial" record.
void RegisterUiTypes();
}  // namespace engine::ui
