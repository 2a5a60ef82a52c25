#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <iostream>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ClickFamilies.h"
#include "tests/support/ClickLattice.h"
#include "tests/support/ScenarioDriver.h"

// Families of click sequences that break naive geometry code, each played through the real click
// conversion and followed by the same run of paraboloid keys, every checker after every click and
// key press. Each family plays several seeds; a failure prints the seed and the steps to replay.

namespace {

using Steps = std::vector<ScenarioStep>;

// A 400 x 400 input window: pixels 0 to 399 map to -1 up to 0.995.
constexpr ScenarioViewport squareWindow{400.0, 0.0, 0.0};

using namespace ClickFamilies;

Steps clicks(const std::vector<Pixel>& pixels) { return clickSteps(pixels); }

// One sequence of one family in a window of one size: each is a test of its own, so that the
// sequences run in parallel.
struct FamilySequence {
    const ClickFamily* family;
    int sequence;
    double viewSize;
};

std::vector<FamilySequence> allFamilySequences() {
    std::vector<FamilySequence> all;
    for (double viewSize : familyViewSizes()) {
        for (const ClickFamily& family : clickFamilies) {
            for (int sequence = 0; sequence < family.sequences; ++sequence) {
                all.push_back({&family, sequence, viewSize});
            }
        }
    }
    return all;
}

std::string familyTestName(const testing::TestParamInfo<FamilySequence>& info) {
    return std::string(info.param.family->name) + "_" +
           std::to_string(static_cast<int>(info.param.viewSize)) + "px_" +
           std::to_string(info.param.sequence);
}

class ClickFamilies : public testing::TestWithParam<FamilySequence> {};

TEST_P(ClickFamilies, EveryCheckerHoldsAfterEveryClickAndKey) {
    const ClickFamily& family = *GetParam().family;
    const int sequence = GetParam().sequence;
    const double viewSize = GetParam().viewSize;
    const unsigned seed = 7919u * static_cast<unsigned>(sequence + 1);
    SCOPED_TRACE(testing::Message() << family.name << " sequence " << sequence << " in a "
                                    << viewSize << "-pixel window, seed " << seed);
    ScenarioDriver driver(seed, {viewSize, 0.0, 0.0});
    ASSERT_TRUE(
        driver.play(clicks(scaledTo(family.build(sequence, driver.generator()), viewSize))));
    ASSERT_TRUE(driver.play(paraboloidKeyRun()));
    std::cout << "[ scenario ] " << family.name << " sequence " << sequence << " at " << viewSize
              << " pixels: " << driver.stepsPlayed() << " steps, " << driver.checksRun()
              << " checks, " << driver.clicksAccepted() << " clicks accepted\n";
}

INSTANTIATE_TEST_SUITE_P(Families, ClickFamilies, testing::ValuesIn(allFamilySequences()),
                         familyTestName);

// The apex held far out by the arrow keys, then the clicks of the polygon, row and lattice
// families, then the slope far up and down to its floor: every checker, the envelope's among
// them, after every key press and click.
struct FarApex {
    const char* name;
    int quarterStepsX;  // arrow key presses along x (each moves the apex 0.25)
    int quarterStepsY;
};

constexpr FarApex farApexes[] = {
    {"apexAt30_0", 120, 0}, {"apexAt300_m250", 1200, -1000}, {"apexAt1000_1000", 4000, 4000}};

struct FarApexSequence {
    const FarApex* apex;
    const ClickFamily* family;
    int sequence;
};

std::vector<FarApexSequence> farApexSequences() {
    // The families whose clicks are cocircular or collinear: polygons, rows, lattices.
    const ClickFamily* families[] = {&clickFamilies[4], &clickFamilies[1], &clickFamilies[2]};
    std::vector<FarApexSequence> all;
    for (const FarApex& apex : farApexes) {
        for (const ClickFamily* family : families) {
            for (int sequence = 0; sequence < family->sequences; ++sequence) {
                all.push_back({&apex, family, sequence});
            }
        }
    }
    return all;
}

class FarApexFamilies : public testing::TestWithParam<FarApexSequence> {};

TEST_P(FarApexFamilies, EveryCheckerHoldsWithTheApexFarOut) {
    const FarApexSequence& param = GetParam();
    const unsigned seed = 7919u * static_cast<unsigned>(param.sequence + 1);
    SCOPED_TRACE(testing::Message() << param.family->name << " sequence " << param.sequence << ", "
                                    << param.apex->name << ", seed " << seed);
    ScenarioDriver driver(seed, squareWindow);
    const auto direction = [](int presses) { return presses < 0 ? -1 : 1; };
    ASSERT_TRUE(driver.play({ScenarioStep::arrowKey(direction(param.apex->quarterStepsX), 0,
                                                    std::abs(param.apex->quarterStepsX)),
                             ScenarioStep::arrowKey(0, direction(param.apex->quarterStepsY),
                                                    std::abs(param.apex->quarterStepsY))}));
    ASSERT_TRUE(driver.play(clicks(param.family->build(param.sequence, driver.generator()))));
    ASSERT_TRUE(driver.play({ScenarioStep::slopeKey(+1, 30), ScenarioStep::slopeKey(-1, 45)}));
}

INSTANTIATE_TEST_SUITE_P(Families, FarApexFamilies, testing::ValuesIn(farApexSequences()),
                         [](const testing::TestParamInfo<FarApexSequence>& info) {
                             return std::string(info.param.family->name) + "_" +
                                    info.param.apex->name + "_" +
                                    std::to_string(info.param.sequence);
                         });

// Clicks on the very edge of the view: in a 600 x 400 window the square starts 100 pixels in,
// so pixel columns 100 and 500 convert to exactly -1 and 1, rows 0 and 400 likewise (the jitter
// may then move a point a third of a pixel beyond), and columns 99 and 501 fall outside and are
// dropped.
class EdgeOfViewClicks : public testing::TestWithParam<int> {};

TEST_P(EdgeOfViewClicks, ConvertedPositionsOfExactlyMinusOneAndOneAndJitterBeyond) {
    constexpr ScenarioViewport wideWindow{400.0, 100.0, 0.0};
    constexpr int left = 100;
    constexpr int right = 500;
    constexpr int top = 0;
    constexpr int bottom = 400;
    const int sequence = GetParam();
    const unsigned seed = 104729u + static_cast<unsigned>(sequence);
    SCOPED_TRACE(testing::Message() << "sequence " << sequence << ", seed " << seed);
    ScenarioDriver driver(seed, wideWindow);
    std::vector<Pixel> pixels = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    const int spacing = 11 + 9 * (sequence % 3);
    for (int t = spacing; t < 400; t += spacing) {
        pixels.push_back({left + t, top});
        pixels.push_back({right, top + t});
        pixels.push_back({left + t, bottom});
        pixels.push_back({left, top + t});
    }
    pixels.push_back({left - 1, 200});   // outside: dropped
    pixels.push_back({right + 1, 200});  // outside: dropped
    const std::vector<Pixel> inside = uniformPixels(driver.generator(), 10);
    for (const Pixel& p : inside) pixels.push_back({p.first + left, p.second});
    pixels = inOrder(std::move(pixels), sequence, driver.generator());
    ASSERT_TRUE(driver.play(clicks(pixels)));
    // Dozens of clicks convert to exactly -1 or 1; a third of them jitter outwards.
    bool beyond = false;
    for (const InputPoint& point : driver.points()) {
        EXPECT_LE(std::fabs(point.x), 1.0 + ClickLattice::jitterStep(wideWindow.viewSize));
        EXPECT_LE(std::fabs(point.y), 1.0 + ClickLattice::jitterStep(wideWindow.viewSize));
        beyond = beyond || std::fabs(point.x) > 1.0 || std::fabs(point.y) > 1.0;
    }
    EXPECT_TRUE(beyond) << "no click jittered a point beyond the square";
    ASSERT_TRUE(driver.play(paraboloidKeyRun()));
    std::cout << "[ scenario ] EdgeOfView sequence " << sequence << ": " << driver.stepsPlayed()
              << " steps, " << driver.checksRun() << " checks, " << driver.clicksAccepted()
              << " clicks accepted\n";
}

INSTANTIATE_TEST_SUITE_P(Sequences, EdgeOfViewClicks, testing::Range(0, 6));

// Clicks at the pixel nearest the midpoint of an existing edge: the new point lies on the edge,
// or within a fraction of a pixel of its line, on either side.
class EdgeMidpointClicks : public testing::TestWithParam<int> {};

TEST_P(EdgeMidpointClicks, ClickingOnExistingEdgesKeepsEveryStructureSound) {
    const int sequence = GetParam();
    const unsigned seed = 3571u * static_cast<unsigned>(sequence + 1);
    SCOPED_TRACE(testing::Message() << "sequence " << sequence << ", seed " << seed);
    ScenarioDriver driver(seed, squareWindow);
    // Start from a random set, or from a lattice whose edges have pixel-exact midpoints.
    ASSERT_TRUE(driver.play(clicks(edgeMidpointStart(sequence, driver.generator()))));
    ScenarioStep click;
    for (int i = 0; i < 40 && driver.edgeMidpointClick(click); ++i) {
        ASSERT_TRUE(driver.play(click));
    }
    ASSERT_TRUE(driver.play(paraboloidKeyRun()));
    std::cout << "[ scenario ] EdgeMidpoints sequence " << sequence << ": " << driver.stepsPlayed()
              << " steps, " << driver.checksRun() << " checks, " << driver.clicksAccepted()
              << " clicks accepted\n";
}

INSTANTIATE_TEST_SUITE_P(Sequences, EdgeMidpointClicks, testing::Range(0, 8));

// A session as a user plays it: clicks, slope keys (to the floor and far above 1), arrow keys
// (single presses and runs that take the apex far outside the square), "r" and "R", mixed.
class MixedSessions : public testing::TestWithParam<int> {};

TEST_P(MixedSessions, ClicksKeysAndResetsInRandomOrder) {
    const int sequence = GetParam();
    const unsigned seed = 15485863u + static_cast<unsigned>(sequence);
    SCOPED_TRACE(testing::Message() << "sequence " << sequence << ", seed " << seed);
    ScenarioDriver driver(seed, squareWindow);
    for (const ScenarioStep& next : mixedSessionSteps(driver.generator(), 150)) {
        ASSERT_TRUE(driver.play(next));
    }
    std::cout << "[ scenario ] MixedSessions sequence " << sequence << ": " << driver.stepsPlayed()
              << " steps, " << driver.checksRun() << " checks, " << driver.clicksAccepted()
              << " clicks accepted\n";
}

INSTANTIATE_TEST_SUITE_P(Sequences, MixedSessions, testing::Range(0, 6));

}  // namespace
