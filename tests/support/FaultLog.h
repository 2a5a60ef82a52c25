#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

// Collects the faults a checker finds: counts all of them, spells out the first few, and turns
// them into one assertion result.
class FaultLog {
  public:
    // How many faults the result spells out; the rest are only counted.
    static constexpr int maxReportedFaults = 8;

    explicit FaultLog(const char* topic) : topic(topic) {}

    // A stream for the next fault's description.
    std::ostream& add() {
        ++count;
        if (count > maxReportedFaults) return discarded;
        return text << "\n  ";
    }

    // A validator's list of violations (one line each) as one assertion result.
    static ::testing::AssertionResult of(const char* topic, const std::vector<std::string>& lines) {
        FaultLog faults(topic);
        for (const std::string& line : lines) faults.add() << line;
        return faults.result();
    }

    ::testing::AssertionResult result() const {
        if (count == 0) return ::testing::AssertionSuccess();
        ::testing::AssertionResult failure = ::testing::AssertionFailure();
        failure << count << " " << topic << " fault(s):" << text.str();
        return failure;
    }

  private:
    const char* topic;
    int count = 0;
    std::ostringstream text;
    std::ostringstream discarded;
};
