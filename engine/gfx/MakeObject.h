#pragma once
// The create pattern for classes whose inits have their own names: construct, run one init,
// autorelease and return; on failure delete and return null.

namespace engine {

template <class T, class Init> T* makeObject(T* object, Init&& init) {
    if (!init(*object)) {
        delete object;
        return nullptr;
    }
    object->autorelease();
    return object;
}

} // namespace engine
