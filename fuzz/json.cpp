// The engine JSON reader, which every content file and armature file goes through. A tree it reads,
// written back with the JSON writer, reads again as the same tree.

#include <string>

#include "engine/data/JsonNode.h"
#include "engine/data/JsonWriter.h"
#include "fuzz/FuzzSupport.h"

namespace {

// Writes a node and, by recursion, its subtree in document order. The name goes out before the
// value, as an object member needs; a node without a name gets its value alone.
void write(const engine::JsonNode& node, engine::JsonWriter& out) {
    if (node.hasName())
        out.key(node.name());
    switch (node.kind()) {
    case engine::JsonKind::Null:
        out.null();
        break;
    case engine::JsonKind::False:
    case engine::JsonKind::True:
        out.value(node.boolValue());
        break;
    // Only the float value is written, yet `same` compares the integer value too, so both must
    // survive this one text form.
    case engine::JsonKind::Number:
        out.value(node.floatValue());
        break;
    case engine::JsonKind::String:
        out.value(node.text());
        break;
    case engine::JsonKind::Array:
    case engine::JsonKind::Object:
        node.isArray() ? out.beginArray() : out.beginObject();
        for (const engine::JsonNode* child = node.firstChild(); child; child = child->nextSibling())
            write(*child, out);
        node.isArray() ? out.endArray() : out.endObject();
        break;
    }
}

// Compares the nodes' own fields first, then walks both child lists in step and recurses into each
// pair.
bool same(const engine::JsonNode& a, const engine::JsonNode& b) {
    if (a.kind() != b.kind() || a.hasName() != b.hasName() || a.name() != b.name() || a.text() != b.text() ||
        a.floatValue() != b.floatValue() || a.intValue() != b.intValue() || a.childCount() != b.childCount())
        return false;
    const engine::JsonNode* x = a.firstChild();
    const engine::JsonNode* y = b.firstChild();
    for (int i = 0; x && y; x = x->nextSibling(), y = y->nextSibling(), ++i) {
        // The links of the first tree are checked on the way: a child must point back to its
        // parent, and the element at index i must be the i-th sibling.
        if (x->parent() != &a || a.element(i) != x || !same(*x, *y))
            return false;
    }
    // Both lists must end together; a leftover child on either side means the trees differ.
    return x == nullptr && y == nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::engine();
    auto root = engine::JsonNode::parse(fuzz::text(data, size));
    if (!root)
        return 0;
    engine::JsonWriter writer;
    write(*root, writer);
    auto again = engine::JsonNode::parse(writer.text());
    fuzz::check(again != nullptr, "what the reader read, written back, reads again");
    fuzz::check(same(*root, *again), "written back and read again, it is the same tree");
    return 0;
}
