#pragma once
// A small text formatter: "{}" takes the next argument, "{N}" argument N.
// "{{" and "}}" are literal braces. Unknown or missing arguments are left as written.
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

namespace detail {
std::string FormatImpl(std::string_view pattern, const std::vector<std::string>& args);

template <class T>
std::string ToText(const T& v) {
    if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return std::string(std::string_view(v));
    } else {
        std::ostringstream out;
        out << v;
        return out.str();
    }
}
}  // namespace detail

template <class... Args>
std::string Format(std::string_view pattern, const Args&... args) {
    return detail::FormatImpl(pattern, std::vector<std::string>{detail::ToText(args)...});
}

}  // namespace engine
