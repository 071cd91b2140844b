// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Waiting for a child process with a time limit, so that a test whose
// subprocess hangs fails instead of hanging with it.

#ifndef _WIN32
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace dozor::test {

// Waits until the child `pid` ends and stores its status; true when it ended
// by itself. A child still running after `limit` is killed (and reaped), and
// the result is false.
inline bool WaitForChild(pid_t pid, int& status, std::chrono::seconds limit = std::chrono::seconds(60)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return true;
    if (done < 0) return false;
    if (std::chrono::steady_clock::now() >= deadline) {
      std::fprintf(stderr, "child %d still running after %lld s: killed\n", static_cast<int>(pid),
                   static_cast<long long>(limit.count()));
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace dozor::test
#endif
