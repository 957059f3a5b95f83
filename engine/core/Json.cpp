/*
 * Answers questions about one JSON value through a borrowed pointer, and finds the place where a
 * text stops parsing. The kind tests, Size, Get, Keys, KindName and Dump accept a view without a
 * value, while Bool, Number, Integer, String and indexing dereference the pointer at once, so
 * callers test the kind first. LocateJsonFailure runs a parse of its own that builds no document
 * and just tracks the path to the current value.
 */
#include "engine/core/Json.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace engine {

bool JsonView::IsNull() const {
    return !j_ || j_->is_null();
}
bool JsonView::IsBool() const {
    return j_ && j_->is_boolean();
}
bool JsonView::IsNumber() const {
    return j_ && j_->is_number();
}
// Judges the value, not the spelling: 2.0 and 1e3 count as integers, 2.5 does not.
bool JsonView::IsInteger() const {
    if (!j_) return false;
    if (j_->is_number_integer()) return true;
    if (j_->is_number_float()) {
        double d = j_->get<double>();
        return std::isfinite(d) && d == std::trunc(d);
    }
    return false;
}
bool JsonView::IsIntegerWithin(int64_t lo, int64_t hi) const {
    if (!IsInteger()) return false;
    // Unsigned values are compared as unsigned, because one above the int64_t maximum would turn
    // negative if converted. The signs of hi and lo are tested before their casts, since a
    // negative bound would wrap to a huge number.
    if (j_->is_number_unsigned()) {
        const uint64_t u = j_->get<uint64_t>();
        return hi >= 0 && u <= uint64_t(hi) && (lo <= 0 || u >= uint64_t(lo));
    }
    if (j_->is_number_integer()) return j_->get<int64_t>() >= lo && j_->get<int64_t>() <= hi;
    // A whole number written with a fraction or an exponent (2.0, 1e3).
    const double d = j_->get<double>();
    // double(hi) rounds up to 2^63 when hi is the int64_t maximum, so the last test is what keeps
    // 2^63 itself out.
    return d >= double(lo) && d <= double(hi) && d < 9.2233720368547758e18;
}
bool JsonView::IsString() const {
    return j_ && j_->is_string();
}
bool JsonView::IsArray() const {
    return j_ && j_->is_array();
}
bool JsonView::IsObject() const {
    return j_ && j_->is_object();
}
bool JsonView::Bool() const {
    return j_->get<bool>();
}
double JsonView::Number() const {
    return j_->get<double>();
}
int64_t JsonView::Integer() const {
    if (j_->is_number_float()) {
        // A whole number written as a float; one beyond 64 bits stops at the nearer end
        // (readers check the range they need with IsIntegerWithin).
        const double d = j_->get<double>();
        // Written as a negated comparison so that NaN is caught here too. Both limits are tested
        // before the cast, which is undefined for a double outside the int64_t range.
        if (!(d > -9.2233720368547758e18)) return std::numeric_limits<int64_t>::min();
        if (d >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
        return int64_t(d);
    }
    return j_->get<int64_t>();
}
// The view points into the string held by the JSON value, so it lasts only as long as that value
// is alive and unchanged.
std::string_view JsonView::String() const {
    return j_->get_ref<const std::string&>();
}
// Counts the elements of an array or the members of an object. A null gives 0 and a text gives 1,
// not its length.
size_t JsonView::Size() const {
    return j_ ? j_->size() : 0;
}
// The index is not checked; it must be below Size() of an array.
JsonView JsonView::operator[](size_t index) const {
    return JsonView(&(*j_)[index]);
}
// An absent key and a value that is not an object both give an invalid view, so calls can be
// chained. A member written as null gives a valid view, and IsNull() is true for both.
JsonView JsonView::Get(std::string_view key) const {
    if (!j_ || !j_->is_object()) return JsonView();
    auto it = j_->find(key);
    if (it == j_->end()) return JsonView();
    return JsonView(&*it);
}
// The keys come in the sorted order of nlohmann::json's map, not in the order of the text.
std::vector<std::string> JsonView::Keys() const {
    std::vector<std::string> keys;
    if (j_ && j_->is_object())
        for (auto it = j_->begin(); it != j_->end(); ++it) keys.push_back(it.key());
    return keys;
}
const char* JsonView::KindName() const {
    if (!j_ || j_->is_null()) return "null";
    if (j_->is_boolean()) return "a boolean";
    if (j_->is_number()) return "a number";
    if (j_->is_string()) return "a text";
    if (j_->is_array()) return "an array";
    return "an object";
}
std::string JsonView::Dump() const {
    return j_ ? j_->dump() : "null";
}

namespace {

// Follows the parse as a SAX reader, keeping the path of the value in hand.
class FailureLocator {
public:
    using number_integer_t = nlohmann::json::number_integer_t;
    using number_unsigned_t = nlohmann::json::number_unsigned_t;
    using number_float_t = nlohmann::json::number_float_t;
    using string_t = nlohmann::json::string_t;
    using binary_t = nlohmann::json::binary_t;

    explicit FailureLocator(std::string_view text) : text_(text) {}
    JsonFailure failure;

    bool null() { return Value(); }
    bool boolean(bool) { return Value(); }
    bool number_integer(number_integer_t) { return Value(); }
    bool number_unsigned(number_unsigned_t) { return Value(); }
    bool number_float(number_float_t, const string_t&) { return Value(); }
    bool string(string_t&) { return Value(); }
    bool binary(binary_t&) { return Value(); }
    bool start_object(std::size_t) {
        open_.push_back({false, 0, {}});
        return true;
    }
    bool key(string_t& k) {
        open_.back().key = k;
        return true;
    }
    bool end_object() {
        // The container is popped before it is counted, so that it counts as one finished value of
        // the array around it.
        open_.pop_back();
        return Value();
    }
    bool start_array(std::size_t) {
        open_.push_back({true, 0, {}});
        return true;
    }
    bool end_array() {
        open_.pop_back();
        return Value();
    }
    bool parse_error(std::size_t position, const std::string& token, const nlohmann::json::exception& e) {
        // The position is clamped to the text's size, so the count of newlines cannot run past its
        // end.
        failure.line =
            1 + size_t(std::count(text_.begin(),
                                  text_.begin() + std::ptrdiff_t(std::min(position, text_.size())), '\n'));
        // Joins the open containers from the root inwards. With key "children", an array with 0
        // values done, key "position" and an array with 1 done, the path is
        // children[0].position[1].
        for (const Open& o : open_) {
            if (o.array)
                failure.path += '[' + std::to_string(o.count) + ']';
            else
                failure.path += (failure.path.empty() ? "" : ".") + o.key;
        }
        // 406 is the library's error id for a number that overflows a double.
        if (e.id == 406) failure.overflowingNumber = token;
        return false;
    }

private:
    struct Open {
        bool array;
        size_t count;  // values of an array done
        std::string key;
    };
    // Runs once per finished value. The count of values done is therefore also the index of the
    // value being read; object members are told apart by key instead.
    bool Value() {
        if (!open_.empty() && open_.back().array) ++open_.back().count;
        return true;
    }
    std::string_view text_;
    std::vector<Open> open_;
};

}  // namespace

// Only parse_error sets the line, and it counts from 1, so 0 can stand for a text that parsed.
// Content after the first complete value is a failure too.
JsonFailure LocateJsonFailure(std::string_view text, bool ignoreComments) {
    FailureLocator locator(text);
    (void)nlohmann::json::sax_parse(text, &locator, nlohmann::json::input_format_t::json, true,
                                    ignoreComments);
    return locator.failure;
}

}  // namespace engine
