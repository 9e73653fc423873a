#pragma once
// A relation figure on the scenery, as far as the task scenery places a job partner so far: made with
// `create`, given the partner's uid, relation kind and outfit, its home scene, and seated on a "sit" place.
// The dressed figure and its talks come with the figures issue. Engine thread only.

#include <string>

#include "engine/scene/Node.h"
#include "src/dialogue/DialogueTypes.h"

class HomeScene;

class RelationPerson : public engine::Node {
public:
    static RelationPerson* create();
    void initPeople(int uid, int relationType, const std::string& clothes, _DialogueFront front);
    void setHomeScene(HomeScene* scene) { homeScene = scene; }
    void setisSit(bool sit) { isSit = sit; }
    bool getisSit() const { return isSit; }
    int getUid() const { return uid; }
    const std::string& getClothes() const { return clothes; }

protected:
    RelationPerson() = default;

private:
    HomeScene* homeScene = nullptr; // not owned
    int uid = 0;
    int relationType = 0;
    std::string clothes;
    _DialogueFront front = DialogueFront_Right;
    bool isSit = false;
};
