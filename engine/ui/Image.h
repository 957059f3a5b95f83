#pragma once
// A picture of the interface: a sprite (none: plain colour) drawn over the element's
// rectangle, either stretched (Simple), as a nine-slice frame that keeps its borders
// (Sliced), or partly (Filled): the share `fillAmount` (0..1) of its width or height
// from `fillOrigin` (a sprite with borders keeps them, cut where the fill ends: bars
// with rounded ends), or of a full turn about its centre (Radial360).
#include "engine/core/Fields.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace engine::ui {

enum class ImageType : int { Simple = 0, Sliced = 1, Filled = 2 };
enum class FillMethod : int { Horizontal = 0, Vertical = 1, Radial360 = 2 };
class Image : public Graphic {
public:
    Res<Sprite> sprite;
    ImageType type = ImageType::Simple;  // "imageType" in templates ("type" names the component)
    FillMethod fillMethod = FillMethod::Horizontal;
    // Where the filled part begins. Horizontal: 0 left, 1 right. Vertical: 0 bottom,
    // 1 top. Radial360: 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    float fillAmount = 1.0f;
    bool fillClockwise = true;
    bool preserveAspect = false;

    void SetSprite(Res<Sprite> s) { sprite = std::move(s); }
    float FillAmount() const { return fillAmount; }
    void SetFillAmount(float amount);
    // Sizes the element to the sprite's own size.
    void SetNativeSize();

    static void Reflect(Fields<Image>& f);

protected:
    void Populate(UiMeshBuilder& builder) override;

private:
    void DrawSliced(UiMeshBuilder& b, const UiRect& r, Vec4 uv, int page, Color c, const UiRect* clip);
    void DrawFilled(UiMeshBuilder& b, const UiRect& r, Vec4 uv, int page, Color c);
};

}  // namespace engine::ui

ORB_ENUM_NAMES(engine::ui::ImageType, {"Simple", engine::ui::ImageType::Simple},
               {"Sliced", engine::ui::ImageType::Sliced}, {"Filled", engine::ui::ImageType::Filled});
ORB_ENUM_NAMES(engine::ui::FillMethod, {"Horizontal", engine::ui::FillMethod::Horizontal},
               {"Vertical", engine::ui::FillMethod::Vertical},
               {"Radial360", engine::ui::FillMethod::Radial360});
