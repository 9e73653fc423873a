#pragma once
// The player record: 33 fields, each a virtual get/set pair (getters const, texts and lists set by copy).
// Owned by `UserDB`; the role data of the server overwrites it (UserDB::setRoleData) and every
// state-changing request carries it up (UserDB::upLoadRoleData). Numbers are plain 32-bit integers.
//
//   identity   RoleId, name, Gender
//   amounts    money, kValue, stamina, max_stamina, exp, max_exp, level, star, heart, Fans
//   position   cur_location, cur_scene_id, cur_main_task_id, cur_child_task_id, nextMaintaskid
//   texts      clothes, des (packed progress), locRecord (per-location records), clothesOwned, furnitureOwned
//   server     stamina_time, systime, assets, socialStatus, medals, rank, CurPraiseValue, CurMockValue,
//              YYUid, CurTotalBuyDiamond
//
// Engine thread only.

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "src/util/Field.h"

class UserData : public engine::Ref {
public:
    // A new record with the defaults, autoreleased.
    static UserData* create() { return static_cast<UserData*>((new UserData)->autorelease()); }
    UserData() = default;
    ~UserData() override = default;

    GROVE_FIELD(int, RoleId, 0)
    GROVE_FIELD(std::string, name, {})
    // 0 a male role, any other value a female one.
    GROVE_FIELD(int, Gender, 0)
    GROVE_FIELD(int, money, 0)

public:
    // Premium currency. A negative value is logged and kept.
    virtual int getkValue() const { return _kValue; }
    virtual void setkValue(int value);

private:
    int _kValue = 0;

    GROVE_FIELD(int, stamina, 0)
    GROVE_FIELD(int, max_stamina, 0)
    GROVE_FIELD(int, exp, 0)
    GROVE_FIELD(int, max_exp, 0)
    GROVE_FIELD(int, level, 0)
    GROVE_FIELD(int, star, 0)
    GROVE_FIELD(int, heart, 0)
    GROVE_FIELD(int, cur_location, 13)
    // Left alone by the role data.
    GROVE_FIELD(int, cur_scene_id, 13)
    GROVE_FIELD(int, cur_main_task_id, 1)
    // -1: none.
    GROVE_FIELD(int, cur_child_task_id, -1)
    // The worn outfit: clothing ids joined by ",".
    GROVE_FIELD(std::string, clothes, {})
    // Seconds from which stamina regenerates (kept by the game clock).
    GROVE_FIELD(int, stamina_time, 0)
    // The server time of the last role data.
    GROVE_FIELD(int, systime, 0)
    // Written only by ManagerUserDataDes.
    GROVE_FIELD(std::string, des, {})
    // Written through GameStoryDB: entries of location id, "!", record and "^".
    GROVE_FIELD(std::string, locRecord, {})
    GROVE_FIELD(std::string, clothesOwned, {})
    GROVE_FIELD(std::string, furnitureOwned, {})
    GROVE_FIELD(int, nextMaintaskid, 0)
    GROVE_FIELD(int, assets, 0)
    GROVE_FIELD(int, socialStatus, 0)
    // Left empty: the store keeps the medal ids (UserDB::getMedals).
    GROVE_FIELD(std::vector<int>, medals, {})
    GROVE_FIELD(int, Fans, 0)
    GROVE_FIELD(int, rank, 0)
    GROVE_FIELD(int, CurPraiseValue, 0)
    GROVE_FIELD(int, CurMockValue, 0)
    // The user id in the voice/IM service.
    GROVE_FIELD(int, YYUid, 0)
    GROVE_FIELD(int, CurTotalBuyDiamond, 0)
};
