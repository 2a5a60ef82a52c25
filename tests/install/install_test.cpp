// The installed liftmap: `cmake --install` of this build tree into a staging folder of its
// own (DESTDIR), the files it puts there, and the installed program run on an X server of its
// own with real X input.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/ChildProcess.h"
#include "tests/e2e/ExpectedHelpText.h"
#include "tests/e2e/LiftmapSession.h"

namespace fs = std::filesystem;

namespace {

const char buildDirectory[] = LIFTMAP_BUILD_DIR;
const char cmakeProgram[] = LIFTMAP_CMAKE_COMMAND;
const char projectVersion[] = LIFTMAP_PROJECT_VERSION;
const char manualPageSource[] = LIFTMAP_MANUAL_PAGE;
const char sourceDirectory[] = LIFTMAP_SOURCE_DIR;

constexpr std::chrono::milliseconds installTimeout{60000};

// Where an installation puts each file, relative to its prefix.
const char installedProgram[] = "bin/liftmap";
const char installedDesktopEntry[] = "share/applications/liftmap.desktop";
const char installedMetainfo[] = "share/metainfo/invalid.liftmap.liftmap.metainfo.xml";
const char installedManualPage[] = "share/man/man1/liftmap.1.gz";
const char installedCopyright[] = "share/doc/liftmap/copyright";
const int iconSizes[] = {48, 128, 256};

std::string iconPath(int size) {
    std::string side = std::to_string(size);
    return "share/icons/hicolor/" + side + "x" + side + "/apps/liftmap.png";
}

std::set<std::string> expectedFiles() {
    std::set<std::string> files = {
        installedProgram,           installedDesktopEntry,         installedMetainfo,
        installedManualPage,        "share/doc/liftmap/copyright", "share/doc/liftmap/changelog.gz",
        "share/doc/liftmap/tour.md"};
    for (int size : iconSizes) files.insert(iconPath(size));
    // The tour's pictures, whichever the tour draws.
    for (const auto& entry :
         fs::directory_iterator(fs::path(sourceDirectory) / "docs/images/tour")) {
        if (entry.path().extension() == ".png") {
            files.insert("share/doc/liftmap/images/tour/" + entry.path().filename().string());
        }
    }
    return files;
}

std::string readFile(const fs::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

// The words of a text, one space apart: a licence's text whatever its line breaks.
std::string words(const std::string& text) {
    std::istringstream stream(text);
    std::string word, joined;
    while (stream >> word) joined += (joined.empty() ? "" : " ") + word;
    return joined;
}

// The text of the copyright file's paragraph that starts with the line `field` (a standalone
// licence paragraph), continuation lines without their leading space and with " ." read as
// an empty line.
std::string paragraphText(const std::string& copyright, const std::string& field) {
    const std::string start = "\n\n" + field + "\n";
    size_t at = copyright.find(start);
    if (at == std::string::npos) return "";
    std::istringstream lines(copyright.substr(at + start.size()));
    std::string line, text;
    while (std::getline(lines, line) && !line.empty() && line[0] == ' ') {
        text += (line == " ." ? std::string() : line.substr(1)) + "\n";
    }
    return text;
}

// An icon read as 8-bit RGBA, rows from the top; empty when libpng cannot read it.
struct RgbaPicture {
    int width = 0;
    int height = 0;
    std::vector<png_byte> pixels;

    static RgbaPicture read(const fs::path& path) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
        image.format = PNG_FORMAT_RGBA;
        RgbaPicture picture{static_cast<int>(image.width), static_cast<int>(image.height),
                            std::vector<png_byte>(PNG_IMAGE_SIZE(image))};
        if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) {
            png_image_free(&image);
            return {};
        }
        return picture;
    }
    int alpha(int x, int y) const { return pixels[static_cast<size_t>(4 * (y * width + x) + 3)]; }
};

