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
// The root owns every node below it and every text: pointers and references taken from a tree stay
// valid until the root is destroyed.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

enum class JsonKind { Null, False, True, Number, String, Array, Object };

class JsonNode {
public:
    // Parses `text` (UTF-8: each byte that starts no well-formed sequence is read as U+FFFD). Returns the
    // root (owned by the caller) or null, logging one error line with the parser's message. Refused besides
    // bad syntax: trailing non-space text after the root, a raw NUL, nesting deeper than 512 levels below
    // the root and a number outside the range of a double.
    static std::unique_ptr<JsonNode> parse(std::string_view text);

    JsonNode(const JsonNode&) = delete;
    JsonNode& operator=(const JsonNode&) = delete;
    ~JsonNode();

    // Member name within the parent object; empty for the root and for array elements.
    const std::string& name() const { return *name_; }
    // Whether this node is a member of an object (so `name()` is meaningful, even when empty).
    bool hasName() const { return hasName_; }
    JsonKind kind() const { return kind_; }

    bool isString() const { return kind_ == JsonKind::String; }
    bool isNumber() const { return kind_ == JsonKind::Number; }
    bool isObject() const { return kind_ == JsonKind::Object; }
    bool isArray() const { return kind_ == JsonKind::Array; }

    // Text of a string; the empty text for every other kind.
    const std::string& text() const { return *text_; }
    // Number as an integer, truncated toward zero (clamped to the int range); 0 for non-numbers.
    int intValue() const { return int_; }
    // Number as a double; 0 for non-numbers.
    double floatValue() const { return float_; }
    // True only for the literal true.
    bool boolValue() const { return kind_ == JsonKind::True; }

    // Members of an object or elements of an array, in document order.
    int childCount() const { return childCount_; }
    const JsonNode* firstChild() const { return childCount_ > 0 ? children_ : nullptr; }
    // The next member or element of the same parent; null for the last one and for the root.
    const JsonNode* nextSibling() const {
        return parent_ != nullptr && this + 1 < parent_->children_ + parent_->childCount_ ? this + 1 : nullptr;
    }
    const JsonNode* parent() const { return parent_; }

    // The first child named `name`, in document order; null when none (or not an object).
    const JsonNode* member(std::string_view name) const;
    // The child at 0-based `index`; null when out of range.
    const JsonNode* element(int index) const;

private:
    struct Tree;
    friend struct JsonTreeBuilder;

    JsonNode() = default;

    // Both point to a text of the tree, or to one shared empty text; never null once built.
    const std::string* name_ = nullptr;
    const std::string* text_ = nullptr;
    double float_ = 0.0;
    int int_ = 0;
    int childCount_ = 0;
    // The children lie side by side, so a sibling is the next node and an index is an offset.
    JsonNode* children_ = nullptr;
    const JsonNode* parent_ = nullptr;
    // Set on the root only: the storage of every other node and of the texts.
    std::unique_ptr<Tree> tree_;
    JsonKind kind_ = JsonKind::Null;
    bool hasName_ = false;
};

} // namespace engine
