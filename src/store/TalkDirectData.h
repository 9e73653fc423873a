#pragma once
// One talk placement: which story character says which talk, and where. Written by the server as
// "location,person:slot@talk" for a talk on a scenery and "person:slot@talk" for a phone talk; "null" in
// place of "person:..." marks no talk (-1s), "null" in place of "slot@talk" leaves slot and talk 0.

#include <string>

#include "src/util/Field.h"

class TalkDirectData {
public:
    TalkDirectData() = default;
    virtual ~TalkDirectData() = default;
    TalkDirectData(const TalkDirectData&) = default;
    TalkDirectData& operator=(const TalkDirectData&) = default;

    // The location of the talk (0 for a phone talk).
    GROVE_FIELD(int, locationId, 0)
    // The story character; -1 for no talk.
    GROVE_FIELD(int, personId, 0)
    // On a scenery the person slot the character stands at; for a phone talk 1 marks a repeating call.
    GROVE_FIELD(int, PersonLocation, 0)
    // The dialogue script to play.
    GROVE_FIELD(int, talkId, 0)
    // A phone call rather than a talk on the scenery (no "," in the text, or a negative person).
    GROVE_FIELD(bool, isTel, false)

public:
    // Parses one placement text; a missing part reads 0, so any text gives a usable placement.
    void setData(const std::string& text);
};
