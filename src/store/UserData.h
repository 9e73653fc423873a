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
    virtual int getmoney() const { return _money; }
    virtual void setmoney(int value) { _money = value; }
    virtual int getkValue() const { return _kValue; }
    virtual void setkValue(int value) { _kValue = value; }
    virtual int getstamina() const { return _stamina; }
    virtual void setstamina(int value) { _stamina = value; }
    virtual int getmax_stamina() const { return _maxStamina; }
    virtual void setmax_stamina(int value) { _maxStamina = value; }
    virtual int getfans() const { return _fans; }
    virtual void setfans(int value) { _fans = value; }
    virtual int getexp() const { return _exp; }
    virtual void setexp(int value) { _exp = value; }
    virtual int getmax_exp() const { return _maxExp; }
    virtual void setmax_exp(int value) { _maxExp = value; }
    virtual int getcurLocation() const { return _curLocation; }
    virtual void setcurLocation(int value) { _curLocation = value; }
    virtual int getmainTaskId() const { return _mainTaskId; }
    virtual void setmainTaskId(int value) { _mainTaskId = value; }
    virtual std::string getdes() const { return _des; }
    virtual void setdes(std::string value) { _des = std::move(value); }
    // The clothes the player owns, as a clothes-id string.
    virtual std::string getclothesOwnd() const { return _clothesOwnd; }
    virtual void setclothesOwnd(std::string value) { _clothesOwnd = std::move(value); }

private:
    int _roleId = 0;
    std::string _name;
    int _gender = 0;
    int _level = 0;
    int _staminaTime = 0;
    int _money = 0;
    int _kValue = 0;
    int _stamina = 0;
    int _maxStamina = 0;
    int _fans = 0;
    int _exp = 0;
    int _maxExp = 0;
    int _curLocation = 0;
    int _mainTaskId = 0;
    std::string _des;
    std::string _clothesOwnd;
};
