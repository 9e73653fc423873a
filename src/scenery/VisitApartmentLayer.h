#pragma once
// The scenery of another player's apartment while the player visits it: the scrolling scenery built from
// the visited player's furniture and garbage, hearing the server's replies. The visited player's figure,
// the praise and mock counters, the travel lists and the cleaning come with the visit issue.
// Engine thread only.

#include "src/net/HandlerGame.h"
#include "src/scenery/SceneryMoveLayer.h"

class VisitApartmentLayer : public SceneryMoveLayer, public HandlerGame::Listener {
public:
    static VisitApartmentLayer* create();
    // Leaves the reply listeners.
    ~VisitApartmentLayer() override;

protected:
    // Joins the reply listeners.
    VisitApartmentLayer();
};
