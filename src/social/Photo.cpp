/*
 * Shows one photo full screen over a dimmed background, taken from a cache file or from a download
 * that is first written to that file. init has to run before setPhoto, because placing the picture
 * uses the window size read there. setPhoto fixes the cache path, onDownloadPhoto turns the reply
 * into a PNG at that path, and updataView displays what the path holds. Downloaded bytes are never
 * put on the screen directly.
 */
#include "src/social/Photo.h"

#include "engine/actions/IntervalActions.h"
#include "engine/base/Log.h"
#include "engine/fs/FileUtils.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture2D.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"
#include "engine/scene/Director.h"
#include "src/app/GameManager.h"
#include "src/net/UPYunHelper.h"
#include "src/social/PhotoWall.h"
#include "src/social/SocialUi.h"
#include "src/store/TextDB.h"
#include "src/ui/BaseButton.h"
#include "src/ui/GameScene.h"
#include "src/util/OutsidePicture.h"

namespace {
const char* const kTag = "Photo";
} // namespace

Photo* Photo::create() {
    return engine::createWithInit(new Photo);
}

// The request callback captures a bare this, so it is cleared here; the save completion needs no
// such step because it checks _alive.
Photo::~Photo() {
    // A reply still to come finds no one.
    if (_request)
        _request->setResponseCallback(nullptr);
}

bool Photo::init() {
    if (!engine::Layer::init())
        return false;
    _winSize = engine::Director::getInstance()->getWinSize();
    const engine::Vec2 centre(_winSize.width / 2, _winSize.height / 2);

    engine::Sprite* dim = SocialUi::sprite(GameManager::getInstance()->getresPath() + "bblock.png");
    dim->setOpacity(kDimOpacity);
    dim->setPosition(centre);
    const engine::Size own = dim->getContentSize();
    // Width and height are scaled separately, so the image covers the window whatever its shape:
    // 64 x 32 in a 1280 x 720 window gets 20 and 22.5. The check keeps an empty image from
    // dividing by zero.
    if (own.width > 0 && own.height > 0)
        dim->setScale(_winSize.width / own.width, _winSize.height / own.height);
    addChild(dim, 0);
    // Nothing under the viewer reacts.
    engine::EventListenerTouchOneByOne* swallow = engine::EventListenerTouchOneByOne::create();
    swallow->setSwallowTouches(true);
    swallow->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(swallow, dim);

    _closeButton = BaseButton::createButton(ButtonType_Scale, "btn_close.png", "",
                                            [this](engine::Ref* sender) { onCloseBtnClick(sender); });
    _closeButton->setPosition(_winSize.width - 100, _winSize.height - 100);
    addChild(_closeButton, kCloseZOrder);

    _spinner = SocialUi::sprite("loading_r2.png");
    _spinner->setPosition(centre);
    _spinner->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.0f, 360)));
    addChild(_spinner, 1);
    return true;
}

void Photo::alertNoPicture() const {
    if (GameScene* scene = GameManager::getInstance()->getCurScene())
        scene->showAlert("", TextDB::getInstance()->getStringById(kNoPictureText), nullptr, 1, true);
}

void Photo::setPhoto(const PhotoInfo& photo) {
    _photo = photo;
    if (!UPYunHelper::isPhotoName(photo.name)) {
        // The name would become a cache path.
        ENGINE_LOGW(kTag, "a photo name of %zu bytes is no photo name; nothing to show", photo.name.size());
        // An empty path sends updataView into its no-picture branch, which also takes the spinner
        // away.
        _cachePath.clear();
        updataView();
        return;
    }
    _cachePath = PhotoWall::picturePath(photo.name);
    if (engine::FileUtils::getInstance()->exists(_cachePath)) {
        // Shown from the cache: the flag says so as it does after a download.
        updataView();
        _shown = true;
        return;
    }
    if (!_request) {
        _request = engine::HttpRequest::create();
        _request->setRequestType(engine::HttpRequest::Type::GET);
        _request->setResponseCallback(
            [this](engine::HttpClient* client, engine::HttpResponse* response) { onDownloadPhoto(client, response); });
    }
    _request->setUrl(photo.url);
    engine::HttpClient::getInstance()->send(_request.get());
}

