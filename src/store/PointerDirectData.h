#pragma once
// The multi-point task of a kind-3 child: a timed set of points at a place. Written by the server as eight
// numbers joined by ";": point kind, location, clothes count, duration, star count, the feed posts for a
// set ended with and without stars, and the character at the points (the duration comes before the star
// count in the text, after it in the record).

#include <string>

#include "src/util/Field.h"

// Where a multi-point set runs; 1 to 6 are in use, any other value is kept as it came.
enum MainManyPointType : int {
    MainManyPoint_None = 0,
    MainManyPoint_1 = 1,
    MainManyPoint_2 = 2,
    MainManyPoint_3 = 3,
    MainManyPoint_4 = 4,
    MainManyPoint_5 = 5,
    MainManyPoint_6 = 6,
};

class PointerDirectData {
public:
    PointerDirectData() = default;
    virtual ~PointerDirectData() = default;

    GROVE_FIELD(MainManyPointType, MainPointType, MainManyPoint_None)
    GROVE_FIELD(int, locationId, 0)
    GROVE_FIELD(int, clothesNum, 0)
    // Stars of the set, handed to the point-task manager.
    GROVE_FIELD(int, starTotalNum, 0)
    // Duration of the set in seconds.
    GROVE_FIELD(int, time, 0)
    GROVE_FIELD(int, upFansFeedId, 0)
    GROVE_FIELD(int, loseFansFeedId, 0)
    GROVE_FIELD(int, PeopleId, 0)

public:
    // Parses the eight numbers; missing ones read 0.
    void setData(const std::string& text);
};
