/*
 * Turns a drag past either end of a scrolling column into a request for another page. The view is
 * its scroll view's delegate: during a drag scrollViewDidScroll only remembers the last position,
 * and the first move after it counts as the release. listViewScrollEvent then applies the slop and
 * calls the page delegate, which can answer with updateListItems to swap the rows.
 */
#include "src/ui/ListCutoverView.h"

#include "engine/base/Log.h"
#include "engine/gfx/Scale9Sprite.h"
#include "src/app/GameManager.h"

namespace {
const char* const kTag = "ListCutoverView";
constexpr float kInitialInnerHeight = 500;
} // namespace

ListCutoverView* ListCutoverView::create() {
    return engine::createWithInit(new ListCutoverView);
}

ListCutoverView::~ListCutoverView() {
    // Unhooks this view, so that a scroll view still held elsewhere cannot call back into a
    // destroyed delegate.
    if (_listView)
        _listView->setDelegate(nullptr);
}

bool ListCutoverView::init() {
    if (!engine::Layer::init())
        return false;
    initListView();
    // Fails as well when the scroll view could not be made.
    return _listView != nullptr;
}

void ListCutoverView::onExit() {
    _dragged = false;
    engine::Layer::onExit();
}

void ListCutoverView::initListView() {
    const engine::Size size = getContentSize();
    if (engine::Scale9Sprite* bg =
            engine::Scale9Sprite::create(GameManager::getInstance()->getresPath() + "white.png")) {
        bg->setAnchorPoint({0, 0});
        bg->setPreferredSize(size);
        addChild(bg, 0);
    }
    _listView = engine::ScrollView::create(size);
    if (!_listView) {
        ENGINE_LOGE(kTag, "the list of %gx%g could not be made", double(size.width), double(size.height));
        return;
    }
    _listView->setDirection(engine::ScrollView::Direction::VERTICAL);
    _listView->setBounceable(true);
    // A placeholder size; the first updateListItems replaces it with the full view width and the
    // height of the rows.
    _listView->setContainerSize(engine::Size(size.width / 2, kInitialInnerHeight));
    _listView->setDelegate(this);
    addChild(_listView, 1);
}

void ListCutoverView::updateListItems(const std::vector<engine::Node*>& items) {
    if (!_listView || items.empty() || !items.front()) {
        ENGINE_LOGW(kTag, "no items to show; the list keeps its page");
        return;
    }
    engine::Node* container = _listView->getContainer();
    container->removeAllChildren();
    // The first item sets the slot for all. Three items 40 high with a margin of 10 give slots of
    // 50 and a height of 150, so their lower edges land at 100, 50 and 0. A null item is counted
    // in the height but takes no slot, which leaves the gap at the bottom.
    const float slot = items.front()->getContentSize().height + _itemsMargin;
    const float height = slot * static_cast<float>(items.size());
    _listView->setContainerSize(engine::Size(_listView->getViewSize().width, height));
    float top = height;
    for (engine::Node* item : items) {
        if (!item)
            continue;
        top -= slot;
        item->setAnchorPoint({0, 0});
        item->setPosition(0, top);
        container->addChild(item);
    }
}

void ListCutoverView::scrollViewDidScroll(engine::ScrollView* view) {
    const float y = view->getContentOffset().y;
    if (view->isDragging()) {
        _dragged = true;
        _dragY = y;
        return;
    }
    // Moves without a drag before them end here. The flag is cleared before the event goes out, so
    // a scroll callback set off by the page change is not taken for a second release.
    if (!_dragged)
        return;
    // The first move after a drag is the release putting the list back in its range.
    _dragged = false;
    if (_dragY > view->maxContainerOffset().y)
        listViewScrollEvent(ListScroll_BounceBottom, static_cast<int>(_dragY));
    else if (_dragY < view->minContainerOffset().y)
        listViewScrollEvent(ListScroll_BounceTop, static_cast<int>(_dragY));
}

void ListCutoverView::listViewScrollEvent(ListScrollEvent event, int y) {
    // The part of the content that does not fit: 800 in a view of 500 gives 300. The next page
    // then needs y above 5, the previous one y below -305. The fraction of y is already cut off,
    // so 5.9 arrives as 5 and turns nothing.
    const int d = static_cast<int>(_listView->getContainerSize().height - _listView->getViewSize().height);
    if (event == ListScroll_BounceBottom) {
        ENGINE_LOGD(kTag, "scroll view bounce bottom posy =%d", y);
        if (y > kCutoverSlop && _delegate) {
            _delegate->onListCutover(_listView, ListCutoverViewDelegate::kNextPage);
            // The new page opens at its top.
            _listView->setContentOffset(engine::Vec2(_listView->getContentOffset().x, static_cast<float>(y - d)));
        }
    } else {
        ENGINE_LOGD(kTag, "scroll view bounce top posy = %d", y);
        if (y < -d - kCutoverSlop && _delegate)
            _delegate->onListCutover(_listView, ListCutoverViewDelegate::kPreviousPage);
    }
}
