#include "app/TickCounter.h"

#include <chrono>

namespace {
bool manualTicks = false;
std::uint32_t manualTickValue = 0;
}  // namespace

std::uint32_t tickCount() {
    if (manualTicks) {
        return manualTickValue;
    }
    // A steady clock never jumps with wall-clock changes; keeping the low 32 bits of its
    // millisecond count gives the wrapping counter.
    const auto sinceEpoch = std::chrono::steady_clock::now().time_since_epoch();
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count();
    return static_cast<std::uint32_t>(milliseconds);
}

void setManualTickCount(std::uint32_t milliseconds) {
    manualTicks = true;
    manualTickValue = milliseconds;
}

void useSystemTickCount() { manualTicks = false; }
