#include "tests/support/ClickFamilies.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace ClickFamilies {

namespace {

std::vector<Pixel> shuffled(std::vector<Pixel> pixels, std::mt19937& generator) {
    std::shuffle(pixels.begin(), pixels.end(), generator);
    return pixels;
}

}  // namespace

// The same set in the order asked for by the sequence number: as built, reversed, shuffled.
std::vector<Pixel> inOrder(std::vector<Pixel> pixels, int sequence, std::mt19937& generator) {
    switch (sequence % 3) {
        case 1:
            std::reverse(pixels.begin(), pixels.end());
            return pixels;
        case 2:
            return shuffled(std::move(pixels), generator);
        default:
            return pixels;
    }
}

int randomPixel(std::mt19937& generator, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(generator);
}

std::vector<Pixel> uniformPixels(std::mt19937& generator, int count) {
    std::vector<Pixel> pixels;
    for (int i = 0; i < count; ++i) {
        pixels.push_back({randomPixel(generator, 0, windowPixels - 1),
                          randomPixel(generator, 0, windowPixels - 1)});
    }
    return pixels;
}

// --- The families: each builds one sequence of clicks from its sequence number and generator.

std::vector<Pixel> uniformFamily(int, std::mt19937& generator) {
    return uniformPixels(generator, 60);
}

// One pixel row, column, diagonal or anti-diagonal, at a spacing from at the near-point limit
// upwards, then a few clicks off the line.
std::vector<Pixel> lineFamily(int sequence, std::mt19937& generator) {
    static constexpr int spacings[] = {10, 11, 13, 20, 37};
    const int spacing = spacings[sequence % 5];
    const int direction = (sequence / 5) % 4;  // row, column, diagonal, anti-diagonal
    const int fixed = randomPixel(generator, 0, windowPixels - 1);
    std::vector<Pixel> pixels;
    for (int t = 0; t < windowPixels; t += spacing) {
        switch (direction) {
            case 0:
                pixels.push_back({t, fixed});
                break;
            case 1:
                pixels.push_back({fixed, t});
                break;
            case 2:
                pixels.push_back({t, t});
                break;
            default:
                pixels.push_back({t, windowPixels - 1 - t});
                break;
        }
    }
    pixels = inOrder(std::move(pixels), sequence, generator);
    const std::vector<Pixel> others = uniformPixels(generator, 5);
    pixels.insert(pixels.end(), others.begin(), others.end());
    return pixels;
}

// Pixel-exact n x n lattices, n from 3 to 20, in row order, reversed or shuffled. Every size
// up to 12, then a few larger ones: every checker after every click costs the square of the
// point count, and a 20 x 20 lattice alone takes a good part of the tier's time.
constexpr int latticeSizes[] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 20};

std::vector<Pixel> latticeFamily(int sequence, std::mt19937& generator) {
    const int n = latticeSizes[sequence % std::size(latticeSizes)];
    const int spacing = std::max(separatePixels, (windowPixels - 20) / (n - 1));
    const int span = spacing * (n - 1);
    const int left = randomPixel(generator, 0, windowPixels - 1 - span);
    const int top = randomPixel(generator, 0, windowPixels - 1 - span);
    std::vector<Pixel> pixels;
    for (int row = 0; row < n; ++row) {
        for (int column = 0; column < n; ++column) {
            pixels.push_back({left + column * spacing, top + row * spacing});
        }
    }
    return inOrder(std::move(pixels), sequence, generator);
}

