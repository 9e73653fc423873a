#pragma once
// Playing the keyboard of an edit box in tests: open it, type, press return.
//
//     EditBoxDriver box(nameBox);
//     box.beginEdit();            // editBoxEditingDidBegin
//     box.type("玩家昵称");        // cut to the max length; editBoxTextChanged
//     box.endEdit();              // editBoxEditingDidEnd, then editBoxReturn

#include <string>

#include "engine/ui/EditBox.h"

namespace engine::testing {

class EditBoxDriver {
public:
    explicit EditBoxDriver(EditBox* box) : box_(box) {}

    EditBox* box() const { return box_; }
    // False when the box is disabled or already open.
    bool beginEdit() { return box_->beginEditing(); }
    // Types `text` at once; returns what the box took (nothing while it is not open).
    std::string type(const std::string& text);
    // The return key; false when the box was not open.
    bool endEdit() { return box_->finishEditing(); }
    const std::string& text() const { return box_->getText(); }

private:
    EditBox* box_;
};

} // namespace engine::testing
