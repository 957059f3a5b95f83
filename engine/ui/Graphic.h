#pragma once
// Something the interface draws: a picture (Image) or a text (Text). It has a colour,
// may be hit by the pointer (`raycastTarget`), and may use a material other than the
// default one. Its rectangle is the RectTransform on the same object.
#include "engine/assets/ResourceFields.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiMaterial.h"

namespace engine::ui {

class Canvas;
class Shadow;
class UiMeshBuilder;

class Graphic : public Component {
public:
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;

    void SetColor(Color c) { color = c; }
    float Alpha() const { return color.a; }
    void SetAlpha(float a) { color.a = a; }

    // The material, or none for the default one.
    const Res<UiMaterial>& Material() const { return material_; }
    void SetMaterial(Res<UiMaterial> material) { material_ = std::move(material); }
    // Back to the default material.
    void ClearMaterial() { material_ = Res<UiMaterial>(); }

    // A colour that multiplies `color` while drawing, for press feedback of buttons;
    // it never changes `color` itself.
    Color Tint() const { return tint_; }
    void SetTint(Color tint) { tint_ = tint; }

    RectTransform& Rect() const;
    // The nearest canvas at or above this element, or nullptr.
    Canvas* GetCanvas() const;
    // Whether a point in local space hits the graphic (its rectangle by default).
    virtual bool Raycast(Vec2 local) const { return Rect().Rect().Contains(local); }

    // Writes the geometry (with its drop shadow first, if any) in local space.
    void Draw(UiMeshBuilder& builder);

    void Awake() override;
    void OnEnable() override;

    static void Reflect(Fields<Graphic>& f) {
        f.Add("color", &Graphic::color)
            .Add("raycastTarget", &Graphic::raycastTarget)
            .Add("material", &Graphic::material_);
    }

protected:
    virtual void Populate(UiMeshBuilder& builder) = 0;
    // The colour to draw with: `color` times the tint.
    Color DrawColor() const {
        return Color(color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a);
    }

private:
    friend class Shadow;
    Res<UiMaterial> material_;
    Color tint_{1, 1, 1, 1};
    Ref<Shadow> shadow_;
};

}  // namespace engine::ui
