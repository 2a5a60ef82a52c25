/*
 * Holds a picture as one array of RGB pixels, compares and joins such pictures, and writes them as
 * PNG files. Pixel (x, y) sits at index y * width + x, a layout that the comparisons and the row
 * pointers for libpng depend on. Both save functions build a table of pointers into the existing
 * pixels, without copying them, and hand it to writePng, which does the file and libpng work.
 */
#include "tests/e2e/WindowImage.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>

static_assert(sizeof(Rgb) == 3, "rows are written to libpng as packed RGB bytes");

// The vector value-initialises its elements, so a new image is black all over; sideBySide relies
// on that for its background.
WindowImage::WindowImage(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width * height)) {}

int WindowImage::count(Rgb colour) const {
    return static_cast<int>(std::count(pixels_.begin(), pixels_.end(), colour));
}

int WindowImage::countNotBlack() const { return static_cast<int>(pixels_.size()) - count(Rgb{}); }

int WindowImage::countDifferences(const WindowImage& other) const {
    // Images of different shape have no pixel-by-pixel match, so the larger pixel count is the
    // answer: 10 x 10 against 20 x 10 gives 200.
    if (width_ != other.width_ || height_ != other.height_) {
        return static_cast<int>(std::max(pixels_.size(), other.pixels_.size()));
    }
    int differences = 0;
    for (size_t i = 0; i < pixels_.size(); ++i) differences += pixels_[i] != other.pixels_[i];
    return differences;
}

WindowImage WindowImage::sideBySide(const WindowImage& left, const WindowImage& right) {
    // A 400 x 400 left and a 400 x 300 right image give 800 x 400: the right one's pixel (0, 0)
    // lands at (400, 0), and the 100 rows below it stay black.
    WindowImage joined(left.width_ + right.width_, std::max(left.height_, right.height_));
    for (int y = 0; y < left.height_; ++y) {
        for (int x = 0; x < left.width_; ++x) joined.set(x, y, left.at(x, y));
    }
    for (int y = 0; y < right.height_; ++y) {
        for (int x = 0; x < right.width_; ++x) joined.set(left.width_ + x, y, right.at(x, y));
    }
    return joined;
}

namespace {

// Writes 8-bit rows of the given PNG colour type (RGB or RGBA); throws on failure.
void writePng(const std::string& path, int width, int height, int colourType,
              const std::vector<png_bytep>& rows) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) throw std::runtime_error("cannot open " + path + " for writing");
    png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = writer ? png_create_info_struct(writer) : nullptr;
    if (!writer || !info) {
        // Destroying accepts a null writer or info, so this one call covers a failure of either
        // creation.
        png_destroy_write_struct(&writer, &info);
        throw std::runtime_error("libpng could not start writing " + path);
    }
    // libpng reports errors by longjmp; nothing with a destructor is made between here and
    // the calls below.
    if (setjmp(png_jmpbuf(writer))) {
        png_destroy_write_struct(&writer, &info);
        throw std::runtime_error("libpng failed while writing " + path);
    }
    png_init_io(writer, file.get());
    png_set_IHDR(writer, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(writer, info);
    png_write_image(writer, const_cast<png_bytepp>(rows.data()));
    png_write_end(writer, nullptr);
    png_destroy_write_struct(&writer, &info);
}

}  // namespace

void WindowImage::savePng(const std::string& path) const {
    std::vector<png_bytep> rows(static_cast<size_t>(height_));
    for (int y = 0; y < height_; ++y) {
        // Rgb is three packed bytes, the layout PNG_COLOR_TYPE_RGB expects.
        rows[static_cast<size_t>(y)] = reinterpret_cast<png_bytep>(
            const_cast<Rgb*>(&pixels_[static_cast<size_t>(y * width_)]));
    }
    writePng(path, width_, height_, PNG_COLOR_TYPE_RGB, rows);
}

void savePngWithAlpha(const std::string& path, int width, int height,
                      const std::vector<std::uint8_t>& rgba) {
    // Checked before the row pointers are made, because they index by width and height alone; a 2
    // x 3 picture must bring 24 bytes.
    if (rgba.size() != static_cast<size_t>(4 * width * height)) {
        throw std::runtime_error("an RGBA picture of " + std::to_string(width) + " x " +
                                 std::to_string(height) + " pixels needs 4 bytes a pixel");
    }
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        rows[static_cast<size_t>(y)] =
            const_cast<png_bytep>(&rgba[static_cast<size_t>(4 * y * width)]);
    }
    writePng(path, width, height, PNG_COLOR_TYPE_RGB_ALPHA, rows);
}
