/*
 * Turns text into a colour by one of two routes, picked by the first character. Without a '#', the
 * text is lower-cased and matched against a fixed table of packed values; with one, the remaining
 * digits are checked and then widened into four byte channels. Both routes end in the same
 * byte-based colour, and input that fits neither gives nullopt.
 */
#include "game/ui/HtmlColor.h"

#include <cctype>
#include <string>

namespace game {

namespace {

// Gives 0 to 15, or -1 for a non-digit; ParseHtmlColor relies on that negative value to reject bad
// text.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct Named {
    std::string_view name;
    uint32_t rgba;
};

// Names must be lower case here, because the lookup lower-cases its input first. Values are packed
// red, green, blue, alpha from the top byte down.
constexpr Named NAMES[] = {
    {"red", 0xFF0000FF},       {"cyan", 0x00FFFFFF},   {"blue", 0x0000FFFF},    {"darkblue", 0x0000A0FF},
    {"lightblue", 0xADD8E6FF}, {"purple", 0x800080FF}, {"yellow", 0xFFFF00FF},  {"lime", 0x00FF00FF},
    {"fuchsia", 0xFF00FFFF},   {"white", 0xFFFFFFFF},  {"silver", 0xC0C0C0FF},  {"grey", 0x808080FF},
    {"gray", 0x808080FF},      {"black", 0x000000FF},  {"orange", 0xFFA500FF},  {"brown", 0xA52A2AFF},
    {"maroon", 0x800000FF},    {"green", 0x008000FF},  {"olive", 0x808000FF},   {"navy", 0x000080FF},
    {"teal", 0x008080FF},      {"aqua", 0x00FFFFFF},   {"magenta", 0xFF00FFFF},
};

engine::Color FromRgba(uint32_t v) {
    // Each cast keeps the low byte of the shift: 0xFFA500FF gives 255, 165, 0, 255.
    return engine::Color::Bytes(uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v));
}

}  // namespace

std::optional<engine::Color> ParseHtmlColor(std::string_view text) {
    if (text.empty()) return std::nullopt;
    if (text[0] != '#') {
        std::string lower(text);
        // The unsigned char cast matters: std::tolower is undefined for negative values other than
        // EOF, which non-ASCII bytes can be.
        for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
        for (const Named& n : NAMES)
            if (n.name == lower) return FromRgba(n.rgba);
        return std::nullopt;
    }
    const std::string_view digits = text.substr(1);
    // Checked before the switch, so the arithmetic below never meets a -1.
    for (char c : digits)
        if (HexDigit(c) < 0) return std::nullopt;
    // Alpha starts at 255 and keeps it when only three or six digits are given.
    uint32_t channels[4] = {0, 0, 0, 255};
    switch (digits.size()) {
        case 3:
        case 4:  // one digit per channel, doubled: "#F80" is "#FF8800"
            for (size_t i = 0; i < digits.size(); ++i) channels[i] = uint32_t(HexDigit(digits[i]) * 17);
            break;
        case 6:
        case 8:
            // Two digits per channel, high one first: "A5" is 10 * 16 + 5 = 165.
            for (size_t i = 0; i < digits.size() / 2; ++i)
                channels[i] = uint32_t(HexDigit(digits[2 * i]) * 16 + HexDigit(digits[2 * i + 1]));
            break;
        default:
            // A lone "#" also ends here, with zero digits.
            return std::nullopt;
    }
    return engine::Color::Bytes(uint8_t(channels[0]), uint8_t(channels[1]), uint8_t(channels[2]),
                                uint8_t(channels[3]));
}

}  // namespace game
