// What every run shares: the help text, the opened windows, the square-viewport rule, the spin
// timer and the way out.

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/Callbacks.h"
#include "app/HelpText.h"
#include "app/InputWindow.h"
#include "app/OutputWindow.h"
#include "app/TickCounter.h"
#include "tests/app/AppWindowsFixture.h"

namespace {

// Splits the help text at its newlines and keeps blank lines. A final newline adds no empty entry,
// because the loop stops once start reaches the end: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> helpLines() {
    std::vector<std::string> lines;
    const std::string text = helpText;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));  // an unterminated last line
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

TEST(HelpText, HasItsThirtyFourLinesAndLength) {
    EXPECT_EQ(std::strlen(helpText), 1413u);
    ASSERT_EQ(helpText[std::strlen(helpText) - 1], '\n');
    const std::vector<std::string> lines = helpLines();
    ASSERT_EQ(lines.size(), 34u);
    EXPECT_EQ(lines[0], "All input is handled through key/mouse presses:");
    EXPECT_EQ(lines[3], " INPUT WINDOW (left)");
    EXPECT_EQ(lines[13], " OUTPUT WINDOW (right)");
    EXPECT_EQ(lines[33], " left arrow.....move the paraboloid along the -x-axis");
    for (std::size_t i = 1; i < lines.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "line " << i + 1);
        // Indices count from zero. Entries 2 and 12 are the blank lines ahead of the two window
        // headings at 3 and 13.
        if (i == 2 || i == 12) {
            EXPECT_TRUE(lines[i].empty());
            continue;
        }
        // Must be fatal, since the next checks read the first two characters of the line.
        ASSERT_FALSE(lines[i].empty());
        EXPECT_EQ(lines[i][0], ' ');
        EXPECT_NE(lines[i][1], ' ');
        // Commands and their descriptions are joined by exactly five dots.
        if (i >= 4 && i != 13) {
            const std::size_t dots = lines[i].find('.');
            ASSERT_NE(dots, std::string::npos);
            // Five dots from the first one on, and a different character after them, together rule
            // out both shorter and longer runs.
            EXPECT_EQ(lines[i].compare(dots, 5, "....."), 0);
            EXPECT_NE(lines[i][dots + 5], '.');
        }
    }
}

using Startup = AppWindows;

TEST_F(Startup, WindowsOpenLinkedOverTheSceneWithTheirDisplayModes) {
    EXPECT_EQ(inputWindow, input);
    EXPECT_EQ(outputWindow, output);
    EXPECT_NE(input->windowId, output->windowId);
    EXPECT_EQ(input->peerWindowId, output->windowId);
    EXPECT_EQ(output->peerWindowId, input->windowId);
    EXPECT_EQ(input->scene, scene.get());
    EXPECT_EQ(output->scene, scene.get());
    EXPECT_EQ(input->points, &points);
    EXPECT_EQ(output->points, &points);

    // glutGet() answers window queries for the current window, so each window is made current
    // before its own checks.
    glutSetWindow(input->windowId);
    EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), 400);
    EXPECT_EQ(glutGet(GLUT_WINDOW_HEIGHT), 400);
    EXPECT_TRUE(glutGet(GLUT_WINDOW_DOUBLEBUFFER));
    glutSetWindow(output->windowId);
    EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), 400);
    EXPECT_EQ(glutGet(GLUT_WINDOW_HEIGHT), 400);
    EXPECT_TRUE(glutGet(GLUT_WINDOW_DOUBLEBUFFER));
    EXPECT_GT(glutGet(GLUT_WINDOW_DEPTH_SIZE), 0);
    EXPECT_GT(glutGet(GLUT_WINDOW_STENCIL_SIZE), 0);

    // The first reshape gave both the full 400-pixel square.
    EXPECT_EQ(input->viewSize, 400.0);
    EXPECT_EQ(output->viewSize, 400.0);
    EXPECT_EQ(output->azimuth, 45.0);
    EXPECT_EQ(output->elevation, 45.0);
    EXPECT_EQ(output->zoom, 3.0);
    // Both start false because no tick has run and no drag has begun; the first of each only
    // starts its clock.
    EXPECT_FALSE(output->tickStarted);
    EXPECT_FALSE(output->samplingStarted);
}

struct ReshapeCase {
    int width;
    int height;
    double viewSize;
    double offsetX;
    double offsetY;
    GLint viewport[4];
};

