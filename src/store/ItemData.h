#pragma once
// One child task of a task record: its kind, its line in the task bar and what its data text says. The data
// text is the body, optionally followed by ";" and a count-down in seconds; the body is read by kind:
//
//   1, 8    talk placements joined by ";" (8: placed as a phone call)
//   2       a single point task (PointerData), always present once parsed
//   3       a multi-point task (PointerDirectData), always present once parsed
//   4       a clothing id        5, 9  a location id        6  a fans grade text
//   10-13   the count of point tasks needed                 7  and other kinds: not read
//
// The child owns its talks and point records; the getters hand out pointers that live as long as the child.

#include <memory>
#include <string>
#include <vector>

#include "src/store/PointerData.h"
#include "src/store/PointerDirectData.h"
#include "src/store/TalkDirectData.h"
#include "src/util/Field.h"

// The kinds of a child task, as the server sends them; a kind outside 1 to 13 is stored and does nothing.
enum _MainTaskType : int {
    MainTaskType_None = 0,
    MainTaskType_Talk = 1,            // talk with story characters
    MainTaskType_SinglePoint = 2,     // a marker on a scenery
    MainTaskType_ManyPoint = 3,       // a timed set of points at a place
    MainTaskType_Clothes = 4,         // put on a clothing item
    MainTaskType_GoTo = 5,            // go to a location
    MainTaskType_FansLevel = 6,       // reach a fans grade
    MainTaskType_TimeStamp = 7,       // start of a time-limited main task
    MainTaskType_Phone = 8,           // a phone talk
    MainTaskType_ActAt = 9,           // act at a location
    MainTaskType_CountScenery37 = 10, // counted point tasks of type 2 at a scenery of type 3 or 7
    MainTaskType_CountAnywhere = 11,  // counted point tasks of type 2 anywhere
    MainTaskType_CountScenery2 = 12,  // counted point tasks of type 2 at a scenery of type 2
    MainTaskType_CountType3 = 13,     // counted point tasks of type 3
};

class ItemData {
public:
    ItemData();
    virtual ~ItemData();

    GROVE_FIELD(int, taskId, 0)
    GROVE_FIELD(_MainTaskType, taskType, MainTaskType_None)
    // The line of the child in the task bar and menus.
    GROVE_FIELD(std::string, des, {})
    // The clothing to put on (kind 4).
    GROVE_FIELD(int, clothesId, -1)
    // The location to go to (kinds 5 and 9).
    GROVE_FIELD(int, locationId, 0)
    // The fans grade to reach (kind 6).
    GROVE_FIELD(std::string, level, {})
    // The count-down in seconds; 0 for none.
    GROVE_FIELD(int, countTime, 0)

public:
    // The talks of kinds 1 and 8, in order (owned by the child).
    virtual std::vector<TalkDirectData*> getspeakDataVec() const;
    virtual void setspeakDataVec(std::vector<std::unique_ptr<TalkDirectData>> talks);
    // The single point task of kind 2 (owned by the child), or null.
    virtual PointerData* getsinglePointerData() const { return singlePointerData.get(); }
    virtual void setsinglePointerData(std::unique_ptr<PointerData> data) { singlePointerData = std::move(data); }
    // A phone talk slot; nothing fills it.
    virtual TalkDirectData* gettelData() const { return telData.get(); }
    virtual void settelData(std::unique_ptr<TalkDirectData> data) { telData = std::move(data); }
    // The multi-point task of kind 3 (owned by the child), or null.
    virtual PointerDirectData* getpointerData() const { return pointerData.get(); }
    virtual void setpointerData(std::unique_ptr<PointerDirectData> data) { pointerData = std::move(data); }
    // The point tasks needed (kinds 10 to 13).
    GROVE_FIELD(int, CompleteTaskNum, 0)

public:
    // Parses the data text by `taskType`, which is set first. Kinds 2 and 3 always get their point record,
    // so a child of those kinds is never without one.
    void setData(const std::string& text);

private:
    std::vector<std::unique_ptr<TalkDirectData>> speakDataVec;
    std::unique_ptr<PointerData> singlePointerData;
    std::unique_ptr<TalkDirectData> telData;
    std::unique_ptr<PointerDirectData> pointerData;
};
