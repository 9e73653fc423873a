#pragma once
// A bone of an armature: a node placed by the armature data, showing one of its displays.
//
// Bones are direct children of their armature (so their local z orders them across the whole
// armature); the parent bone is kept for lookups. The node's name is the bone's name.
// Displays are skins in numbered slots; the bone shows the one at the current display index
// (0 at creation: the default skin from the data, or nothing). Putting a skin into the slot
// being shown shows it at once.
// Engine thread only.

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Node.h"

namespace engine {

class Armature;
class Skin;
struct BoneData;

class Bone : public Node {
public:
    // Autoreleased; made by the armature from its data.
    static Bone* create(const BoneData& data, Bone* parentBone);

    Bone* getParentBone() const { return parentBone_; }

    // --- displays -----------------------------------------------------------------------------
    // Puts `skin` (retained) into slot `index`; an index past the last slot appends. A null skin
    // or a negative index is logged and ignored.
    void addDisplay(Skin* skin, int index);
    // Shows slot `index` (-1 shows nothing). An index without a slot is logged and ignored.
    // `force` is accepted for callers; the slot is always shown again.
    void changeDisplayWithIndex(int index, bool force = false);
    int getDisplayIndex() const { return displayIndex_; }
    int getDisplayCount() const { return static_cast<int>(displays_.size()); }
    // The skin shown now, or null.
    Skin* getDisplayRenderNode() const { return shown_; }
    // The skin in slot `index`, or null.
    Skin* getDisplay(int index) const;
    // The sprite-frame name of the skin shown now; empty when none is shown.
    std::string getDisplayFrameName() const;

    std::string describe() const override;

protected:
    Bone() = default;

private:
    void showCurrent();

    Bone* parentBone_ = nullptr; // a sibling in the armature; not owned
    std::vector<RefPtr<Skin>> displays_;
    int displayIndex_ = 0;
    Skin* shown_ = nullptr; // a child while shown
};

} // namespace engine
