/*
 * Checks the small value types by worked numbers, and the counting of live Ref objects.
 */
#include <gtest/gtest.h>

#include "engine/core/AffineTransform.h"
#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/Ref.h"

namespace engine {
namespace {

// Points on the edges are inside (the default close rectangle of a pop is the whole window).
TEST(ValueTypesTest, RectContainsPointInclusive) {
    Rect r(0, 0, 1136, 640);
    struct Case {
        Vec2 p;
        bool inside;
    };
    const Case cases[] = {{{0, 0}, true},         {{1136, 640}, true},  {{568, 640}, true},
                          {{1136.01f, 0}, false}, {{-0.01f, 5}, false}, {{5, 640.5f}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(r.containsPoint(c.p), c.inside) << c.p.x << "," << c.p.y;
}

TEST(ValueTypesTest, TransformConcatAndInvert) {
    // The scaling applies first, then the translation: (1,1) becomes (2,3), then (12,8). The other
    // order would give (22,18).
    AffineTransform t = AffineTransform::translation(10, 5).concat(AffineTransform::scaling(2, 3));
    EXPECT_EQ(t.apply(Vec2(1, 1)), Vec2(12, 8));
    EXPECT_TRUE(t.invert().apply(Vec2(12, 8)).fuzzyEquals(Vec2(1, 1), 1e-5f));
    // The angle is in degrees. A rotated rectangle comes back as its bounding box, so 10 by 20
    // turns into 20 by 10, within float error.
    Rect box = AffineTransform::rotation(90).apply(Rect(0, 0, 10, 20));
    EXPECT_NEAR(box.size.width, 20, 1e-4);
    EXPECT_NEAR(box.size.height, 10, 1e-4);
}

TEST(ValueTypesTest, ColourConversions) {
    // 0.5 * 255 is 127.5, which rounds up to 128. Back the other way, 51 / 255 is 0.2.
    EXPECT_EQ(Color4B(Color4F(1, 0.5f, 0, 1)), Color4B(255, 128, 0, 255));
    EXPECT_EQ(Color3B(Color4B(1, 2, 3, 4)), Color3B(1, 2, 3));
    EXPECT_FLOAT_EQ(Color4F(Color4B(0, 0, 0, 51)).a, 0.2f);
}

class Leaky : public Ref {};
class Leakier : public Leaky {};

TEST(ValueTypesTest, LiveObjectsAreCountedPerClass) {
    // The total is compared with a starting count because other objects may be alive.
    size_t before = Ref::liveCount();
    auto* a = new Leaky;
    auto* b = new Leakier;
    EXPECT_EQ(Ref::liveCount(), before + 2);
    // Counting by type includes subclasses: the Leakier is also a Leaky, hence 2.
    EXPECT_EQ(liveCountOf<Leaky>(), 2u);
    EXPECT_EQ(liveCountOf<Leakier>(), 1u);
    auto counts = Ref::liveCountsByClass();
    EXPECT_EQ(counts["engine::(anonymous namespace)::Leakier"], 1u);
    EXPECT_EQ(Ref::classNameOf(b), "engine::(anonymous namespace)::Leakier");
    a->release();
    b->release();
    EXPECT_EQ(Ref::liveCount(), before);
}

} // namespace
} // namespace engine
