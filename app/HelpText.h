#pragma once

// The controls of both windows, written once to standard output at start. Every line, the last
// one included, ends with one line feed.
extern const char helpText[];
