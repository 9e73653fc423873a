#pragma once
// The lookup of non-player persons by id: below 1000 the non-player characters of the login cache, from 1000
// on the temporary persons of the task engine. Engine thread only.

#include <string>

namespace engine {
struct SingletonAccess;
}

namespace protodata {
class PlayerDataPro;
}

class PeopleDB {
public:
    static PeopleDB* getInstance();

    // The person's record (not owned), or null.
    protodata::PlayerDataPro* getPlayDataPro(int id);
    // The record's name; empty (logged) when there is no record or no name.
    std::string getName(int id);

private:
    friend struct engine::SingletonAccess;
    PeopleDB() = default;
};
