// The role data of the player that replies carry (`UserDB::setRoleData`), and the texts it brings read
// back through the stores. The record, uploaded again, carries what the server sent, with the experience and stamina
// gained on the client since kept over it (the server has not heard of them), so the level may only have risen.

#include <string>

#include "fuzz/FuzzSupport.h"
#include "proto/base.data.pb.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/store/UserDB.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    protodata::RoleData role;
    if (!role.ParsePartialFromArray(data, static_cast<int>(size)))
        return 0;
    fuzz::resetEngineState();
    UserDB* user = UserDB::getInstance();
    user->setRoleData(&role);

    user->checkHasOwndClothes(1001);
    user->getFurnitureHaveByLocation(role.cur_scene_id());
    user->addExp(1);
    user->addStamina(1, false);
    user->addClothesOwnd(1001);
    ManagerUserDataDes::getInstance()->getCityUnlockIds();
    ManagerUserDataDes::getInstance()->getBranchData();

    protodata::RoleData uploaded;
    user->setRoleData(&role); // again: the additions above changed the record
    user->upLoadRoleData(&uploaded);
    fuzz::check(uploaded.rolename() == role.rolename() && uploaded.money() == role.money() &&
                    uploaded.des() == role.des() && uploaded.clothes() == role.clothes() &&
                    uploaded.locrecord() == role.locrecord() && uploaded.clothesowned() == role.clothesowned() &&
                    uploaded.furnitureowned() == role.furnitureowned() && uploaded.level() >= role.level(),
                "uploaded role data carries what the role data set");
    return 0;
}
