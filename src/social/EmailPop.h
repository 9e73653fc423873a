#pragma once
// The mail box, as far as the scenery's mail node opens it: a pop made with `create` and shown on the home
// scene that opened it. The mail lists, the requests and the buttons come with the mail issue.
// Engine thread only.

#include "src/ui/BasePop.h"

class HomeScene;

class EmailPop : public BasePop {
public:
    static EmailPop* create();
    bool init() override;
    void setHomeScene(HomeScene* scene) { homeScene = scene; }
    HomeScene* getHomeScene() const { return homeScene; }

protected:
    EmailPop() = default;

private:
    HomeScene* homeScene = nullptr; // not owned
};
