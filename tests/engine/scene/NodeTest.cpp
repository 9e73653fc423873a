/*
 * Checks the scene graph node: child order and lookup, lifetime, the enter, exit and clean-up
 * walks, what removal does to timers, actions and listeners, and the coordinate maths. Most
 * lifecycle tests attach nodes to a running scene, advance the engine with tick() or runFrames(),
 * and then compare a recorded event list or a count of live objects. Nodes from create() start out
 * held only by the autorelease pool, so a test that needs one beyond the current tick gives it a
 * parent, retains it or wraps it in a RefPtr. The two recording node classes write into a vector
 * owned by the test.
 */
#include "engine/scene/Node.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/actions/Actions.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/testing/EngineTest.h"

namespace engine {
namespace {

using testing::EngineTest;

std::vector<std::string> names(const std::vector<Node*>& nodes) {
    std::vector<std::string> out;
    for (Node* n : nodes)
        out.push_back(n->getName());
    return out;
}

// The caller gets a node that only the pool holds, so it must be given a parent or retained before
// the next tick.
Node* named(const char* name) {
    Node* n = Node::create();
    n->setName(name);
    return n;
}

class NodeTest : public EngineTest {};

// Children sort by local z, then arrival; changing z re-sorts as a new arrival.
TEST_F(NodeTest, ChildrenOrderByZThenArrival) {
    // Insertion order differs from z order on purpose: b and e share -1, a and c share 0, so
    // arrival settles both ties and gives b, e, a, c, d.
    Node* parent = named("p");
    parent->addChild(named("a"), 0);
    parent->addChild(named("b"), -1);
    parent->addChild(named("c"), 0);
    parent->addChild(named("d"), 5);
    parent->addChild(named("e"), -1);
    EXPECT_EQ(names(parent->getChildren()), (std::vector<std::string>{"b", "e", "a", "c", "d"}));
    // Setting the z it already has still counts as a new arrival, so a drops behind c.
    parent->getChildByName("a")->setLocalZOrder(0);
    EXPECT_EQ(names(parent->getChildren()), (std::vector<std::string>{"b", "e", "c", "a", "d"}));
    parent->getChildByName("d")->setLocalZOrder(-2);
    EXPECT_EQ(names(parent->getChildren()), (std::vector<std::string>{"d", "b", "e", "c", "a"}));

    // Children with negative z are drawn before their parent and the rest after it. With d at -2
    // and b and e at -1, p lands fourth, followed by c and a.
    std::vector<Node*> drawn;
    parent->collectDrawOrder(drawn, false);
    EXPECT_EQ(names(drawn), (std::vector<std::string>{"d", "b", "e", "p", "c", "a"}));
}

// Both direct children share a name, a tag and a z, so only arrival tells them apart. The node
// called deep sits one level lower and must not be found from the parent.
TEST_F(NodeTest, ChildByTagOrNameIsDirectAndFirstMatch) {
    Node* parent = named("p");
    Node* first = named("x");
    Node* second = named("x");
    Node* deep = named("deep");
    parent->addChild(first, 0, 7);
    parent->addChild(second, 0, 7);
    first->addChild(deep, 0, 9);
    EXPECT_EQ(parent->getChildByTag(7), first);
    EXPECT_EQ(parent->getChildByName("x"), first);
    EXPECT_EQ(parent->getChildByTag(9), nullptr);
    EXPECT_EQ(parent->getChildByName("deep"), nullptr);
    // The typed lookup yields null when the node with that tag is of another class; tag 7 belongs
    // to a plain Node here.
    EXPECT_EQ(parent->getChildByTag<Layer>(7), nullptr);
    // Removal by tag takes one match only, which makes the second node the new first match.
    parent->removeChildByTag(7);
    EXPECT_EQ(parent->getChildByTag(7), second);
}

// The second addChild leaves the tree as it was: c stays under a, b stays empty, and the refusal
// shows only in the log. To move a node, remove it from its old parent first.
TEST_F(NodeTest, AddingANodeThatHasAParentIsRefused) {
    Node* a = named("a");
    Node* b = named("b");
    Node* c = named("c");
    a->addChild(c);
    b->addChild(c);
    EXPECT_EQ(c->getParent(), a);
    EXPECT_EQ(b->getChildrenCount(), 0u);
    EXPECT_TRUE(log().contains("already has a parent"));
}

// An object made by create() and held by nobody dies at the end of its tick; a parent keeps it.
TEST_F(NodeTest, AutoreleaseLifetime) {
    runScene(Scene::create());
    // Counted after the scene exists, so the differences below come only from the two nodes made
    // next.
    size_t before = liveCountOf<Node>();
    Node* loose = Node::create();
    Node* kept = Node::create();
    runningScene()->addChild(kept);
    (void)loose;
    EXPECT_EQ(liveCountOf<Node>(), before + 2);
    tick();
    EXPECT_EQ(liveCountOf<Node>(), before + 1);
    // The tick has already dropped the pool's reference, so the parent was the last holder and
    // removal frees the node at once, with no further tick.
    kept->removeFromParent();
    EXPECT_EQ(liveCountOf<Node>(), before);
}

// Logs each lifecycle call by name. Enter is logged before the base call and exit after it; since
// the base call walks the children, a parent's enter precedes theirs and its exit follows theirs.
// Clean-up is logged before the base call, so it reads parent first.
class Recorder : public Node {
public:
    static Recorder* create(std::vector<std::string>* log, const std::string& name) {
        auto* r = createWithInit(new Recorder);
        r->log_ = log;
        r->setName(name);
        return r;
    }
    ~Recorder() override {
        // The log is attached only after construction and init, so the destructor allows for an
        // object that never got one.
        if (log_)
            log_->push_back("~" + getName());
    }
    void onEnter() override {
        log_->push_back("enter " + getName());
        Node::onEnter();
    }
    void onExit() override {
        Node::onExit();
        log_->push_back("exit " + getName());
    }
    void cleanup() override {
        log_->push_back("cleanup " + getName());
        Node::cleanup();
    }

private:
    // Borrowed, not owned. The destructor writes to it, so the vector must outlive every node that
    // points to it.
    std::vector<std::string>* log_ = nullptr;
};

// A parent frees its children in their order, each once, however many it has: lists long enough to go a
// batch at a time included, with a child that still holds a later sibling when it goes.
TEST_F(NodeTest, FreedParentReleasesEveryChildOnceInOrder) {
    for (int count : {3, 8192, 8193, 20000}) {
        SCOPED_TRACE(count);
        std::vector<std::string> log;
        Node* parent = Node::create();
        // Nothing else holds this parent, and the drain below would free it along with the pool's
        // other objects.
        parent->retain();
        for (int i = 0; i < count; ++i)
            parent->addChild(Recorder::create(&log, std::to_string(i)));
        // The first child now holds the last one too. When the first goes it drops that reference
        // early, yet the last must still be freed once and in its own place.
        parent->getChildren().front()->setUserObject(parent->getChildren().back());
        // Drops the pool's references so that the parent alone keeps its children; otherwise they
        // would survive the release below.
        AutoreleasePool::drain();
        const size_t before = liveCountOf<Node>();
        parent->release();
        // The extra one is the parent itself: with 3 children the count falls by 4.
        EXPECT_EQ(liveCountOf<Node>(), before - size_t(count) - 1);
        // The tree never joined a scene, so no enter or exit is logged and the log holds
        // destructor entries only.
        ASSERT_EQ(log.size(), size_t(count));
        // Stops at the first mismatch, so one misplaced child in a list of 20000 gives one failure
        // and not thousands. The last entry is checked separately below.
        for (int i = 0; i < count - 1; ++i)
            if (log[size_t(i)] != "~" + std::to_string(i)) {
                ADD_FAILURE() << "child " << i << " went as " << log[size_t(i)];
                break;
            }
        EXPECT_EQ(log.back(), "~" + std::to_string(count - 1));
    }
}

// onEnter parent first, onExit children first.
TEST_F(NodeTest, EnterParentFirstExitChildrenFirst) {
    std::vector<std::string> events;
    runScene(Scene::create());
    Recorder* parent = Recorder::create(&events, "parent");
    parent->addChild(Recorder::create(&events, "child"));
    runningScene()->addChild(parent);
    // Exit and clean-up both run inside this call. The destructors wait, because the pool still
    // holds nodes created in this tick. "~parent" comes first as a derived destructor's body runs
    // before the base class releases the children.
    parent->removeFromParentAndCleanup(true);
    tick(); // the pool's reference goes at the end of the tick
    EXPECT_EQ(events, (std::vector<std::string>{"enter parent", "enter child", "exit child", "exit parent",
                                                "cleanup parent", "cleanup child", "~parent", "~child"}));
}

// A child that changes its siblings while the parent enters, exits or cleans up: the walk visits the children
// as they were when it began, skips one removed meanwhile and leaves one added meanwhile to its own entry.
class Meddler : public Node {
public:
    static Meddler* create(std::vector<std::string>* log, const std::string& name) {
        auto* m = createWithInit(new Meddler);
        m->log_ = log;
        m->setName(name);
        return m;
    }
    // Each hook runs after the base call, when this node's own children are done but its parent is
    // still walking the siblings. That is the moment at which changing the sibling list matters.
    std::function<void(Meddler&)> onFirstEnter, onFirstExit, onFirstCleanup;
    void onEnter() override {
        log_->push_back("enter " + getName());
        Node::onEnter();
        // The hook is emptied before it runs, so it fires once even if its work makes the node
        // enter again.
        if (auto work = std::exchange(onFirstEnter, nullptr))
            work(*this);
    }
    // Logged before the base call, unlike in Recorder, so the expected lists below show a parent's
    // exit ahead of its children's.
    void onExit() override {
        log_->push_back("exit " + getName());
        Node::onExit();
        if (auto work = std::exchange(onFirstExit, nullptr))
            work(*this);
    }
    void cleanup() override {
        log_->push_back("cleanup " + getName());
        Node::cleanup();
        if (auto work = std::exchange(onFirstCleanup, nullptr))
            work(*this);
    }

private:
    std::vector<std::string>* log_ = nullptr;
};

TEST_F(NodeTest, WalksSeeTheChildrenAsTheyWereWhenTheyBegan) {
    struct Case {
        const char* what;
        std::function<void(Meddler& a, Meddler& b)> arrange; // a is the first child, b the second
        std::vector<std::string> expected;
    };
    // Declared ahead of the table because the second case's lambda captures it by reference.
    std::vector<std::string> events;
    const std::vector<Case> cases = {
        {"a removes b while entering",
         [&](Meddler& a, Meddler& b) { a.onFirstEnter = [&b](Meddler&) { b.removeFromParentAndCleanup(false); }; },
         {"enter p", "enter a", "exit p", "exit a", "cleanup p", "cleanup a"}},
        {"a adds c while entering: c enters once, by its addition",
         [&](Meddler& a, Meddler&) {
             // The parent is already running, so addChild makes c enter on the spot. That is why c
             // is logged before b, and the parent's walk must not enter it again.
             a.onFirstEnter = [&events](Meddler& self) { self.getParent()->addChild(Meddler::create(&events, "c")); };
         },
         {"enter p", "enter a", "enter c", "enter b", "exit p", "exit a", "exit b", "exit c", "cleanup p", "cleanup a",
          "cleanup b", "cleanup c"}},
        {"a moves b ahead of itself while entering: b enters once, and leaves first",
         [&](Meddler& a, Meddler& b) {
             // The enter walk still reaches b from its starting list, while the later exit and
             // clean-up walks use the new order with b in front.
             a.onFirstEnter = [&b](Meddler& self) { self.getParent()->reorderChild(&b, -1); };
         },
         {"enter p", "enter a", "enter b", "exit p", "exit b", "exit a", "cleanup p", "cleanup b", "cleanup a"}},
        {"a removes b while exiting: b exits with its removal, and is not cleaned up",
         [&](Meddler& a, Meddler& b) { a.onFirstExit = [&b](Meddler&) { b.removeFromParentAndCleanup(false); }; },
         {"enter p", "enter a", "enter b", "exit p", "exit a", "exit b", "cleanup p", "cleanup a"}},
        {"a removes b while cleaned up: b is still cleaned up, as the walk began with it",
         [&](Meddler& a, Meddler& b) { a.onFirstCleanup = [&b](Meddler&) { b.removeFromParentAndCleanup(false); }; },
         {"enter p", "enter a", "enter b", "exit p", "exit a", "exit b", "cleanup p", "cleanup a", "cleanup b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        runScene(Scene::create());
        // The references keep all three nodes alive when a hook detaches one in the middle of a
        // walk.
        RefPtr<Meddler> p(Meddler::create(&events, "p"));
        RefPtr<Meddler> a(Meddler::create(&events, "a"));
        RefPtr<Meddler> b(Meddler::create(&events, "b"));
        p->addChild(a.get());
        p->addChild(b.get());
        // Hooks must be in place before p joins the scene, since joining is what triggers the
        // enter walk.
        c.arrange(*a, *b);
        runningScene()->addChild(p.get());
        p->removeFromParentAndCleanup(true);
        EXPECT_EQ(events, c.expected);
    }
}

// Removal with clean-up stops actions, timers and listeners for good; without clean-up they pause and
// come back when the node joins the scene again.
TEST_F(NodeTest, RemovalWithAndWithoutCleanup) {
    runScene(Scene::create());
    Director* d = Director::getInstance();
    for (bool cleanup : {true, false}) {
        SCOPED_TRACE(cleanup);
        // Keeps the node alive through the frames it spends outside the scene.
        RefPtr<Node> n(Node::create());
        runningScene()->addChild(n.get());
        int fired = 0;
        n->schedule([&](float) { ++fired; }, "t");
        // This action never finishes by itself, so its count can reach zero only through clean-up.
        n->runAction(RepeatForever::create(RotateBy::create(1, 360)));
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [](Touch*, Event*) { return true; };
        d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, n.get());
        tick();
        n->removeFromParentAndCleanup(cleanup);
        runFrames(2);
        // The single call came from the tick before removal; the two frames spent detached add
        // none in either mode.
        EXPECT_EQ(fired, 1);
        EXPECT_EQ(n->getNumberOfRunningActions(), cleanup ? 0u : 1u);
        EXPECT_EQ(d->getEventDispatcher()->listenerCountForTarget(n.get()), cleanup ? 0u : 1u);
        runningScene()->addChild(n.get());
        tick();
        // After rejoining, the paused timer fires once more and reaches 2, while the cleaned-up
        // one stays at 1.
        EXPECT_EQ(fired, cleanup ? 1 : 2);
        // Cleans up in both modes, so the timer that refers to the local counter does not outlast
        // this pass.
        n->removeFromParent();
    }
}

// However a node with listeners goes, no listener of it stays registered (a destroyed node's listener would be
// asked with a dangling node).
TEST_F(NodeTest, TearDownLeavesNoListenerBehind) {
    runScene(Scene::create());
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    auto listen = [dispatcher](Node* n) {
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [](Touch*, Event*) { return true; };
        dispatcher->addEventListenerWithSceneGraphPriority(l, n);
    };
    // A parent with a listening child and grandchild, in the running scene; returns the parent.
    auto tree = [&] {
        Node* parent = named("parent");
        Node* child = named("child");
        Node* grandchild = named("grandchild");
        parent->addChild(child);
        child->addChild(grandchild);
        listen(parent);
        listen(child);
        listen(grandchild);
        runningScene()->addChild(parent);
        return parent;
    };
    struct Case {
        const char* what;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"removed with clean-up", [&] { tree()->removeFromParent(); }},
        {"removed without clean-up, then freed", [&] { tree()->removeFromParentAndCleanup(false); }},
        {"children removed with clean-up, then the parent without",
         [&] {
             // The children lose their listeners through clean-up, while the parent's must go when
             // the parent is freed.
             Node* parent = tree();
             parent->removeAllChildren();
             parent->removeFromParentAndCleanup(false);
         }},
        {"never in a tree",
         [&] {
             // This node never enters a scene, so no exit or clean-up walk runs for it and its
             // listener has to go with its destruction.
             RefPtr<Node> n(Node::create());
             listen(n.get());
         }},
        {"bound again after its clean-up",
         [&] {
             Node* parent = tree();
             // Clean-up covers the whole subtree, yet the nodes stay in the scene and can be bound
             // again. Those new listeners are then left to destruction, as the removal skips
             // clean-up.
             parent->cleanup();
             listen(parent);
             listen(parent->getChildren().front());
             parent->removeFromParentAndCleanup(false);
         }},
        {"scene replaced",
         [&] {
             tree();
             runScene(Scene::create());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.run();
        runFrames(2); // the autorelease pool lets go
        EXPECT_EQ(dispatcher->listenerCount(), 0u);
        tap(Vec2(1, 1)); // nothing left to ask
    }
}

// pause/resume is per node: its own actions and updates stop; children go on.
TEST_F(NodeTest, PauseIsNotRecursive) {
    runScene(Scene::create());
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    runningScene()->addChild(parent);
    // Moving 60 units in one second is one unit a frame at 60 frames a second, so 30 frames should
    // cover 30 units.
    parent->runAction(MoveBy::create(1, Vec2(60, 0)));
    child->runAction(MoveBy::create(1, Vec2(60, 0)));
    parent->pause();
    runFrames(30);
    EXPECT_EQ(parent->getPositionX(), 0);
    EXPECT_NEAR(child->getPositionX(), 30, 1e-3);
    parent->resume();
    runFrames(30);
    // The action carries on from where it stopped: 30 units after 30 resumed frames, with no
    // catching up for the paused time.
    EXPECT_NEAR(parent->getPositionX(), 30, 1e-3);
    EXPECT_TRUE(parent->isRunning());
    EXPECT_FALSE(parent->isPaused());
}

// Layers and scenes take their position as the lower-left corner but scale about the anchor.
TEST_F(NodeTest, LayerPositionIsCornerButScalesAboutAnchor) {
    Layer* layer = Layer::create();
    EXPECT_EQ(layer->getContentSize(), Size(1136, 640));
    layer->setPosition(10, 20);
    EXPECT_TRUE(layer->convertToWorldSpace(Vec2(0, 0)).fuzzyEquals(Vec2(10, 20), 1e-3f));
    layer->setPosition(0, 0);
    layer->setAnchorPoint(Vec2(0.5f, 0.8f));
    layer->setScale(1.4f);
    // The anchor point in layer units: 0.5 * 1136 = 568 and 0.8 * 640 = 512. Scaling leaves it in
    // place, and the corner moves to pivot - 1.4 * pivot, which is (-227.2, -204.8).
    Vec2 pivot(568, 512);
    EXPECT_TRUE(layer->convertToWorldSpace(pivot).fuzzyEquals(pivot, 1e-3f));
    EXPECT_TRUE(layer->convertToWorldSpace(Vec2(0, 0)).fuzzyEquals(Vec2(-0.4f * 568, -0.4f * 512), 1e-2f));

    // For contrast, a plain node puts its anchor at its position, so its corner is (200 - 50, 100
    // - 25) = (150, 75).
    Node* plain = Node::create();
    plain->setContentSize(Size(100, 50));
    plain->setAnchorPoint(Vec2(0.5f, 0.5f));
    plain->setPosition(200, 100);
    EXPECT_TRUE(plain->convertToWorldSpace(Vec2(0, 0)).fuzzyEquals(Vec2(150, 75), 1e-3f));
}

// Each box surrounds the anchor at (200, 100), the centre of a 100 by 50 node. Doubling the width
// moves the left edge to 200 - 100 = 100; a quarter turn swaps the sides, giving a corner of (200
// - 25, 100 - 50) = (175, 50).
TEST_F(NodeTest, BoundingBoxAppliesScaleMirrorAndRotation) {
    struct Case {
        float sx, sy, rot;
        Rect expect;
    };
    const Case cases[] = {
        {1, 1, 0, Rect(150, 75, 100, 50)},
        {2, 1, 0, Rect(100, 75, 200, 50)},
        {-1, 1, 0, Rect(150, 75, 100, 50)}, // mirrored in place
        {1, 1, 90, Rect(175, 50, 50, 100)},
    };
    for (const Case& c : cases) {
        Node* n = Node::create();
        n->setContentSize(Size(100, 50));
        n->setAnchorPoint(Vec2(0.5f, 0.5f));
        n->setPosition(200, 100);
        n->setScaleX(c.sx);
        n->setScaleY(c.sy);
        n->setRotation(c.rot);
        Rect r = n->getBoundingBox();
        EXPECT_NEAR(r.origin.x, c.expect.origin.x, 1e-3);
        EXPECT_NEAR(r.origin.y, c.expect.origin.y, 1e-3);
        EXPECT_NEAR(r.size.width, c.expect.size.width, 1e-3);
        EXPECT_NEAR(r.size.height, c.expect.size.height, 1e-3);
    }
}

// Positive rotation turns clockwise (y up); rotation about the vertical axis by 180 mirrors.
TEST_F(NodeTest, RotationIsClockwiseAndVerticalAxisMirrors) {
    Node* n = Node::create();
    n->setRotation(90);
    EXPECT_TRUE(n->convertToWorldSpace(Vec2(10, 0)).fuzzyEquals(Vec2(0, -10), 1e-4f));
    Node* m = Node::create();
    m->setRotationY(180);
    EXPECT_TRUE(m->convertToWorldSpace(Vec2(10, 5)).fuzzyEquals(Vec2(-10, 5), 1e-4f));
    // Round trip through a parent chain.
    Node* parent = Node::create();
    parent->setPosition(100, 50);
    parent->setScale(2);
    parent->addChild(n);
    n->setPosition(10, 10);
    // The node still has its 90 degree turn, so (3, 4) becomes (4, -3), then (14, 7) after its
    // position, and (128, 64) after the parent's scale and offset.
    Vec2 w = n->convertToWorldSpace(Vec2(3, 4));
    EXPECT_TRUE(n->convertToNodeSpace(w).fuzzyEquals(Vec2(3, 4), 1e-4f));
}

TEST_F(NodeTest, DisplayedOpacityCascadesWhenEnabled) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    parent->setOpacity(128);
    child->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    parent->setCascadeOpacityEnabled(true);
    // 128 * 128 / 255 is about 64.25, stored as 64. The flag is set on the parent last, so
    // enabling it must also affect a child already attached. The child's own opacity is not
    // changed.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
}

TEST_F(NodeTest, ColourLayerKeepsRgbaAndSize) {
    LayerColor* c = LayerColor::create(Color4B(10, 20, 30, 40), 60, 30);
    EXPECT_EQ(c->getColor4B(), Color4B(10, 20, 30, 40));
    EXPECT_EQ(c->getContentSize(), Size(60, 30));
    // Without an explicit size the layer takes the window's.
    LayerColor* full = LayerColor::create(Color4B(0, 0, 0, 255));
    EXPECT_EQ(full->getContentSize(), winSize());
}

// A layer works as a plain object without any running scene.
TEST_F(NodeTest, LayerWorksWithoutARunningScene) {
    // No scene or parent holds the layer, so this reference keeps it alive across the ticks.
    RefPtr<Layer> layer(Layer::create());
    int fired = 0;
    // Registered with the scheduler directly, with the layer as the target. An interval of 0 fires
    // on each tick, hence 2 after two frames.
    Director::getInstance()->getScheduler()->schedule([&](float) { ++fired; }, layer.get(), 0.f, false, "x");
    runFrames(2);
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(runningScene(), nullptr);
}

} // namespace
} // namespace engine
