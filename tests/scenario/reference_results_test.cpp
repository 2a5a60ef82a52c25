#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ClickFamilies.h"
#include "tests/support/ScenarioDriver.h"
#include "tests/support/SceneDigest.h"

// The results of the 400-pixel window: every click family, the edge midpoints and the mixed
// sessions give, after every step, the same triangles, hull faces, counters and envelope (see
// sceneDigest) as recorded in data/results-400.txt. LIFTMAP_RECORD_RESULTS=<file> writes a file
// instead of comparing.
//
// Every decision is exact and nothing follows record addresses, so every step is recorded whole
// (the same file comes out under other heap layouts). A half that reads "-" would not be
// compared; the file has none.

namespace {

using namespace ClickFamilies;

constexpr ScenarioViewport squareWindow{400.0, 0.0, 0.0};

using Digests = std::vector<std::string>;

// Plays steps one at a time and notes the digest after each.
void playRecording(ScenarioDriver& driver, const std::vector<ScenarioStep>& steps,
                   Digests& digests) {
    for (const ScenarioStep& step : steps) {
        ASSERT_TRUE(driver.play(step));
        digests.push_back(sceneDigest(driver.scene()));
    }
}

Digests familyRun(const ClickFamily& family, int sequence) {
    const unsigned seed = 7919u * static_cast<unsigned>(sequence + 1);
    ScenarioDriver driver(seed, squareWindow, ScenarioDriver::Checking::off);
    Digests digests;
    playRecording(driver, clickSteps(family.build(sequence, driver.generator())), digests);
    playRecording(driver, paraboloidKeyRun(), digests);
    return digests;
}

Digests edgeMidpointRun(int sequence) {
    const unsigned seed = 3571u * static_cast<unsigned>(sequence + 1);
    ScenarioDriver driver(seed, squareWindow, ScenarioDriver::Checking::off);
    Digests digests;
    playRecording(driver, clickSteps(edgeMidpointStart(sequence, driver.generator())), digests);
    ScenarioStep click;
    for (int i = 0; i < 40 && driver.edgeMidpointClick(click); ++i) {
        playRecording(driver, {click}, digests);
    }
    playRecording(driver, paraboloidKeyRun(), digests);
    return digests;
}

// Clicks, paraboloid keys and resets in random order, as the mixed sessions play them.
Digests mixedSessionRun(int sequence) {
    const unsigned seed = 15485863u + static_cast<unsigned>(sequence);
    ScenarioDriver driver(seed, squareWindow, ScenarioDriver::Checking::off);
    Digests digests;
    playRecording(driver, mixedSessionSteps(driver.generator(), 150), digests);
    return digests;
}

std::map<std::string, Digests> allRuns() {
    std::map<std::string, Digests> runs;
    for (const ClickFamily& family : clickFamilies) {
        for (int sequence = 0; sequence < family.sequences; ++sequence) {
            runs[std::string(family.name) + "_" + std::to_string(sequence)] =
                familyRun(family, sequence);
        }
    }
    for (int sequence = 0; sequence < 8; ++sequence) {
        runs["EdgeMidpoints_" + std::to_string(sequence)] = edgeMidpointRun(sequence);
    }
    for (int sequence = 0; sequence < 6; ++sequence) {
        runs["MixedSessions_" + std::to_string(sequence)] = mixedSessionRun(sequence);
    }
    return runs;
}

// Each half of "<plane> <lifted>" agrees, or is not compared: "-" where the recording's heap
// layouts disagreed, "*" where four lifts lay in one plane.
bool sameResults(const std::string& digest, const std::string& recorded) {
    const auto half = [](const std::string& both, int which) {
        const std::size_t gap = both.find(' ');
        return which == 0 ? both.substr(0, gap) : both.substr(gap + 1);
    };
    for (int which = 0; which < 2; ++which) {
        const std::string mine = half(digest, which);
        const std::string theirs = half(recorded, which);
        if (mine == "*" || theirs == "*" || theirs == "-") continue;
        if (mine != theirs) return false;
    }
    return true;
}

std::map<std::string, Digests> readRecorded(const std::string& path) {
    std::map<std::string, Digests> runs;
    std::ifstream in(path);
    std::string name;
    std::string plane;
    std::string lifted;
    while (in >> name >> plane >> lifted) runs[name].push_back(plane + " " + lifted);
    return runs;
}

TEST(ResultsAtTheDefaultWindow, AreTheRecordedOnesAfterEveryStep) {
    const std::map<std::string, Digests> runs = allRuns();
    if (const char* recordTo = std::getenv("LIFTMAP_RECORD_RESULTS")) {
        std::ofstream out(recordTo);
        for (const auto& [name, digests] : runs) {
            for (const std::string& digest : digests) out << name << ' ' << digest << '\n';
        }
        GTEST_SKIP() << "recorded to " << recordTo;
    }
    const std::map<std::string, Digests> recorded =
        readRecorded(LIFTMAP_TEST_DATA_DIR "/results-400.txt");
    ASSERT_EQ(recorded.size(), runs.size()) << "the recorded file lists other runs";
    for (const auto& [name, digests] : runs) {
        const auto found = recorded.find(name);
        ASSERT_NE(found, recorded.end()) << name << " was not recorded";
        const Digests& expected = found->second;
        ASSERT_EQ(digests.size(), expected.size()) << name << ": another number of steps";
        for (std::size_t step = 0; step < digests.size(); ++step) {
            if (!sameResults(digests[step], expected[step])) {
                ADD_FAILURE() << name << " differs at step " << step + 1 << ": " << digests[step]
                              << ", recorded " << expected[step];
                break;
            }
        }
    }
}

}  // namespace
