#pragma once
// A free-text profile field (place, signature): the value shown as rich text over an invisible edit box. Typing
// happens in the edit box; when editing ends its text becomes the value (cut to 75 bytes, never inside a
// character) and the box is emptied again, so only the rich text shows the value.
//
//   Creation   create
//   Value      setValue (kept whole), getValue
//   Input      setEnabled; the edit box's delegate operations
//
// The value may come from other players (a signature): the rich text takes any bytes. Engine thread only.

#include <string>

#include "engine/scene/Node.h"
#include "engine/ui/EditBox.h"

class AutoText;

class InputBox : public engine::Node, public engine::EditBoxDelegate {
public:
    // Typed text longer than this is cut.
    static constexpr size_t kMaxBytes = 75;

    static InputBox* create();
    bool init() override;
    ~InputBox() override;

    // --- value ---
    void setValue(const std::string& text);
    std::string getValue() const { return _value; }
    // A disabled box takes no input.
    void setEnabled(bool enabled);

    // --- edit box ---
    void editBoxEditingDidBegin(engine::EditBox* box) override;
    void editBoxEditingDidEnd(engine::EditBox* box) override;
    void editBoxTextChanged(engine::EditBox* box, const std::string& text) override;
    void editBoxReturn(engine::EditBox* box) override;

    // `text` cut to at most `maxBytes` bytes, moved back to the start of a UTF-8 character the cut would split.
    static std::string cutAtCharacter(const std::string& text, size_t maxBytes);

    // --- read by tests ---
    AutoText* getDisplay() const { return _display; }
    engine::EditBox* getEditBox() const { return _editBox; }

protected:
    InputBox() = default;

private:
    std::string _value;
    AutoText* _display = nullptr;        // child
    engine::EditBox* _editBox = nullptr; // child
};
