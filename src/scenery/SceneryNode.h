#pragma once
// A node of a scenery: the picture, button, marker or person node built from the scenery file. For now an
// empty node that figures stand on and that the home scene zooms onto during a talk; its content, clicks and
// markers come with the scenery builder. Engine thread only.

#include "engine/scene/Node.h"

class SceneryNode : public engine::Node {
public:
    // A new node with no content, autoreleased.
    static SceneryNode* create();

protected:
    SceneryNode() = default;
};
