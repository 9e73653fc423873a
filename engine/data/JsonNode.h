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

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class JsonKind { Null, False, True, Number, String, Array, Object };

class JsonNode {
public:
    // Parses `text` (UTF-8). Returns the root (owned by the caller) or null, logging one error line
    // with the parser's message and offset. Trailing non-space text after the root is an error.
    static std::unique_ptr<JsonNode> parse(std::string_view text);

    JsonNode(const JsonNode&) = delete;
    JsonNode& operator=(const JsonNode&) = delete;
    ~JsonNode();

    // Member name within the parent object; empty for the root and for array elements.
    const std::string& name() const { return name_; }
    // Whether this node is a member of an object (so `name()` is meaningful, even when empty).
    bool hasName() const { return hasName_; }
    JsonKind kind() const { return kind_; }

    bool isString() const { return kind_ == JsonKind::String; }
    bool isNumber() const { return kind_ == JsonKind::Number; }
    bool isObject() const { return kind_ == JsonKind::Object; }
    bool isArray() const { return kind_ == JsonKind::Array; }

    // Text of a string; the empty text for every other kind.
    const std::string& text() const { return text_; }
    // Number as an integer, truncated toward zero (clamped to the int range); 0 for non-numbers.
    int intValue() const { return int_; }
    // Number as a double; 0 for non-numbers.
    double floatValue() const { return float_; }
    // True only for the literal true.
    bool boolValue() const { return kind_ == JsonKind::True; }

    // Members of an object or elements of an array, in document order.
    int childCount() const { return static_cast<int>(children_.size()); }
    const JsonNode* firstChild() const { return children_.empty() ? nullptr : children_.front().get(); }
    // The next member or element of the same parent; null for the last one and for the root.
    const JsonNode* nextSibling() const { return next_; }
    const JsonNode* parent() const { return parent_; }

    // The first child named `name`, in document order; null when none (or not an object).
    const JsonNode* member(std::string_view name) const;
    // The child at 0-based `index`; null when out of range.
    const JsonNode* element(int index) const;

private:
    JsonNode() = default;
    friend struct JsonNodeBuilder;

    std::string name_;
    bool hasName_ = false;
    JsonKind kind_ = JsonKind::Null;
    std::string text_;
    int int_ = 0;
    double float_ = 0.0;
    std::vector<std::unique_ptr<JsonNode>> children_;
    const JsonNode* next_ = nullptr;
    const JsonNode* parent_ = nullptr;
};

} // namespace engine
