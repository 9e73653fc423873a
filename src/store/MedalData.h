#pragma once
// One medal definition of the table "medal": earned by reaching `medal_id` in the activity kind `medal_type`.

#include <string>

struct MedalData {
    int id = 0;
    // The kind of activity (`_MedalType`).
    int medal_type = 0;
    // The value within that kind that earns the medal.
    int medal_id = 0;
    int lv = 0;
    std::string name;
    std::string content;
};
