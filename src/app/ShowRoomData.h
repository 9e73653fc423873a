#pragma once
// One reward show of the game-state holder's reward-show queue.

#include <string>

struct ShowRoomData {
    std::string title;
    std::string content;
    // The granted reward as a ","-joined list, read by the reward show.
    std::string reward;
};
