#pragma once
// Arranges the active children of its element in a grid of `cellSize` cells,
// `spacing` apart, inside `padding` (left, right, top, bottom), row by row from the
// top left, `columns` to a row (0: as many as fit). The block of cells sits in the
// element as `childAlignment` says. The children's anchors, sizes and positions are
// driven by the grid (their scale and rotation stay theirs).
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/ui/TextLayout.h"

namespace engine::ui {

class GridLayout : public Component {
public:
    Vec2 cellSize{100.0f, 100.0f};
    Vec2 spacing{0.0f};
    Vec4 padding{0.0f};  // left, right, top, bottom
    int columns = 0;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    // Places the children now (the interface does it every frame before drawing).
    void Arrange();
    void OnLayout() override {
        if (IsActiveAndEnabled()) Arrange();
    }
    // Columns and rows in use for the current children.
    int ColumnCount() const;
    int RowCount() const;
    // The height the cells need, padding included.
    float PreferredHeight() const;

    static void Reflect(Fields<GridLayout>& f) {
        f.Add("cellSize", &GridLayout::cellSize)
            .Add("spacing", &GridLayout::spacing)
            .Add("padding", &GridLayout::padding)
            .Add("columns", &GridLayout::columns)
            .Add("childAlignment", &GridLayout::childAlignment);
    }

private:
    int ActiveChildren() const;
};

}  // namespace engine::ui
