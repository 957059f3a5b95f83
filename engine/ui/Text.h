#pragma once
// A text of the interface: a font, a size (canvas units), alignment in its rectangle,
// wrapping, rich-text size and colour tags (unless `richText` is off, as for text a
// player typed), and an outline of `outlineWidth` canvas units in `outlineColor`.
// The layout is rebuilt when something it depends on changes; Rebuild() does it at
// once, so that bounds read straight after a change are current.
#include <string>

#include "engine/core/Fields.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InterfaceFont.h"
#include "engine/ui/TextLayout.h"

namespace engine::ui {

class InputField;

class Text : public Graphic {
public:
    Res<Font> font;       // none: the interface's default font (see DefaultFont)
    float fontSize = 36;  // canvas units per em (ascent to descent)
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;
    bool richText = true;
    float lineSpacing = 1;
    Color outlineColor{0, 0, 0, 1};
    float outlineWidth = 0;

    Text() { raycastTarget = false; }

    const std::string& GetText() const { return text_; }
    void SetText(std::string text);
    // The outline colour in 8-bit channels (0-255), as outline colours are often given.
    glm::u8vec4 OutlineColorBytes() const;
    void SetOutlineColorBytes(glm::u8vec4 rgba) {
        outlineColor = Color::Bytes(rgba.x, rgba.y, rgba.z, rgba.w);
    }

    // Lays the text out now if anything changed since the last layout.
    void Rebuild();
    const TextLayoutResult& Layout();
    // See TextLayoutResult::bounds; local space of this element.
    UiRect TextBounds() { return Layout().bounds; }
    // Top-left of the ink of the first character of the first line; local space.
    // Throws std::out_of_range for a text with no characters.
    Vec2 FirstCharacterTopLeft();
    int LineCount() { return int(Layout().lines.size()); }
    Vec2 PreferredSize() { return Layout().preferredSize; }
    const Font& UsedFont() const;
    TextSettings Settings() const;

    static void Reflect(Fields<Text>& f);

protected:
    void Populate(UiMeshBuilder& builder) override;

private:
    friend class InputField;
    struct Key {
        const Font* font = nullptr;
        float fontSize = 0, lineSpacing = 0;
        TextAnchor alignment = TextAnchor::MiddleCenter;
        bool wrap = false, richText = false;
        UiRect rect;
        uint64_t textVersion = 0;
        bool operator==(const Key&) const = default;
    };
    std::string text_;
    uint64_t textVersion_ = 1;
    Key built_;
    bool builtOnce_ = false;
    TextLayoutResult layout_;
    InputField* editor_ = nullptr;  // the input field that shows its caret in this text
    mutable std::shared_ptr<const Font> defaultFont_;
};

}  // namespace engine::ui
