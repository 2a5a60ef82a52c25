#pragma once

// One placed point, in view units: the input square spans -1 to 1 in x and y. The click
// jitter may put a coordinate a hair outside that range; nothing clamps it.
struct InputPoint {
    double x;
    double y;
};
