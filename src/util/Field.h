#pragma once
// One virtual get/set pair over a private member `_name` with its initial value: the record classes of the
// game declare their fields with it (getters const, setters take the value by copy).

#include <utility>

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
