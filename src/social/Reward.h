#pragma once
// One gift named by a mail's reward string: money, premium currency and stamina as amounts (item id 0), a
// clothing or a furniture item by id (count 1).

enum RewardKind : int {
    RewardKind_Money = 0,
    RewardKind_KValue = 1,
    RewardKind_Stamina = 2,
    RewardKind_Clothes = 3,
    RewardKind_Furniture = 4,
};

struct Reward {
    RewardKind kind = RewardKind_Money;
    int itemId = 0;
    int count = 0;

    bool operator==(const Reward& other) const {
        return kind == other.kind && itemId == other.itemId && count == other.count;
    }
};
