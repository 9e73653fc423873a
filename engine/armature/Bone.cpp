/*
 * A bone retains its skins in displays_ but has at most one of them as a child, tracked by shown_.
 * Adding a skin to the current slot and changing the index both end in showCurrent, which brings
 * the child in line with displayIndex_.
 */
#include "engine/armature/Bone.h"

#include "engine/armature/ArmatureData.h"
#include "engine/armature/Skin.h"
#include "engine/base/Log.h"
#include "engine/core/Ref.h"

namespace engine {
namespace {
constexpr const char* kTag = "armature";
} // namespace

Bone* Bone::create(const BoneData& data, Bone* parentBone) {
    return makeObject(new Bone(), [&](Bone& b) {
        if (!b.init())
            return false;
        // The parent bone is only remembered here; create attaches the new bone to no node.
        b.setName(data.name);
        b.parentBone_ = parentBone;
        b.setLocalZOrder(data.z);
        if (!data.frame.empty()) {
            // Without a skin the bone is still created, with no display.
            if (Skin* skin = Skin::createWithSpriteFrameName(data.frame))
                b.addDisplay(skin, 0);
        }
        return true;
    });
}

void Bone::addDisplay(Skin* skin, int index) {
    if (!skin || index < 0) {
        ENGINE_LOGE(kTag, "bone %s: display %d with %s skin ignored", getName().c_str(), index, skin ? "a" : "a null");
        return;
    }
    // With one display, index 5 becomes 1. The adjusted index is the one compared below, so the
    // first skin of a new bone lands in slot 0 and is shown.
    if (index >= getDisplayCount()) {
        index = getDisplayCount();
        displays_.emplace_back(skin);
    } else {
        const RefPtr<Skin> previous = displays_[index]; // alive until it has left the tree
        displays_[index] = skin;
        if (index == displayIndex_)
            showCurrent();
        return;
    }
    if (index == displayIndex_)
        showCurrent();
}

void Bone::changeDisplayWithIndex(int index, bool /*force*/) {
    if (index < -1 || index >= getDisplayCount()) {
        ENGINE_LOGE(kTag, "bone %s has no display %d", getName().c_str(), index);
        return;
    }
    displayIndex_ = index;
    showCurrent();
}

Skin* Bone::getDisplay(int index) const {
    return index >= 0 && index < getDisplayCount() ? displays_[index].get() : nullptr;
}

std::string Bone::getDisplayFrameName() const {
    return shown_ ? shown_->getSpriteFrameName() : std::string();
}

void Bone::showCurrent() {
    Skin* next = getDisplay(displayIndex_);
    if (next == shown_)
        return;
    if (shown_)
        removeChild(shown_, true);
    // Cleared before the checks below, so a skin refused because it has a parent leaves shown_
    // null, and a later call tries again.
    shown_ = nullptr;
    if (!next)
        return;
    if (next->getParent()) {
        ENGINE_LOGE(kTag, "bone %s: its skin is shown elsewhere, nothing shown", getName().c_str());
        return;
    }
    addChild(next, 0);
    shown_ = next;
}

std::string Bone::describe() const {
    return Node::describe() + " display=" + std::to_string(displayIndex_);
}

} // namespace engine
