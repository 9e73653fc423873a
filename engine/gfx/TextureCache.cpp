#include "engine/gfx/TextureCache.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/base/EngineQueue.h"
#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "engine/data/PlistReader.h"
#include "engine/data/PlistValue.h"
#include "engine/fs/FileUtils.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/PngCodec.h"
#include "engine/gfx/Texture2D.h"

namespace engine {
namespace {
constexpr const char* kTag = "gfx";
} // namespace

// One decode of one file, shared by the requests of that file, or (for a sheet load) the read of one sheet
// file and, unless its image is cached, the decode of its image. Filled by the loader thread.
struct TextureCache::Decode {
    explicit Decode(std::string path, std::string sheet = {}, bool image = true)
        : fullPath(std::move(path)), sheetPath(std::move(sheet)), decodeImage(image) {}
    const std::string fullPath;
    const std::string sheetPath; // empty: no sheet
    const bool decodeImage;
    std::shared_ptr<PlistValue> sheet; // the parsed sheet, null when it did not read
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool ok = false;
    DecodedPicture picture;
    std::string error;

    void wait() {
        std::unique_lock<std::mutex> lock(mutex);
        finished.wait(lock, [this] { return done; });
    }
};

struct TextureCache::Request {
    int id = 0;
    std::string name;
    std::string fullPath;
    std::shared_ptr<Decode> decode; // null when the file is missing
    std::function<void(Texture2D*)> deliver;
    std::shared_ptr<std::shared_ptr<PlistValue>> sheetOut; // a sheet load's parsed sheet, handed over at completion
    bool released = false;                                 // released by the test controls while held
    bool parked = false;                                   // its delivery step ran while held
};

// The loader thread: decodes files in submission order until stopped.
class TextureCache::Loader {
public:
    Loader() : thread_([this] { run(); }) {}
    ~Loader() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    void submit(std::shared_ptr<Decode> decode) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            jobs_.push_back(std::move(decode));
        }
        wake_.notify_one();
    }

