/*
 * Generates record fields by token pasting: `GROVE_PLAIN_FIELD(int, Level, 1)` expands to
 * `getLevel`, `setLevel` and a member `_Level` that starts at 1. Each expansion opens with
 * `public:` and ends with `private:`, so whatever a class declares after a field is private until
 * it writes its own access specifier. The preprocessor splits arguments at commas outside
 * parentheses, so a type such as a two-argument template needs an alias first.
 */
#pragma once
// One get/set pair over a private member `_name` with its initial value: the record classes of the game
// declare their fields with it (getters const, setters take the value by copy). GROVE_FIELD makes the pair
// virtual, GROVE_PLAIN_FIELD plain (for classes nobody derives from).

#include <utility>

// The getter returns by value, so changing what it returns leaves the field as it was; a change
// has to go back through the setter. The initial value is a member initializer and does not pass
// through `set`, so an override of the setter does not see it.
#define GROVE_FIELD(Type, name, initial)                                                                               \
public:                                                                                                                \
    virtual Type get##name() const {                                                                                   \
        return _##name;                                                                                                \
    }                                                                                                                  \
    virtual void set##name(Type value) {                                                                               \
        _##name = std::move(value);                                                                                    \
    }                                                                                                                  \
                                                                                                                       \
private:                                                                                                               \
    Type _##name = initial;

// Same expansion without the virtual calls: a derived class that declares the same names only
// hides these, and a call through the base type still lands here.
#define GROVE_PLAIN_FIELD(Type, name, initial)                                                                         \
public:                                                                                                                \
    Type get##name() const {                                                                                           \
        return _##name;                                                                                                \
    }                                                                                                                  \
    void set##name(Type value) {                                                                                       \
        _##name = std::move(value);                                                                                    \
    }                                                                                                                  \
                                                                                                                       \
private:                                                                                                               \
    Type _##name = initial;
