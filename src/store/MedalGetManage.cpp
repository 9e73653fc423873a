#include "src/store/MedalGetManage.h"

#include <algorithm>
#include <vector>

#include "engine/base/ResetRegistry.h"
#include "engine/core/Ref.h"
#include "src/app/GameManager.h"
#include "src/store/MedalDB.h"
#include "src/store/UserDB.h"

namespace {

// Keeps the awarder alive for the run (a reference-counted engine object inside a process singleton).
struct MedalGetManageHolder {
    engine::RefPtr<MedalGetManage> manage{MedalGetManage::create()};
};

// Entry kind and show kind of a medal announcement on the progress strip.
constexpr ProType kMedalProType = 20;
constexpr ShowType kMedalShowType = 2;

} // namespace

MedalGetManage* MedalGetManage::getInstance() {
    return engine::processSingleton<MedalGetManageHolder>()->manage.get();
}

MedalGetManage* MedalGetManage::create() {
    return engine::createWithInit(new MedalGetManage);
}

void MedalGetManage::getMedal(_MedalType kind, int value) {
    UserDB* user = UserDB::getInstance();
    const std::vector<int>& held = *user->getMedals();
    for (const MedalData& medal : MedalDB::getInstance()->getMedalDataAll()) {
        if (medal.medal_type != kind || medal.medal_id != value)
            continue;
        if (std::find(held.begin(), held.end(), medal.id) != held.end())
            continue;
        user->addMedals(medal.id);
        GameManager::getInstance()->pushProData("MedalTile", "MedalContent", 100, kMedalProType, kMedalShowType, 0,
                                                nullptr, medal.id);
        return;
    }
}
