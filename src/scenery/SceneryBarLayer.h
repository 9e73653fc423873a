#pragma once
// The bar scenery: the task scenery of the places where the player meets people and goes on dates. After
// the scenery is built it seats, by the date job of the location:
//   - no date here: the visitor of the day on seat 11 or 12 with the visitor talk, and the couple-work heart
//     on the call node while the player has no date anywhere;
//   - a date agreed: the partner on seat 14 with the dating talk;
//   - a date running: the player on seat 13, the silent partner on seat 14, the date's markers and its
//     heart bar ("pointDate" 1);
//   - a date whose point task has ended: the date job goes, "pointDate" 0, the visitor comes back.
// Taps on the running date's markers drop experience and hearts (its own node click; the task layer's is
// not run).
//
//   Set-up   create, init, setScenery, initRelationPerson, createMeetingPerson
//   Taps     nodeClick
//
// Seats are the person nodes 0, 11 to 14 of the bar's scenery file; a missing seat places nothing, a partner
// without a record is not placed, a visitor without a uid above 0 is not placed. Figures belong to their
// seats. Engine thread only.

#include <string>
#include <vector>

#include "src/scenery/PlayType.h"
#include "src/scenery/SceneryTaskLayer.h"

namespace protodata {
class PlayerDataPro;
class VisitorPeople;
} // namespace protodata

class RelationPerson;
enum DatePersonType : int;

class SceneryBarLayer : public SceneryTaskLayer {
public:
    static constexpr int kMeetingSeatA = 11;
    static constexpr int kMeetingSeatB = 12;
    static constexpr int kPlayerSeat = 13;
    static constexpr int kPartnerSeat = 14;
    static constexpr int kEmptiedSeat = 0;
    // The title of the date's bar without a date entry in the task menu.
    static constexpr int kDateTitleText = 110;

    static SceneryBarLayer* create();
    ~SceneryBarLayer() override;
    // The scrolling layer's initialisation only.
    bool init() override;
    // The task scenery's set-up, then the seats.
    void setScenery(int sceneryId, std::vector<std::string> ownedFurniture, std::vector<int> garbage) override;
    // The scrolling layer's click, then a running date's marker taps.
    void nodeClick(engine::Ref* sender) override;
    // Seats the visitor, the partner or the running date after the location's date job.
    void initRelationPerson();
    // The visitor of the day on seat 11 or 12 (chosen at random), and the heart without any date.
    void createMeetingPerson();

    int getBarLocationId() const { return barLocationId; }
    // The visitor record read for the meeting person (the player store's), or null.
    protodata::VisitorPeople* getVisitor() const { return visitor; }

protected:
    SceneryBarLayer() = default;

private:
    // A relation person of `kind` with `talkId` dressed from `record` on `seat`; null without the seat.
    RelationPerson* seatPerson(int seat, const protodata::PlayerDataPro& record, M_PlayType playType,
                               DatePersonType kind, int talkId, bool emptyFirst);
    // The partner of the date job of `uid` at seat 14 (kind 1 with the dating talk, or 2 without a bubble).
    void seatPartner(int uid, DatePersonType kind, int talkId);
    void showRunningDate(int uid);

    int barLocationId = 0;
    protodata::VisitorPeople* visitor = nullptr; // the player store's
};
