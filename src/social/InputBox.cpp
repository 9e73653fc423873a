/*
 * Pairs an engine edit box, which takes the typing, with an AutoText drawn above it, which shows
 * the result. When editing ends, the text is cut to the byte limit, kept in _value and handed to
 * the display.
 */
#include "src/social/InputBox.h"

#include "engine/gfx/Scale9Sprite.h"
#include "src/social/SocialUi.h"
#include "src/ui/AutoText.h"

namespace {
const engine::Size kRichSize(340, 70);
const engine::Size kBoxSize(350, 80);

// UTF-8 continuation bytes have the bit pattern 10xxxxxx.
bool isContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
} // namespace

InputBox* InputBox::create() {
    return engine::createWithInit(new InputBox);
}

InputBox::~InputBox() {
    // Detached so that the edit box cannot call back into a destroyed delegate; the pointer is
    // null when init() stopped early.
    if (_editBox)
        _editBox->setDelegate(nullptr);
}

bool InputBox::init() {
    if (!engine::Node::init())
        return false;
    _display = AutoText::create(_value, "&");
    if (!_display)
        return false;
    _display->setRichSize(kRichSize);
    addChild(_display, 1);

    _editBox = engine::EditBox::create(kBoxSize, SocialUi::scale9("data_txt2.png", kBoxSize));
    if (!_editBox)
        return false;
    _editBox->setDelegate(this);
    addChild(_editBox, 0);
    return true;
}

void InputBox::setValue(const std::string& text) {
    _value = text;
    _display->setText(_value);
}

void InputBox::setEnabled(bool enabled) {
    _editBox->setEnabled(enabled);
}

// Steps back from the limit to the start of a character. With maxBytes 4 and two three-byte
// characters, byte 4 is a continuation and byte 3 a start, so 3 bytes remain.
std::string InputBox::cutAtCharacter(const std::string& text, size_t maxBytes) {
    if (text.size() <= maxBytes)
        return text;
    size_t end = maxBytes;
    // A UTF-8 character has at most three continuation bytes; past that the text is no UTF-8 and is cut as bytes.
    for (int back = 0; back < 3 && end > 0 && isContinuation(text[end]); ++back)
        --end;
    if (isContinuation(text[end]))
        end = maxBytes;
    return text.substr(0, end);
}

void InputBox::editBoxEditingDidBegin(engine::EditBox* box) {
    (void)box;
}

void InputBox::editBoxEditingDidEnd(engine::EditBox* box) {
    _value = cutAtCharacter(box->getText(), kMaxBytes);
    // Emptied after reading, or the raw text would show beneath the display.
    box->setText("");
    _display->setText(_value);
}

void InputBox::editBoxTextChanged(engine::EditBox* box, const std::string& text) {
    (void)box;
    (void)text;
}

void InputBox::editBoxReturn(engine::EditBox* box) {
    (void)box;
}
