/*
 * Starts Xvfb as a child process and learns its display number through a pipe. The constructor
 * hands the write end to the child, closes its own copy and reads until a full line has arrived,
 * which becomes the ":N" name. Both pipe ends are closed on success and on failure.
 */
#include "tests/e2e/XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace {

const char xvfbProgram[] = "/usr/bin/Xvfb";
// How long the server may take to announce its display.
constexpr int startupTimeoutMilliseconds = 20000;

// Reads the display number line that Xvfb writes to the -displayfd pipe.
std::string readDisplayNumber(int descriptor, const ChildProcess& server) {
    std::string text;
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(startupTimeoutMilliseconds);
    while (text.find('\n') == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0) throw std::runtime_error("Xvfb did not announce a display in time");
        pollfd request{descriptor, POLLIN, 0};
        // A timeout or an interrupted poll goes round again; the deadline check above decides when
        // to give up.
        if (poll(&request, 1, static_cast<int>(left)) <= 0) continue;
        char buffer[64];
        ssize_t count = read(descriptor, buffer, sizeof buffer);
        if (count == 0) {
            throw std::runtime_error("Xvfb (pid " + std::to_string(server.pid()) +
                                     ") closed its display pipe without a display number");
        }
        // The line may come in pieces, so they are joined until a line feed shows up; a failed
        // read adds nothing.
        if (count > 0) text.append(buffer, static_cast<size_t>(count));
    }
    return text.substr(0, text.find('\n'));
}

}  // namespace

XvfbServer::XvfbServer(const std::string& screenGeometry) {
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
    }
    ChildProcess::Options options;
    options.arguments = {
        "-displayfd", std::to_string(pipeEnds[1]), "-screen", "0", screenGeometry, "-nolisten",
        "tcp"};
    options.standardOutput = ChildProcess::Stream::discard;
    options.standardError = ChildProcess::Stream::discard;
    options.inheritedDescriptor = pipeEnds[1];
    try {
        process_ = std::make_unique<ChildProcess>(xvfbProgram, options);
        // While this copy stayed open, a server that died early would never cause the end of file
        // that readDisplayNumber reports.
        close(pipeEnds[1]);
        // Marks the end as closed, so the handler below does not close it twice.
        pipeEnds[1] = -1;
        displayName_ = ":" + readDisplayNumber(pipeEnds[0], *process_);
    } catch (...) {
        if (pipeEnds[1] >= 0) close(pipeEnds[1]);
        close(pipeEnds[0]);
        throw;
    }
    close(pipeEnds[0]);
}
