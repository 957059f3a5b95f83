/*
 * Places an element's children on a grid by driving their anchors, sizes and positions. Arrange
 * takes the grid's dimensions from ColumnCount and RowCount, which both rest on ActiveChildren.
 * The test for skipping a child in Arrange must therefore match the one in ActiveChildren, or the
 * block would be sized for a different number of cells.
 */
#include "engine/ui/GridLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/RectTransform.h"

namespace engine::ui {

int GridLayout::ActiveChildren() const {
    int n = 0;
    for (SceneNode* c : Node().Children())
        if (c->Object().ActiveSelf() && !c->Object().Destroyed() && c->Object().GetComponent<RectTransform>())
            ++n;
    return n;
}

int GridLayout::ColumnCount() const {
    int n = ActiveChildren();
    if (n == 0) return 0;
    int cols = columns;
    if (cols <= 0) {
        auto* rt = GetComponent<RectTransform>();
        float width = rt ? rt->Size().x - padding.x - padding.y : 0.0f;
        // A row of n cells has n - 1 gaps, so one spacing is added before dividing: width 320,
        // cells 100 and spacing 10 give 330 / 110 = 3. The 0.001 keeps rounding from losing a
        // column that fits exactly.
        cols = std::max(1, int(std::floor((width + spacing.x + 0.001f) / (cellSize.x + spacing.x))));
    }
    return std::min(cols, n);
}

int GridLayout::RowCount() const {
    int n = ActiveChildren(), cols = ColumnCount();
    // Rounds up: 7 children in 3 columns give (7 + 2) / 3 = 3 rows.
    return cols == 0 ? 0 : (n + cols - 1) / cols;
}

float GridLayout::PreferredHeight() const {
    int rows = RowCount();
    return padding.z + padding.w + (rows > 0 ? float(rows) * cellSize.y + float(rows - 1) * spacing.y : 0.0f);
}

void GridLayout::Arrange() {
    auto* self = GetComponent<RectTransform>();
    if (!self) return;
    const int cols = ColumnCount(), rows = RowCount();
    if (cols == 0) return;
    const Vec2 size = self->Size();
    const Vec2 block(float(cols) * cellSize.x + float(cols - 1) * spacing.x,
                     float(rows) * cellSize.y + float(rows - 1) * spacing.y);
    const Vec2 room(size.x - padding.x - padding.y, size.y - padding.z - padding.w);
    // Times 0.5, these put none, half or all of the spare room before the block.
    const int h = int(childAlignment) % 3, v = int(childAlignment) / 3;
    // Offsets from the element's top-left corner, x right, y down.
    const float startX = padding.x + (room.x - block.x) * float(h) * 0.5f;
    const float startY = padding.z + (room.y - block.y) * float(v) * 0.5f;
    int i = 0;
    for (SceneNode* c : Node().Children()) {
        SceneObject& o = c->Object();
        auto* rt = o.GetComponent<RectTransform>();
        if (!o.ActiveSelf() || o.Destroyed() || !rt) continue;
        const int col = i % cols, row = i / cols;
        ++i;
        rt->anchorMin = rt->anchorMax = Vec2(0.0f, 1.0f);
        rt->sizeDelta = cellSize;
        float x = startX + float(col) * (cellSize.x + spacing.x) + rt->pivot.x * cellSize.x;
        // The pivot counts from the bottom while y here runs down, hence 1 - pivot.y.
        float y = startY + float(row) * (cellSize.y + spacing.y) + (1.0f - rt->pivot.y) * cellSize.y;
        rt->SetAnchoredPosition(Vec2(x, -y));
    }
}

}  // namespace engine::ui
