/*
 * Assembles the picture, bar, label and dots of a loading screen into one node tree and hands back
 * plain pointers to its parts. The layer holds the tree through the background, so the returned
 * object can be copied but its pointers are good only while that tree stands. The dots and the bar
 * start in a fixed state, and the owning scene drives them afterwards.
 */
#include "src/login/LoadingScreen.h"

#include <cstdio>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/fs/FileUtils.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/text/Label.h"
#include "engine/ui/ProgressTimer.h"
#include "src/app/GameManager.h"
#include "src/ui/FrameSprite.h"

using namespace engine;

namespace {
const char* const kTag = "LoadingScreen";
} // namespace

Sprite* LoadingScreen::picture(const std::string& name) {
    // The same prefixed name serves as frame name and as file path. Frames are asked first, so a
    // loaded sheet wins over a loose file.
    const std::string path = GameManager::getInstance()->getresPath() + name;
    if (SpriteFrameCache::getInstance()->hasSpriteFrame(path))
        return Sprite::createWithSpriteFrameName(path);
    if (FileUtils::getInstance()->exists(path))
        return Sprite::create(path);
    ENGINE_LOGW(kTag, "no picture %s on the loading screen; an empty sprite stands in", path.c_str());
    return Sprite::create();
}

std::string LoadingScreen::fontPath() {
    return gameFontFile();
}

std::string LoadingScreen::versionText(int clientVersion) {
    char text[48];
    // 10203 gives "version:1.0203": the last four digits are the minor part, padded with zeros.
    std::snprintf(text, sizeof text, "version:%d.%04d", clientVersion / 10000, clientVersion % 10000);
    return text;
}

LoadingScreen LoadingScreen::build(Node* layer, const Size& winSize, int clientVersion) {
    LoadingScreen screen;
    screen.background = picture("bk_loading.png");
    screen.background->setAnchorPoint(Vec2(0.5f, 0.5f));
    screen.background->setScale(GameManager::getInstance()->getWinScale());
    screen.background->setPosition(Vec2(winSize.width / 2, winSize.height / 2));
    layer->addChild(screen.background);

    // The bar is the one part that may be missing: when create returns null the rest is still
    // built and progressBar stays null, so users test it first.
    if ((screen.progressBar = ProgressTimer::create(picture("loading_progress.png")))) {
        screen.progressBar->setType(ProgressTimer::Type::BAR);
        // Midpoint at the left edge and change along x only: at 30 percent the left 30 percent of
        // the picture shows at full height.
        screen.progressBar->setMidpoint(Vec2(0, 0.5f));
        screen.progressBar->setBarChangeRate(Vec2(1, 0));
        screen.progressBar->setAnchorPoint(Vec2(0, 0));
        screen.progressBar->setPosition(Vec2(245, 68.5f));
        screen.progressBar->setPercentage(0);
        screen.background->addChild(screen.progressBar);
    }

    Sprite* star = picture("loading_star.png");
    star->setAnchorPoint(Vec2(0.5f, 0.5f));
    star->setPosition(Vec2(451, 85));
    // 60 degrees each half second, a full turn in 3 seconds.
    star->runAction(RepeatForever::create(RotateBy::create(0.5f, 60)));
    screen.background->addChild(star, 1);

    screen.loadingLabel = Label::createWithTTF("Loading", fontPath(), kLabelFontSize, Size::ZERO,
                                               TextHAlignment::CENTER, TextVAlignment::CENTER);
    screen.loadingLabel->setColor(Color3B(255, 255, 255));
    screen.loadingLabel->setAnchorPoint(Vec2(0, 0.5f));
    screen.loadingLabel->setPosition(Vec2(275, 86));
    screen.background->addChild(screen.loadingLabel, 1);

    // Measured after font, anchor and position are set, so the dots follow the real text width: 5,
    // 15 and 25 units right of its end.
    const Rect box = screen.loadingLabel->getBoundingBox();
    for (size_t i = 0; i < screen.loadingDots.size(); ++i) {
        Sprite* dot = picture("loading_point.png");
        dot->setAnchorPoint(Vec2(0.5f, 0.5f));
        dot->setPosition(Vec2(box.getMaxX() + 5 + 10 * static_cast<float>(i), box.getMinY() + 5));
        screen.background->addChild(dot, 1);
        screen.loadingDots[i] = dot;
    }

    screen.versionLabel = Label::createWithTTF(versionText(clientVersion), fontPath(), kVersionFontSize, Size::ZERO,
                                               TextHAlignment::CENTER, TextVAlignment::CENTER);
    screen.versionLabel->setAnchorPoint(Vec2(0, 0));
    // A window 1136 wide puts the label at x 10, one 960 wide at 568 - 480 + 10 = 98.
    screen.versionLabel->setPosition(Vec2(568 - winSize.width / 2 + 10, 10));
    screen.background->addChild(screen.versionLabel);
    return screen;
}

// A count of 2 shows dots 0 and 1. On an object not yet built the pointers are null and nothing
// happens.
void LoadingScreen::showDots(int count) {
    for (size_t i = 0; i < loadingDots.size(); ++i) {
        if (loadingDots[i])
            loadingDots[i]->setVisible(static_cast<int>(i) < count);
    }
}
