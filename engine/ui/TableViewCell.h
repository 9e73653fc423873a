#pragma once
// A table view cell: a node that knows the index it shows. Made by the data source; the table
// places it (lower-left corner) and drops it when it leaves the view. Never reused.

#include <sys/types.h>

#include "engine/scene/Node.h"

namespace engine {

class TableViewCell : public Node {
public:
    static TableViewCell* create();

    ssize_t getIdx() const { return idx_; }
    void setIdx(ssize_t idx) { idx_ = idx; }
    // Back to no index.
    void reset() { idx_ = -1; }

    std::string describe() const override;

protected:
    TableViewCell() = default;

private:
    ssize_t idx_ = -1;
};

} // namespace engine
