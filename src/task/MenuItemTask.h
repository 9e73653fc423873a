#pragma once
// One line of a task-menu entry (MenuTask): a plain record, made new by every build of the menu.

#include <string>

struct MenuItemTask {
    // The line text; a child task's description may hold the count placeholder "~N".
    std::string content;
    // The count-down limit: a child's count time in seconds, the branch job's work hours, 1 (hour) for
    // the phone call, else 0.
    int limitTime = 0;
    // Done: shown ticked.
    bool isComplete = false;
    // The count a counted child needs (its CompleteTaskNum), else 0.
    int needNum = 0;
    // The count already done for children of kinds 10 to 13, else 0.
    int completeNum = 0;
};
