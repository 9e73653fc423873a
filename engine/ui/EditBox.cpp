/*
 * Shows an editable string in a child label and feeds typed input through a small open/closed
 * editing state. A tap that begins and ends inside the box opens editing, insertion then filters
 * and appends, and finishing closes it; the delegate is called after the state has changed.
 * Changes to the text or its look pass through one refresh that picks either the text or the
 * placeholder for the label.
 */
#include "engine/ui/EditBox.h"

#include <cstdio>

#include "engine/base/Log.h"
#include "engine/core/Ref.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "engine/text/Label.h"
#include "engine/text/TextMetrics.h"

namespace engine {
namespace {

constexpr float kTextInset = 4;

bool isDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

} // namespace

EditBox* EditBox::create(const Size& size, Scale9Sprite* background) {
    return makeObject(new EditBox(), [&](EditBox& e) { return e.initWithSizeAndBackground(size, background); });
}

EditBox* EditBox::create(const Size& size, const std::string& backgroundFile) {
    Scale9Sprite* bg = nullptr;
    // A loaded sprite frame of this name wins over an image file of the same name.
    if (SpriteFrameCache::getInstance()->getSpriteFrameByName(backgroundFile))
        bg = Scale9Sprite::createWithSpriteFrameName(backgroundFile);
    else
        bg = Scale9Sprite::create(backgroundFile);
    if (!bg)
        ENGINE_LOGW("ui", "edit box without its background %s", backgroundFile.c_str());
    return create(size, bg);
}

bool EditBox::initWithSizeAndBackground(const Size& size, Scale9Sprite* background) {
    if (!Node::init())
        return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    background_ = background;
    if (background_) {
        background_->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        background_->setPosition(0, 0);
        addChild(background_, -1);
    }
    label_ = Label::createWithSystemFont("", fontName_, fontSize_);
    label_->setAnchorPoint(Vec2(0, 0.5f));
    addChild(label_);
    // Comes after both children exist, because the override sizes the background and places the
    // label; called earlier, it would skip them.
    setContentSize(size);
    refreshLabel();
    return true;
}

void EditBox::setContentSize(const Size& size) {
    Node::setContentSize(size);
    if (background_)
        background_->setPreferredSize(size);
    // The label's anchor is the middle of its left edge, so half the height centres it: a box 40
    // high puts it at (4, 20).
    if (label_)
        label_->setPosition(kTextInset, size.height / 2);
}

void EditBox::onEnter() {
    Node::onEnter();
    // Entering again with a live registration must not add a second listener, or one tap would be
    // handled twice.
    if (touchListener_ && touchListener_->isRegistered())
        return;
    touchListener_ = EventListenerTouchOneByOne::create();
    touchListener_->setSwallowTouches(true);
    touchListener_->onTouchBegan = [this](Touch* t, Event*) {
        if (!enabled_ || !isEffectivelyVisible())
            return false;
        const Vec2 p = convertToNodeSpace(t->getLocation());
        // Returning true claims the touch, and swallowing then keeps it from listeners further
        // down.
        return Rect(Vec2::ZERO, getContentSize()).containsPoint(p);
    };
    touchListener_->onTouchEnded = [this](Touch* t, Event*) {
        const Vec2 p = convertToNodeSpace(t->getLocation());
        // Checked again at release, so a finger that slides off the box before lifting does not
        // open it.
        if (Rect(Vec2::ZERO, getContentSize()).containsPoint(p))
            beginEditing();
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener_.get(), this);
}

// ---- look ------------------------------------------------------------------------------------

void EditBox::setFont(const std::string& fontName, float fontSize) {
    fontName_ = fontName;
    fontSize_ = fontSize;
    refreshLabel();
}

void EditBox::setFontName(const std::string& fontName) {
    setFont(fontName, fontSize_);
}

void EditBox::setFontSize(float size) {
    setFont(fontName_, size);
}

void EditBox::setFontColor(const Color4B& color) {
    fontColor_ = color;
    refreshLabel();
}

void EditBox::setPlaceHolder(const std::string& text) {
    placeholder_ = text;
    refreshLabel();
}

void EditBox::setPlaceholderFont(const std::string& fontName, float fontSize) {
    placeholderFontName_ = fontName;
    placeholderFontSize_ = fontSize;
    refreshLabel();
}

void EditBox::setPlaceholderFontSize(float size) {
    placeholderFontSize_ = size;
    refreshLabel();
}

void EditBox::setPlaceholderFontColor(const Color4B& color) {
    placeholderColor_ = color;
    refreshLabel();
}

void EditBox::refreshLabel() {
    if (!label_)
        return;
    // Decided by the text alone, not by the editing state: an open but still empty box keeps
    // showing the placeholder.
    const bool showPlaceholder = text_.empty();
    label_->setString(showPlaceholder ? placeholder_ : text_);
    label_->setFontSize(showPlaceholder ? placeholderFontSize_ : fontSize_);
    label_->setTextColor(showPlaceholder ? placeholderColor_ : fontColor_);
}

// ---- text and editing ------------------------------------------------------------------------

void EditBox::setText(const std::string& text) {
    text_ = text;
    refreshLabel();
}

void EditBox::setEnabled(bool enabled) {
    enabled_ = enabled;
}

bool EditBox::beginEditing() {
    if (!enabled_ || editing_)
        return false;
    editing_ = true;
    // Holds a reference across the callback, since the delegate may drop the last other one to
    // this box.
    RefPtr<EditBox> keep(this);
    if (delegate_)
        delegate_->editBoxEditingDidBegin(this);
    return true;
}

std::string EditBox::insertText(const std::string& typed) {
    if (!editing_)
        return "";
    const bool numeric = inputMode_ == InputMode::NUMERIC;
    // With a maximum of 5 and "abc" present, room is 2; typing "1a23" in numeric mode takes "12",
    // as the skipped letter uses no room.
    size_t room = maxLength_ > 0 ? size_t(maxLength_) : SIZE_MAX;
    const size_t have = TextMetrics::length(text_);
    // The text may already exceed the maximum, because setText is not limited; the unsigned
    // subtraction would then wrap to a huge room.
    room = have >= room ? 0 : room - have;
    std::string taken;
    for (char32_t c : TextMetrics::decode(typed)) {
        if (room == 0)
            break;
        if (numeric && !isDigit(c))
            continue;
        taken += TextMetrics::encode(c);
        --room;
    }
    // Input that was filtered out entirely leaves the text alone and sends no change event.
    if (taken.empty())
        return taken;
    text_ += taken;
    refreshLabel();
    RefPtr<EditBox> keep(this);
    if (delegate_)
        delegate_->editBoxTextChanged(this, text_);
    return taken;
}

bool EditBox::finishEditing() {
    if (!editing_)
        return false;
    // Cleared before the callbacks, so a delegate that calls finishEditing again gets false
    // instead of recursing, and one that calls beginEditing can reopen the box.
    editing_ = false;
    RefPtr<EditBox> keep(this);
    if (delegate_)
        delegate_->editBoxEditingDidEnd(this);
    // Tested a second time because the first callback may have removed the delegate.
    if (delegate_)
        delegate_->editBoxReturn(this);
    return true;
}

std::string EditBox::describe() const {
    return Node::describe() + " text=\"" + text_ + "\"" + (editing_ ? " editing" : "") + (enabled_ ? "" : " disabled");
}

} // namespace engine
