/*
 * Splits a person text into a talk placement, which TalkDirectData parses, and two flags.
 */
#include "src/store/StoryPeople.h"

#include <vector>

#include "src/util/TaskText.h"
#include "src/util/Tools.h"

StoryPeople::StoryPeople() : MTalkDirectData(std::make_unique<TalkDirectData>()) {}

StoryPeople::~StoryPeople() = default;

void StoryPeople::setMTalkDirectData(std::unique_ptr<TalkDirectData> talk) {
    if (talk)
        MTalkDirectData = std::move(talk);
}

void StoryPeople::setData(const std::string& text) {
    const std::vector<std::string> parts = Tools::getDelimitedVec(text, ",");
    // The placement itself contains a comma, so it is joined again: "7,12:3@1005,1,0" gives
    // "7,12:3@1005", then "1" and "0".
    std::string placement = TaskText::pieceAt(parts, 0);
    if (parts.size() > 1)
        placement += "," + parts[1];
    auto talk = std::make_unique<TalkDirectData>();
    talk->setData(placement);
    setMTalkDirectData(std::move(talk));
    // With both flags missing, the pop-up is on and show-once off.
    setIsAutoPopup(TaskText::pieceAt(parts, 2) != "0");
    setShowOnce(TaskText::pieceAt(parts, 3) == "1");
}
