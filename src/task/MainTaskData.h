#pragma once
// One task record, as far as the reward pop reads it: its title.

#include <string>

class MainTaskData {
public:
    virtual ~MainTaskData() = default;

    virtual std::string gettaskTitle() const { return taskTitle; }
    virtual void settaskTitle(std::string value) { taskTitle = std::move(value); }

private:
    std::string taskTitle;
};
