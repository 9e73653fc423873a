/*
 * Pins down who receives a touch, in what order and for how long. Listeners bound to nodes are
 * asked from front to back in scene order, with negative fixed priorities before them and positive
 * ones after. A listener that returns true from began claims the touch and gets its later events,
 * and if it also swallows, the listeners behind it are not asked. Most tests build pads that write
 * what they hear into the shared events list, send touches through the fixture's helpers and
 * compare the list. The rest check listener bookkeeping by node and that the order is renewed
 * after changes.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/testing/EngineTest.h"

namespace engine {
namespace {

using testing::EngineTest;
using testing::Gesture;

// A node with a one-by-one listener that records what it gets.
struct Pad {
    // These are plain pointers that keep nothing alive. The node is held by its parent and the
    // listener by its registration, so a test that removes either one and uses it again must hold
    // a RefPtr meanwhile.
    Node* node = nullptr;
    EventListenerTouchOneByOne* listener = nullptr;
    std::vector<std::string>* log = nullptr;
};

class TouchDispatchTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Listeners bound to nodes get touches only while their node is in the running scene, so a
        // scene must be running before any pad is made.
        runScene(Scene::create());
    }
    EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }

    // Builds a named node under the parent and binds a recording listener to it. The claim
    // argument is what began returns, and swallow matters only when the touch is claimed. The
    // handler does no hit test, so a pad also reacts to touches outside its 100 by 100 size.
    Pad pad(const std::string& name, Node* parent, int z, bool claim, bool swallow) {
        Pad p;
        p.node = Node::create();
        p.node->setName(name);
        p.node->setContentSize(Size(100, 100));
        parent->addChild(p.node, z);
        p.listener = EventListenerTouchOneByOne::create();
        p.listener->setSwallowTouches(swallow);
        p.listener->onTouchBegan = [this, name, claim](Touch*, Event*) {
            events.push_back("began " + name);
            return claim;
        };
        p.listener->onTouchMoved = [this, name](Touch*, Event*) { events.push_back("moved " + name); };
        p.listener->onTouchEnded = [this, name](Touch*, Event*) { events.push_back("ended " + name); };
        p.listener->onTouchCancelled = [this, name](Touch*, Event*) { events.push_back("cancelled " + name); };
        dispatcher()->addEventListenerWithSceneGraphPriority(p.listener, p.node);
        return p;
    }
    std::vector<std::string> events;
};

// Who gets began, moved and ended, for the usual set-ups.
TEST_F(TouchDispatchTest, DispatchTable) {
    struct Case {
        const char* what;
        bool frontClaims, frontSwallows, frontPaused;
        std::vector<std::string> expect;
    };
    // In the third row the front pad has swallowing on but does not claim, so the touch goes on to
    // the back pad. In the last row a paused pad is passed over as if it were not there, although
    // it would claim and swallow.
    const Case cases[] = {
        {"front claims and swallows", true, true, false, {"began front", "moved front", "ended front"}},
        {"front claims, does not swallow",
         true,
         false,
         false,
         {"began front", "began back", "moved front", "moved back", "ended front", "ended back"}},
        {"front passes", false, true, false, {"began front", "began back", "moved back", "ended back"}},
        {"front paused", true, true, true, {"began back", "moved back", "ended back"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        // Each case gets its own root, removed at the end of the loop, so the pads of one case do
        // not hear the touches of the next.
        Node* root = Node::create();
        runningScene()->addChild(root);
        pad("back", root, 0, true, true);
        Pad front = pad("front", root, 1, c.frontClaims, c.frontSwallows);
        if (c.frontPaused)
            front.node->pause();
        touchDown(0, Vec2(10, 10));
        touchMove(0, Vec2(12, 10));
        touchUp(0, Vec2(12, 10));
        EXPECT_EQ(events, c.expect);
        root->removeFromParent();
    }
}

// A child drawn above its parent is asked first (the pop's controls before the pop).
TEST_F(TouchDispatchTest, ChildAboveParentIsAskedFirstAndNegativeZBelow) {
    // The button is in front of its parent and declines, then the pop claims and swallows. The pad
    // at z -1 lies behind its parent and is therefore not asked at all.
    Pad pop = pad("pop", runningScene(), 1001, true, true);
    pad("button", pop.node, 1, false, true);
    pad("under", pop.node, -1, false, true);
    Gesture g = tap(Vec2(5, 5));
    EXPECT_EQ(events, (std::vector<std::string>{"began button", "began pop", "ended pop"}));
    EXPECT_TRUE(g.claimedBy(pop.node));
    EXPECT_TRUE(g.swallowedBy(pop.node));
}

// Swallowing set inside began applies to that very touch.
TEST_F(TouchDispatchTest, SwallowSetInsideBeganAppliesToThatTouch) {
    Pad back = pad("back", runningScene(), 0, true, true);
    Pad hole = pad("hole", runningScene(), 1, true, false);
    // The handler replaces the one made by pad and sets the swallow flag anew for each touch. The
    // dispatcher has to read the flag after began returns: at y 115 the touch stops here, at y 116
    // it goes on to the back pad.
    hole.listener->onTouchBegan = [&](Touch* t, Event*) {
        events.push_back("began hole");
        hole.listener->setSwallowTouches(t->getLocation().y <= 115);
        return true;
    };
    TouchDispatchResult low = touchDown(0, Vec2(10, 115));
    touchUp(0, Vec2(10, 115));
    EXPECT_TRUE(low.swallowed);
    EXPECT_EQ(low.swallowedBy, hole.node);
    events.clear();
    // The earlier touch left swallowing switched on, so this one also shows that began can turn it
    // off in time.
    TouchDispatchResult high = touchDown(1, Vec2(10, 116));
    touchUp(1, Vec2(10, 116));
    EXPECT_EQ(high.swallowedBy, back.node); // went on past the hole
    EXPECT_EQ(high.claimed.size(), 2u);
    EXPECT_EQ(events, (std::vector<std::string>{"began hole", "began back", "ended hole", "ended back"}));
}

// A claimer paused or removed mid-touch gets no further events of that touch.
TEST_F(TouchDispatchTest, ClaimerPausedOrRemovedMidTouchGetsNothingMore) {
    Pad a = pad("a", runningScene(), 0, true, false);
    Pad b = pad("b", runningScene(), 1, true, false);
    touchDown(0, Vec2(1, 1));
    // Both pads have claimed by now. Pausing b leaves the move to a alone, and removing a's
    // listener then leaves nobody for the touch up.
    b.node->pause();
    touchMove(0, Vec2(2, 1));
    dispatcher()->removeEventListener(a.listener);
    touchUp(0, Vec2(3, 1));
    EXPECT_EQ(events, (std::vector<std::string>{"began b", "began a", "moved a"}));
}

// The dispatcher does not look at visibility; nodes out of the running scene get nothing.
TEST_F(TouchDispatchTest, InvisibleNodesStillGetTouchesDetachedOnesDoNot) {
    Pad hidden = pad("hidden", runningScene(), 0, true, true);
    hidden.node->setVisible(false);
    // The node has no parent to hold it, so the RefPtr keeps it alive while its listener is
    // registered.
    RefPtr<Node> loose(Node::create());
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [this](Touch*, Event*) {
        events.push_back("began loose");
        return true;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, loose.get());
    tap(Vec2(1, 1));
    EXPECT_EQ(events, (std::vector<std::string>{"began hidden", "ended hidden"}));
}

// Two listeners on one node: the later-registered first.
TEST_F(TouchDispatchTest, LaterListenerOnTheSameNodeFirst) {
    Pad first = pad("first", runningScene(), 0, false, false);
    auto* second = EventListenerTouchOneByOne::create();
    second->onTouchBegan = [this](Touch*, Event*) {
        events.push_back("began second");
        return false;
    };
    // Both listeners share one node and therefore one place in the scene order, so only the order
    // of registration can decide between them.
    dispatcher()->addEventListenerWithSceneGraphPriority(second, first.node);
    tap(Vec2(1, 1));
    EXPECT_EQ(events, (std::vector<std::string>{"began second", "began first"}));
}

// Removing listeners (even the next one) and nodes from inside began is safe.
TEST_F(TouchDispatchTest, RemovalDuringDispatchIsSafe) {
    Pad back = pad("back", runningScene(), 0, true, true);
    Pad front = pad("front", runningScene(), 1, false, false);
    // The handler removes the next listener in line and then its own node. Its claim is dropped
    // although it returns true, because its listener is gone by the time began returns, so no
    // ended event follows and no touch stays active.
    front.listener->onTouchBegan = [&](Touch*, Event*) {
        events.push_back("began front");
        dispatcher()->removeEventListener(back.listener);
        front.node->removeFromParent();
        return true;
    };
    TouchDispatchResult r = touchDown(0, Vec2(1, 1));
    touchUp(0, Vec2(1, 1));
    EXPECT_EQ(events, (std::vector<std::string>{"began front"}));
    EXPECT_TRUE(r.claimed.empty());
    EXPECT_EQ(dispatcher()->activeTouchCount(), 0u);
}

// Cancel reaches claimers' cancel handlers; all-at-once listeners get unswallowed touches only.
TEST_F(TouchDispatchTest, CancelAndAllAtOnce) {
    // The pad claims without swallowing at first, so the layer behind it hears the same touch
    // through its all-at-once listener.
    Pad p = pad("p", runningScene(), 1, true, false);
    Layer* multi = Layer::create();
    runningScene()->addChild(multi, 0);
    auto* all = EventListenerTouchAllAtOnce::create();
    int began = 0, cancelled = 0;
    // Adds up touches, whereas the cancel handler counts calls; with one touch both come to 1.
    all->onTouchesBegan = [&](const std::vector<Touch*>& t, Event*) { began += static_cast<int>(t.size()); };
    all->onTouchesCancelled = [&](const std::vector<Touch*>&, Event*) { ++cancelled; };
    dispatcher()->addEventListenerWithSceneGraphPriority(all, multi);
    touchDown(3, Vec2(1, 1));
    touchCancel(3, Vec2(1, 1));
    EXPECT_EQ(events, (std::vector<std::string>{"began p", "cancelled p"}));
    EXPECT_EQ(began, 1);
    EXPECT_EQ(cancelled, 1);
    // From here the pad keeps the touch to itself, so the tap leaves began at 1.
    p.listener->setSwallowTouches(true);
    tap(Vec2(1, 1));
    EXPECT_EQ(began, 1);
}

// Touch records keep start, previous and current locations.
TEST_F(TouchDispatchTest, TouchRecordLocations) {
    Pad p = pad("p", runningScene(), 0, true, true);
    Vec2 start, prev, now;
    p.listener->onTouchMoved = [&](Touch* t, Event*) {
        start = t->getStartLocation();
        prev = t->getPreviousLocation();
        now = t->getLocation();
    };
    // The distance of 60 is covered in three moves of 20, from 100 to 80, 60 and 40. The handler
    // overwrites its values on each move, so the last one remains: previous 60, current 40, and
    // the start still 100.
    drag(Vec2(100, 100), Vec2(40, 100), 3);
    EXPECT_EQ(start, Vec2(100, 100));
    EXPECT_EQ(prev, Vec2(60, 100));
    EXPECT_EQ(now, Vec2(40, 100));
}

// Fixed priorities: negative before the scene graph, positive after.
TEST_F(TouchDispatchTest, FixedPrioritiesAroundTheSceneGraph) {
    pad("graph", runningScene(), 0, false, false);
    // The positive priority is registered first so that the expected order cannot come from the
    // order of registration. None of the listeners claims, so the tap reaches all three.
    for (int prio : {2, -1}) {
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this, prio](Touch*, Event*) {
            events.push_back("began " + std::to_string(prio));
            return false;
        };
        dispatcher()->addEventListenerWithFixedPriority(l, prio);
    }
    tap(Vec2(1, 1));
    EXPECT_EQ(events, (std::vector<std::string>{"began -1", "began graph", "began 2"}));
}

// A layer's own handlers, bound through setTouchEnabled.
class TapLayer : public Layer {
public:
    static TapLayer* create() { return createWithInit(new TapLayer); }
    // Returning true claims the touch; without that onTouchEnded would not be called.
    bool onTouchBegan(Touch*, Event*) override {
        ++began;
        return true;
    }
    void onTouchEnded(Touch*, Event*) override { ++ended; }
    int began = 0, ended = 0;
};

TEST_F(TouchDispatchTest, LayerHandlersAndCleanupRemovesTheListener) {
    TapLayer* layer = TapLayer::create();
    // Touch is enabled before the layer joins the scene, so the listener must start to work once
    // the layer is added.
    layer->setTouchEnabled(true);
    runningScene()->addChild(layer);
    Gesture g = tap(Vec2(500, 300));
    EXPECT_EQ(layer->began, 1);
    EXPECT_EQ(layer->ended, 1);
    EXPECT_TRUE(g.swallowedBy(layer));
    // Removal from the parent also cleans the layer up, which takes its listener out of the
    // dispatcher without a separate call.
    layer->removeFromParent();
    EXPECT_EQ(dispatcher()->listenerCount(), 0u);
}

// Listeners by node stay right through removal, re-registration, dispatch and recursion.
TEST_F(TouchDispatchTest, RemovalForTargetFindsExactlyTheNodesListeners) {
    Pad parent = pad("parent", runningScene(), 0, false, false);
    Pad child = pad("child", parent.node, 1, false, false);
    Pad grandchild = pad("grandchild", child.node, 1, false, false);
    Pad sibling = pad("sibling", runningScene(), -1, false, false);
    auto* extra = EventListenerTouchOneByOne::create();
    extra->onTouchBegan = [this](Touch*, Event*) {
        events.push_back("began extra");
        return false;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(extra, child.node);
    // Holds the listener while it is registered nowhere; otherwise its removal below could destroy
    // it before it is bound again.
    RefPtr<EventListenerTouchOneByOne> keep(child.listener);
    EXPECT_EQ(dispatcher()->listenerCountForTarget(child.node), 2u);

    // Taken off one node and bound to another: it goes with the new node, not the old one.
    dispatcher()->removeEventListener(child.listener);
    // The listener keeps its handlers when it moves, so it still records "began child" although it
    // now belongs to the sibling node.
    dispatcher()->addEventListenerWithSceneGraphPriority(child.listener, sibling.node);
    EXPECT_EQ(dispatcher()->listenerCountForTarget(child.node), 1u);
    EXPECT_EQ(dispatcher()->listenerCountForTarget(sibling.node), 2u);

    // Removed for its node from inside an earlier listener's began: it is not asked after that.
    grandchild.listener->onTouchBegan = [&](Touch*, Event*) {
        events.push_back("began grandchild");
        // This leaves only extra to remove, since the pad's own listener has moved to the sibling.
        // Extra would have been next in line, yet it does not appear in the events.
        dispatcher()->removeEventListenersForTarget(child.node);
        return false;
    };
    // Front to back, the grandchild comes first, then the parent, then the sibling at z -1. On the
    // sibling the moved listener was registered later than the sibling's own, so "began child"
    // precedes "began sibling".
    tap(Vec2(1, 1));
    EXPECT_EQ(events, (std::vector<std::string>{"began grandchild", "began parent", "began child", "began sibling"}));
    EXPECT_EQ(dispatcher()->listenerCountForTarget(child.node), 0u);
    EXPECT_FALSE(extra->isRegistered());

    // Bound again to the node it was removed from, after the dispatch released it.
    dispatcher()->addEventListenerWithSceneGraphPriority(extra, child.node);
    // With true the removal goes down through the child and the grandchild. The two listeners left
    // are both on the sibling, which is not below this parent.
    dispatcher()->removeEventListenersForTarget(parent.node, true);
    EXPECT_EQ(dispatcher()->listenerCountForTarget(parent.node), 0u);
    EXPECT_EQ(dispatcher()->listenerCountForTarget(child.node), 0u);
    EXPECT_EQ(dispatcher()->listenerCountForTarget(grandchild.node), 0u);
    EXPECT_EQ(dispatcher()->listenerCount(), 2u);
    events.clear();
    tap(Vec2(1, 1));
    EXPECT_EQ(events, (std::vector<std::string>{"began child", "began sibling"}));
}

// A listener of one dispatcher is not taken for another's when the other is asked to remove it.
TEST_F(TouchDispatchTest, RemovingAForeignListenerLeavesOwnOnes) {
    // Both listeners are bound to the same node, so the node cannot tell them apart; only the
    // dispatcher they were registered with can.
    EventDispatcher first, second;
    RefPtr<Node> node(Node::create());
    auto* mine = EventListenerTouchOneByOne::create();
    auto* foreign = EventListenerTouchOneByOne::create();
    second.addEventListenerWithSceneGraphPriority(mine, node.get());
    first.addEventListenerWithSceneGraphPriority(foreign, node.get());
    // The call must change nothing on either side: this dispatcher keeps its own listener, and the
    // foreign one stays registered with the other.
    second.removeEventListener(foreign);
    EXPECT_EQ(second.listenerCount(), 1u);
    EXPECT_EQ(second.listenerCountForTarget(node.get()), 1u);
    EXPECT_TRUE(mine->isRegistered());
    EXPECT_TRUE(foreign->isRegistered());
}

// The order of one tap, taken again after each kind of change made since the last one: a kept order that
// missed the change shows here. Front to back before any change: c (z 2), b (z 1), a (z 0, with a child d at z -1
// below it).
TEST_F(TouchDispatchTest, OrderFollowsEveryChangeSinceTheLastTap) {
    // The nodes and listeners of one case, passed to its change by reference so that the change
    // can reach any of them.
    struct Set {
        Node* root;
        Pad a, b, c, d;
    };
    struct Case {
        const char* what;
        std::function<void(Set&)> change;
        std::vector<std::string> expect;
    };
    const Case cases[] = {
        {"nothing", [](Set&) {}, {"c", "b", "a", "d"}},
        {"child added in front", [this](Set& s) { pad("e", s.root, 3, false, false); }, {"e", "c", "b", "a", "d"}},
        {"grandchild added above its parent",
         [this](Set& s) { pad("e", s.a.node, 0, false, false); },
         {"c", "b", "e", "a", "d"}},
        {"child removed", [](Set& s) { s.c.node->removeFromParent(); }, {"b", "a", "d"}},
        {"child reordered to the front", [](Set& s) { s.root->reorderChild(s.a.node, 5); }, {"a", "d", "c", "b"}},
        {"local z changed", [](Set& s) { s.c.node->setLocalZOrder(-5); }, {"b", "a", "d", "c"}},
        {"same z as a sibling arrives after it", [](Set& s) { s.b.node->setLocalZOrder(2); }, {"b", "c", "a", "d"}},
        {"grandchild moved above its parent", [](Set& s) { s.d.node->setLocalZOrder(1); }, {"c", "b", "d", "a"}},
        {"moved to another parent without clean-up",
         [](Set& s) {
             // Taking the node off its parent gives up the parent's hold on it, so this reference
             // keeps it alive until c adopts it. Without clean-up its listener stays bound, and at
             // z 1 it is asked before c.
             RefPtr<Node> keep(s.d.node);
             s.d.node->removeFromParentAndCleanup(false);
             s.c.node->addChild(s.d.node, 1);
         },
         {"d", "c", "b", "a"}},
        {"second listener on a node",
         [this](Set& s) {
             // Records a plain "b2" without the "began " prefix, which is why the loop that
             // collects the results tests for it separately.
             auto* extra = EventListenerTouchOneByOne::create();
             extra->onTouchBegan = [this](Touch*, Event*) {
                 events.push_back("b2");
                 return false;
             };
             dispatcher()->addEventListenerWithSceneGraphPriority(extra, s.b.node);
         },
         {"c", "b2", "b", "a", "d"}},
        {"listener removed", [this](Set& s) { dispatcher()->removeEventListener(s.b.listener); }, {"c", "a", "d"}},
        {"listener disabled", [](Set& s) { s.c.listener->setEnabled(false); }, {"b", "a", "d"}},
        {"listener disabled and enabled",
         [](Set& s) {
             // Switching off and on again must bring the listener back to its old place, not move
             // it as a new registration might.
             s.c.listener->setEnabled(false);
             s.c.listener->setEnabled(true);
         },
         {"c", "b", "a", "d"}},
        {"node paused", [](Set& s) { s.a.node->pause(); }, {"c", "b", "d"}},
        {"node paused and resumed",
         [](Set& s) {
             s.a.node->pause();
             s.a.node->resume();
         },
         {"c", "b", "a", "d"}},
        {"scene replaced",
         [this](Set&) {
             // The old pads are no longer in the running scene, so only the pad made in the new
             // one may answer.
             runScene(Scene::create());
             pad("x", runningScene(), 0, false, false);
         },
         {"x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Set s{Node::create(), {}, {}, {}, {}};
        runningScene()->addChild(s.root);
        s.a = pad("a", s.root, 0, false, false);
        s.b = pad("b", s.root, 1, false, false);
        s.c = pad("c", s.root, 2, false, false);
        s.d = pad("d", s.a.node, -1, false, false);
        // This tap makes the dispatcher work out an order before the change, so that there is one
        // to go stale. Its events are thrown away and only the second tap is compared.
        tap(Vec2(1, 1));
        events.clear();
        c.change(s);
        tap(Vec2(1, 1));
        std::vector<std::string> began;
        // Reduces the record to bare names: the prefix "began " has six characters, so "began c"
        // becomes "c".
        for (const std::string& e : events)
            if (e.rfind("began ", 0) == 0)
                began.push_back(e.substr(6));
            else if (e == "b2")
                began.push_back(e);
        EXPECT_EQ(began, c.expect);
        events.clear();
        // A fresh scene leaves the nodes of this case behind, including any that its change added
        // or moved, so the next case starts with its own set only.
        runScene(Scene::create());
    }
}

} // namespace
} // namespace engine
