#pragma once
// One option of the profile lists: a birth year, a horoscope, a country, a province or a city.

#include <string>

struct IdentityData {
    int id = 0;
    std::string name;
    // The country of a province, the province of a city; 0 for the other lists.
    int parentId = 0;
};