void Photo::onDownloadPhoto(engine::HttpClient* client, engine::HttpResponse* response) {
    (void)client;
    if (!_request)
        return;
    if (!response || !response->isSucceed()) {
        ENGINE_LOGW(kTag, "the photo download failed (status %ld)", response ? response->getResponseCode() : 0L);
        updataView();
        return;
    }
    const std::vector<char>* body = response->getResponseData();
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(body->data());
    if (!OutsidePicture::accept(bytes, body->size(), "the photo " + _photo.name)) {
        alertNoPicture();
        return;
    }
    // An empty body, a failed decode and a failed texture all come out as a null sprite, so the
    // one check below covers them.
    engine::Image* image = body->empty() ? nullptr : engine::Image::createWithImageData(bytes, body->size());
    // The pixels move on from the image to the texture: a large picture is held once, not twice.
    engine::Texture2D* texture =
        image ? engine::makeObject(new engine::Texture2D(),
                                   [image](engine::Texture2D& t) {
                                       // Both sizes are read before takePixels gives the pixels
                                       // away; as arguments of one call their order would be
                                       // unspecified.
                                       const int width = image->getWidth();
                                       const int height = image->getHeight();
                                       return t.initWithPixels(width, height, image->takePixels());
                                   })
              : nullptr;
    engine::Sprite* sprite = texture ? engine::Sprite::createWithTexture(texture) : nullptr;
    if (!sprite) {
        ENGINE_LOGW(kTag, "the downloaded photo of %zu bytes is no picture", body->size());
        alertNoPicture();
        return;
    }
    const engine::Size size = sprite->getContentSize();
    engine::RenderTexture* target =
        engine::RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
    if (!target) {
        alertNoPicture();
        return;
    }
    // The target has the sprite's own size, so the sprite's lower left corner must sit on the
    // origin. With a centred anchor a 400 x 300 picture would keep only its upper right 200 x 150.
    sprite->setAnchorPoint({0, 0});
    sprite->setPosition(0, 0);
    engine::FileUtils::getInstance()->createDirectory(engine::FileUtils::getInstance()->writablePath() + "photo");
    target->begin();
    target->drawNode(sprite);
    target->end();
    std::weak_ptr<char> alive = _alive;
    // The relative name here and _cachePath have to mean the same file, or updataView would find
    // nothing after the save.
    const bool queued = target->saveToFile("photo/" + _photo.name + ".png", [this, alive](bool ok, const std::string&) {
        if (alive.expired())
            return;
        // The written file is shown now; without one the viewer says there is no picture.
        updataView();
        _shown = ok;
    });
    if (!queued) {
        alertNoPicture();
        return;
    }
    // Set once the save is queued, so it can be true while the file is not yet written; _shown
    // follows in the completion.
    _downloaded = true;
}

// Compares each side with the window; 1 means that no scaling is needed or that a size is empty. A
// 2000 x 1000 picture in a 1000 x 800 window gives rx 2 and ry 1.25; the larger ratio decides, so
// the scale is 1000 / 2000 = 0.5 and the picture is shown 1000 x 500.
float Photo::getFitScale(const engine::Size& picture, const engine::Size& window) {
    if (picture.width <= 0 || picture.height <= 0 || window.width <= 0 || window.height <= 0)
        return 1.0f;
    const float rx = picture.width / window.width;
    const float ry = picture.height / window.height;
    if (rx > 1 && ry > 1)
        return rx > ry ? window.width / picture.width : window.height / picture.height;
    if (rx > 1)
        return window.width / picture.width;
    if (ry > 1)
        return window.height / picture.height;
    return 1.0f;
}

void Photo::updataView() {
    if (_spinner) {
        _spinner->removeFromParentAndCleanup(true);
        _spinner = nullptr;
    }
    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (_cachePath.empty() || !files->exists(_cachePath)) {
        alertNoPicture();
        return;
    }
    engine::Sprite* sprite = engine::Sprite::create(_cachePath);
    if (!sprite) {
        ENGINE_LOGW(kTag, "the cached photo is no picture; removed, a stand-in is shown");
        // With the file gone, setPhoto downloads this photo afresh the next time it is opened
        // instead of meeting the same bad file.
        files->remove(_cachePath);
        sprite = SocialUi::sprite("badPng.png");
    }
    if (_picture)
        _picture->removeFromParentAndCleanup(true);
    _picture = sprite;
    _picture->setPosition(_winSize.width / 2, _winSize.height / 2);
    _picture->setScale(getFitScale(_picture->getContentSize(), _winSize));
    addChild(_picture, 1);
}

// Removal may drop the last reference and destroy the viewer, so no member may be touched after
// it.
void Photo::onCloseBtnClick(engine::Ref* sender) {
    (void)sender;
    removeFromParentAndCleanup(true);
}
