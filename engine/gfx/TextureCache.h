#pragma once
// The texture cache: textures by the full path of their image, loaded synchronously or on a
// loader thread.
//
// Asynchronous loads: an image already in the cache completes synchronously inside the call (a sheet load
// never does: its sheet file is read on the loader thread).
// Any other is decoded on the cache's loader thread; when the decode is done the loader posts a step to the
// engine thread, and the load completes at that drain (the engine thread never waits for a decode: a load
// whose decode is still running completes in a later frame). A missing or undecodable image completes with
// null the same way, never inside the call. Loads complete in request order, each once; several loads of one
// path share one decode and its texture (the pixels move from the decode into the texture, never copied).
//
// Test controls: hold completions and release them one by one in any order; hold the loader thread
// itself (decodes outlast frames); wait between frames for the decodes asked so far (the test engine
// does before each tick, so a decode takes no engine time); make a named path fail. The loader thread is
// joined when the cache is dropped (harness reset); completions still queued then, and decodes finishing
// after, are dropped without being called.
//
// Engine thread only, except where noted.

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class Image;
class PlistValue;
class Texture2D;

class TextureCache {
public:
    using Completion = std::function<void(Texture2D* texture)>;
    using CompletionWithText = std::function<void(Texture2D* texture, const std::string& text)>;

    static TextureCache* getInstance();
    ~TextureCache();

    // ---- loading -------------------------------------------------------------------------
    // The texture of the image at `path` (search paths applied), decoded now when not cached.
    // Null + log when the file is missing or does not decode. The cache owns the texture.
    Texture2D* addImage(const std::string& path);
    // Files a texture of `image` under `key` (the one there when the key is taken). Null + log
    // for a null image or an empty key.
    Texture2D* addImage(Image* image, const std::string& key);
    // Loads `path` asynchronously; `completion(texture or null)` on the engine thread.
    void addImageAsync(const std::string& path, Completion completion);
    // The same, handing `text` back unchanged with the texture.
    void addImageAsync(const std::string& path, CompletionWithText completion, const std::string& text);
    // A sprite sheet's file and its image off the engine thread: the sheet at `sheetPath` (a full path) is read
    // and parsed, and the image at `path` decoded unless cached, on the loader thread; `completion(texture or
    // null, sheet or null)` on the engine thread as an image load completes, never inside the call.
    using SheetCompletion = std::function<void(Texture2D* texture, std::shared_ptr<PlistValue> sheet)>;
    void addSheetAsync(const std::string& sheetPath, const std::string& path, SheetCompletion completion);

    // ---- lookup and removal --------------------------------------------------------------
    // Keys are full paths; a name is resolved through the search paths first.
    Texture2D* getTextureForKey(const std::string& name) const;
    void removeTextureForKey(const std::string& name);
    void removeTexture(Texture2D* texture);
    void removeAllTextures();
    size_t getTextureCount() const { return textures_.size(); }
    // The full path a name resolves to (search paths applied), or empty when no such file.
    static std::string fullPathFor(const std::string& name);

    // ---- test controls -------------------------------------------------------------------
    // While held, asynchronous loads do not complete until released.
    void setHoldAsyncCompletions(bool hold);
    // Names of the loads not yet completed, in request order.
    std::vector<std::string> pendingAsyncLoads() const;
    // Lets the oldest pending load of `name` complete at the next drain. False when none pends.
    bool releaseAsyncLoad(const std::string& name);
    // Loads of `name` (as asked or as full path), sync and async, fail as if undecodable.
    void failPath(const std::string& name);
    void clearFailedPaths();
    // While held, the loader thread starts no decode (those asked wait, and so do their loads).
    void setHoldDecodes(bool hold);
    // Waits (real time) until the loader has done every decode asked so far and posted its step. Between
    // frames only (the harness, a host pacing virtual time), never inside one. False when decodes are held or
    // still running at `timeout`.
    bool waitForDecodes(std::chrono::milliseconds timeout);
    // Whether a decode asked is not done yet.
    bool decodesInFlight() const;

private:
    friend struct SingletonAccess;
    TextureCache();

    struct Decode;
    struct Request;
    class Loader;

    bool isFailing(const std::string& name, const std::string& fullPath) const;
    std::string keyFor(const std::string& name) const;
    // The pending request made, or null when it completed in the call.
    Request* request(const std::string& name, std::function<void(Texture2D*)> deliver,
                     const std::string& sheetPath = "");
    void submit(std::shared_ptr<Decode> decode);
    // Posts a step that completes the loads now due (the loader posts one after each decode).
    void postPoll();
    void postPoll(std::weak_ptr<int> alive);
    void completeDue();
    void complete(int id);

    std::map<std::string, RefPtr<Texture2D>> textures_;
    std::vector<std::unique_ptr<Request>> pending_;
    std::set<std::string> failing_;
    std::unique_ptr<Loader> loader_;
    std::atomic<bool> pollQueued_{false}; // a completing step waits in the engine queue (set by any thread)
    std::shared_ptr<int> alive_;          // posted steps hold a weak copy; expired once the cache is gone
    bool hold_ = false;
    bool holdDecodes_ = false;
    int releases_ = 0;
    int nextId_ = 1;
};

} // namespace engine
