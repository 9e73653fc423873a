#pragma once
// A dressed figure that only plays its idle animations: the pops that show other players (the player card,
// rankings, phone book, fashion week, social panel, offer packs) show them with it, dressing it again for
// each player. An outfit is a clothes-id list (it holds ","), empty or a single blank, or else the name of a
// ready-made armature (not mirrored); a text that cannot be an armature name dresses the bare figure.
// Engine thread only.

#include <string>

#include "src/figure/UserSkeletonModel.h"

class AutoPeople : public UserSkeletonModel {
public:
    // A new, undressed figure, autoreleased; null when `init` fails.
    static AutoPeople* create();
    ~AutoPeople() override;
    // The node without an armature, and the per-frame update.
    bool init() override;

    // Dresses the figure in `outfit` of `gender`, in place of what it showed.
    void initPeople(const std::string& outfit, Gender gender);

protected:
    AutoPeople() = default;
};