// The square's side is the shorter window side, and each offset is half of what is left over: 600
// x 400 gives (600 - 400) / 2 = 100. Odd differences keep their half in the stored offset, while
// the integer viewport drops it, so a width of 403 gives 1.5 and 1.
const ReshapeCase reshapeCases[] = {
    {600, 400, 400.0, 100.0, 0.0, {100, 0, 400, 400}},
    {401, 400, 400.0, 0.5, 0.0, {0, 0, 400, 400}},
    {400, 600, 400.0, 0.0, 100.0, {0, 100, 400, 400}},
    {400, 401, 400.0, 0.0, 0.5, {0, 0, 400, 400}},
    {403, 400, 400.0, 1.5, 0.0, {1, 0, 400, 400}},
    {400, 400, 400.0, 0.0, 0.0, {0, 0, 400, 400}},
    {250, 700, 250.0, 0.0, 225.0, {0, 225, 250, 250}},
    {0, 0, 0.0, 0.0, 0.0, {0, 0, 0, 0}},
};

TEST_F(Startup, ReshapeKeepsACentredSquareViewport) {
    // The casts give both entries one type, which a braced list in a range-based for needs.
    for (Window* window : {static_cast<Window*>(input), static_cast<Window*>(output)}) {
        for (const ReshapeCase& c : reshapeCases) {
            SCOPED_TRACE(::testing::Message() << (window == input ? "input" : "output")
                                              << " window " << c.width << " x " << c.height);
            // Another window is current: reshape must make its own current.
            glutSetWindow(window == input ? output->windowId : input->windowId);
            resetRedisplayRequests();

            window->reshape(c.width, c.height);
            EXPECT_EQ(glutGetWindow(), window->windowId);
            // No expected component is negative, so a query that wrote nothing could not pass for
            // a match. The viewport is read before the redraws are served, as serving them may
            // make another window current.
            GLint viewport[4] = {-1, -1, -1, -1};
            glGetIntegerv(GL_VIEWPORT, viewport);
            serveRedisplays();

            EXPECT_EQ(window->viewSize, c.viewSize);
            EXPECT_EQ(window->viewOffsetX, c.offsetX);
            EXPECT_EQ(window->viewOffsetY, c.offsetY);
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(viewport[i], c.viewport[i]) << "viewport component " << i;
            }
            EXPECT_EQ(redisplayRequests().input, window == input ? 1 : 0);
            EXPECT_EQ(redisplayRequests().output, window == output ? 1 : 0);
        }
    }
}

TEST_F(Startup, QuitKeyEndsTheProcessWithStatusZero) {
    // The threadsafe style runs the test program again for the child, so the child opens its own
    // windows and does not share this process's display connection.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(input->keyboard('q', 0, 0), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(output->keyboard('q', 0, 0), ::testing::ExitedWithCode(0), "");
}

// Runs the real timer in a child process, since a GLUT timer cannot be taken back. The child
// exits 0 once the spin has turned the view on several ticks in a row, which only a timer that
// re-arms itself after every tick can do.
void runSpinTimerUntilTheViewTurns(OutputWindow& window) {
    constexpr int turnsWanted = 5;
    // The fixture drives the tick counter by hand, and with that clock standing still no tick
    // would turn the view. The switch comes before the timer starts so that all its ticks read the
    // same clock.
    useSystemTickCount();
    // Lies in the band from 20 to 100 where spin does not decay, so the view keeps turning: a tick
    // after 30 ms adds 1.5 degrees.
    window.spinVelocity = 50.0;
    startSpinTimer();
    int turns = 0;
    double lastAzimuth = window.azimuth;
    // Bounds the wait, so a timer that stops firing ends in exit status 1 and a failed test
    // instead of a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        // Handles the pending events once and returns, which glutMainLoop() would not do, so the
        // loop can look at the azimuth and the deadline.
        glutMainLoopEvent();
        // Several ticks within one pass count as a single turn, so turns never exceeds the number
        // of ticks that moved the view.
        if (window.azimuth != lastAzimuth) {
            lastAzimuth = window.azimuth;
            ++turns;
        }
        if (turns >= turnsWanted) {
            std::exit(0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::exit(1);
}

TEST_F(Startup, SpinTimerKeepsFiring) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(runSpinTimerUntilTheViewTurns(*output), ::testing::ExitedWithCode(0), "");
}

}  // namespace
