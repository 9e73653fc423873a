#pragma once
// Physics switches for tests.

namespace engine::testing {

// "Land at once": every falling body is put on the edge below it and rests there at the next
// physics step, so landing logic runs without simulated flight. Off again at the next test.
void setPhysicsLandAtOnce(bool on);

} // namespace engine::testing
