#pragma once
// A figure on a person node of the scenery (people id 0 the player's own figure, other ids story characters
// or temporary persons). For now it keeps the ids it was given; the dressing, the talk bubble and its events
// come with the scenery world. Engine thread only.

#include "src/figure/UserSkeletonModel.h"

class People : public UserSkeletonModel {
public:
    // A new, undressed figure, autoreleased.
    static People* create();

    // Takes the person, the talk it offers, the side its bubble opens on and the bubble's kind.
    void initPeople(int peopleId, int talkId, int side, int type);

    int getPeopleId() const { return peopleId; }
    int getTalkID() const { return talkId; }
    int getBubbleSide() const { return side; }
    int getBubbleType() const { return type; }

protected:
    People() = default;

private:
    int peopleId = 0;
    int talkId = 0;
    int side = 0;
    int type = 0;
};
