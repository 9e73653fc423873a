#pragma once
// The button control of every screen: a background (an image, or a nine-slice frame with a front image and a
// text label), a pressed look chosen by its type, and one click callback.
//
//   Factories   create, createButton (image), createScale9Button (nine-slice)
//   Look        setButtonType, setActScale, setActGray, setAnc, setButtonImg, setButtonScale9Img, setFrontPoint,
//               setContent, setContentPoint, setMiddleImg, setTailImg, setTailImgAndValue, setNode
//   State       setBtnEnabled, openListProcess, openCheckProcess, setSelected, updateState
//   Touch       isTouchButton, onTouchBegan/Moved/Ended
//
// A click is a touch that begins inside the background and ends inside it; in list mode it also never strays
// more than 4 points from where it began, and the touch is never swallowed (the list under it scrolls). An
// image name is tried as a file first, then as a sprite frame; the icons are always sprite frames.
// Disabling changes the state only: a disabled button still presses and clicks (owners check getBtnEnabled).
// Engine thread only.

#include <functional>
#include <string>

#include "engine/core/Size.h"
#include "engine/core/Vec2.h"
#include "engine/scene/Node.h"

namespace engine {
class Event;
class EventListenerTouchOneByOne;
class Label;
class Scale9Sprite;
class Sprite;
class Touch;
} // namespace engine

class TalkButtonData;

enum _ButtonType {
    ButtonType_Scale = 0,
    ButtonType_Gray = 1,
    ButtonType_Actimg = 2,
};

class BaseButton : public engine::Node {
public:
    using ClickCallback = std::function<void(engine::Ref*)>;
    using StateHook = std::function<void(BaseButton*)>;
    enum State { State_Active = 0, State_Default = 1, State_Disabled = 2 };

    // --- factories (autoreleased; null when initialisation fails) ---
    static BaseButton* create();
    static BaseButton* createButton(_ButtonType type, const std::string& normalImg, const std::string& pressedImg,
                                    ClickCallback callback);
    static BaseButton* createScale9Button(const std::string& frontImg, const std::string& bgImg,
                                          const engine::Size& frontSize, const engine::Size& bgSize, _ButtonType type,
                                          ClickCallback callback);
    bool init() override;
    ~BaseButton() override;

    virtual TalkButtonData* getTalkBtnData() { return _talkData; }
    virtual void setTalkBtnData(TalkButtonData* data) { _talkData = data; }
    virtual bool getTouchInVail() { return _touchInvalid; }
    virtual void setTouchInVail(bool invalid) { _touchInvalid = invalid; }

    // --- look ---
    void setButtonType(_ButtonType type) { _type = type; }
    _ButtonType getButtonType() const { return _type; }
    void setActScale(float scale) { _actScale = scale; }
    void setActGray(float gray) { _actGray = gray; }
    // Anchor of a background made from an image file (the next one made).
    void setAnc(const engine::Vec2& anchor) { _anchor = anchor; }
    void setButtonImg(const std::string& normalImg, const std::string& pressedImg);
    void setButtonScale9Img(const std::string& frontImg, const std::string& bgImg, const engine::Size& frontSize,
                            const engine::Size& bgSize);
    void setFrontPoint(const engine::Vec2& point);
    void setContent(const std::string& text);
    void setContentPoint(const engine::Vec2& point);
    void setMiddleImg(const std::string& frameName, float scale);
    void setTailImg(const std::string& frameName, float scale);
    void setTailImgAndValue(const std::string& frameName, const std::string& value, float scale);
    // Replaces the custom node (a child with tag 1).
    void setNode(engine::Node* node);
    engine::Node* getNode() const { return _customNode; }
    engine::Sprite* getButtonSpriteBg() const { return _bgSprite; }
    engine::Scale9Sprite* getBtnScaleSpriteBg() const { return _bgScale9; }
    engine::Scale9Sprite* getBtnScaleSpriteFront() const { return _frontScale9; }
    engine::Label* getContentLabel() const { return _contentLabel; }
    // The background's size (the image's content size, or the nine-slice's bounding box); zero without one.
    engine::Size getBtnSize() const;

    // --- state ---
    void setCallback(ClickCallback callback) { _callback = std::move(callback); }
    void setBtnEnabled(bool enabled);
    bool getBtnEnabled() const { return _enabled; }
    void openListProcess();
    bool isListProcess() const { return _listMode; }
    void openCheckProcess() { _checkMode = true; }
    void setSelected(bool selected);
    bool isSelected() const { return _selected; }
    void setItemIndex(int index) { _itemIndex = index; }
    int getItemIndex() const { return _itemIndex; }
    int getState() const { return _state; }
    void setActiveHook(StateHook hook) { _activeHook = std::move(hook); }
    void setDefaultHook(StateHook hook) { _defaultHook = std::move(hook); }
    void setDisabledHook(StateHook hook) { _disabledHook = std::move(hook); }
    // Applies the look of the current state.
    void updateState();

    // --- touch ---
    bool isTouchButton(engine::Touch* touch) const;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    engine::EventListenerTouchOneByOne* getTouchListener() const { return _listener; }

protected:
    BaseButton() = default;

private:
    void initListener();
    void registerListenerOn(engine::Node* target);
    engine::Node* background() const;
    // The image from its file when `isFile` (found in the search paths), else the sprite frame of that name.
    engine::Sprite* makeImage(const std::string& name, bool isFile) const;
    // A frame icon at `scale`, or null without a background or frame.
    engine::Sprite* makeIcon(const std::string& frameName, float scale) const;
    void addIcon(engine::Node* icon, int zOrderOnScale9);
    void defHandle();
    void actHandle();
    void disHandle();

    engine::Sprite* _bgSprite = nullptr;
    engine::Scale9Sprite* _bgScale9 = nullptr;
    engine::Scale9Sprite* _frontScale9 = nullptr;
    engine::Node* _customNode = nullptr;
    engine::Label* _contentLabel = nullptr;
    _ButtonType _type = ButtonType_Gray;
    std::string _normalName;
    std::string _pressedName;
    float _actScale = 0.9f;
    float _actGray = 150.0f;
    bool _enabled = true;
    engine::Vec2 _touchStart;
    bool _listMode = false;
    bool _moved = false;
    int _itemIndex = -1;
    int _state = State_Default;
    ClickCallback _callback;
    engine::EventListenerTouchOneByOne* _listener = nullptr; // retained
    bool _checkMode = false;
    bool _selected = false;
    StateHook _activeHook;
    StateHook _defaultHook;
    StateHook _disabledHook;
    TalkButtonData* _talkData = nullptr;
    bool _touchInvalid = false;
    engine::Vec2 _anchor{0.5f, 0.5f};
};
