// The C library's rand and srand in the web build, in place of the browser C library's own,
// so that the program's unseeded generator gives the same numbers as on a GNU/Linux desktop
// and the same clicks place the same points.
#include <cstdlib>

#include "web/libc/GlibcRandom.h"

namespace {
GlibcRandom& generator() {
    static GlibcRandom instance;
    return instance;
}
}  // namespace

extern "C" {
int rand(void) { return generator().next(); }
void srand(unsigned int seed) { generator().reseed(seed); }
}
