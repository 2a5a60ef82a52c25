#pragma once

#include <thread>

template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds timeout) {
    constexpr std::chrono::milliseconds pollInterval{10};
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return condition();
        std::this_thread::sleep_for(pollInterval);
    }
    return true;
}
