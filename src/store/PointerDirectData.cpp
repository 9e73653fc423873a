/*
 * Splits the text once at ";" and stores the numbers by position, so the indexes must follow the
 * server's order.
 */
#include "src/store/PointerDirectData.h"

#include <vector>

#include "src/util/TaskText.h"
#include "src/util/Tools.h"

void PointerDirectData::setData(const std::string& text) {
    const std::vector<std::string> n = Tools::getDelimitedVec(text, ";");
    // The enum's fixed int type keeps this cast defined for numbers without an enumerator.
    setMainPointType(static_cast<MainManyPointType>(TaskText::numberAt(n, 0)));
    setlocationId(TaskText::numberAt(n, 1));
    setclothesNum(TaskText::numberAt(n, 2));
    settime(TaskText::numberAt(n, 3));
    setstarTotalNum(TaskText::numberAt(n, 4));
    setupFansFeedId(TaskText::numberAt(n, 5));
    setloseFansFeedId(TaskText::numberAt(n, 6));
    setPeopleId(TaskText::numberAt(n, 7));
}
