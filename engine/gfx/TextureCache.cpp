#include "engine/gfx/TextureCache.h"

#include <algorithm>
#include <atomic>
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
// file and, unless its image is cached, the decode of its image. The loader thread fills the results and then
// sets `done`; the engine thread reads them only once it sees `done`, so neither waits for the other.
struct TextureCache::Decode {
    explicit Decode(std::string path, std::string sheet = {}, bool image = true)
        : fullPath(std::move(path)), sheetPath(std::move(sheet)), decodeImage(image) {}
    const std::string fullPath;
    const std::string sheetPath; // empty: no sheet
    const bool decodeImage;
    // Loader thread until `done`, then engine thread.
    std::shared_ptr<PlistValue> sheet; // the parsed sheet, null when it did not read
    bool ok = false;
    DecodedPicture picture;
    std::string error;
    std::atomic<bool> done{false};
    // Engine thread: the texture the pixels moved into, for the later requests sharing this decode.
    RefPtr<Texture2D> texture;

    bool isDone() const { return done.load(); }
};

struct TextureCache::Request {
    int id = 0;
    std::string name;
    std::string fullPath;
    std::shared_ptr<Decode> decode; // null when the file is missing
    std::function<void(Texture2D*)> deliver;
    std::shared_ptr<std::shared_ptr<PlistValue>> sheetOut; // a sheet load's parsed sheet, handed over at completion
    int released = 0; // while held: the order the test controls released it in (0: not released)
};

// The loader thread: decodes files in submission order until stopped, and after each one calls `finished`
// (which posts to the engine thread) once it holds no reference to the decode any more.
class TextureCache::Loader {
public:
    explicit Loader(std::function<void()> finished) : finished_(std::move(finished)), thread_([this] { run(); }) {}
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

    void setHeld(bool held) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            held_ = held;
        }
        wake_.notify_all();
    }

    // True once every job submitted so far is done and its engine-thread step posted; false when held or
    // not idle by `timeout`.
    bool waitIdle(std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> lock(mutex_);
        return idle_.wait_for(lock, timeout, [this] { return held_ || (jobs_.empty() && !busy_); }) && !held_;
    }

    bool idle() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return jobs_.empty() && !busy_;
    }

private:
    void run() {
        for (;;) {
            std::shared_ptr<Decode> job;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [this] { return stop_ || (!held_ && !jobs_.empty()); });
                if (stop_)
                    return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
                busy_ = true;
            }
            decode(*job);
            job.reset(); // the engine thread may now hold the only reference: the pixels move, never copied
            finished_();
            {
                std::lock_guard<std::mutex> lock(mutex_);
                busy_ = false;
            }
            idle_.notify_all();
        }
    }

    static void decode(Decode& job) {
        if (!job.sheetPath.empty())
            job.sheet = PlistReader::readFile(job.sheetPath);
        std::vector<uint8_t> bytes;
        if (!job.decodeImage)
            job.ok = true;
        else if (!PngCodec::readFile(job.fullPath, bytes))
            job.error = "cannot read the file";
        else
            job.ok = PngCodec::decode(bytes.data(), bytes.size(), job.picture, job.error);
        job.done.store(true); // nothing of the job is touched after this
    }

    const std::function<void()> finished_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::shared_ptr<Decode>> jobs_;
    bool held_ = false;
    bool busy_ = false;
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
    return FileUtils::getInstance()->existingPath(name);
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
        submit(r->decode);
    } else if (!fullPath.empty()) {
        for (const auto& other : pending_) {
            if (other->fullPath == fullPath && other->decode && other->decode->decodeImage) {
                r->decode = other->decode;
                break;
            }
        }
        if (!r->decode) {
            r->decode = std::make_shared<Decode>(fullPath);
            submit(r->decode);
        }
    }
    Request* made = r.get();
    pending_.push_back(std::move(r));
    postPoll(); // never inside the call, even when no decode is needed
    return made;
}

void TextureCache::submit(std::shared_ptr<Decode> decode) {
    if (!loader_) {
        std::weak_ptr<int> alive = alive_;
        loader_ = std::make_unique<Loader>([this, alive] { postPoll(alive); });
        loader_->setHeld(holdDecodes_);
    }
    loader_->submit(std::move(decode));
}

