#pragma once
// A value of an XML property list: dictionary, array, string, integer, real or boolean, or an element
// kept without a value (see `Unreadable`).
// Dictionaries keep their keys in document order; a repeated key replaces the earlier value in its place.
// Lookup and insertion by key take constant time on average (large dictionaries keep a hash index).
// Plain value type: copy, move and build freely on any thread. A value is two words: a dictionary's
// entries, an array's elements and a text live behind one pointer, so a tree of many small dictionaries
// (a sheet's frames) stays compact and moves cheaply.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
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
    PlistValue(const PlistValue& other);
    PlistValue(PlistValue&& other) noexcept;
    PlistValue& operator=(const PlistValue& other);
    PlistValue& operator=(PlistValue&& other) noexcept;
    ~PlistValue();

    static PlistValue dict();
    static PlistValue array();
    static PlistValue string(std::string text);
    static PlistValue integer(std::int64_t number);
    static PlistValue real(double number);
    static PlistValue boolean(bool flag);
    static PlistValue unreadable(Element element, std::string text);

    Type type() const { return static_cast<Type>(storage_.index()); }
    bool isDict() const { return type() == Type::Dict; }
    bool isArray() const { return type() == Type::Array; }
    bool isNumber() const { return type() == Type::Integer || type() == Type::Real; }
    bool isUnreadable() const { return type() == Type::Unreadable; }

    // Text of a string; empty for other types.
    const std::string& stringValue() const;
    // An integer, a real truncated toward zero, a boolean as 0/1; 0 otherwise.
    std::int64_t intValue() const;
    // A real, an integer, a boolean as 0/1; 0 otherwise.
    double realValue() const;
    bool boolValue() const;

    // Unreadable: the element it stands for, its name ("data", "date", "integer", "real") and its text as
    // written (a number's without the surrounding blanks). Meaningless for other types.
    Element unreadableElement() const;
    const char* unreadableElementName() const;
    const std::string& unreadableText() const;

    // Dictionary: entries in document order (none for other types), lookup (null when absent or not a
    // dictionary), set (a value that is no dictionary becomes an empty one first).
    const std::vector<PlistEntry>& entries() const;
    const PlistValue* find(std::string_view key) const;
    PlistValue& set(std::string key, PlistValue value);

    // Array: elements in order (none for other types), element by index (null when out of range), append (a
    // value that is no array becomes an empty one first).
    const std::vector<PlistValue>& elements() const;
    const PlistValue* at(std::size_t index) const;
    PlistValue& push(PlistValue value);

    // Room for `count` entries of a dictionary or elements of an array, so that adding them moves nothing.
    void reserve(std::size_t count);

    // Number of entries of a dictionary or elements of an array; 0 for scalars.
    std::size_t size() const;

private:
    friend class PlistReader; // makes each value in place as it reads it

    struct Dict;
    struct Unreadable;
    using Elements = std::vector<PlistValue>;
    // One alternative per Type, in its order. A null dictionary, array or string is an empty one, so an
    // empty value costs no allocation.
    using Storage = std::variant<std::unique_ptr<Dict>, std::unique_ptr<Elements>, std::unique_ptr<std::string>,
                                 std::int64_t, double, bool, std::unique_ptr<Unreadable>>;

    explicit PlistValue(Storage storage);

    // What the alternative of `kind` (a dictionary, an array) points to.
    template <Type kind> using HeldBy = typename std::variant_alternative_t<std::size_t(kind), Storage>::element_type;
    // The dictionary or array (`kind`) this value holds, made (empty) when it holds none yet or is of another type.
    template <Type kind> HeldBy<kind>& held();
    // A dictionary's value under `key`: the one there, emptied (an empty dictionary), else a new one at the end.
    PlistValue& slotFor(std::string&& key);
    // A new entry at the end of a dictionary, its key not looked for (see `settle`).
    PlistValue& append(std::string&& key);
    // After `append`s: each repeated key's last value replaces its first one's, in its place, and the later
    // entries go; the index is built once, for the size reached.
    void settle();
    // Makes this value the number, in place, whatever it held.
    void setInteger(std::int64_t number);
    void setReal(double number);

    Storage storage_;
};

struct PlistEntry {
    std::string key;
    PlistValue value;
};

} // namespace engine
