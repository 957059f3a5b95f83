#pragma once
// Shared by the sheet tools (contact_sheet, level_sheet): where the picture goes by
// default, an offscreen GL surface to draw on, and copying a drawn cell into the sheet.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Window.h"
#include "engine/render/GraphicsDevice.h"

namespace tools {

// `<name>.png` beside the tool's own executable.
inline std::filesystem::path DefaultOut(const char* argv0, const std::string& name) {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) self = std::filesystem::absolute(argv0, ec);
    return self.parent_path() / (name + ".png");
}

// An offscreen window and its device. Open prints why it could not be made (the tool
// then exits 77, "skipped", as a machine without GL is no failure of the content).
struct Drawing {
    engine::Window window;
    std::unique_ptr<engine::GraphicsDevice> device;

    bool Open(const char* tool) {
        if (engine::Result<void> opened = window.Open(tool, 64, 64, engine::Window::Mode::Offscreen);
            !opened) {
            std::fprintf(stderr, "%s: %s\n", tool, opened.Text().c_str());
            return false;
        }
        engine::Result<std::unique_ptr<engine::GraphicsDevice>> made = engine::GraphicsDevice::Create();
        if (!made) {
            std::fprintf(stderr, "%s: cannot draw: %s\n", tool, made.Text().c_str());
            return false;
        }
        device = std::move(made).Value();
        return true;
    }
};

// Copies a cell into the sheet at (left, top); both buffers are RGBA, bottom row first,
// and `top` counts from the sheet's top edge.
inline void Blit(std::vector<uint8_t>& sheet, int sheetWidth, int sheetHeight,
                 const std::vector<uint8_t>& cell, int cellWidth, int cellHeight, int left, int top) {
    for (int y = 0; y < cellHeight; ++y) {
        const int sheetY = sheetHeight - 1 - (top + (cellHeight - 1 - y));
        if (sheetY < 0 || sheetY >= sheetHeight) continue;
        std::copy_n(&cell[size_t(y) * size_t(cellWidth) * 4], size_t(cellWidth) * 4,
                    &sheet[(size_t(sheetY) * size_t(sheetWidth) + size_t(left)) * 4]);
    }
}

}  // namespace tools
