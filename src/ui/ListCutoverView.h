#pragma once
// A vertical list that asks its delegate for the next or previous page of items when the user
// drags it past its bottom or top edge and lets go.
//
//     auto* list = ListCutoverView::create();
//     list->setDelegate(this);             // onListCutover(list view, 1 next / 0 previous)
//     list->updateListItems({row1, row2}); // rows of one height, top to bottom
//
// The list (an engine scroll view) is a child of the view. The delegate is not owned. Engine
// thread only.

#include <vector>

#include "engine/scene/Layer.h"
#include "engine/ui/ScrollView.h"

namespace engine {
class Ref;
} // namespace engine

class ListCutoverViewDelegate {
public:
    virtual ~ListCutoverViewDelegate() = default;
    // `direction` is kNextPage after a drag past the bottom, kPreviousPage past the top.
    virtual void onListCutover(engine::Ref* listView, int direction) = 0;

    static constexpr int kPreviousPage = 0;
    static constexpr int kNextPage = 1;
};

class ListCutoverView : public engine::Layer, private engine::ScrollViewDelegate {
public:
    // How far (points) past an edge a drag must end to turn the page.
    static constexpr int kCutoverSlop = 5;

    static ListCutoverView* create();
    ~ListCutoverView() override;
    // Initialises the layer and builds the list; false when the layer's own init fails.
    bool init() override;
    // A drag cut short by leaving the scene turns no page later.
    void onExit() override;

    void setDelegate(ListCutoverViewDelegate* delegate) { _delegate = delegate; }
    ListCutoverViewDelegate* getDelegate() const { return _delegate; }
    engine::ScrollView* getListView() const { return _listView; }
    // Space between two items; part of every item's slot.
    void setItemsMargin(float margin) { _itemsMargin = margin; }
    float getItemsMargin() const { return _itemsMargin; }

    // Replaces the items: inner size (list width, (first item's height + margin) x count), the
    // items stacked from the top in order. An empty list is refused with a log line.
    void updateListItems(const std::vector<engine::Node*>& items);

private:
    enum ListScrollEvent { ListScroll_BounceTop, ListScroll_BounceBottom };

    ListCutoverView() = default;
    void initListView();
    // A drag released past an edge, `y` the list's vertical position when it was let go.
    void listViewScrollEvent(ListScrollEvent event, int y);
    void scrollViewDidScroll(engine::ScrollView* view) override;

    engine::ScrollView* _listView = nullptr; // a child
    ListCutoverViewDelegate* _delegate = nullptr;
    float _itemsMargin = 0;
    bool _dragged = false; // a drag moved the list since the last release
    float _dragY = 0;      // the list's vertical position at the last drag move
};
