/*
 * Starts and stops the node's per-frame update, keeping one flag in step with the scheduler so
 * that repeated calls change nothing.
 */
#include "src/app/DispatchMsgNode.h"

#include "engine/scene/Director.h"
#include "engine/sched/Scheduler.h"

DispatchMsgNode* DispatchMsgNode::create() {
    return engine::createWithInit(new DispatchMsgNode);
}

bool DispatchMsgNode::init() {
    dispatching = false;
    return Node::init();
}

void DispatchMsgNode::startDispatch() {
    if (dispatching)
        return;
    dispatching = true;
    engine::Director::getInstance()->getScheduler()->scheduleUpdate(this, 0, false);
}

void DispatchMsgNode::stopDispatch() {
    if (!dispatching)
        return;
    // Cleared so that a later startDispatch schedules again.
    dispatching = false;
    engine::Director::getInstance()->getScheduler()->unscheduleUpdate(this);
}
