#pragma once
// A one-line text input field. A press gives it the focus (on phones the system
// keyboard shows); typed characters go in at the caret, Backspace and Delete remove,
// Left/Right/Home/End move the caret, Enter or a press elsewhere ends the editing.
// The text shows in `textComponent` with rich text off (what a player types is never
// markup); `placeholder` shows while the text is empty. `onValueChanged` runs only
// when the text really changes, once per change; setting the same text reports
// nothing. `characterLimit` (0: none) caps the number of characters.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/UiEvent.h"

namespace engine::ui {

class Text;
class UiInputSource;
class UiMeshBuilder;

class InputField : public Component, public PointerHandler {
public:
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    int characterLimit = 0;
    bool interactable = true;
    Color caretColor{0.1f, 0.1f, 0.1f, 1};
    float caretWidth = 3;
    float caretBlinkRate = 0.85f;  // blinks a second
    UiEvent<const std::string&> onValueChanged;
    UiEvent<const std::string&> onEndEdit;

    void Awake() override;
    void OnDisable() override;

    const std::string& GetText() const { return text_; }
    void SetText(std::string text);
    void SetTextWithoutNotify(std::string text);
    bool IsFocused() const { return focused_; }
    int CaretPosition() const { return caret_; }
    void SetCaretPosition(int characterIndex);
    void ActivateInputField();
    void DeactivateInputField();

    // Applies a frame of typed text and editing keys (the interface calls it for the
    // field with the focus).
    void ApplyInput(const UiInputSource& input);
    // Draws the caret into the text (called by the text while it draws).
    void DrawCaret(UiMeshBuilder& builder, Text& text);

    bool TakesPress() const override { return interactable; }
    bool TakesFocus() const override { return interactable; }
    void OnPointerClick(const PointerEvent&) override {}
    void OnFocus() override;
    void OnBlur() override;

    static void Reflect(Fields<InputField>& f);

private:
    void Changed();
    void ShowText();
    std::string Limited(std::string text) const;
    std::string text_;
    int caret_ = 0;  // in characters
    bool focused_ = false;
    double focusTime_ = 0;
};

}  // namespace engine::ui
