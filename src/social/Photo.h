#pragma once
// The full-screen photo viewer: a dimmed screen that swallows every touch, a close button, and the photo's full
// picture from the local cache ("photo/<name>.png" in the writable path) or, when it is not cached, downloaded
// from the photo's url with the engine's HTTP client, drawn into an RGBA8888 render texture and saved there as
// PNG. The save completes after the next frame; its completion then shows the cached file (nothing polls the disk
// in between). A picture never exceeds the window and is never enlarged.
//
//   Creation   create, setPhoto
//   Transfer   onDownloadPhoto (the HTTP reply; the save's completion shows the saved file)
//   Show       updataView, getFitScale
//   Closing    onCloseBtnClick (removes the viewer)
//
// Failures (no picture after a download attempt, a body that is no picture) show text 227 on the current scene;
// an unreadable cached file is deleted and "badPng.png" shown. A reply that arrives after the viewer is gone is
// dropped. Engine thread only.

#include <memory>
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Size.h"
#include "engine/scene/Layer.h"
#include "src/net/PhotoInfo.h"

namespace engine {
class HttpClient;
class HttpRequest;
class HttpResponse;
class Sprite;
} // namespace engine

class BaseButton;

class Photo : public engine::Layer {
public:
    static constexpr int kDimOpacity = 175;
    static constexpr int kCloseZOrder = 10;
    static constexpr int kNoPictureText = 227;

    static Photo* create();
    bool init() override;
    ~Photo() override;

    // Shows the photo: from the cache at once, or after its download.
    void setPhoto(const PhotoInfo& photo);
    void onCloseBtnClick(engine::Ref* sender);
    void onDownloadPhoto(engine::HttpClient* client, engine::HttpResponse* response);
    // Replaces the spinner with the cached picture (or tells that there is none).
    void updataView();

    // The scale that fits a picture into the window without enlarging it.
    static float getFitScale(const engine::Size& picture, const engine::Size& window);

    // --- read by tests ---
    const PhotoInfo& getPhoto() const { return _photo; }
    const std::string& getCachePath() const { return _cachePath; }
    engine::HttpRequest* getRequest() const { return _request.get(); }
    bool isDownloaded() const { return _downloaded; }
    bool isShown() const { return _shown; }
    engine::Sprite* getPicture() const { return _picture; }
    engine::Sprite* getSpinner() const { return _spinner; }
    BaseButton* getCloseButton() const { return _closeButton; }

protected:
    Photo() = default;

private:
    void alertNoPicture() const;

    PhotoInfo _photo;
    std::string _cachePath;
    engine::RefPtr<engine::HttpRequest> _request;
    bool _downloaded = false;
    bool _shown = false;
    engine::Sprite* _spinner = nullptr; // children, owned by the scene graph
    BaseButton* _closeButton = nullptr;
    engine::Sprite* _picture = nullptr;
    engine::Size _winSize;
    // Expires with the viewer; the save completion holds it weakly.
    std::shared_ptr<char> _alive = std::make_shared<char>();
};
