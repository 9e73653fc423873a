#pragma once
// A figure on a person node of the scenery (people id 0 the player's own figure, other ids story characters
// or temporary persons). For now it keeps what it is given: its ids, the talk it offers with the task it
// belongs to, its bubble's side and kind and the two bubble flags; the dressing, the talk bubble and its
// events come with the scenery world. Engine thread only.

#include "src/figure/UserSkeletonModel.h"

class People : public UserSkeletonModel {
public:
    // A new, undressed figure, autoreleased.
    static People* create();

    // Takes the person, the talk it offers, the side its bubble opens on and the bubble's kind.
    void initPeople(int peopleId, int talkId, int side, int type);
    // Gives the figure a talk, and above 0 the task it belongs to (0: no talk; its bubble goes).
    void setTalkID(int talkId, int taskId);

    virtual int getPeopleID() const { return peopleId; }
    virtual void setPeopleID(int id) { peopleId = id; }
    // The talk the figure offers; 0 when none.
    virtual int getCurTalkID() const { return curTalkId; }
    virtual void setCurTalkID(int id) { curTalkId = id; }
    // The bubble goes away when its talk is chosen.
    virtual bool getTalkPopRemove() const { return talkPopRemove; }
    virtual void setTalkPopRemove(bool remove) { talkPopRemove = remove; }
    virtual int getCurTaskId() const { return curTaskId; }
    virtual void setCurTaskId(int id) { curTaskId = id; }
    // The bubble opens by itself.
    virtual bool getIsAutoPop() const { return isAutoPop; }
    virtual void setIsAutoPop(bool autoPop) { isAutoPop = autoPop; }
    int getBubbleSide() const { return side; }
    int getBubbleType() const { return type; }

protected:
    People() = default;

private:
    int peopleId = 0;
    int curTalkId = 0;
    bool talkPopRemove = false;
    int curTaskId = 0;
    bool isAutoPop = false;
    int side = 0;
    int type = 0;
};
