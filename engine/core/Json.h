#pragma once
// A light read-only view of a JSON value, so that headers need not pull in the JSON
// library. Only the loaders' .cpp files see nlohmann::json itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class JsonView {
public:
    JsonView() = default;
    explicit JsonView(const nlohmann::json* j) : j_(j) {}
    bool Valid() const { return j_ != nullptr; }
    bool IsNull() const;
    bool IsBool() const;
    bool IsNumber() const;
    bool IsInteger() const;
    // A whole number from lo to hi, judged on the number as written (never wrapped).
    bool IsIntegerWithin(int64_t lo, int64_t hi) const;
    bool IsString() const;
    bool IsArray() const;
    bool IsObject() const;
    bool Bool() const;
    double Number() const;
    int64_t Integer() const;
    std::string_view String() const;
    size_t Size() const;
    JsonView operator[](size_t index) const;
    // Member of an object, or an invalid view when absent.
    JsonView Get(std::string_view key) const;
    std::vector<std::string> Keys() const;
    // Short description of the kind for error messages ("a number", "an array", ...).
    const char* KindName() const;
    std::string Dump() const;
    const nlohmann::json* Raw() const { return j_; }

private:
    const nlohmann::json* j_ = nullptr;
};

// Where a JSON text that does not parse goes wrong: its line (from 1), the path of the
// value being read there ("children[0].position[1]", empty at the root), and for a
// number too large for a double (1e400) that number as written.
struct JsonFailure {
    size_t line = 0;
    std::string path;
    std::string overflowingNumber;  // empty unless the failure is such a number
};
// The first failure in `text`; its line stays 0 when the text parses.
JsonFailure LocateJsonFailure(std::string_view text, bool ignoreComments);

}  // namespace engine
