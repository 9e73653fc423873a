#pragma once
// The bar over the scenery with the current location's name: a stretchable "bar_bk.png" and a white label,
// widened to the name, and a take-photo button ("bar_takephoto.png", on the head-up display's sheet) beside it that
// opens the share pop. The button is the guide's take-photo target.
//
//   Making    create, createPlaceNameBar, setHomescene, initView
//   Name      setPlaceName (any number of times after initView)
//   Photo     takePhotoCallBack
//
// The home scene shows it at z-order 7 and owns it through the scene graph. Engine thread only.

#include <string>

#include "engine/core/Size.h"
#include "engine/scene/Node.h"

namespace engine {
class LabelTTF;
class Scale9Sprite;
} // namespace engine

class BaseButton;
class HomeScene;

class PlaceNameBar : public engine::Node {
public:
    static constexpr int kBackgroundTag = 11;
    static constexpr float kFontSize = 30;

    // A new bar with nothing built, autoreleased.
    static PlaceNameBar* create();
    // The same with a name kept before init (nothing reads it).
    static PlaceNameBar* createPlaceNameBar(const char* name);
    bool init() override;

    virtual const char* getM_placeName() const { return M_placeName; }
    virtual void setM_placeName(const char* name) { M_placeName = name; }

    // The scene that shows the bar and the share pop (not owned).
    void setHomescene(HomeScene* scene) { homeScene = scene; }
    // Builds the background, the label with the current location's name and the take-photo button, laid out to the
    // label's width, and registers the button with the guide.
    void initView();
    // Shows another name and lays the bar out again (the button follows the background's width); nothing before
    // initView.
    void setPlaceName(const std::string& name);
    // The take-photo handler: the camera sound and the share pop on the home scene.
    void takePhotoCallBack();

    engine::Node* getContainer() const { return container; }
    engine::Scale9Sprite* getBackground() const { return background; }
    engine::LabelTTF* getNameLabel() const { return nameLabel; }
    BaseButton* getTakePhotoButton() const { return takePhotoButton; }
    const engine::Size& getBarSize() const { return barSize; }

protected:
    PlaceNameBar() = default;

private:
    // Background and container sized and placed for the label's width, the button at the background's end.
    void layout();

    engine::Scale9Sprite* background = nullptr;
    const char* M_placeName = nullptr;
    HomeScene* homeScene = nullptr;
    engine::LabelTTF* nameLabel = nullptr;
    engine::Size barSize;
    BaseButton* takePhotoButton = nullptr;
    engine::Node* container = nullptr;
};