// An installation of this build tree under a fresh staging folder, removed afterwards.
class StagedInstall {
  public:
    explicit StagedInstall(const std::string& prefix) : prefix_(prefix) {
        std::string pattern = (fs::temp_directory_path() / "liftmap-install-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        stage_ = pattern;
        ChildProcess::Options options;
        options.arguments = {"--install", buildDirectory, "--prefix", prefix};
        options.environment = {"DESTDIR=" + stage_.string()};
        options.standardOutput = ChildProcess::Stream::capture;
        ChildProcess install(cmakeProgram, options);
        log_ = install.captureUntilEndOfFile(installTimeout);
        status_ = install.waitForExit(installTimeout);
    }
    ~StagedInstall() {
        std::error_code ignored;
        fs::remove_all(stage_, ignored);
    }
    StagedInstall(const StagedInstall&) = delete;
    StagedInstall& operator=(const StagedInstall&) = delete;

    bool succeeded() const { return status_ && WIFEXITED(*status_) && WEXITSTATUS(*status_) == 0; }
    const std::string& log() const { return log_; }
    // The staged path of a file given relative to the prefix.
    fs::path path(const std::string& relative) const {
        return stage_ / fs::path(prefix_).relative_path() / relative;
    }
    // Every regular file and link under the staging folder, relative to the prefix.
    std::set<std::string> files() const {
        std::set<std::string> found;
        fs::path root = stage_ / fs::path(prefix_).relative_path();
        for (const auto& entry : fs::recursive_directory_iterator(stage_)) {
            if (entry.is_directory()) continue;
            fs::path relative = entry.path().lexically_relative(root);
            found.insert(relative.string());
        }
        return found;
    }

  private:
    std::string prefix_;
    fs::path stage_;
    std::string log_;
    std::optional<int> status_;
};

class Install : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        staged_ = std::make_unique<StagedInstall>(GetParam());
        ASSERT_TRUE(staged_->succeeded()) << "cmake --install failed:\n" << staged_->log();
    }
    std::unique_ptr<StagedInstall> staged_;
};

// The program in bin/, the desktop entry, AppStream entry, icons and manual page in their
// shared folders, the package documents and the tour with its pictures in
// share/doc/liftmap/, and nothing else: no library, header or test of the build tree.
TEST_P(Install, PutsExactlyTheExpectedFilesUnderThePrefix) {
    EXPECT_EQ(staged_->files(), expectedFiles());
}

TEST_P(Install, OnlyTheProgramIsExecutable) {
    for (const std::string& file : expectedFiles()) {
        SCOPED_TRACE(file);
        struct stat status {};
        ASSERT_EQ(stat(staged_->path(file).c_str(), &status), 0);
        bool executable = (status.st_mode & S_IXUSR) != 0;
        EXPECT_EQ(executable, file == installedProgram);
        // Readable by everyone, writable by the owner only.
        EXPECT_EQ(status.st_mode & 0644, 0644u);
        EXPECT_EQ(status.st_mode & 022, 0u);
    }
}

// Each icon is a PNG as wide and as high as the size its folder names.
TEST_P(Install, IconsArePngsOfTheSizeTheirFolderNames) {
    const std::string pngSignature = "\x89PNG\r\n\x1a\n";
    for (int size : iconSizes) {
        SCOPED_TRACE(iconPath(size));
        std::string bytes = readFile(staged_->path(iconPath(size)));
        ASSERT_GE(bytes.size(), 24u);
        EXPECT_EQ(bytes.substr(0, 8), pngSignature);
        EXPECT_EQ(bytes.substr(12, 4), "IHDR");
        auto bigEndian = [&](size_t at) {
            std::uint32_t value = 0;
            for (size_t i = 0; i < 4; ++i) {
                value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
            }
            return value;
        };
        EXPECT_EQ(bigEndian(16), static_cast<std::uint32_t>(size));
        EXPECT_EQ(bigEndian(20), static_cast<std::uint32_t>(size));
    }
}