private:
    void run() {
        for (;;) {
            std::shared_ptr<Decode> job;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
                if (stop_)
                    return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            std::shared_ptr<PlistValue> sheet;
            if (!job->sheetPath.empty())
                sheet = PlistReader::readFile(job->sheetPath);
            std::vector<uint8_t> bytes;
            DecodedPicture picture;
            std::string error;
            bool ok = false;
            if (!job->decodeImage)
                ok = true;
            else if (!PngCodec::readFile(job->fullPath, bytes))
                error = "cannot read the file";
            else
                ok = PngCodec::decode(bytes.data(), bytes.size(), picture, error);
            {
                std::lock_guard<std::mutex> lock(job->mutex);
                job->sheet = std::move(sheet);
                job->ok = ok;
                job->picture = std::move(picture);
                job->error = std::move(error);
                job->done = true;
            }
            job->finished.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<Decode>> jobs_;
    bool stop_ = false;
    std::thread thread_; // last: starts once the rest is built
};

TextureCache* TextureCache::getInstance() {
    return processSingleton<TextureCache>();
}

TextureCache::TextureCache() : alive_(std::make_shared<int>(0)) {}

TextureCache::~TextureCache() {
    alive_.reset();
    loader_.reset();
}

std::string TextureCache::fullPathFor(const std::string& name) {
    FileUtils* files = FileUtils::getInstance();
    return !name.empty() && files->exists(name) ? files->fullPath(name) : std::string();
}

std::string TextureCache::keyFor(const std::string& name) const {
    if (textures_.count(name))
        return name;
    return fullPathFor(name);
}

bool TextureCache::isFailing(const std::string& name, const std::string& fullPath) const {
    return failing_.count(name) || (!fullPath.empty() && failing_.count(fullPath));
}

// ---- loading -------------------------------------------------------------------------------

Texture2D* TextureCache::addImage(const std::string& path) {
    const std::string fullPath = fullPathFor(path);
    if (fullPath.empty()) {
        ENGINE_LOGE(kTag, "no image file %s", path.c_str());
        return nullptr;
    }
    if (isFailing(path, fullPath)) {
        ENGINE_LOGE(kTag, "image %s does not decode (failed on purpose)", path.c_str());
        return nullptr;
    }
    auto found = textures_.find(fullPath);
    if (found != textures_.end())
        return found->second.get();
    // A decode on the calling thread: named at debug level, so what a screen still decodes in a frame shows.
    const auto started = std::chrono::steady_clock::now();
    RefPtr<Image> image(Image::createWithImageFile(fullPath));
    if (!image)
        return nullptr;
    if (isLogShown(LogLevel::Debug))
        ENGINE_LOGD(kTag, "decoded %s now (%dx%d, %.2f ms)", path.c_str(), image->getWidth(), image->getHeight(),
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
    // The decoded image is ours alone: its pixels move into the texture (a sheet's are megabytes).
    RefPtr<Texture2D> made(new Texture2D());
    made->release(); // the holder keeps the only reference
    const int width = image->getWidth();
    const int height = image->getHeight();
    if (!made->initWithPixels(width, height, image->takePixels()))
        return nullptr;
    made->setKey(fullPath);
    textures_[fullPath] = made;
    return made.get();
}

Texture2D* TextureCache::addImage(Image* image, const std::string& key) {
    if (key.empty()) {
        ENGINE_LOGE(kTag, "texture of an image refused: no key");
        return nullptr;
    }
    auto found = textures_.find(key);
    if (found != textures_.end())
        return found->second.get();
    Texture2D* texture = Texture2D::createWithImage(image, key);
    if (!texture)
        return nullptr;
    textures_[key] = texture;
    return texture;
}

void TextureCache::addImageAsync(const std::string& path, Completion completion) {
    request(path, [completion = std::move(completion)](Texture2D* texture) {
        if (completion)
            completion(texture);
    });
}

void TextureCache::addImageAsync(const std::string& path, CompletionWithText completion, const std::string& text) {
    request(path, [completion = std::move(completion), text](Texture2D* texture) {
        if (completion)
            completion(texture, text);
    });
}

void TextureCache::addSheetAsync(const std::string& sheetPath, const std::string& path, SheetCompletion completion) {
    auto sheet = std::make_shared<std::shared_ptr<PlistValue>>();
    Request* r = request(
        path,
        [completion = std::move(completion), sheet](Texture2D* texture) {
            if (completion)
                completion(texture, *sheet);
        },
        sheetPath);
    // The decode hands its parsed sheet over when the request completes, before the delivery runs.
    if (r)
        r->sheetOut = sheet;
}

TextureCache::Request* TextureCache::request(const std::string& name, std::function<void(Texture2D*)> deliver,
                                             const std::string& sheetPath) {
    const std::string fullPath = fullPathFor(name);
    if (sheetPath.empty() && !fullPath.empty() && !isFailing(name, fullPath)) {
        auto found = textures_.find(fullPath);
        if (found != textures_.end()) {
            RefPtr<Texture2D> texture = found->second; // held in case the completion removes it
            deliver(texture.get());
            return nullptr;
        }
    }
    auto r = std::make_unique<Request>();
    r->id = nextId_++;
    r->name = name;
    r->fullPath = fullPath;
    r->deliver = std::move(deliver);
    if (!sheetPath.empty()) {
        // A sheet of its own: its image is decoded too unless the cache has it (or the file is missing).
        const bool decodeImage = !fullPath.empty() && !textures_.count(fullPath) && !isFailing(name, fullPath);
        r->decode = std::make_shared<Decode>(fullPath, sheetPath, decodeImage);
        if (!loader_)
            loader_ = std::make_unique<Loader>();
        loader_->submit(r->decode);
    } else if (!fullPath.empty()) {
        for (const auto& other : pending_) {
            if (other->fullPath == fullPath && other->decode && other->decode->decodeImage) {
                r->decode = other->decode;
                break;
            }
        }
        if (!r->decode) {
            r->decode = std::make_shared<Decode>(fullPath);
            if (!loader_)
                loader_ = std::make_unique<Loader>();
            loader_->submit(r->decode);
        }
    }
    const int id = r->id;
    Request* made = r.get();
    pending_.push_back(std::move(r));
    postDelivery(id);
    return made;
}

void TextureCache::postDelivery(int id) {
    std::weak_ptr<int> alive = alive_;
    runOnEngineThread([this, alive, id] {
        if (alive.lock())
            deliverIfDue(id);
    });
}

void TextureCache::deliverIfDue(int id) {
    auto it = std::find_if(pending_.begin(), pending_.end(), [id](const auto& r) { return r->id == id; });
    if (it == pending_.end())
        return;
    if (hold_ && !(*it)->released) {
        (*it)->parked = true;
        return;
    }
    complete(id);
}

void TextureCache::complete(int id) {
    auto it = std::find_if(pending_.begin(), pending_.end(), [id](const auto& r) { return r->id == id; });
    if (it == pending_.end())
        return;
    std::unique_ptr<Request> r = std::move(*it);
    pending_.erase(it);

    RefPtr<Texture2D> texture;
    if (r->sheetOut && r->decode) {
        r->decode->wait();
        *r->sheetOut = r->decode->sheet;
    }
    if (r->fullPath.empty()) {
        ENGINE_LOGE(kTag, "no image file %s, async load gives null", r->name.c_str());
    } else if (isFailing(r->name, r->fullPath)) {
        ENGINE_LOGE(kTag, "image %s does not decode (failed on purpose), async load gives null", r->name.c_str());
    } else if (textures_.count(r->fullPath)) {
        texture = textures_[r->fullPath];
    } else if (!r->decode->decodeImage) {
        // A sheet load that found the image cached, which left the cache meanwhile: decoded now.
        texture = addImage(r->fullPath);
    } else {
        r->decode->wait();
        if (!r->decode->ok) {
            ENGINE_LOGE(kTag, "image %s does not decode: %s", r->name.c_str(), r->decode->error.c_str());
        } else {
            RefPtr<Texture2D> made(new Texture2D());
            made->release(); // the holder keeps the only reference
            // A decode no other request shares moves its pixels into the texture; a shared one is copied, so a
            // later request of the same file still has them should this texture leave the cache meanwhile.
            std::vector<uint8_t>& rgba = r->decode->picture.rgba;
            if (made->initWithPixels(r->decode->picture.width, r->decode->picture.height,
                                     r->decode.use_count() == 1 ? std::move(rgba) : rgba)) {
                made->setKey(r->fullPath);
                textures_[r->fullPath] = made;
                texture = made;
            }
        }
    }
    r->deliver(texture.get());
}

// ---- lookup and removal --------------------------------------------------------------------

Texture2D* TextureCache::getTextureForKey(const std::string& name) const {
    auto found = textures_.find(keyFor(name));
    return found == textures_.end() ? nullptr : found->second.get();
}

void TextureCache::removeTextureForKey(const std::string& name) {
    textures_.erase(keyFor(name));
}

void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
        if (it->second.get() == texture) {
            textures_.erase(it);
            return;
        }
    }
}

void TextureCache::removeAllTextures() {
    textures_.clear();
}

// ---- test controls -------------------------------------------------------------------------

void TextureCache::setHoldAsyncCompletions(bool hold) {
    hold_ = hold;
    if (hold)
        return;
    for (auto& r : pending_) {
        if (r->parked) {
            r->parked = false;
            postDelivery(r->id);
        }
    }
}

std::vector<std::string> TextureCache::pendingAsyncLoads() const {
    std::vector<std::string> names;
    for (const auto& r : pending_)
        names.push_back(r->name);
    return names;
}

bool TextureCache::releaseAsyncLoad(const std::string& name) {
    for (auto& r : pending_) {
        if (r->released || (r->name != name && r->fullPath != name))
            continue;
        r->released = true;
        if (r->parked) {
            r->parked = false;
            postDelivery(r->id);
        }
        return true;
    }
    return false;
}

void TextureCache::failPath(const std::string& name) {
    failing_.insert(name);
}

void TextureCache::clearFailedPaths() {
    failing_.clear();
}

} // namespace engine
