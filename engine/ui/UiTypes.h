#pragma once
namespace engine::ui {
// Registers the interface's component types ("Canvas", "RectTransform", "Image",
// "Text", "Button", "Slider", "InputField", "Joystick", "GridLayout", "Shadow"), its
// sprites (".sprite.json") and the "UiMaterial" record.
void RegisterUiTypes();
}  // namespace engine::ui
