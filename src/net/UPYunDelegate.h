#pragma once
// A receiver that `UPYunHelper::setDelegate` keeps; the helper reports through its callbacks instead, so nothing
// calls one.

class UPYunDelegate {
protected:
    ~UPYunDelegate() = default;
};