void TextureCache::postPoll() {
    postPoll(alive_);
}

void TextureCache::postPoll(std::weak_ptr<int> alive) {
    // One step queued at a time: a load started by a completion waits for the next drain, however soon its
    // decode is done. The flag is cleared before the step looks at the decodes, so a decode done after that
    // posts another.
    if (pollQueued_.exchange(true))
        return;
    runOnEngineThread([this, alive = std::move(alive)] {
        if (!alive.lock())
            return;
        pollQueued_.store(false);
        completeDue();
    });
}

void TextureCache::completeDue() {
    // Requests complete in request order: a decode still running keeps the ones behind it waiting (held
    // requests aside, which the test controls release in any order). Those found due now are completed; the
    // ones their completions start wait for a later poll.
    std::vector<std::pair<int, int>> due; // (release order, id)
    for (const auto& r : pending_) {
        if (hold_ && !r->released)
            continue;
        if (r->decode && !r->decode->isDone()) {
            if (hold_)
                continue;
            break;
        }
        due.emplace_back(hold_ ? r->released : 0, r->id);
    }
    std::stable_sort(due.begin(), due.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (const auto& one : due)
        complete(one.second);
}

void TextureCache::complete(int id) {
    auto it = std::find_if(pending_.begin(), pending_.end(), [id](const auto& r) { return r->id == id; });
    if (it == pending_.end())
        return;
    Request& r = **it;
    if (r.sheetOut && r.decode)
        *r.sheetOut = r.decode->sheet;
    RefPtr<Texture2D> texture;
    if (r.fullPath.empty()) {
        ENGINE_LOGE(kTag, "no image file %s, async load gives null", r.name.c_str());
    } else if (isFailing(r.name, r.fullPath)) {
        ENGINE_LOGE(kTag, "image %s does not decode (failed on purpose), async load gives null", r.name.c_str());
    } else if (textures_.count(r.fullPath)) {
        texture = textures_[r.fullPath];
    } else if (!r.decode->decodeImage) {
        // A sheet load that found the image cached, which left the cache meanwhile: its image is decoded on the
        // loader too, and the request completes when that is done.
        auto sheet = r.decode->sheet;
        r.decode = std::make_shared<Decode>(r.fullPath);
        r.decode->sheet = std::move(sheet);
        submit(r.decode);
        return;
    } else if (r.decode->texture) {
        // An earlier request of this decode made the texture, and its completion dropped it from the cache.
        texture = r.decode->texture;
        textures_[r.fullPath] = texture;
    } else if (!r.decode->ok) {
        ENGINE_LOGE(kTag, "image %s does not decode: %s", r.name.c_str(), r.decode->error.c_str());
    } else {
        RefPtr<Texture2D> made(new Texture2D());
        made->release(); // the holder keeps the only reference
        // The loader has let go of the decode: its pixels move into the texture.
        DecodedPicture& picture = r.decode->picture;
        if (made->initWithPixels(picture.width, picture.height, std::move(picture.rgba))) {
            made->setKey(r.fullPath);
            textures_[r.fullPath] = made;
            r.decode->texture = made;
            texture = made;
        }
    }
    std::unique_ptr<Request> done = std::move(*it);
    pending_.erase(it);
    done->deliver(texture.get());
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
    if (!hold)
        postPoll();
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
        r->released = ++releases_;
        postPoll();
        return true;
    }
    return false;
}

void TextureCache::setHoldDecodes(bool hold) {
    holdDecodes_ = hold;
    if (loader_)
        loader_->setHeld(hold);
}

bool TextureCache::waitForDecodes(std::chrono::milliseconds timeout) {
    return !loader_ || loader_->waitIdle(timeout);
}

bool TextureCache::decodesInFlight() const {
    return loader_ && !loader_->idle();
}

void TextureCache::failPath(const std::string& name) {
    failing_.insert(name);
}

void TextureCache::clearFailedPaths() {
    failing_.clear();
}

} // namespace engine
