/*
 * Builds an engine, steps it once and expects frame 1.
 */
#include <gtest/gtest.h>
#include "engine/core/engine.h"
TEST(Smoke, Builds) { engine::Engine e; e.step(1.0/60); EXPECT_EQ(e.time().frame, 1); }
