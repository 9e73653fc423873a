#pragma once
// An ordered list of observers (not owned) that stays sound while it is being walked: a fan-out walks it by
// position and reads its length at every step, so an observer added meanwhile is called in the same fan-out;
// one released meanwhile leaves an empty slot that the walk steps over (nobody after it is skipped) and that
// is compacted once the outermost walk ends. An observer is held at most once.

#include <algorithm>
#include <cstddef>
#include <vector>

template <class T> class ListenerList {
public:
    // Appends unless already held (or null); false when nothing was added.
    bool add(T* listener) {
        if (!listener || contains(listener))
            return false;
        _items.push_back(listener);
        return true;
    }
    // Removes the observer when held; during a walk its slot is emptied instead.
    void remove(T* listener) {
        if (!listener)
            return;
        auto it = std::find(_items.begin(), _items.end(), listener);
        if (it == _items.end())
            return;
        if (_walking > 0) {
            *it = nullptr;
            _holes = true;
        } else {
            _items.erase(it);
        }
    }
    bool contains(const T* listener) const {
        return listener && std::find(_items.begin(), _items.end(), listener) != _items.end();
    }
    // The observers held, emptied slots not counted.
    size_t size() const {
        return static_cast<size_t>(
            std::count_if(_items.begin(), _items.end(), [](const T* l) { return l != nullptr; }));
    }
    // Calls `fn` on every observer in registration order (see the header comment for changes meanwhile).
    template <class Fn> void forEach(Fn fn) {
        ++_walking;
        for (size_t i = 0; i < _items.size(); ++i) {
            if (T* listener = _items[i])
                fn(listener);
        }
        if (--_walking == 0 && _holes) {
            _items.erase(std::remove(_items.begin(), _items.end(), nullptr), _items.end());
            _holes = false;
        }
    }

private:
    std::vector<T*> _items;
    int _walking = 0;
    bool _holes = false;
};
