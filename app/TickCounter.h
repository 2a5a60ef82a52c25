#pragma once

#include <cstdint>

// Milliseconds as an unsigned 32-bit count, like a system tick counter: only differences
// between readings mean anything, and the count wraps after about 49.7 days.
std::uint32_t tickCount();

// Tests drive time by hand: from this call on, tickCount() returns `milliseconds` until the
// next call of either function.
void setManualTickCount(std::uint32_t milliseconds);
// Back to the steady clock.
void useSystemTickCount();
