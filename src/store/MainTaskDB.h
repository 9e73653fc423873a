#pragma once
// The task-record store, as far as the reset uses it so far: it empties the stored task records. The
// records and their database come with the task engine. Engine thread only.

namespace engine {
struct SingletonAccess;
}

class MainTaskDB {
public:
    static MainTaskDB* getInstance();

    void clearData();

private:
    friend struct engine::SingletonAccess;
    MainTaskDB() = default;
};
