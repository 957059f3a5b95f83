#pragma once
// Colours written as in HTML: "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" (hexadecimal
// digits in either case; alpha is opaque unless given) or a colour name ("red",
// "lightblue", "grey", ...; any case).
#include <optional>
#include <string_view>

#include "engine/core/Math.h"

namespace game {

std::optional<engine::Color> ParseHtmlColor(std::string_view text);

}  // namespace game
