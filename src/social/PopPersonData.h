#pragma once
// The star card's record that the social panel's `InterflowPop::setPersonNode` takes: the figure's clothes,
// the fans grade, the 1-based place and the fans. A plain value, copied whole.

#include <string>

struct PopPersonData {
    std::string clothes; // clothes-id string of the figure
    std::string fansGrade;
    int rank = 0;
    int fans = 0;
};
