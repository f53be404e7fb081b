// A small JSON value with a strict parser and a compact writer, for the automation protocol's
// one-object-per-line commands and replies.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace host {

class Json {
  public:
    using Array = std::vector<Json>;
    // Members keep the order in which they were added, so replies read in a fixed order.
    using Object = std::vector<std::pair<std::string, Json>>;

    Json() = default; // null
    Json(std::nullptr_t) {}
    Json(bool b) : value_(b) {}
    Json(int i) : value_(static_cast<double>(i)) {}
    Json(unsigned i) : value_(static_cast<double>(i)) {}
    Json(long i) : value_(static_cast<double>(i)) {}
    Json(long long i) : value_(static_cast<double>(i)) {}
    Json(unsigned long i) : value_(static_cast<double>(i)) {}
    Json(double d) : value_(d) {}
    // Kept as the shortest decimal that reads back as the same float, so 0.1f writes as 0.1.
    Json(float f);
    Json(const char* s) : value_(std::string(s)) {}
    Json(std::string s) : value_(std::move(s)) {}
    Json(Array a) : value_(std::move(a)) {}
    Json(Object o) : value_(std::move(o)) {}

    static Json object() { return Json(Object{}); }
    static Json array() { return Json(Array{}); }

    bool isNull() const { return std::holds_alternative<std::monostate>(value_); }
    bool isBool() const { return std::holds_alternative<bool>(value_); }
    bool isNumber() const { return std::holds_alternative<double>(value_); }
    bool isString() const { return std::holds_alternative<std::string>(value_); }
    bool isArray() const { return std::holds_alternative<Array>(value_); }
    bool isObject() const { return std::holds_alternative<Object>(value_); }
    // A number with no fractional part that fits an int.
    bool isInt() const;

    bool asBool() const { return std::get<bool>(value_); }
    double asNumber() const { return std::get<double>(value_); }
    int asInt() const { return static_cast<int>(std::get<double>(value_)); }
    const std::string& asString() const { return std::get<std::string>(value_); }
    const Array& asArray() const { return std::get<Array>(value_); }
    Array& asArray() { return std::get<Array>(value_); }
    const Object& asObject() const { return std::get<Object>(value_); }

    // Object member by name, or null when absent (or this is not an object).
    const Json* find(const std::string& key) const;
    // Adds or replaces a member; this must be an object.
    Json& set(const std::string& key, Json value);
    // Appends to an array.
    void push(Json value) { std::get<Array>(value_).push_back(std::move(value)); }

    // Compact text on one line; non-finite numbers are written as null.
    std::string dump() const;

    // Strict RFC 8259 text (whitespace around is allowed, nothing after it); nesting deeper than
    // kMaxDepth, bad escapes, lone surrogates and raw control characters are errors.
    static constexpr int kMaxDepth = 64;
    static std::optional<Json> parse(const std::string& text, std::string* error = nullptr);

    bool operator==(const Json& other) const = default;

  private:
    void write(std::string& out) const;
    std::variant<std::monostate, bool, double, std::string, Array, Object> value_;
};

} // namespace host
