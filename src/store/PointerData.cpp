/*
 * Parses a point text in two passes, first at ";" into location, marker and reward, then the
 * marker at ":" and the reward at "#".
 */
#include "src/store/PointerData.h"

#include <vector>

#include "src/util/TaskText.h"
#include "src/util/Tools.h"

void PointerData::setData(const std::string& text) {
    const std::vector<std::string> pieces = Tools::getDelimitedVec(text, ";");
    setsceneId(TaskText::numberAt(pieces, 0));

    const std::vector<std::string> marker = Tools::getDelimitedVec(TaskText::pieceAt(pieces, 1), ":");
    // The number of parts decides what each one means, with the stamina last: "7" sets stamina 7,
    // while "3:7" sets position 3 and stamina 7.
    switch (marker.size()) {
    case 1:
        setneedStamina(TaskText::number(marker[0]));
        break;
    case 2:
        setM_Possiton(TaskText::number(marker[0]));
        setneedStamina(TaskText::number(marker[1]));
        break;
    case 3:
        setM_Possiton(TaskText::number(marker[0]));
        settitle(marker[1]);
        setneedStamina(TaskText::number(marker[2]));
        break;
    default: // no marker part, or one the server does not write: nothing set
        break;
    }

    const std::vector<std::string> reward = Tools::getDelimitedVec(TaskText::pieceAt(pieces, 2), "#");
    // Rewards fill from the left, so "100#20" sets money 100 and exp 20 and leaves the stamina
    // field untouched.
    if (!reward.empty())
        setrewardMoney(TaskText::number(reward[0]));
    if (reward.size() > 1)
        setrewardExp(TaskText::number(reward[1]));
    if (reward.size() > 2)
        setrewardStamina(TaskText::number(reward[2]));
}
