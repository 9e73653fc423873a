#pragma once
// The top bar, as far as the wardrobe, the recharge shop and the offer packs use it: made with `create`, its
// right-edge widgets shown or hidden with `hideRankingFans`, and the offers button's action
// (`callSalesShop`). The gauges, the player panel and the other buttons come with the home screen.
// Engine thread only.

#include "engine/scene/Node.h"

class HomeScene;

class TopBar : public engine::Node {
public:
    static TopBar* create();
    bool init() override;

    virtual HomeScene* gethomeScene() const { return homeScene; }
    virtual void sethomeScene(HomeScene* scene) { homeScene = scene; }

    // Shows (true) or hides (false) the ranking and fans widgets and the offers button.
    void hideRankingFans(bool visible) { rankingFansVisible = visible; }
    bool getRankingFansVisible() const { return rankingFansVisible; }
    // Opens the offer packs on the bar's scene, with the bar's home scene.
    void callSalesShop(engine::Ref* sender);

protected:
    TopBar() = default;

private:
    HomeScene* homeScene = nullptr; // not owned
    bool rankingFansVisible = true;
};
