#pragma once
// An armature: a node made from registered armature data (ArmatureDataManager), holding its bones
// and a movement player.
//
// Content size = the data's box; anchor (0.5, 0.5); so the bounding box is the box placed by the
// node's position, scale and rotation. The node's name starts as the armature's name. Bones are
// children in the data's order, each at its z; they draw their skins in drawing order like any
// node (screen captures and render textures included). The player advances in the node's
// per-frame update, so it waits while the armature is off the running scene or paused.
// Engine thread only.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Node.h"

namespace engine {

class ArmatureAnimation;
class Bone;
struct ArmatureData;

class Armature : public Node {
public:
    // Autoreleased; null + one log line when no registered armature has that name.
    static Armature* create(const std::string& name);
    bool init(const std::string& name);
    ~Armature() override;

    // The bone of that name, or null.
    Bone* getBone(const std::string& name) const;
    // In the data's order.
    std::vector<Bone*> getBones() const;
    ArmatureAnimation* getAnimation() const { return animation_.get(); }
    // The data it was made from (kept while the armature lives).
    const ArmatureData* getArmatureData() const { return data_.get(); }
    // The name it was created with.
    const std::string& getArmatureName() const;

    void onEnter() override;
    void update(float dt) override;
    std::string describe() const override;

protected:
    Armature() = default;

private:
    using Node::init;

    std::shared_ptr<const ArmatureData> data_;
    std::vector<RefPtr<Bone>> bones_; // also children
    RefPtr<ArmatureAnimation> animation_;
};

} // namespace engine
