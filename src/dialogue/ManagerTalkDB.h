#pragma once
// The talk generator, as far as the reset uses it so far: it empties its talk lists. The talks come with
// the dialogue. Engine thread only.

namespace engine {
struct SingletonAccess;
}

class ManagerTalkDB {
public:
    static ManagerTalkDB* getInstance();

    void clearData();

private:
    friend struct engine::SingletonAccess;
    ManagerTalkDB() = default;
};
