#pragma once
// A value of an XML property list: dictionary, array, string, integer, real or boolean, or an element
// kept without a value (see `Unreadable`).
// Dictionaries keep their keys in document order; a repeated key replaces the earlier value in its place.
// Lookup and insertion by key take constant time on average (large dictionaries keep a hash index).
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
    // Unreadable: a well-formed element this tree keeps no value of (a <data> or <date> element, or an
    // <integer> or <real> outside the range of its type), kept in its place with its text so that a reader
    // of the tree can refuse just the part holding it and the writer puts it back as it was written.
    enum class Type : std::uint8_t { Dict, Array, String, Integer, Real, Boolean, Unreadable };
    // The element an unreadable value stands for.
    enum class Element : std::uint8_t { Data, Date, Integer, Real };

    // An empty dictionary.
    PlistValue();
    static PlistValue dict();
    static PlistValue array();
    static PlistValue string(std::string text);
    static PlistValue integer(std::int64_t number);
    static PlistValue real(double number);
    static PlistValue boolean(bool flag);
    static PlistValue unreadable(Element element, std::string text);

    Type type() const { return type_; }
    bool isDict() const { return type_ == Type::Dict; }
    bool isArray() const { return type_ == Type::Array; }
    bool isNumber() const { return type_ == Type::Integer || type_ == Type::Real; }
    bool isUnreadable() const { return type_ == Type::Unreadable; }

    // Text of a string; empty for other types.
    const std::string& stringValue() const;
    // An integer, a real truncated toward zero, a boolean as 0/1; 0 otherwise.
    std::int64_t intValue() const;
    // A real, an integer, a boolean as 0/1; 0 otherwise.
    double realValue() const;
    bool boolValue() const { return type_ == Type::Boolean ? flag_ : intValue() != 0; }

    // Unreadable: the element it stands for, its name ("data", "date", "integer", "real") and its text as
    // written (a number's without the surrounding blanks). Meaningless for other types.
    Element unreadableElement() const { return element_; }
    const char* unreadableElementName() const;
    const std::string& unreadableText() const { return text_; }

    // Dictionary: entries in document order, lookup (null when absent or not a dictionary), set.
    const std::vector<PlistEntry>& entries() const { return entries_; }
    const PlistValue* find(std::string_view key) const;
    PlistValue& set(std::string key, PlistValue value);

    // Array: elements in order, element by index (null when out of range), append.
    const std::vector<PlistValue>& elements() const { return elements_; }
    const PlistValue* at(std::size_t index) const;
    PlistValue& push(PlistValue value);

    // Room for `count` entries of a dictionary or elements of an array, so that adding them moves nothing.
    void reserve(std::size_t count);

    // Number of entries of a dictionary or elements of an array; 0 for scalars.
    std::size_t size() const;

private:
    friend class PlistReader; // makes each value in place as it reads it

    explicit PlistValue(Type type) : type_(type) {}

    // A dictionary's value under `key`: the one there, emptied (an empty dictionary), else a new one at the end.
    PlistValue& slotFor(std::string&& key);

    static std::uint32_t hashOf(std::string_view key);
    // The slot of `index_` that holds `key` (of that hash), or the empty slot where it would go.
    std::size_t slotOf(std::string_view key, std::uint32_t hash) const;
    // Files the entry at `position` in the first empty slot from its hash's.
    void place(std::uint32_t hash, std::size_t position);
    // Builds the index anew with room for `count` entries (at least the entries there are).
    void rebuildIndex(std::size_t count);

    Type type_ = Type::Dict;
    Element element_ = Element::Data;
    bool flag_ = false;
    std::string text_;
    union {
        std::int64_t int_ = 0;
        double real_;
    };
    std::vector<PlistEntry> entries_;
    // Once a dictionary outgrows a short scan: open addressing over a power-of-two table at most half full,
    // each slot the key's 32-bit hash over the entry's position + 1 (0: empty; no text that fits in memory
    // holds 2^32 entries). Positions, not pointers, so copies and moves stay true.
    std::vector<std::uint64_t> index_;
    std::vector<PlistValue> elements_;
};

struct PlistEntry {
    std::string key;
    PlistValue value;
};

} // namespace engine
