#pragma once
// A reward record: coins, a second word (experience where a reward pop or an achievement fills it; the reward
// buffer neither reads nor adds it), stamina and premium currency.

struct RewardData {
    int money = 0;
    int exp = 0;
    int stamina = 0;
    int kValue = 0;
};
