#pragma once
// The kind of a falling collectible, which says what collecting it credits.
enum _FallType : int {
    FallType_Money = 0,
    FallType_Exp = 1,
    FallType_Stamina = 2,
    FallType_KValue = 3,
    FallType_CoupleStar = 4, // intimacy with the couple-work partner
    FallType_Heart5 = 5,     // credits nothing
    FallType_Heart6 = 6,     // credits nothing
    FallType_Star = 7,
    FallType_Heart = 8,
};
