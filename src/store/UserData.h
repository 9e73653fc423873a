#pragma once
// The player record. Only the fields the scenes and the router read so far; the rest come with the player store.

#include <string>
#include <utility>

class UserData {
public:
    virtual ~UserData() = default;

    virtual int getRoleId() const { return _roleId; }
    virtual void setRoleId(int value) { _roleId = value; }
    virtual std::string getname() const { return _name; }
    virtual void setname(std::string value) { _name = std::move(value); }
    virtual int getGender() const { return _gender; }
    virtual void setGender(int value) { _gender = value; }
    virtual int getlevel() const { return _level; }
    virtual void setlevel(int value) { _level = value; }
    virtual int getstamina_time() const { return _staminaTime; }
    virtual void setstamina_time(int value) { _staminaTime = value; }
    virtual int getcurLocation() const { return _curLocation; }
    virtual void setcurLocation(int value) { _curLocation = value; }
    virtual int getmainTaskId() const { return _mainTaskId; }
    virtual void setmainTaskId(int value) { _mainTaskId = value; }
    virtual std::string getdes() const { return _des; }
    virtual void setdes(std::string value) { _des = std::move(value); }

private:
    int _roleId = 0;
    std::string _name;
    int _gender = 0;
    int _level = 0;
    int _staminaTime = 0;
    int _curLocation = 0;
    int _mainTaskId = 0;
    std::string _des;
};
