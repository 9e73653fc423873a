#pragma once
// The lookup of non-player persons by id: below 1000 the non-player characters of the login cache, from 1000
// on the temporary persons of the task engine. A person without a record reads as the fallbacks below, with
// the log line "PeopleDB----no find playData". Engine thread only.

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
    // The record's outfit (a clothes-id string or an armature name); without a record or outfit the story
    // characters' default outfit.
    std::string getDecoration(int id);
    // The record's sex (0 man, 1 lady); 1 without a record.
    int getPeopleGender(int id);
    // The fans grade of the record's fans ("F" ... "SSS"); "e" without a record.
    std::string getPeopleLevel(int id);

    // The outfit of a story character without a record.
    static constexpr const char* kDefaultDecoration = "2016,2017,2018,2019,2020,2021,2022,2023,2191";

private:
    friend struct engine::SingletonAccess;
    PeopleDB() = default;
};
