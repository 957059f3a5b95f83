/*
 * Edits one line of UTF-8 text at a caret and shows it through a Text component, with a
 * placeholder while it is empty. The caret counts characters while text_ is stored in bytes, so
 * edits go through Utf8Offset and Utf8Count. Focus is requested from the UiSystem; OnFocus and
 * OnBlur then record it and switch text input on or off. ApplyInput acts only while the field is
 * focused and interactable.
 */
#include "engine/ui/InputField.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/ui/InterfaceFont.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiInput.h"
#include "engine/ui/UiMeshBuilder.h"
#include "engine/ui/UiSystem.h"

namespace engine::ui {

namespace {
// Byte position of a character index, stopping at the end of the string. Bytes of the form
// 10xxxxxx continue a character and are skipped with it: for a one-byte character followed by a
// two-byte one, index 1 gives 1 and index 2 gives 3.
size_t Utf8Offset(const std::string& s, int characters) {
    size_t i = 0;
    for (int n = 0; i < s.size() && n < characters; ++n) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    }
    return i;
}
int Utf8Count(const std::string& s) {
    int n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}
}  // namespace

void InputField::Reflect(Fields<InputField>& f) {
    f.Add("text", &InputField::text_)
        .Add("textComponent", &InputField::textComponent)
        .Add("placeholder", &InputField::placeholder)
        .Add("characterLimit", &InputField::characterLimit)
        .Add("interactable", &InputField::interactable)
        .Add("caretColor", &InputField::caretColor)
        .Add("caretWidth", &InputField::caretWidth)
        .Add("caretBlinkRate", &InputField::caretBlinkRate)
        .Add("onValueChanged", &InputField::onValueChanged)
        .Add("onEndEdit", &InputField::onEndEdit);
}

void InputField::Awake() {
    // The text field is reflected, so it can be filled without passing through SetText and its
    // limits.
    text_ = Limited(text_);
    caret_ = Utf8Count(text_);
    if (Text* t = textComponent.Get()) {
        // Typed tags must stay plain characters, or the shown text would no longer match the
        // caret's count.
        t->richText = false;
        t->editor_ = this;
    }
    ShowText();
}

void InputField::OnDisable() {
    if (focused_ && InScene()) UiSystem::Of(Scene()).SetFocus(nullptr);
}

std::string InputField::Limited(std::string text) const {
    // A one-line field: line breaks do not belong in it.
    std::erase_if(text, [](char c) { return c == '\n' || c == '\r'; });
    // Cuts at a character boundary, so a multi-byte character is never split.
    if (characterLimit > 0 && Utf8Count(text) > characterLimit) text.resize(Utf8Offset(text, characterLimit));
    return text;
}

void InputField::ShowText() {
    if (Text* t = textComponent.Get()) t->SetText(text_);
    if (Graphic* p = placeholder.Get()) p->SetEnabled(text_.empty());
}

void InputField::Changed() {
    ShowText();
    onValueChanged.Invoke(text_);
}

// Raises no event. A focused field keeps its caret, pulled back if the text got shorter; otherwise
// the caret goes to the end.
void InputField::SetTextWithoutNotify(std::string text) {
    text_ = Limited(std::move(text));
    caret_ = std::min(caret_, Utf8Count(text_));
    if (!focused_) caret_ = Utf8Count(text_);
    ShowText();
}

void InputField::SetText(std::string text) {
    text = Limited(std::move(text));
    // Compared after limiting, so a text that differs only in what was cut off raises no event.
    if (text == text_) return;
    SetTextWithoutNotify(std::move(text));
    onValueChanged.Invoke(text_);
}

void InputField::SetCaretPosition(int characterIndex) {
    caret_ = std::clamp(characterIndex, 0, Utf8Count(text_));
}

// Leaves focused_ alone; OnFocus sets it.
void InputField::ActivateInputField() {
    if (InScene()) UiSystem::Of(Scene()).SetFocus(this);
}

void InputField::DeactivateInputField() {
    if (focused_ && InScene()) UiSystem::Of(Scene()).SetFocus(nullptr);
}

void InputField::OnFocus() {
    focused_ = true;
    caret_ = Utf8Count(text_);
    focusTime_ = InScene() ? Time().unscaledTime : 0.0;
    if (InScene())
        if (UiInputSource* in = UiSystem::Of(Scene()).Input()) in->SetTextInput(true);
}

void InputField::OnBlur() {
    // A repeated call must not raise onEndEdit again.
    if (!focused_) return;
    focused_ = false;
    if (InScene())
        if (UiInputSource* in = UiSystem::Of(Scene()).Input()) in->SetTextInput(false);
    onEndEdit.Invoke(text_);
}

void InputField::ApplyInput(const UiInputSource& input) {
    if (!focused_ || !interactable) return;
    // Each typed character is a change of its own, as a player sees it.
    std::u32string typed = DecodeUtf8(input.TypedText());
    for (char32_t c : typed) {
        // Control characters are not text; keys such as Backspace are handled below.
        if (c < 0x20 || c == 0x7F) continue;
        // Checked for each character, since an onValueChanged handler may have altered the text in
        // between. The rest of the typed text is dropped.
        if (characterLimit > 0 && Utf8Count(text_) >= characterLimit) break;
        std::string add;
        AppendUtf8(add, c);
        text_.insert(Utf8Offset(text_, caret_), add);
        // Moved before Changed, so a handler that replaces the text has the up-to-date caret
        // clamped to the new length.
        ++caret_;
        Changed();
        focusTime_ = Time().unscaledTime;
    }
    if (input.KeyPressed(UiKey::Backspace) && caret_ > 0) {
        // Removes the whole character before the caret, however many bytes it takes.
        size_t from = Utf8Offset(text_, caret_ - 1), to = Utf8Offset(text_, caret_);
        text_.erase(from, to - from);
        --caret_;
        Changed();
    }
    if (input.KeyPressed(UiKey::Delete) && caret_ < Utf8Count(text_)) {
        size_t from = Utf8Offset(text_, caret_), to = Utf8Offset(text_, caret_ + 1);
        text_.erase(from, to - from);
        Changed();
    }
    if (input.KeyPressed(UiKey::Left)) SetCaretPosition(caret_ - 1);
    if (input.KeyPressed(UiKey::Right)) SetCaretPosition(caret_ + 1);
    if (input.KeyPressed(UiKey::Home)) caret_ = 0;
    if (input.KeyPressed(UiKey::End)) caret_ = Utf8Count(text_);
    // Comes last, so characters typed in the same call are in text_ before focus is given up.
    if (input.KeyPressed(UiKey::Enter) || input.KeyPressed(UiKey::Escape)) DeactivateInputField();
}

void InputField::DrawCaret(UiMeshBuilder& b, Text& text) {
    if (!focused_ || !InScene()) return;
    // Solid for the first half of each blink, counted from the last keystroke.
    double t = Time().unscaledTime - focusTime_;
    // A rate of 0 or less keeps the caret solid. At rate 2, 0.3 after focusTime_ gives 0.6, in the
    // hidden half.
    if (caretBlinkRate > 0 && std::fmod(t * caretBlinkRate, 1.0) >= 0.5) return;
    float top = 0, bottom = 0;
    TextSettings s = text.Settings();
    Vec2 at = engine::ui::CaretPosition(text.Layout(), s, caret_, top, bottom);
    Color c = caretColor;
    // The caret fades together with its text.
    c.a *= text.color.a;
    b.Quad(Vec2(at.x - caretWidth * 0.5f, bottom), Vec2(at.x + caretWidth * 0.5f, top), b.White().uv, c,
           b.White().page);
}

}  // namespace engine::ui
