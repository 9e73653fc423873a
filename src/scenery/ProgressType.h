#pragma once
// What the count-down bar of a point set counts.

enum _ProgressType : int {
    ProgressType_Heart = 0, // hearts, for dates
    ProgressType_Star = 1,  // stars
};
