#pragma once
// The phone book, as far as the bottom bar opens it: made with `create` for a friend type, given the home
// scene and added to it. Its lists, pages and calls come with the phone book. Engine thread only.

#include "engine/scene/Layer.h"

class HomeScene;

class PhonePop : public engine::Layer {
public:
    static PhonePop* create(int friendType);
    using engine::Layer::init;
    virtual bool init(int friendType);
    void setHomeScene(HomeScene* scene) { homeScene = scene; }

    int getFriendType() const { return friendType; }
    HomeScene* getHomeScene() const { return homeScene; }

protected:
    PhonePop() = default;

private:
    int friendType = 0;
    HomeScene* homeScene = nullptr; // not owned
};
