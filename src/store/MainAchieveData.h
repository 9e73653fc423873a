#pragma once
// One achievement as the goals pop shows it: the table row's id, name and description, the player's level
// and progress from the server record, and the target and rewards of the next level computed from the
// record's formula.

#include <string>

#include "src/util/Field.h"

class MainAchieveData {
public:
    MainAchieveData() = default;
    virtual ~MainAchieveData() = default;

    GROVE_FIELD(int, id, 0)
    GROVE_FIELD(std::string, name, {})
    // The description shown.
    GROVE_FIELD(std::string, rule, {})
    GROVE_FIELD(int, leve, 0)
    GROVE_FIELD(int, progress, 0)
    // The target of the next level.
    GROVE_FIELD(int, total, 0)
    GROVE_FIELD(int, reward_coin, 0)
    GROVE_FIELD(int, reward_exp, 0)
    GROVE_FIELD(int, reward_stamina, 0)
    GROVE_FIELD(int, reward_kv, 0)
};
