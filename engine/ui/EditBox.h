#pragma once
// An edit box: a text field of a given size over a nine-slice background, showing its text (or
// the placeholder while the text is empty) in a label at its left edge.
//
// Editing: a tap on the box (or `beginEditing`) opens it, the delegate hears
// `editBoxEditingDidBegin`. Typed input (`insertText`) is cut to the maximum length in
// characters (code points; 0 = no limit) and, in numeric mode, to digits; each change is told by
// `editBoxTextChanged`. The return key ("done" by default) ends the editing with
// `editBoxEditingDidEnd` and then `editBoxReturn`. `setText` is not limited and tells nobody.
// A disabled box does not open. Anchor (0.5, 0.5). Engine thread only.

#include <string>

#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "engine/core/Size.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Node.h"

namespace engine {

class EditBox;
class Label;
class Scale9Sprite;

// Fixed names: game classes override them. Not owned by the box.
class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox*) {}
    virtual void editBoxEditingDidEnd(EditBox*) {}
    virtual void editBoxTextChanged(EditBox*, const std::string&) {}
    virtual void editBoxReturn(EditBox*) {}
};

class EditBox : public Node {
public:
    enum class InputMode { ANY, EMAIL_ADDRESS, NUMERIC, PHONE_NUMBER, URL, DECIMAL, SINGLE_LINE };
    enum class KeyboardReturnType { DEFAULT, DONE, SEND, SEARCH, GO };

    // The background may be null (no background).
    static EditBox* create(const Size& size, Scale9Sprite* background);
    // Background from an image file or frame name; a missing one leaves the box without it (logged).
    static EditBox* create(const Size& size, const std::string& backgroundFile);
    bool initWithSizeAndBackground(const Size& size, Scale9Sprite* background);

    // ---- look ---------------------------------------------------------------------------------
    Scale9Sprite* getBackground() const { return background_; }
    void setFont(const std::string& fontName, float fontSize);
    void setFontName(const std::string& fontName);
    void setFontSize(float size);
    float getFontSize() const { return fontSize_; }
    const std::string& getFontName() const { return fontName_; }
    void setFontColor(const Color3B& color) { setFontColor(Color4B(color, 255)); }
    void setFontColor(const Color4B& color);
    const Color4B& getFontColor() const { return fontColor_; }
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return placeholder_; }
    void setPlaceholderFont(const std::string& fontName, float fontSize);
    void setPlaceholderFontSize(float size);
    float getPlaceholderFontSize() const { return placeholderFontSize_; }
    void setPlaceholderFontColor(const Color3B& color) { setPlaceholderFontColor(Color4B(color, 255)); }
    void setPlaceholderFontColor(const Color4B& color);
    const Color4B& getPlaceholderFontColor() const { return placeholderColor_; }
    // The label showing the text or the placeholder.
    Label* getDisplayLabel() const { return label_; }

    // ---- text and input -----------------------------------------------------------------------
    void setText(const std::string& text);
    const std::string& getText() const { return text_; }
    // In characters; 0 or less = no limit. Applies to typed input only.
    void setMaxLength(int length) { maxLength_ = length; }
    int getMaxLength() const { return maxLength_; }
    void setInputMode(InputMode mode) { inputMode_ = mode; }
    InputMode getInputMode() const { return inputMode_; }
    void setReturnType(KeyboardReturnType type) { returnType_ = type; }
    KeyboardReturnType getReturnType() const { return returnType_; }
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    void setDelegate(EditBoxDelegate* delegate) { delegate_ = delegate; }
    EditBoxDelegate* getDelegate() const { return delegate_; }

    // ---- editing (what the keyboard does) -------------------------------------------------------
    // Opens editing; false when disabled or already open.
    bool beginEditing();
    // Appends typed text within the limits; returns what was taken. Only while editing.
    std::string insertText(const std::string& typed);
    // The return key: DidEnd, then Return. False when not editing.
    bool finishEditing();
    bool isEditing() const { return editing_; }

    void setContentSize(const Size& size) override;
    void onEnter() override;
    std::string describe() const override;

protected:
    EditBox() = default;

private:
    void refreshLabel();

    Scale9Sprite* background_ = nullptr; // a child
    Label* label_ = nullptr;             // a child
    std::string fontName_;
    float fontSize_ = 20;
    Color4B fontColor_ = Color4B::WHITE;
    std::string placeholder_;
    std::string placeholderFontName_;
    float placeholderFontSize_ = 20;
    Color4B placeholderColor_{128, 128, 128, 255};
    std::string text_;
    int maxLength_ = 0;
    InputMode inputMode_ = InputMode::SINGLE_LINE;
    KeyboardReturnType returnType_ = KeyboardReturnType::DONE;
    bool enabled_ = true;
    bool editing_ = false;
    EditBoxDelegate* delegate_ = nullptr;
    RefPtr<EventListenerTouchOneByOne> touchListener_; // registered while the box is in the scene
};

} // namespace engine
