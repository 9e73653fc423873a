#include "src/scenery/PointTask.h"

#include "engine/core/Rect.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "src/store/PointerRecordData.h"
#include "src/store/UserDB.h"

PointTask* PointTask::createPointTask(std::shared_ptr<PData> data, Callback callback) {
    if (!data)
        return nullptr;
    PointTask* marker = engine::createWithInit(new PointTask);
    if (!marker)
        return nullptr;
    marker->data = std::move(data);
    marker->callback = std::move(callback);
    marker->setContentSize(engine::Size(kSize, kSize));
    marker->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [marker](engine::Touch* touch, engine::Event* event) {
        return marker->onTouchBegan(touch, event);
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, marker);
    return marker;
}

bool PointTask::onTouchBegan(engine::Touch* touch, engine::Event* event) {
    (void)event;
    const engine::Vec2 local = convertToNodeSpace(touch->getLocation());
    if (!engine::Rect(0, 0, kSize, kSize).containsPoint(local))
        return false;
    tap();
    return true;
}

void PointTask::tap() {
    if (!data || data->progress >= 100)
        return;
    if (!open) {
        open = true;
        return;
    }
    if (!UserDB::getInstance()->delStamina(1))
        return;
    // The callback may remove this marker: keep it for the call.
    const engine::RefPtr<PointTask> self(this);
    ++data->progress;
    if (callback)
        callback(this);
    if (data->progress >= data->spending && data->progress < 100) {
        data->progress = 100;
        if (callback)
            callback(this);
    }
}
