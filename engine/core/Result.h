#pragma once
// What an operation that can fail gives back: its value, or an error whose kind the caller
// can test and whose text says what went wrong and where (the file, the folder, the flag),
// in one line fit to show the player.
//
//   Result<std::unique_ptr<PrefsStore>> opened = PrefsStore::Open(dir);
//   if (!opened) return Fail(opened.Text());  // opened.Kind() == ErrorKind::HeldByAnother...
//   std::unique_ptr<PrefsStore> store = std::move(opened).Value();
//
// Result<void> is the same for an operation that gives nothing back (Ok() when it worked).
// A result must be looked at ([[nodiscard]]). Asking a failed result for its value, or a
// good one for its error, is a fault of the caller: it stops the program, saying so, in
// every build.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace engine {

// What kind of failure an error is, for a caller that acts on it; the text says the rest.
enum class ErrorKind {
    // The system failed or refused: no permission, a read-only or full disk, a path that is
    // not the kind of file asked for, an I/O error, a driver that gave up.
    IoError,
    // What was named is not there: a file or folder, a display, a current GL context.
    NotFound,
    // What was read does not have the form asked for: a flag, its value.
    Malformed,
    // Another game holds it (the data folder, the saved data): only one at a time can.
    HeldByAnother,
    // The machine lacks what is needed: a GL version, an OpenAL extension, a sample format.
    Unsupported,
};

class Error {
public:
    Error(ErrorKind kind, std::string text) : kind_(kind), text_(std::move(text)) {}
    ErrorKind Kind() const { return kind_; }
    const std::string& Text() const { return text_; }
    // The same error, its text led by `prefix` ("--record: ", "cannot draw: ").
    Error Prefixed(std::string_view prefix) const { return Error(kind_, std::string(prefix) + text_); }

private:
    ErrorKind kind_;
    std::string text_;
};

namespace detail {
[[noreturn]] inline void MisusedResult(const char* what, const std::string& text) {
    std::fprintf(stderr, "%s%s\n", what, text.c_str());
    std::fflush(stderr);
    std::abort();
}
}  // namespace detail

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(engine::Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool HasValue() const { return state_.index() == 0; }
    explicit operator bool() const { return HasValue(); }

    T& Value() & { return std::get<0>(NeedValue()); }
    const T& Value() const& { return std::get<0>(NeedValue()); }
    T&& Value() && { return std::get<0>(std::move(NeedValue())); }

    const engine::Error& Error() const {
        if (HasValue()) detail::MisusedResult("the error of a result that holds a value was asked for", "");
        return std::get<1>(state_);
    }
    ErrorKind Kind() const { return Error().Kind(); }
    const std::string& Text() const { return Error().Text(); }

private:
    std::variant<T, engine::Error>& NeedValue() {
        if (!HasValue()) detail::MisusedResult("the value of a failed result was asked for: ", Text());
        return state_;
    }
    const std::variant<T, engine::Error>& NeedValue() const {
        if (!HasValue()) detail::MisusedResult("the value of a failed result was asked for: ", Text());
        return state_;
    }

    std::variant<T, engine::Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(engine::Error error) : error_(std::move(error)) {}

    bool HasValue() const { return !error_.has_value(); }
    explicit operator bool() const { return HasValue(); }

    const engine::Error& Error() const {
        if (HasValue()) detail::MisusedResult("the error of a result that succeeded was asked for", "");
        return *error_;
    }
    ErrorKind Kind() const { return Error().Kind(); }
    const std::string& Text() const { return Error().Text(); }

private:
    std::optional<engine::Error> error_;
};

// A good Result<void>.
inline Result<void> Ok() {
    return {};
}

}  // namespace engine
