#pragma once
// Batched texture preloading: the images of a batch, and the sprite sheets that go with them, into the engine's
// texture and sprite-frame caches without blocking the engine thread, with a paced progress value for one listener.
//
//   Batches    pushTexture, getPaths, getPath, getCount
//   Loading    startLoading, update (per frame), the two completion routines, unLoading
//   Progress   setListener, removeListener; getShowCount, getLoadedCount, getTotalCount, getIsLoading
//
// A batch entry is a base name: its image is name + ".png"; when name + ".plist" exists it is the entry's sheet,
// whose frames count the entry as loaded only once they are in the sprite-frame cache. An image that does not load
// still counts (logged), and so does a sheet without a texture, which adds no frames. The shown value advances by
// dt per frame toward the loaded count, so the listener sees at least one second per texture, and the last report
// is (total, total). An empty batch reports nothing.
//
// Engine thread only: the texture cache completes there; each sheet is parsed on a short-lived `engine::Workers`
// thread that hands the parsed sheet back through the engine queue.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {
class PlistValue;
class Texture2D;
struct SingletonAccess;
} // namespace engine

enum _TextureLoaderType {
    TextureLoaderType_Start = 0,  // the start-up batch
    TextureLoaderType_Second = 1, // a second batch that nothing fills
};

class TextureAsyncLoader : public engine::Ref {
public:
    // The receiver of the progress, called on the engine thread.
    class Listener {
    public:
        virtual void onProgress(float loaded, float total) = 0;

    protected:
        ~Listener() = default;
    };

    // The process-wide loader.
    static TextureAsyncLoader* getInstance();
    // The loader if it exists, else null (never makes one); for listeners leaving while the run is torn down.
    static TextureAsyncLoader* getExisting();
    ~TextureAsyncLoader() override;

    // The receiver of the progress (not owned); the caller removes itself before it dies.
    void setListener(Listener* listener) { mListener = listener; }
    void removeListener() { mListener = nullptr; }
    Listener* getListener() const { return mListener; }

    // --- batches ---
    // Appends `name` (a path without extension) unless the batch holds it already.
    void pushTexture(_TextureLoaderType type, const std::string& name);
    const std::vector<std::string>& getPaths(_TextureLoaderType type);
    // A copy of one entry; empty out of range.
    std::string getPath(_TextureLoaderType type, int index);
    int getCount(_TextureLoaderType type);

    // --- loading ---
    // Starts the batch and returns; completions of images already cached come inside this call.
    void startLoading(_TextureLoaderType type);
    // Completion of an entry without sheet.
    void onLoadOverCallBack(engine::Texture2D* texture);
    // Completion of an entry with a sheet: parses the sheet on a worker, then adds its frames.
    void onLoadPlistOverCallBack(engine::Texture2D* texture, const std::string& plist);
    // The per-frame progress step while a batch runs.
    void update(float dt);
    // Removes the batch's frames and textures from the caches and empties its list.
    void unLoading(_TextureLoaderType type);

    float getShowCount() const { return mShowCount; }
    int getLoadedCount() const { return mLoadedCount; }
    int getTotalCount() const { return mTotalCount; }
    bool getIsLoading() const { return mIsLoading; }

private:
    friend struct engine::SingletonAccess;
    TextureAsyncLoader();

    // Adds the parsed sheet (null when it did not parse) over the held texture of `sheetId` and counts the entry.
    void onSheetParsed(int sheetId, const std::string& plist, const std::shared_ptr<engine::PlistValue>& sheet);

    float mShowCount = 0;
    int mLoadedCount = 0;
    int mTotalCount = 0;
    bool mIsLoading = false;
    _TextureLoaderType mLoaderType = TextureLoaderType_Start;
    std::map<_TextureLoaderType, std::vector<std::string>> mTextureLists;
    Listener* mListener = nullptr;

    std::map<int, engine::RefPtr<engine::Texture2D>> mSheetTextures; // textures held while their sheet is parsed
    int mNextSheetId = 1;
    std::shared_ptr<int> mAlive = std::make_shared<int>(0); // posted steps hold a weak copy
};
