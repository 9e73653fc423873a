#pragma once
// The task-menu state manager, as far as the reset uses it so far: the menu states go back to "opening"
// and the state text to empty. The menus come with the task engine. Engine thread only.

#include <string>

namespace engine {
struct SingletonAccess;
}

class MenuStatueManager {
public:
    static MenuStatueManager* getInstance();

    void clearData();
    const std::string& getMenuText() const { return menuText; }

private:
    friend struct engine::SingletonAccess;
    MenuStatueManager() = default;

    std::string menuText;
};
