#pragma once
// The screen capture: renders the running scene in software into a window-size RGBA image and
// saves it as PNG.
//
// `captureScreen` asked inside a tick draws in this tick's render phase (after updates, timers,
// the queue and the scene swap); asked between ticks (a touch, the host's own work) it draws the
// screen as it stands at once, since the coming tick runs its timers before its render phase.
// Either way the completion runs in a render phase after the file is written, and a delay-0
// callback scheduled next to the call runs on the next tick with the file in place.
//
// What is drawn: colour layers, sprites and nine-slices from their texture pixels (position,
// anchor, scale, mirroring, rotation, opacity and colour cascades), placeholders where images
// are missing, and every other CanvasDrawable node. The background is opaque black; without a
// running scene the image is just that.
//
// Test controls: make captures fail; read what was asked and how it ended. Engine thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Canvas;
class DrawList;
class Image;
class Texture2D;

class ScreenCapture {
public:
    using Completion = std::function<void(bool succeeded, const std::string& fullPath)>;

    static ScreenCapture* getInstance();
    ~ScreenCapture();

    // Queues a capture to `fileName`: relative to the writable path (no "..", no absolute
    // names below it), or an absolute path used as given. `completion(success, full path)`
    // runs in the render phase after the file is written (or not): this tick's, or the coming
    // one's when asked between ticks. A refused name completes with false in the same way.
    void captureScreen(Completion completion, const std::string& fileName);

    // Renders the running scene now into an autoreleased window-size image (never null).
    Image* renderRunningScene() const;
    // The same into an autoreleased texture that holds the drawn pixels themselves (one copy of the canvas);
    // null + log when the window has no pixels.
    Texture2D* renderRunningSceneTexture() const;
    // Renders now and saves at `fullPath`; false + log on failure (the host's last frame).
    bool saveRunningScene(const std::string& fullPath) const;
    // Records now what rendering the running scene paints, to be painted later on any thread: painting the list
    // gives the pixels renderRunningScene gives now, whatever the scene and its textures do meanwhile. The
    // recording is the tree walk alone; no pixel is touched and no canvas allocated here. Never null.
    std::shared_ptr<const DrawList> recordRunningScene() const;

    // ---- test controls -------------------------------------------------------------------
    void setFailing(bool failing) { failing_ = failing; }
    bool isFailing() const { return failing_; }
    struct Record {
        std::string fullPath;
        bool finished = false; // written or failed; the completion may still be to come
        bool succeeded = false;
    };
    // Every capture asked since the last reset, in order.
    const std::vector<Record>& getRecords() const { return records_; }

private:
    friend struct SingletonAccess;
    ScreenCapture();

    // Draws and saves the capture of `record` and notes how it ended.
    void write(size_t record);
    // Draws the running scene into the kept canvas (made anew only when the window size changed).
    const Canvas& renderScene() const;
    // Clears `canvas` to black and draws the running scene into it.
    static void drawScene(Canvas& canvas);
    // The window's size in whole pixels.
    static void windowPixels(int& width, int& height);

    bool failing_ = false;
    std::vector<Record> records_;
    mutable std::unique_ptr<Canvas> canvas_;
};

} // namespace engine