// Desktop icons stand on the desktop's own background: the icon's corners are transparent,
// and its drawing is opaque.
TEST_P(Install, IconsHaveATransparentBackground) {
    for (int size : iconSizes) {
        SCOPED_TRACE(iconPath(size));
        RgbaPicture icon = RgbaPicture::read(staged_->path(iconPath(size)));
        ASSERT_EQ(icon.width, size) << "not a PNG that libpng reads";
        ASSERT_EQ(icon.height, size);
        for (int y : {0, size - 1}) {
            for (int x : {0, size - 1})
                EXPECT_EQ(icon.alpha(x, y), 0) << "corner " << x << ", " << y;
        }
        int opaque = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) opaque += icon.alpha(x, y) == 255;
        }
        EXPECT_GT(opaque, size * size / 10) << "too little of the icon is drawn";
    }
}

// liftmap is released under the MIT licence. The copyright file is machine-readable (Debian's
// copyright format): every file under "Expat", Debian's name for it, whose text is the one of
// LICENSE at the root of the source tree.
TEST_P(Install, CopyrightFileGivesTheMitLicence) {
    std::string copyright = readFile(staged_->path(installedCopyright));
    EXPECT_EQ(
        copyright.rfind(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0),
        0u);
    EXPECT_NE(copyright.find("\nFiles: *\nCopyright: 2026 liftmap developers"), std::string::npos);
    EXPECT_NE(copyright.find("\nLicense: Expat\n"), std::string::npos);

    std::string license = readFile(fs::path(sourceDirectory) / "LICENSE");
    ASSERT_EQ(license.rfind("MIT License\n\nCopyright (c) 2026 liftmap developers\n", 0), 0u)
        << "LICENSE is not the MIT licence of the liftmap developers";
    size_t permission = license.find("Permission is hereby granted");
    ASSERT_NE(permission, std::string::npos);
    EXPECT_EQ(words(paragraphText(copyright, "License: Expat")), words(license.substr(permission)));
}

// The compressed documents carry no file name and no time stamp, so that every build of the
// same text gives the same package.
TEST_P(Install, CompressedDocumentsAreReproducibleGzip) {
    for (const char* file : {installedManualPage, "share/doc/liftmap/changelog.gz"}) {
        SCOPED_TRACE(file);
        std::string bytes = readFile(staged_->path(file));
        ASSERT_GE(bytes.size(), 10u);
        EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x1f);
        EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0x8b);
        constexpr unsigned char fileNameFlag = 0x08;
        EXPECT_EQ(static_cast<unsigned char>(bytes[3]) & fileNameFlag, 0);
        EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\0')) << "modification time";
    }
}

// The desktop entry starts the installed program and shows the installed icon; the AppStream
// entry names the desktop entry, the program and this version.
TEST_P(Install, DesktopAndAppStreamEntriesNameTheInstalledFiles) {
    std::string desktop = readFile(staged_->path(installedDesktopEntry));
    EXPECT_NE(desktop.find("\nExec=liftmap\n"), std::string::npos);
    EXPECT_NE(desktop.find("\nIcon=liftmap\n"), std::string::npos);
    EXPECT_NE(desktop.find("\nTerminal=false\n"), std::string::npos);

    std::string metainfo = readFile(staged_->path(installedMetainfo));
    EXPECT_NE(metainfo.find("<launchable type=\"desktop-id\">liftmap.desktop</launchable>"),
              std::string::npos);
    EXPECT_NE(metainfo.find("<binary>liftmap</binary>"), std::string::npos);
    EXPECT_NE(metainfo.find("<project_license>MIT</project_license>"), std::string::npos);
    EXPECT_NE(metainfo.find("<release version=\"" + std::string(projectVersion) + "\""),
              std::string::npos)
        << "the newest release of the AppStream entry is not " << projectVersion;
}

