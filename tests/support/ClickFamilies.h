#pragma once

#include <random>
#include <utility>
#include <vector>

// Families of click sequences that break naive geometry code, as pixel positions in a 400 x 400
// input window (pixels 0 to 399 map to -1 up to 0.995): uniform clicks, pixel rows, columns and
// diagonals, pixel lattices, rectangles and squares, regular polygons on pixel circles, and one
// set in several orders. Each family builds one sequence from its sequence number and a
// generator, so that a sequence replays exactly.
namespace ClickFamilies {

using Pixel = std::pair<int, int>;

constexpr int windowPixels = 400;
// Two clicks closer than this many pixels in both directions may fall within 0.05 view units
// of each other after jitter (0.05 units are 10 pixels); families that mean every click to
// count keep at least this far apart.
constexpr int separatePixels = 11;

// The same set in the order asked for by the sequence number: as built, reversed, shuffled.
std::vector<Pixel> inOrder(std::vector<Pixel> pixels, int sequence, std::mt19937& generator);
int randomPixel(std::mt19937& generator, int low, int high);
std::vector<Pixel> uniformPixels(std::mt19937& generator, int count);
std::vector<Pixel> latticeFamily(int sequence, std::mt19937& generator);

struct ClickFamily {
    const char* name;
    int sequences;
    std::vector<Pixel> (*build)(int sequence, std::mt19937& generator);
};

extern const ClickFamily clickFamilies[6];

// The same clicks in a square window of viewSize pixels: each position scaled from the
// 400-pixel window to the nearest pixel, so the shapes stay and the lattice is the larger
// window's, finer where the window is larger.
std::vector<Pixel> scaledTo(const std::vector<Pixel>& pixels, double viewSize);

// The window sizes every family is played at: the default, the sizes around which a third of a
// pixel squared falls below the flat-triangle tolerance (667 pixels on), a maximised window on
// common screens, and the ends of what a user can reach. Under the sanitizers: the default and
// two large windows.
const std::vector<double>& familyViewSizes();

}  // namespace ClickFamilies
