/*
 * Builds a node from registered armature data and passes frame time to its movement player. init
 * finds the data by name, adds one child node per bone with its position already summed along the
 * parent chain, then creates the player on the same shared data. From then on update only hands dt
 * over, so movement progress lives in the player.
 */
#include "engine/armature/Armature.h"

#include <map>

#include "engine/armature/ArmatureAnimation.h"
#include "engine/armature/ArmatureData.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/armature/Bone.h"
#include "engine/base/Log.h"
#include "engine/core/Ref.h"

namespace engine {
namespace {
constexpr const char* kTag = "armature";
} // namespace

Armature* Armature::create(const std::string& name) {
    return makeObject(new Armature(), [&](Armature& a) { return a.init(name); });
}

Armature::~Armature() = default;

bool Armature::init(const std::string& name) {
    data_ = ArmatureDataManager::getInstance()->getArmatureData(name);
    if (!data_) {
        ENGINE_LOGE(kTag, "no armature named %s is registered", name.c_str());
        return false;
    }
    if (!Node::init())
        return false;
    setName(name);
    setContentSize(data_->box);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // Bones sit in the content box; a child bone's position adds to its parent's.
    std::map<std::string, Bone*> byName;
    std::map<std::string, Vec2> placed;
    for (const BoneData& boneData : data_->bones) {
        // Relies on a parent standing before its children in the data; a later one would come back
        // null here. The file parser keeps that order by turning such bones into roots.
        Bone* parent = boneData.parent.empty() ? nullptr : byName[boneData.parent];
        Bone* bone = Bone::create(boneData, parent);
        if (!bone)
            return false;
        // Bones are added to the armature itself, not to each other, so the parent's offset is
        // summed here: a parent at (10, 20) and a child at (5, 0) give (15, 20).
        const Vec2 at = (parent ? placed[boneData.parent] : Vec2::ZERO) + boneData.position;
        placed[boneData.name] = at;
        bone->setPosition(at);
        addChild(bone, boneData.z);
        byName[boneData.name] = bone;
        bones_.push_back(bone);
    }
    // The player keeps only a plain pointer back to this node, so the two do not hold each other
    // alive.
    animation_ = ArmatureAnimation::create(this, data_);
    scheduleUpdate();
    return true;
}

Bone* Armature::getBone(const std::string& name) const {
    for (const RefPtr<Bone>& bone : bones_)
        if (bone->getName() == name)
            return bone.get();
    return nullptr;
}

std::vector<Bone*> Armature::getBones() const {
    std::vector<Bone*> list;
    list.reserve(bones_.size());
    for (const RefPtr<Bone>& bone : bones_)
        list.push_back(bone.get());
    return list;
}

const std::string& Armature::getArmatureName() const {
    return data_->name;
}

void Armature::onEnter() {
    Node::onEnter();
    // A removal with clean-up drops the update; a re-added armature plays on.
    scheduleUpdate();
}

void Armature::update(float dt) {
    if (animation_)
        animation_->update(dt);
}

std::string Armature::describe() const {
    std::string line = Node::describe() + " armature=" + data_->name;
    if (animation_ && !animation_->getCurrentMovementID().empty())
        line += " movement=" + animation_->getCurrentMovementID();
    return line;
}

} // namespace engine
