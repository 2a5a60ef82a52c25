#pragma once

#include <sstream>
#include <string>
#include <vector>

// One line of a validator's list of violations, streamed together and appended to the list
// when the statement ends:  ViolationReport(found) << "face " << id << " is not ccw";
class ViolationReport {
  public:
    explicit ViolationReport(std::vector<std::string>& list) : list_(list) {}
    ~ViolationReport() { list_.push_back(out_.str()); }
    ViolationReport(const ViolationReport&) = delete;
    ViolationReport& operator=(const ViolationReport&) = delete;

    template <typename T>
    ViolationReport& operator<<(const T& value) {
        out_ << value;
        return *this;
    }

  private:
    std::vector<std::string>& list_;
    std::ostringstream out_;
};
