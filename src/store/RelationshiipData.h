#pragma once
// The view of one relation person: its `relation_person` row, the server's relation record, its place in
// the local star ranking and its intimacy level. A value type, copied freely.

#include <string>

#include "src/util/Field.h"

#define RELATION_FIELD(Type, name, init) GROVE_PLAIN_FIELD(Type, name, init)

class RelationshiipData {
    RELATION_FIELD(int, PersonId, 0)
    RELATION_FIELD(std::string, Name, "")
    RELATION_FIELD(int, RelationType, 0)
    // A clothes-id string: the star's outfit when the person is a star, else the row's.
    RELATION_FIELD(std::string, Clothes, "")
    RELATION_FIELD(int, Sex, 0)
    RELATION_FIELD(int, Intimacy, 0)
    RELATION_FIELD(int, IntimacyLevel, 0)
    // The star's fans-level name; a tab and "E" for a person outside the ranking.
    RELATION_FIELD(std::string, FansLevel, "")
    RELATION_FIELD(int, FansLevelId, 0)
    RELATION_FIELD(std::string, Profession, "")
    RELATION_FIELD(int, PreRank, 0)
    RELATION_FIELD(std::string, RefusalTalk, "")
    RELATION_FIELD(int, Fans, 0)
};

#undef RELATION_FIELD
