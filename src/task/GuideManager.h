#pragma once
// The newbie-guide manager, as far as the router uses it: it forgets the guide's target nodes at every
// arrival at a location.

#include <cstddef>
#include <vector>

namespace engine {
class Node;
struct SingletonAccess;
} // namespace engine

class GuideManager {
public:
    static GuideManager* getInstance();

    // Forgets the registered target nodes (not owned).
    void clearData() { _targets.clear(); }
    void addTarget(engine::Node* node) { _targets.push_back(node); }
    size_t getTargetCount() const { return _targets.size(); }

private:
    friend struct engine::SingletonAccess;
    GuideManager() = default;

    std::vector<engine::Node*> _targets;
};
