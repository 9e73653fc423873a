#pragma once
// The single point task of a kind-2 child: a marker on a scenery. Written by the server as three pieces
// joined by ";": the location, the marker part ("stamina", "position:stamina" or "position:title:stamina")
// and the reward part ("money", "money#exp" or "money#exp#stamina").

#include <string>

#include "src/util/Field.h"

class PointerData {
public:
    PointerData() = default;
    virtual ~PointerData() = default;

    // The location of the marker.
    GROVE_FIELD(int, sceneId, 0)
    // The marker's position on the scenery.
    GROVE_FIELD(int, M_Possiton, 0)
    // Stamina the tap spends.
    GROVE_FIELD(int, needStamina, 0)
    GROVE_FIELD(int, rewardMoney, 0)
    GROVE_FIELD(int, rewardExp, 0)
    GROVE_FIELD(int, rewardStamina, 0)
    GROVE_FIELD(std::string, title, {})

public:
    // Parses the point text; missing pieces leave their fields 0.
    void setData(const std::string& text);
};
