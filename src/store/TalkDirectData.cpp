/*
 * Parses a placement from the outside in, at ",", then ":", then "@", collecting the values in
 * locals. The setters run last and cover every field, so nothing from an earlier text survives.
 */
#include "src/store/TalkDirectData.h"

#include <vector>

#include "src/util/TaskText.h"
#include "src/util/Tools.h"

void TalkDirectData::setData(const std::string& text) {
    bool tel = text.find(',') == std::string::npos;
    int location = 0;
    int person = 0;
    int slot = 0;
    int talk = 0;
    const std::vector<std::string> places = Tools::getDelimitedVec(text, ",");
    std::string rest;
    if (tel) {
        rest = TaskText::pieceAt(places, 0);
    } else {
        // "7,12:3@1005" gives location 7, person 12, slot 3 and talk 1005.
        location = TaskText::numberAt(places, 0);
        rest = TaskText::pieceAt(places, 1);
    }
    const std::vector<std::string> who = Tools::getDelimitedVec(rest, ":");
    if (TaskText::pieceAt(who, 0) == "null") {
        // The location and the phone flag keep what the comma decided.
        person = slot = talk = -1;
    } else {
        person = TaskText::numberAt(who, 0);
        // A negative person marks a phone talk even after a location was read.
        if (person < 0)
            tel = true;
        const std::vector<std::string> what = Tools::getDelimitedVec(TaskText::pieceAt(who, 1), "@");
        if (TaskText::pieceAt(what, 0) != "null") {
            slot = TaskText::numberAt(what, 0);
            talk = TaskText::numberAt(what, 1);
        }
    }
    setisTel(tel);
    setlocationId(location);
    setpersonId(person);
    setPersonLocation(slot);
    settalkId(talk);
}
