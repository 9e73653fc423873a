#include "src/scenery/RelationPerson.h"

RelationPerson* RelationPerson::create() {
    return engine::createWithInit(new RelationPerson);
}

void RelationPerson::initPeople(int personUid, int type, const std::string& outfit, _DialogueFront side) {
    uid = personUid;
    relationType = type;
    clothes = outfit;
    front = side;
    setName("relation person");
}