INSTANTIATE_TEST_SUITE_P(Prefixes, Install, ::testing::Values("/usr/local", "/usr"),
                         [](const auto& info) {
                             std::string name = info.param;
                             return name == "/usr" ? std::string("usr") : std::string("usr_local");
                         });

// The installed program, started from the staging folder on an X server of its own: the help
// text byte for byte with one more line feed before a window opens, and "q" ends it with
// status 0 and nothing more written.
TEST(InstalledProgram, PrintsHelpTextAndQuitsWithStatusZero) {
    StagedInstall staged("/usr/local");
    ASSERT_TRUE(staged.succeeded()) << staged.log();
    LiftmapSession session(staged.path(installedProgram).string());
    EXPECT_EQ(session.outputBeforeWindows(), expectedHelpText + "\n");

    session.x().typeKey(session.inputWindow(), XK_q);
    auto status = session.program().waitForExit(LiftmapSession::patience);
    ASSERT_TRUE(status.has_value()) << "the installed liftmap still runs after q";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describeWaitStatus(*status);
    EXPECT_EQ(session.program().captureUntilEndOfFile(LiftmapSession::patience),
              expectedHelpText + "\n");
}

// One control of the help text: its window's heading, the key or mouse action and what it
// does.
struct Control {
    std::string window;
    std::string input;
    std::string effect;
};

// The controls listed by the help text, read from its " input.....effect" lines under the
// " INPUT WINDOW (left)" and " OUTPUT WINDOW (right)" headings.
std::vector<Control> helpTextControls() {
    std::vector<Control> controls;
    std::istringstream lines(expectedHelpText);
    std::string line, window;
    const std::string dots = ".....";
    while (std::getline(lines, line)) {
        if (line.find(" WINDOW (") != std::string::npos) {
            window = line.substr(1, line.find(" WINDOW") - 1);
            continue;
        }
        size_t at = line.find(dots);
        if (at == std::string::npos || window.empty()) continue;
        controls.push_back({window, line.substr(1, at - 1), line.substr(at + dots.size())});
    }
    return controls;
}

// The roff spelling of a help text: a minus sign or hyphen is written \-.
std::string roff(const std::string& text) {
    std::string result;
    for (char c : text) result += c == '-' ? std::string("\\-") : std::string(1, c);
    return result;
}

// The manual page lists every control of the help text, in the section of its window, as a
// tagged paragraph whose tag is the key and whose text begins with the help text's words.
TEST(ManualPage, ListsEveryControlOfTheHelpTextUnderItsWindow) {
    std::string page = readFile(manualPageSource);
    ASSERT_FALSE(page.empty()) << manualPageSource;
    size_t inputSection = page.find(".SS \"Input window (left)\"");
    size_t outputSection = page.find(".SS \"Output window (right)\"");
    ASSERT_NE(inputSection, std::string::npos);
    ASSERT_NE(outputSection, std::string::npos);
    ASSERT_LT(inputSection, outputSection);
    size_t end = page.find("\n.SH ", outputSection);
    std::string sections[] = {page.substr(inputSection, outputSection - inputSection),
                              page.substr(outputSection, end - outputSection)};

    std::vector<Control> controls = helpTextControls();
    ASSERT_EQ(controls.size(), 28u) << "8 controls of the input window and 20 of the output";
    for (const Control& control : controls) {
        SCOPED_TRACE(control.window + " WINDOW: " + control.input);
        const std::string& section = sections[control.window == "INPUT" ? 0 : 1];
        std::string paragraph = ".TP\n.B " + roff(control.input) + "\n" + roff(control.effect);
        EXPECT_NE(section.find(paragraph), std::string::npos) << "missing:\n" << paragraph;
    }
}

TEST(ManualPage, NamesThisVersion) {
    std::string page = readFile(manualPageSource);
    EXPECT_NE(page.find(".TH LIFTMAP 1 "), std::string::npos);
    EXPECT_NE(page.find("\"liftmap " + std::string(projectVersion) + "\""), std::string::npos);
}

}  // namespace
