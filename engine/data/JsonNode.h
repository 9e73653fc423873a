#pragma once
// The JSON tree reader: parses a text into an owned tree of nodes that keeps member order and
// repeated member names exactly as written.
//
//     std::unique_ptr<engine::JsonNode> root = engine::JsonNode::parse(text);
//     if (!root) return;                         // bad text: null, one log line
//     for (const JsonNode* m = root->firstChild(); m; m = m->nextSibling())
//         use(m->name(), m->text());
//
// Any thread; a tree is not locked, so one tree is used by one thread at a time.
// The root owns every node below it and every text: pointers to nodes and the views `name()` and `text()`
// return stay valid until the root is destroyed.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace engine {

enum class JsonKind : uint8_t { Null, False, True, Number, String, Array, Object };

class JsonNode {
public:
    // Parses `text` (UTF-8: each byte that starts no well-formed sequence is read as U+FFFD; a byte-order
    // mark at the very start is skipped). Returns the root (owned by the caller) or null, logging one error
    // line with the parser's message. Refused besides bad syntax: trailing non-space text after the root, a
    // raw NUL, nesting deeper than 512 levels below the root and a number outside the range of a double.
    static std::unique_ptr<JsonNode> parse(std::string_view text);

    JsonNode(const JsonNode&) = delete;
    JsonNode& operator=(const JsonNode&) = delete;
    ~JsonNode();

    // Member name within the parent object; empty for the root and for array elements. A view into the
    // tree: valid while the root lives (copy it to keep it longer).
    std::string_view name() const { return {name_, lengthBefore(name_)}; }
    // Whether this node is a member of an object (so `name()` is meaningful, even when empty).
    bool hasName() const { return hasName_; }
    JsonKind kind() const { return kind_; }

    bool isString() const { return kind_ == JsonKind::String; }
    bool isNumber() const { return kind_ == JsonKind::Number; }
    bool isObject() const { return kind_ == JsonKind::Object; }
    bool isArray() const { return kind_ == JsonKind::Array; }

    // Text of a string; the empty text for every other kind. A view into the tree, as `name()`.
    std::string_view text() const {
        return kind_ == JsonKind::String ? std::string_view(text_, lengthBefore(text_)) : std::string_view();
    }
    // Number as an integer, truncated toward zero (clamped to the int range); 0 for non-numbers.
    int intValue() const;
    // Number as a double; 0 for non-numbers.
    double floatValue() const { return kind_ == JsonKind::Number ? float_ : 0.0; }
    // True only for the literal true.
    bool boolValue() const { return kind_ == JsonKind::True; }

    // Members of an object or elements of an array, in document order.
    int childCount() const { return isArray() || isObject() ? static_cast<int>(size_) : 0; }
    const JsonNode* firstChild() const { return childCount() > 0 ? children_ : nullptr; }
    // The next member or element of the same parent; null for the last one and for the root.
    const JsonNode* nextSibling() const {
        return !root_ && this + 1 < parent_->children_ + parent_->size_ ? this + 1 : nullptr;
    }
    const JsonNode* parent() const { return root_ ? nullptr : parent_; }

    // The first child named `name`, in document order; null when none (or not an object).
    const JsonNode* member(std::string_view name) const;
    // The child at 0-based `index`; null when out of range.
    const JsonNode* element(int index) const;

private:
    struct Block;
    friend struct JsonTreeBuilder;

    JsonNode(const JsonNode* parent, const char* name, bool hasName)
        : name_(name), parent_(parent), hasName_(hasName) {}

    // Every name and text is preceded by its length in 4 bytes (as the parser lays its strings out), so the
    // node needs no room for it and building the tree does not read it.
    static size_t lengthBefore(const char* text) {
        uint32_t length;
        std::memcpy(&length, text - sizeof length, sizeof length);
        return length;
    }

    // A node is 32 bytes: what its kind needs shares one field.
    const char* name_;
    union {
        const char* text_;         // String
        const JsonNode* children_; // Array, Object: `size_` nodes side by side, so a sibling is the next node
        double float_;             // Number
    };
    union {
        const JsonNode* parent_; // every node but the root
        Block* blocks_;          // the root: the storage of every other node and of the texts
    };
    uint32_t size_ = 0;
    JsonKind kind_ = JsonKind::Null;
    bool hasName_;
    bool root_ = false;
};

static_assert(sizeof(JsonNode) <= 32, "a node is meant to fit in 32 bytes");

} // namespace engine
