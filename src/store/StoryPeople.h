#pragma once
// A story character shown with a talk while its task runs. Written by the server as a scenery talk
// placement followed by ",autoPopup,showOnce" ("7,12:3@1005,1,0").

#include <memory>
#include <string>

#include "src/store/TalkDirectData.h"
#include "src/util/Field.h"

class StoryPeople {
public:
    // A new person carries an empty placement, so every person has one.
    StoryPeople();
    virtual ~StoryPeople();

    // Where the character stands and what it says (owned by the person; never null).
    virtual TalkDirectData* getMTalkDirectData() const { return MTalkDirectData.get(); }
    // Takes the placement; null keeps the current one.
    virtual void setMTalkDirectData(std::unique_ptr<TalkDirectData> talk);
    // The talk bubble opens by itself.
    GROVE_FIELD(bool, IsAutoPopup, false)
    GROVE_FIELD(bool, ShowOnce, true)

public:
    // Parses one person text: the first two ","-parts are the placement, the third "0" turns the auto
    // pop-up off, the fourth "1" sets show-once. Missing parts read as empty.
    void setData(const std::string& text);

private:
    std::unique_ptr<TalkDirectData> MTalkDirectData;
};
