#pragma once
// A reward of the scenery: coins, experience, stamina and premium currency.

struct RewardData {
    int money = 0;
    int exp = 0;
    int stamina = 0;
    int kValue = 0;
};
