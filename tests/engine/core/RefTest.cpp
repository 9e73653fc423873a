/*
 * Follows the reference count of a small Ref subclass from create() through the autorelease pool
 * to deletion, using a global count of living objects.
 */
#include "engine/core/Ref.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

int g_alive = 0;

class Probe : public Ref {
public:
    static Probe* create(bool ok) { return createWithInit(new Probe, ok); }
    bool init(bool ok) { return ok; }
    Probe() { ++g_alive; }
    ~Probe() override { --g_alive; }
};

// create() hands the object to the pool: it dies at the drain unless retained.
TEST(RefTest, CreatedObjectLivesUntilDrainUnlessRetained) {
    g_alive = 0;
    Probe* lonely = Probe::create(true);
    Probe* kept = Probe::create(true);
    ASSERT_TRUE(lonely && kept);
    RefPtr<Probe> holder(kept);
    EXPECT_EQ(g_alive, 2);
    // The drain gives up the pool's reference. lonely is deleted here and its pointer dangles;
    // kept goes from two references to the holder's one.
    AutoreleasePool::drain();
    EXPECT_EQ(g_alive, 1);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    holder.reset();
    EXPECT_EQ(g_alive, 0);
}

TEST(RefTest, FailedInitDeletesAndReturnsNull) {
    g_alive = 0;
    EXPECT_EQ(Probe::create(false), nullptr);
    EXPECT_EQ(g_alive, 0);
    EXPECT_EQ(AutoreleasePool::size(), 0u);
}

} // namespace
} // namespace engine
