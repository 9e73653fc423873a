// The packed progress text of the player record (`ManagerUserDataDes`), as role data from the server
// brings it: every record reader over any text. Setting a record to the value it holds leaves every record
// as it was.

#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/store/UserDB.h"

namespace {

// The records read through their plain readers, in one list.
std::vector<std::string> plainRecords(ManagerUserDataDes& table) {
    return {table.getEngagementData(),    table.getAlreadyFitmentData(),   table.getAlreadyApartmentData(),
            table.getApartmentInfoData(), table.getMainTaskCountTime(),    table.getMainLimitTaskCountTime(),
            table.getTriggerTaskId(),     table.getTriggerTaskCountTime(), table.getCityUnlockIds(),
            table.getPrivateCarData(),    table.getLocationRecordData(),   table.getRelationPersonData(),
            table.getFeedUpData(),        table.getAchieveInfoData(),      table.getCompleteAsignTaskNumData()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::resetEngineState();
    UserDB::getInstance()->setDesValue(std::string(fuzz::text(data, size)));
    ManagerUserDataDes& table = *ManagerUserDataDes::getInstance();

    table.getBranchData();
    table.getCurSceneHasBranchTask(1);
    table.getCountTimeCallPhone();
    table.getNextMainTaskId();
    table.getCompleteMainAsignTaskNum();
    table.getCompleteAsignTaskNum(1);
    table.getTriggerTaskMainIdVec();
    for (int field = MainInfo_StartTalkIndex; field <= MainInfo_ChildItemTalkIndex; ++field)
        table.getMainInfoStatue(static_cast<_mainInfoType>(field));
    for (int field = TriggerInfo_StartTalk; field <= TriggerInfo_ChildTalk; ++field)
        table.getTriggerStatue(static_cast<TriggerInfoType>(field));
    const std::vector<std::string> before = plainRecords(table);

    table.alterUserDataDes(DesData_PrivateCar, table.getPrivateCarData());
    table.disassembleDes(UserDB::getInstance()->getDesValue());
    fuzz::check(plainRecords(table) == before, "setting a record to its own value changes no record");

    table.setCompleteAsignTask(7, 3);
    table.removeAsignTask(7);
    table.completeBranch();
    return 0;
}
