#pragma once
// The branch task on offer, read from record "BR" of the progress text (hours, location, completion flag,
// fans rule, talk variant, person and name, joined by "/"). Made by ManagerUserDataDes::getBranchData.

#include <string>

struct BranchData {
    // Where the task takes place.
    int locationId = 0;
    // Its length in hours from the game time of record "BT".
    int hours = 0;
    // The completion field is exactly "1".
    bool isComplete = false;
    // Index of the login data's punishment rule the dress is judged by; -1 for none.
    int fansRuleId = 0;
    // The talk variant picked when the task was offered.
    int talkIndex = 0;
    // The person met at a location of scenery type 3 or 7; 0 elsewhere.
    int personId = 0;
    // The name shown for the task.
    std::string name;
};
