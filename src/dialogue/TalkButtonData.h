#pragma once
// One choice of a dialogue line, parsed from its choice key by TalkDB::getTalkButtonData: the operation code
// before "@", the label, and one field per token letter after "~" (c money, g kValue, p stamina, t Time,
// w WorkHours, d LocalID, f BranchGradeId, y PartyPersonId, z CallTalkId, v PunishmentFansNum, m MainTaskId,
// b TalkBackNum, e EndTriggerId, F feedIds, s SentimentId, r RentMoney, n NextCallPhonePeoId). The three
// Cur... fields are the cursor's ids at the moment of parsing.
//
// Made by the cursor and owned by its caller; a dialogue view keeps it on the choice button that shows it
// (BaseButton talk data), where the owner's choice handler reads it.

#include <string>
#include <vector>

#include "src/util/Field.h"

class TalkButtonData {
public:
    virtual ~TalkButtonData() = default;

    // A positive amount is a price, a negative one a reward.
    GROVE_FIELD(int, money, 0)
    GROVE_FIELD(int, kValue, 0)
    GROVE_FIELD(int, stamina, 0)
    // -1: the key carries no code.
    GROVE_FIELD(int, operation, -1)
    // The label shown on the button.
    GROVE_FIELD(std::string, content, {})
    GROVE_FIELD(int, Time, 0)
    GROVE_FIELD(int, WorkHours, 0)
    // The next main task.
    GROVE_FIELD(int, MainTaskId, 0)
    // A location id.
    GROVE_FIELD(int, LocalID, 0)
    // A branch-job grade.
    GROVE_FIELD(int, BranchGradeId, 0)
    GROVE_FIELD(std::vector<int>, feedIds, {})
    // A person for a party.
    GROVE_FIELD(int, PartyPersonId, 0)
    GROVE_FIELD(int, CurTaskId, 0)
    // Fans taken as a punishment.
    GROVE_FIELD(int, PunishmentFansNum, 0)
    // Lines to go back instead of entering the choice.
    GROVE_FIELD(int, TalkBackNum, 0)
    // The talk of a phone call.
    GROVE_FIELD(int, CallTalkId, 0)
    // A trigger task.
    GROVE_FIELD(int, EndTriggerId, 0)
    GROVE_FIELD(int, CurPeopleId, 0)
    // The mood the lead figure shows.
    GROVE_FIELD(int, SentimentId, 0)
    GROVE_FIELD(int, RentMoney, 0)
    GROVE_FIELD(int, CurCallPhonePeoId, 0)
    // The person who calls next.
    GROVE_FIELD(int, NextCallPhonePeoId, 0)
};
