#pragma once
// Interface texts draw with the engine's distance-field fonts (engine/render/Font.h):
// sizes are in canvas units per em, outlines are cut from the same distance field.
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/Font.h"

namespace engine {
class Resources;
}

namespace engine::ui {

// The font of texts that name none: "Fonts/Main" when the store has it, else Lato
// Bold from the system's font package.
std::shared_ptr<const Font> DefaultFont(Resources* store);
// Lato Bold from the system's font package, loaded once. Throws AssetError naming
// the package to install when it is missing.
std::shared_ptr<const Font> SystemFont();

std::u32string DecodeUtf8(std::string_view text);
void AppendUtf8(std::string& out, char32_t codepoint);

}  // namespace engine::ui
