/*
 * Expands a pattern in one pass from left to right, working on argument texts that the caller has
 * already converted.
 */
#include "engine/core/Format.h"

namespace engine::detail {

std::string FormatImpl(std::string_view pattern, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(pattern.size() + 16);
    size_t next = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        // Doubled braces are tested before placeholders, so "{{0}}" comes out as "{0}" and not as
        // an argument.
        if (c == '{' && i + 1 < pattern.size() && pattern[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        if (c == '}' && i + 1 < pattern.size() && pattern[i + 1] == '}') {
            out += '}';
            ++i;
            continue;
        }
        if (c == '{') {
            size_t close = pattern.find('}', i);
            if (close != std::string_view::npos) {
                std::string_view inside = pattern.substr(i + 1, close - i - 1);
                // Numbered placeholders leave next alone: with arguments a and b, "{} {0} {}"
                // gives "a a b".
                size_t index = next;
                bool ok = true;
                if (!inside.empty()) {
                    index = 0;
                    for (char d : inside) {
                        if (d < '0' || d > '9') {
                            ok = false;
                            break;
                        }
                        index = index * 10 + size_t(d - '0');
                    }
                } else {
                    ++next;
                }
                if (ok && index < args.size()) {
                    out += args[index];
                    i = close;
                    continue;
                }
            }
        }
        // A placeholder that did not resolve also lands here. Just its brace is copied, and the
        // loop goes on with the characters after it.
        out += c;
    }
    return out;
}

}  // namespace engine::detail
