/*
 * Runs a program as a child process, can collect its output through a pipe, and ends it when the
 * object is destroyed. The constructor prepares arguments and environment, forks, and keeps the
 * pipe's read end in the parent. Nothing is read in the background: output moves into output_ only
 * when a caller asks for it. Running and waiting checks share reapWithoutBlocking(), which stores
 * the exit status once, and terminate() builds on them to decide whether a signal is still needed.
 */
#include "tests/e2e/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Time a child gets after SIGTERM before it is killed outright.
constexpr std::chrono::milliseconds terminateGrace{2000};
// How often the non-blocking waits look again.
constexpr std::chrono::milliseconds pollInterval{5};

// An entry without '=' is returned whole, because find() then gives npos.
std::string variableName(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// The environment of this process with the overrides applied, as owned strings.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& overrides) {
    std::vector<std::string> merged;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string text(*entry);
        bool overridden = false;
        for (const std::string& override : overrides) {
            // Only names are compared, so the override "A=2" drops an inherited "A=1" and takes
            // its place at the end of the list.
            overridden = overridden || variableName(override) == variableName(text);
        }
        if (!overridden) merged.push_back(text);
    }
    merged.insert(merged.end(), overrides.begin(), overrides.end());
    return merged;
}

// The pointers borrow the strings' own storage, so the vector must outlive them and stay
// unchanged. The closing null marks the end of the list for execve().
std::vector<char*> pointerArray(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& text : strings) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// In the child, between fork and exec: points `target` at the requested stream.
void redirectInChild(ChildProcess::Stream stream, int pipeWriteEnd, int target) {
    // A stream that is neither captured nor discarded stays as inherited. The copy made by dup2()
    // does not carry the close-on-exec flag, so it survives execve() while the pipe's own
    // descriptors close.
    if (stream == ChildProcess::Stream::capture) {
        dup2(pipeWriteEnd, target);
    } else if (stream == ChildProcess::Stream::discard) {
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, target);
    }
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const Options& options) {
    // Everything the child needs is built before fork: only async-signal-safe calls follow.
    std::vector<std::string> argumentStrings{program};
    argumentStrings.insert(argumentStrings.end(), options.arguments.begin(),
                           options.arguments.end());
    std::vector<std::string> environmentStrings = mergedEnvironment(options.environment);
    std::vector<char*> argv = pointerArray(argumentStrings);
    std::vector<char*> envp = pointerArray(environmentStrings);

    // One pipe serves both streams, so when both are captured their text arrives mixed in output_.
    bool needsPipe =
        options.standardOutput == Stream::capture || options.standardError == Stream::capture;
    int pipeEnds[2] = {-1, -1};
    if (needsPipe && pipe2(pipeEnds, O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
    }
    pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0) {
        // Saved first because close() may overwrite errno.
        int forkError = errno;
        if (needsPipe) {
            close(pipeEnds[0]);
            close(pipeEnds[1]);
        }
        throw std::runtime_error(std::string("fork: ") + std::strerror(forkError));
    }
    if (pid_ == 0) {
        // Has the kernel send SIGTERM to the child when its parent dies. It covers only later
        // deaths, hence the comparison with the pid taken before fork.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(127);  // the test died before the line above ran
        redirectInChild(options.standardOutput, pipeEnds[1], STDOUT_FILENO);
        redirectInChild(options.standardError, pipeEnds[1], STDERR_FILENO);
        // Clears the close-on-exec flag so that this descriptor stays open in the new program.
        if (options.inheritedDescriptor >= 0) fcntl(options.inheritedDescriptor, F_SETFD, 0);
        execve(program.c_str(), argv.data(), envp.data());
        // Reached only if execve() fails. _exit() skips the exit handlers and buffered output
        // copied from the parent.
        _exit(127);
    }
    if (needsPipe) {
        // While the parent held a write end itself, reading would never reach end of file.
        close(pipeEnds[1]);
        outputDescriptor_ = pipeEnds[0];
        // Lets the read loop empty the pipe and then stop with EAGAIN instead of blocking.
        fcntl(outputDescriptor_, F_SETFL, fcntl(outputDescriptor_, F_GETFL) | O_NONBLOCK);
    }
}

ChildProcess::~ChildProcess() {
    terminate();
    if (outputDescriptor_ >= 0) close(outputDescriptor_);
}

// Returns false without an open pipe or at end of file, and true when the wait merely timed out
// and more may follow.
bool ChildProcess::readOutput(int timeoutMilliseconds) {
    if (outputDescriptor_ < 0) return false;
    pollfd request{outputDescriptor_, POLLIN, 0};
    if (poll(&request, 1, timeoutMilliseconds) <= 0) return true;
    char buffer[4096];
    while (true) {
        ssize_t count = read(outputDescriptor_, buffer, sizeof buffer);
        if (count > 0) {
            output_.append(buffer, static_cast<size_t>(count));
        } else if (count == 0) {
            close(outputDescriptor_);
            outputDescriptor_ = -1;
            return false;
        } else {
            return errno == EAGAIN || errno == EINTR;
        }
    }
}

const std::string& ChildProcess::capturedOutput() {
    readOutput(0);
    return output_;
}

// Returns at end of file or at the timeout with whatever has arrived. End of file needs every
// holder of the write end to close it, including processes the child started.
const std::string& ChildProcess::captureUntilEndOfFile(std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    while (outputDescriptor_ >= 0 && Clock::now() < deadline) {
        readOutput(static_cast<int>(pollInterval.count()));
    }
    return output_;
}

bool ChildProcess::reapWithoutBlocking() {
    // A child can be reaped only once, so a stored status answers all later calls.
    if (waitStatus_ || pid_ <= 0) return true;
    int status = 0;
    pid_t reaped = waitpid(pid_, &status, WNOHANG);
    if (reaped == pid_) {
        waitStatus_ = status;
        return true;
    }
    return false;
}

bool ChildProcess::running() { return !reapWithoutBlocking(); }

std::optional<int> ChildProcess::waitForExit(std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    // The child is checked before the clock, so a timeout of zero still looks once.
    while (!reapWithoutBlocking()) {
        if (Clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(pollInterval);
    }
    return waitStatus_;
}

void ChildProcess::terminate() {
    if (!running()) return;
    // The child has not been reaped at this point, so its pid cannot have passed to another
    // process.
    kill(pid_, SIGTERM);
    if (waitForExit(terminateGrace)) return;
    kill(pid_, SIGKILL);
    int status = 0;
    // This wait may block because SIGKILL cannot be caught or ignored.
    if (waitpid(pid_, &status, 0) == pid_) waitStatus_ = status;
}

// Expects the raw value from waitpid(), not an exit code: a program ending with exit(3) yields
// 768, described as "exited with status 3".
std::string describeWaitStatus(int waitStatus) {
    if (WIFEXITED(waitStatus))
        return "exited with status " + std::to_string(WEXITSTATUS(waitStatus));
    if (WIFSIGNALED(waitStatus)) return "killed by signal " + std::to_string(WTERMSIG(waitStatus));
    return "wait status " + std::to_string(waitStatus);
}
