#pragma once
// The runner of one active trigger task (see TaskManager); held by TriggerTaskVecManager.

#include "src/task/TaskManager.h"

class TriggerTaskManager : public TaskManager {};
