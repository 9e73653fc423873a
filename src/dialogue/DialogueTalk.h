#pragma once
// The talk bubble over a character standing in the scenery: a `DialoguePop` with a tail that points toward
// the speaker. On side 1 the bubble opens to the left and the tail stays 3 points inside its right edge while
// it grows; on any other side the content moves right by 1.5 bubble widths and the tail, turned over, stays
// at the bubble's left edge. Lines and choices are the base's. Engine thread only.

#include "src/dialogue/DialoguePop.h"

namespace engine {
class Sprite;
}

class DialogueTalk : public DialoguePop {
public:
    // Autoreleased; null when `init` fails.
    static DialogueTalk* create();
    ~DialogueTalk() override;
    bool init() override;
    // The base's resize, then the tail follows the right edge (side 1).
    void update(float dt) override;

    // Hands the callback to the base, sets the side and the auto-open flag, builds the bubble and starts the
    // per-frame update.
    void initData(Callback callback, _DialogueFront front, bool autoOpen);
    // The base's bubble on `M_DialogueFront`, and the tail.
    void initView();

    virtual _DialogueFront getM_DialogueFront() const { return M_DialogueFront; }
    virtual void setM_DialogueFront(_DialogueFront front) { M_DialogueFront = front; }

    // The tail (a child of the bubble), or null before `initView`.
    engine::Sprite* getCornerMark() const { return cornerMark; }

protected:
    DialogueTalk() = default;

private:
    engine::Sprite* cornerMark = nullptr;
    _DialogueFront M_DialogueFront = DialogueFront_Left;
};
