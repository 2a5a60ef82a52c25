#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An 8-bit-per-channel colour as read back from the screen.
struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    bool operator==(const Rgb& other) const {
        return red == other.red && green == other.green && blue == other.blue;
    }
    bool operator!=(const Rgb& other) const { return !(*this == other); }
};

// The pixels of one window, row 0 at the top (X's convention, and GLUT's for mouse rows).
class WindowImage {
  public:
    WindowImage() = default;
    WindowImage(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return pixels_.empty(); }

    Rgb at(int x, int y) const { return pixels_[static_cast<size_t>(y * width_ + x)]; }
    void set(int x, int y, Rgb colour) { pixels_[static_cast<size_t>(y * width_ + x)] = colour; }

    // Pixels of exactly this colour.
    int count(Rgb colour) const;
    // Pixels that are not black.
    int countNotBlack() const;
    // Pixels that differ from the same pixel of `other` (all of them when the sizes differ).
    int countDifferences(const WindowImage& other) const;

    bool operator==(const WindowImage& other) const {
        return width_ == other.width_ && height_ == other.height_ && pixels_ == other.pixels_;
    }
    bool operator!=(const WindowImage& other) const { return !(*this == other); }

    // The two images next to each other, `left` first, on a black background.
    static WindowImage sideBySide(const WindowImage& left, const WindowImage& right);

    // Writes an 8-bit RGB PNG; throws on failure.
    void savePng(const std::string& path) const;

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<Rgb> pixels_;
};

// Writes an 8-bit RGBA PNG from `rgba`, four bytes a pixel, rows from the top; throws on
// failure.
void savePngWithAlpha(const std::string& path, int width, int height,
                      const std::vector<std::uint8_t>& rgba);
