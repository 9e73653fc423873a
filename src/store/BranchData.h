#pragma once
// The branch task on offer, read from record "BR" of the progress text.

#include <string>

struct BranchData {
    int locationId = 0;
    int hours = 0;
    bool isComplete = false;
    int fansRuleId = 0;
    int talkIndex = 0;
    int personId = 0;
    std::string name;
};
