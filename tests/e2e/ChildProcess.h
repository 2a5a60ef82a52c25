#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// One program started by a test, known by its process id and ended by that id alone.
//
// The child gets this process's environment plus the given NAME=value overrides. Its standard
// output goes into a pipe that the test reads, or is inherited, or goes to /dev/null; the same
// for standard error. The child is asked to die with the test process (PR_SET_PDEATHSIG) so
// that a crashed test leaves nothing behind. The destructor ends a child that still runs:
// SIGTERM, a short grace period, then SIGKILL, and reaps it.
class ChildProcess {
  public:
    enum class Stream { inherit, capture, discard };

    struct Options {
        std::vector<std::string> arguments;    // argv[1..]
        std::vector<std::string> environment;  // NAME=value entries added or replaced
        Stream standardOutput = Stream::inherit;
        Stream standardError = Stream::inherit;
        // A descriptor of this process that the child keeps open under the same number (all
        // other descriptors of ours are close-on-exec); -1 for none.
        int inheritedDescriptor = -1;
    };

    ChildProcess(const std::string& program, const Options& options);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }

    // Reads whatever the child has written to its captured standard output so far, without
    // blocking, and returns everything read since the start.
    const std::string& capturedOutput();
    // Reads the captured output until the child closes it (end of file) or the timeout ends.
    const std::string& captureUntilEndOfFile(std::chrono::milliseconds timeout);

    // True while the child has not been reaped.
    bool running();
    // Waits for the child to end; the raw wait status, or nothing when the timeout ran out.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout);

    // Ends the child by its pid if it still runs and reaps it.
    void terminate();

  private:
    bool readOutput(int timeoutMilliseconds);
    bool reapWithoutBlocking();

    pid_t pid_ = -1;
    int outputDescriptor_ = -1;
    std::string output_;
    std::optional<int> waitStatus_;
};

// "exited with status 0", "killed by signal 11", ... for failure messages.
std::string describeWaitStatus(int waitStatus);
