// The settings, then the log-out back to the login scene.

#include <vector>

#include "engine/scene/Node.h"
#include "player/RoadChapters.h"
#include "player/RoadMoves.h"
#include "src/app/GameManager.h"
#include "src/home/SettingScene.h"
#include "src/login/LoginScene.h"
#include "src/ui/BaseButton.h"

namespace player {

namespace {

std::vector<RoadStep> makeSteps() {
    std::vector<RoadStep> steps;
    steps.push_back(step("settings", "SettingScene", running<SettingScene>(),
                         {enter("the top bar's settings button", named("settings button"), GameManager::kSettings)}));
    steps.push_back(step("log-out", "LoginScene", running<LoginScene>(),
                         {tap("the settings' log-out button", [](GameRoad& road) -> engine::Node* {
                             SettingScene* settings = road.layerAs<SettingScene>();
                             return settings ? settings->getButton(SettingScene::Tag_Logout) : nullptr;
                         })}));
    return steps;
}

} // namespace

RoadChapter settingsChapter() {
    return RoadChapter{"settings", "The settings", {}, makeSteps, nullptr};
}

} // namespace player
