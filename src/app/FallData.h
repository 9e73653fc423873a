/*
 * Holds six amounts behind setters that store what they are given, without a range check. Ref
 * makes the object reference-counted, so it can be handed on without copying.
 */
#pragma once
// The payout of one tapped collectible.

#include "engine/core/Ref.h"

class FallData : public engine::Ref {
public:
    FallData() = default;
    ~FallData() override = default;

    virtual int getmoney() const { return money; }
    virtual void setmoney(int value) { money = value; }
    virtual int getkValue() const { return kValue; }
    virtual void setkValue(int value) { kValue = value; }
    virtual int getstamina() const { return stamina; }
    virtual void setstamina(int value) { stamina = value; }
    virtual int getexp() const { return exp; }
    virtual void setexp(int value) { exp = value; }
    virtual int getstar() const { return star; }
    virtual void setstar(int value) { star = value; }
    virtual int getheart() const { return heart; }
    virtual void setheart(int value) { heart = value; }

private:
    // An amount that is not set stays zero: GameManager::getCollectData fills just money, exp and
    // stamina.
    int money = 0;
    int kValue = 0;
    int stamina = 0;
    int exp = 0;
    int star = 0;
    int heart = 0;
};
