#include "src/scenery/People.h"

People* People::create() {
    return engine::createWithInit(new People);
}

void People::initPeople(int id, int talk, int bubbleSide, int bubbleType) {
    peopleId = id;
    talkId = talk;
    side = bubbleSide;
    type = bubbleType;
}