// Rectangles and squares: their four corners alone, then, depending on the sequence, points
// inside and around them placed before or after, and a second square sharing the centre.
std::vector<Pixel> rectangleFamily(int sequence, std::mt19937& generator) {
    const bool square = sequence % 2 == 0;
    const int halfWidth = randomPixel(generator, 6, 150);
    const int halfHeight = square ? halfWidth : randomPixel(generator, 6, 150);
    const int cx = randomPixel(generator, halfWidth, windowPixels - 1 - halfWidth);
    const int cy = randomPixel(generator, halfHeight, windowPixels - 1 - halfHeight);
    std::vector<Pixel> corners = {{cx - halfWidth, cy - halfHeight},
                                  {cx + halfWidth, cy - halfHeight},
                                  {cx + halfWidth, cy + halfHeight},
                                  {cx - halfWidth, cy + halfHeight}};
    corners = inOrder(std::move(corners), sequence / 2, generator);
    std::vector<Pixel> around;
    if (sequence % 4 >= 2) {
        around.push_back({cx, cy});
        for (int i = 0; i < 6; ++i) {
            around.push_back({randomPixel(generator, cx - halfWidth, cx + halfWidth),
                              randomPixel(generator, cy - halfHeight, cy + halfHeight)});
        }
        const std::vector<Pixel> outside = uniformPixels(generator, 6);
        around.insert(around.end(), outside.begin(), outside.end());
        const int inner = halfWidth / 2;
        if (square && inner >= separatePixels) {
            around.push_back({cx - inner, cy - inner});
            around.push_back({cx + inner, cy - inner});
            around.push_back({cx + inner, cy + inner});
            around.push_back({cx - inner, cy + inner});
        }
    }
    std::vector<Pixel> pixels;
    if (sequence % 8 >= 4) {  // the others first, the corners last
        pixels = around;
        pixels.insert(pixels.end(), corners.begin(), corners.end());
    } else {
        pixels = corners;
        pixels.insert(pixels.end(), around.begin(), around.end());
    }
    return pixels;
}

// Regular polygons with their corners rounded to pixels, with or without the centre and a
// second, concentric polygon.
std::vector<Pixel> polygonFamily(int sequence, std::mt19937& generator) {
    const int corners = 3 + sequence % 22;
    const int radius = randomPixel(generator, 40, 190);
    const int cx = randomPixel(generator, radius, windowPixels - 1 - radius);
    const int cy = randomPixel(generator, radius, windowPixels - 1 - radius);
    const double turn = 2.0 * std::acos(-1.0) / corners;
    const double phase = (sequence / 2) % 2 == 0 ? 0.0 : turn / 2.0;
    std::vector<Pixel> pixels;
    for (int ring = 0; ring < (sequence % 2 == 0 ? 1 : 2); ++ring) {
        const double r = radius / (ring + 1.0);
        for (int k = 0; k < corners; ++k) {
            pixels.push_back({static_cast<int>(std::lround(cx + r * std::cos(phase + k * turn))),
                              static_cast<int>(std::lround(cy + r * std::sin(phase + k * turn)))});
        }
    }
    if (sequence % 3 == 0) pixels.push_back({cx, cy});
    return inOrder(std::move(pixels), sequence / 3, generator);
}

// The same random set in three orders: as drawn, reversed, shuffled.
std::vector<Pixel> reorderedFamily(int sequence, std::mt19937&) {
    std::mt19937 setGenerator(1000u + static_cast<unsigned>(sequence / 3));
    std::vector<Pixel> pixels = uniformPixels(setGenerator, 40);
    return inOrder(std::move(pixels), sequence, setGenerator);
}

std::vector<Pixel> scaledTo(const std::vector<Pixel>& pixels, double viewSize) {
    const double scale = viewSize / windowPixels;
    std::vector<Pixel> scaled;
    for (const Pixel& pixel : pixels) {
        scaled.push_back({static_cast<int>(std::lround(pixel.first * scale)),
                          static_cast<int>(std::lround(pixel.second * scale))});
    }
    return scaled;
}

const std::vector<double>& familyViewSizes() {
#ifdef LIFTMAP_FEWER_WINDOW_SIZES
    static const std::vector<double> sizes = {400.0, 1000.0, 2000.0};
#else
    static const std::vector<double> sizes = {400.0,  667.0,  700.0, 1000.0,
                                              1440.0, 2000.0, 100.0, 4000.0};
#endif
    return sizes;
}

const ClickFamily clickFamilies[6] = {
    {"UniformClicks", 4, uniformFamily},
    {"RowColumnAndDiagonal", 20, lineFamily},
    {"PixelLattices3To20", static_cast<int>(std::size(latticeSizes)), latticeFamily},
    {"RectanglesAndSquares", 32, rectangleFamily},
    {"RegularPolygonsOnPixelCircles", 22, polygonFamily},
    {"SameSetInOtherOrders", 9, reorderedFamily},
};

}  // namespace ClickFamilies
