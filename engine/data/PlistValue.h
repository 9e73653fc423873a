#pragma once
// A value of an XML property list: dictionary, array, string, integer, real or boolean.
// Dictionaries keep their keys in document order; a repeated key replaces the earlier value.
// Plain value type: copy, move and build freely on any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct PlistEntry;

class PlistValue {
public:
    enum class Type { Dict, Array, String, Integer, Real, Boolean };

    // An empty dictionary.
    PlistValue();
    static PlistValue dict();
    static PlistValue array();
    static PlistValue string(std::string text);
    static PlistValue integer(std::int64_t number);
    static PlistValue real(double number);
    static PlistValue boolean(bool flag);

    Type type() const { return type_; }
    bool isDict() const { return type_ == Type::Dict; }
    bool isArray() const { return type_ == Type::Array; }
    bool isNumber() const { return type_ == Type::Integer || type_ == Type::Real; }

    // Text of a string; empty for other types.
    const std::string& stringValue() const { return text_; }
    // An integer, a real truncated toward zero, a boolean as 0/1; 0 otherwise.
    std::int64_t intValue() const;
    // A real, an integer, a boolean as 0/1; 0 otherwise.
    double realValue() const;
    bool boolValue() const { return type_ == Type::Boolean ? flag_ : intValue() != 0; }

    // Dictionary: entries in document order, lookup (null when absent or not a dictionary), set.
    const std::vector<PlistEntry>& entries() const { return entries_; }
    const PlistValue* find(std::string_view key) const;
    PlistValue& set(std::string key, PlistValue value);

    // Array: elements in order, element by index (null when out of range), append.
    const std::vector<PlistValue>& elements() const { return elements_; }
    const PlistValue* at(std::size_t index) const;
    PlistValue& push(PlistValue value);

    // Number of entries of a dictionary or elements of an array; 0 for scalars.
    std::size_t size() const;

private:
    explicit PlistValue(Type type) : type_(type) {}

    Type type_ = Type::Dict;
    std::string text_;
    std::int64_t int_ = 0;
    double real_ = 0.0;
    bool flag_ = false;
    std::vector<PlistEntry> entries_;
    std::vector<PlistValue> elements_;
};

struct PlistEntry {
    std::string key;
    PlistValue value;
};

} // namespace engine
