#pragma once
// The count-down bar of a point set, as far as the task scenery adds stars to it so far: made for a kind and
// a callback, it counts the stars added and calls back once when they reach its total. The bar's picture,
// its bonus and the 1 s count-down come with the point tasks. Engine thread only.

#include <functional>

#include "engine/scene/Node.h"
#include "src/scenery/ProgressType.h"

class ProgressBar : public engine::Node {
public:
    using Callback = std::function<void(engine::Ref*)>;

    static ProgressBar* createProgressBar(_ProgressType kind, Callback callback);
    void setTaskId(int id) { taskId = id; }
    int getTaskId() const { return taskId; }
    void setData(int total, int stars);
    // Adds stars; the callback runs once when they reach the total.
    void addStar(int n);
    int getStars() const { return stars; }
    int getTotal() const { return total; }

protected:
    ProgressBar() = default;

private:
    _ProgressType kind = ProgressType_Star;
    Callback callback;
    int taskId = 0;
    int total = 0;
    int stars = 0;
    bool done = false;
};
