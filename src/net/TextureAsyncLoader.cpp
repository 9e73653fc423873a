/*
 * Loads batches of images and sprite sheets into the engine caches and paces a progress value for
 * one listener. startLoading queues each image with the texture cache; a plain image counts when
 * it completes, while an image with a sheet first goes through a worker that parses the sheet and
 * then back to the engine thread, where its frames are added. Failures count too, so a bad entry
 * cannot hold the progress back. The per-frame update moves the shown value toward the loaded
 * count and unschedules itself after the last report.
 */
#include "src/net/TextureAsyncLoader.h"

#include <algorithm>

#include "engine/base/EngineQueue.h"
#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "engine/base/Workers.h"
#include "engine/data/PlistReader.h"
#include "engine/data/PlistValue.h"
#include "engine/fs/FileUtils.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/gfx/Texture2D.h"
#include "engine/gfx/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/sched/Scheduler.h"

namespace {

const char* const kTag = "TextureAsyncLoader";
const char* const kImageExtension = ".png";
const char* const kSheetExtension = ".plist";

// Set by the constructor and cleared by the destructor, so getExisting can answer without creating
// a loader.
TextureAsyncLoader* g_live = nullptr;

engine::Scheduler* scheduler() {
    return engine::Director::getInstance()->getScheduler();
}

} // namespace

TextureAsyncLoader* TextureAsyncLoader::getInstance() {
    return engine::processSingleton<TextureAsyncLoader>();
}

TextureAsyncLoader* TextureAsyncLoader::getExisting() {
    return g_live;
}

TextureAsyncLoader::TextureAsyncLoader() {
    g_live = this;
    mTextureLists[TextureLoaderType_Start];
    mTextureLists[TextureLoaderType_Second];
}

TextureAsyncLoader::~TextureAsyncLoader() {
    if (g_live == this)
        g_live = nullptr;
    // The scheduled function captures this object, so it must be gone before the object is.
    scheduler()->unscheduleUpdate(this);
}

// --- batches ---

void TextureAsyncLoader::pushTexture(_TextureLoaderType type, const std::string& name) {
    std::vector<std::string>& list = mTextureLists[type];
    if (std::find(list.begin(), list.end(), name) == list.end())
        list.push_back(name);
}

// Returns the live list, not a copy: a later pushTexture or unLoading changes what the caller
// sees.
const std::vector<std::string>& TextureAsyncLoader::getPaths(_TextureLoaderType type) {
    return mTextureLists[type];
}

std::string TextureAsyncLoader::getPath(_TextureLoaderType type, int index) {
    const std::vector<std::string>& list = mTextureLists[type];
    return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<size_t>(index)] : std::string();
}

int TextureAsyncLoader::getCount(_TextureLoaderType type) {
    return static_cast<int>(mTextureLists[type].size());
}

// --- loading ---

void TextureAsyncLoader::startLoading(_TextureLoaderType type) {
    mLoaderType = type;
    mIsLoading = true;
    mShowCount = 0;
    // The counters are reset before any image is queued, because a cached image completes inside
    // the loop below and its count would otherwise be wiped.
    mLoadedCount = 0;
    const std::vector<std::string> entries = mTextureLists[type]; // a completion may push meanwhile
    mTotalCount = static_cast<int>(entries.size());
    if (entries.empty())
        return;
    engine::TextureCache* textures = engine::TextureCache::getInstance();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    for (const std::string& entry : entries) {
        const std::string image = entry + kImageExtension;
        const std::string sheet = entry + kSheetExtension;
        if (files->exists(sheet)) {
            textures->addImageAsync(
                image,
                [this](engine::Texture2D* texture, const std::string& plist) {
                    onLoadPlistOverCallBack(texture, plist);
                },
                sheet);
        } else {
            textures->addImageAsync(image, [this](engine::Texture2D* texture) { onLoadOverCallBack(texture); });
        }
    }
    scheduler()->scheduleUpdateFunc([this](float dt) { update(dt); }, this, nullptr, 0, false);
}

void TextureAsyncLoader::onLoadOverCallBack(engine::Texture2D* texture) {
    if (!texture)
        ENGINE_LOGW(kTag, "a preload image did not load; counted as done");
    ++mLoadedCount;
}

void TextureAsyncLoader::onLoadPlistOverCallBack(engine::Texture2D* texture, const std::string& plist) {
    if (!texture) {
        ENGINE_LOGW(kTag, "no texture for the sheet %s: no frames added, counted as done", plist.c_str());
        ++mLoadedCount;
        return;
    }
    // Only this number travels to the worker; the texture reference stays in the map and is taken
    // and released on the engine thread.
    const int sheetId = mNextSheetId++;
    mSheetTextures[sheetId] = texture;
    const std::string fullPath = engine::FileUtils::getInstance()->fullPath(plist);
    std::weak_ptr<int> alive = mAlive;
    engine::Workers::start([sheetId, plist, fullPath, alive] {
        std::shared_ptr<engine::PlistValue> sheet = engine::PlistReader::readFile(fullPath);
        // The weak copy is tested before getInstance, which would otherwise create a new loader
        // when the old one is already destroyed.
        engine::runOnEngineThread([sheetId, plist, sheet, alive] {
            if (alive.lock())
                TextureAsyncLoader::getInstance()->onSheetParsed(sheetId, plist, sheet);
        });
    });
}

void TextureAsyncLoader::onSheetParsed(int sheetId, const std::string& plist,
                                       const std::shared_ptr<engine::PlistValue>& sheet) {
    auto held = mSheetTextures.find(sheetId);
    engine::RefPtr<engine::Texture2D> texture;
    if (held != mSheetTextures.end()) {
        // The local reference keeps the texture alive after the map entry is erased, until the
        // frames have been added.
        texture = held->second;
        mSheetTextures.erase(held);
    }
    if (!sheet || !engine::SpriteFrameCache::getInstance()->addSpriteFramesWithDictionary(*sheet, texture.get()))
        ENGINE_LOGW(kTag, "the sheet %s did not read: no frames added, counted as done", plist.c_str());
    ++mLoadedCount;
}

void TextureAsyncLoader::update(float dt) {
    // The shown value waits once it has caught up: with 3 entries, 1 loaded and dt 0.4 it goes
    // 0.4, 0.8, 1.2 and then stands still until a second entry is loaded.
    if (mShowCount >= static_cast<float>(mLoadedCount) || !mIsLoading)
        return;
    mShowCount += dt;
    const float total = static_cast<float>(mTotalCount);
    if (mShowCount >= total) {
        // The clamp makes the equality test below exact, for example 3.2 of 3 becomes 3.
        mShowCount = total;
        mIsLoading = false;
    }
    if (mListener)
        mListener->onProgress(mShowCount, total);
    // A listener that starts another non-empty batch from the last report has reset the shown
    // value to 0, so this test fails and the new schedule stays.
    if (mShowCount == total)
        scheduler()->unscheduleUpdate(this);
}

void TextureAsyncLoader::unLoading(_TextureLoaderType type) {
    std::vector<std::string>& list = mTextureLists[type];
    engine::FileUtils* files = engine::FileUtils::getInstance();
    for (const std::string& entry : list) {
        const std::string sheet = entry + kSheetExtension;
        if (files->exists(sheet))
            engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(sheet);
        engine::TextureCache::getInstance()->removeTextureForKey(entry + kImageExtension);
    }
    // The batch must be pushed again before it can be loaded again.
    list.clear();
}
