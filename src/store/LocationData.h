/*
 * Carries the column values of one location from the table query to its caller as a
 * reference-counted object, with setters that store what they get unchecked.
 */
#pragma once
// One row of the content table "location", as LocationDB::getMoreLocation hands it out.

#include <string>
#include <utility>

#include "engine/core/Ref.h"

class LocationData : public engine::Ref {
public:
    // A new record of zeros and empty texts, autoreleased.
    static LocationData* create() { return static_cast<LocationData*>((new LocationData)->autorelease()); }
    ~LocationData() override = default;

    virtual int getId() const { return _id; }
    virtual void setId(int value) { _id = value; }
    virtual std::string getName() const { return _name; }
    virtual void setName(std::string value) { _name = std::move(value); }
    virtual int getPrice() const { return _price; }
    virtual void setPrice(int value) { _price = value; }
    // Column "unlock_lv".
    virtual int getUnLockLevel() const { return _unLockLevel; }
    virtual void setUnLockLevel(int value) { _unLockLevel = value; }
    virtual int getScenery_type() const { return _sceneryType; }
    virtual void setScenery_type(int value) { _sceneryType = value; }
    // getMoreLocation does not fill this, so it stays 0 there; LocationDB::getSceneryId reads the
    // stored value.
    virtual int getScenery_id() const { return _sceneryId; }
    virtual void setScenery_id(int value) { _sceneryId = value; }
    // This is the text of the content table's "record" column. The record methods of LocationDB
    // work on the text held by GameStoryDB instead, so setting this one does not change a
    // location's point tasks.
    virtual std::string getRecord() const { return _record; }
    virtual void setRecord(std::string value) { _record = std::move(value); }

private:
    // Private, so outside code gets its instances from create() and they start out on the heap and
    // autoreleased.
    LocationData() = default;

    int _id = 0;
    std::string _name;
    int _price = 0;
    int _unLockLevel = 0;
    int _sceneryType = 0;
    int _sceneryId = 0;
    std::string _record;
};
