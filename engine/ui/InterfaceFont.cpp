/*
 * Supplies the font that interface texts fall back to, and converts between UTF-8 bytes and code
 * points. The default comes from the resource store when it holds one, otherwise from a system
 * file that is read on first use and then shared with later callers.
 */
#include "engine/ui/InterfaceFont.h"

#include <fstream>
#include <sstream>

#include "engine/assets/Resources.h"

namespace engine::ui {

namespace {
constexpr const char* SYSTEM_FONT = "/usr/share/fonts/truetype/lato/Lato-Bold.ttf";
constexpr int SYSTEM_FONT_PIXELS = 48;
}  // namespace

std::shared_ptr<const Font> SystemFont() {
    static std::shared_ptr<const Font> font;
    // The throw below comes before the assignment, so a failed open leaves `font` empty and the
    // next call tries the file again.
    if (!font) {
        std::ifstream in(SYSTEM_FONT, std::ios::binary);
        if (!in)
            throw AssetError(std::string("the interface font ") + SYSTEM_FONT +
                             " is missing (install the Debian package fonts-lato)");
        std::ostringstream bytes;
        bytes << in.rdbuf();
        font = Font::FromTrueType(bytes.str(), SYSTEM_FONT_PIXELS);
    }
    return font;
}

std::shared_ptr<const Font> DefaultFont(Resources* store) {
    if (store && store->Exists<Font>("Fonts/Main")) return store->Load<Font>("Fonts/Main").Shared();
    return SystemFont();
}

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    // A code point takes at least one byte, so the byte count is room enough.
    out.reserve(text.size());
    // `NextCodepoint` moves `i` forward itself; the loop has no step of its own.
    for (size_t i = 0; i < text.size();) out.push_back(char32_t(NextCodepoint(text, i)));
    return out;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        // For U+00E9, 0xE9 >> 6 is 3, which gives 0xC3, and the low six bits 0x29 give 0xA9.
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

}  // namespace engine::ui
