#pragma once
// Text standing in the world (name labels, floating numbers), in the node's XY plane
// facing -Z, readable from the front. Glyphs come from a distance-field font atlas,
// so any size stays sharp; an outline can ring the letters.
#include <memory>
#include <string>

#include "engine/render/Font.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

class WorldText final : public Renderer {
public:
    WorldText() { receiveShadows = false; }
    WorldText(const WorldText& other);

    std::string text;
    Res<Font> font;         // none: the resource store's "Fonts/Default"
    float fontSize = 0.5f;  // world units per em
    Color color{1, 1, 1, 1};
    TextAlign alignment = TextAlign::Center;
    TextAnchor anchor = TextAnchor::Middle;
    float lineSpacing = 1.0f;
    Color outlineColor{0, 0, 0, 1};
    float outlineWidth = 0.0f;  // 0 none .. 1 the whole distance band

    static void Reflect(Fields<WorldText>& f) {
        f.Inherit<Renderer>();
        f.Add("text", &WorldText::text)
            .Add("font", &WorldText::font)
            .Add("fontSize", &WorldText::fontSize)
            .Add("color", &WorldText::color)
            .Add("alignment", &WorldText::alignment)
            .Add("anchor", &WorldText::anchor)
            .Add("lineSpacing", &WorldText::lineSpacing)
            .Add("outlineColor", &WorldText::outlineColor)
            .Add("outlineWidth", &WorldText::outlineWidth);
    }

    void SetText(std::string t) { text = std::move(t); }
    // Lays the text out now, so that TextBounds is current at once.
    void ForceMeshUpdate();
    // The ink box of the text in the node's own coordinates (z = 0).
    Bounds TextBounds();
    const TextLayout& Layout();

    Bounds WorldBounds() const override;
    void Collect(RenderQueue& queue) override;

protected:
    ShaderKind DefaultShader() const override { return ShaderKind::Text; }

private:
    const Font* ResolveFont();
    bool Stale() const;

    std::shared_ptr<const Font> usedFont_;
    std::string builtText_;
    float builtSize_ = -1.0f, builtSpacing_ = -1.0f;
    TextAlign builtAlign_ = TextAlign::Left;
    TextAnchor builtAnchor_ = TextAnchor::Baseline;
    const Font* builtFont_ = nullptr;
    TextLayout layout_;
    Mesh mesh_;
    Bounds localBounds_;
};

}  // namespace engine
