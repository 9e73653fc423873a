/*
 * Adds the frames of the shared login sheet to the sprite frame cache, with the path built from
 * the game manager's resource path at each call and checked before loading.
 */
#include "src/login/LoginSheet.h"

#include "engine/base/Log.h"
#include "engine/fs/FileUtils.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "src/app/GameManager.h"

void LoginSheet::load() {
    const std::string plist = GameManager::getInstance()->getresPath() + kPlist;
    if (engine::FileUtils::getInstance()->exists(plist))
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist);
    else
        ENGINE_LOGW("LoginSheet", "no sheet %s; the server choice and role creation show without their pictures",
                    plist.c_str());
}
