#include "src/scenery/People.h"

People* People::create() {
    return engine::createWithInit(new People);
}

void People::initPeople(int id, int talk, int bubbleSide, int bubbleType) {
    peopleId = id;
    curTalkId = talk;
    side = bubbleSide;
    type = bubbleType;
}

void People::setTalkID(int talkId, int taskId) {
    curTalkId = talkId;
    if (talkId > 0)
        curTaskId = taskId;
}
