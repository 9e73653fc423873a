/*
 * Builds a cell and runs init() on it, and appends the index to the node's description, idx=-1
 * until one is set.
 */
#include "engine/ui/TableViewCell.h"

#include "engine/core/Ref.h"

namespace engine {

TableViewCell* TableViewCell::create() {
    return makeObject(new TableViewCell(), [](TableViewCell& c) { return c.init(); });
}

std::string TableViewCell::describe() const {
    return Node::describe() + " idx=" + std::to_string(idx_);
}

} // namespace engine
