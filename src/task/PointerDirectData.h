#pragma once
// The multi-point record of a child task, as far as the reward pop reads it: its point kind and location.

// The point kind of a multi-point child task; 1 to 6 are in use.
enum MainManyPointType {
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
    virtual ~PointerDirectData() = default;

    virtual MainManyPointType getMainPointType() const { return mainPointType; }
    virtual void setMainPointType(MainManyPointType value) { mainPointType = value; }
    virtual int getlocationId() const { return locationId; }
    virtual void setlocationId(int value) { locationId = value; }

private:
    MainManyPointType mainPointType = MainManyPoint_None;
    int locationId = 0;
};
