// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs the real executable as a user's shell runs it (every signal at its
// default, none blocked, no display), with its output streams in files, the
// limits, the working folder and the user that a case asks for, and one time
// limit for every run: a run that has not ended after a minute is killed and
// fails (code -1).

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_result.h"

namespace dozor::test {

// How long any run of the executable may take before it is killed.
inline constexpr std::chrono::seconds kRunLimit{60};

}  // namespace dozor::test

#ifdef _WIN32
#include "base/win32.h"

namespace dozor::test {

struct RunOptions {
  std::filesystem::path workingFolder;  // the child's working folder, if set
};

// Runs `exe args` to its end, its output streams in files in `scratch`.
inline RunResult RunDozor(const std::filesystem::path& exe, const std::vector<std::string>& args,
                          const std::filesystem::path& scratch, const RunOptions& opt = {}) {
  const auto quoted = [](const std::wstring& s) { return L"\"" + s + L"\""; };
  std::wstring line = quoted(exe.wstring());
  for (const std::string& a : args) line += L" " + quoted(std::filesystem::path(std::u8string(a.begin(), a.end())).wstring());
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const auto stream = [&](const char* name) {
    return CreateFileW((scratch / name).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  const HANDLE out = stream("stdout.txt");
  const HANDLE err = stream("stderr.txt");
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  start.hStdOutput = out;
  start.hStdError = err;
  PROCESS_INFORMATION child{};
  RunResult r;
  const std::wstring folder = opt.workingFolder.wstring();
  if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                     folder.empty() ? nullptr : folder.c_str(), &start, &child)) {
    const DWORD limit = static_cast<DWORD>(std::chrono::milliseconds(kRunLimit).count());
    if (WaitForSingleObject(child.hProcess, limit) == WAIT_OBJECT_0) {
      DWORD code = 0;
      GetExitCodeProcess(child.hProcess, &code);
      r.code = static_cast<int>(code);
    } else {
      TerminateProcess(child.hProcess, 1);
      WaitForSingleObject(child.hProcess, INFINITE);
    }
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
  }
  CloseHandle(out);
  CloseHandle(err);
  r.out = ReadText(scratch / "stdout.txt");
  r.err = ReadText(scratch / "stderr.txt");
  return r;
}

}  // namespace dozor::test
#else
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "support/child_wait.h"

namespace dozor::test {

inline constexpr uid_t kNobodyId = 65534;

struct RunOptions {
  std::filesystem::path workingFolder;    // the child's working folder, if set
  rlim_t fileSizeLimit = RLIM_INFINITY;  // RLIMIT_FSIZE of the child
  rlim_t openFilesLimit = RLIM_INFINITY;  // RLIMIT_NOFILE of the child
  bool unprivileged = false;              // run as uid/gid 65534 (needs root)
  std::vector<std::string> environment;   // NAME=VALUE added for the child
};

// Starts `exe args` with standard output and standard error in `out` and
// `err`; returns the child's id. A child that cannot set itself up ends with
// 120 (a limit), 121 (the user), 122 (the streams) or 123 (the folder).
inline pid_t StartDozor(const std::filesystem::path& exe, const std::vector<std::string>& args,
                        const std::filesystem::path& out, const std::filesystem::path& err,
                        const RunOptions& opt = {}) {
  std::vector<std::string> all = {exe.string()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  ::signal(SIGXFSZ, SIG_DFL);
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  ::unsetenv("QT_QPA_PLATFORM");
  for (const std::string& variable : opt.environment) {
    const std::size_t equals = variable.find('=');
    ::setenv(variable.substr(0, equals).c_str(), variable.substr(equals + 1).c_str(), 1);
  }
  const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (o < 0 || e < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0) ::_exit(122);
  ::close(o);
  ::close(e);
  if (!opt.workingFolder.empty() && ::chdir(opt.workingFolder.c_str()) != 0) ::_exit(123);
  if (opt.fileSizeLimit != RLIM_INFINITY) {
    const rlimit limit{opt.fileSizeLimit, opt.fileSizeLimit};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(120);
  }
  if (opt.openFilesLimit != RLIM_INFINITY) {
    const rlimit limit{opt.openFilesLimit, opt.openFilesLimit};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(120);
  }
  if (opt.unprivileged && (::setgroups(0, nullptr) != 0 || ::setgid(kNobodyId) != 0 || ::setuid(kNobodyId) != 0)) {
    ::_exit(121);
  }
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

// The exit code of the child, or 128 + the signal that ended it; -1 when it
// ran past the time limit (it is killed then).
inline int WaitForDozor(pid_t pid) {
  int status = 0;
  if (pid < 0 || !WaitForChild(pid, status, kRunLimit)) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

// Runs `exe args` to its end; the output streams go through files in
// `scratch`.
inline RunResult RunDozor(const std::filesystem::path& exe, const std::vector<std::string>& args,
                          const std::filesystem::path& scratch, const RunOptions& opt = {}) {
  RunResult r;
  r.code = WaitForDozor(StartDozor(exe, args, scratch / "stdout.txt", scratch / "stderr.txt", opt));
  r.out = ReadText(scratch / "stdout.txt");
  r.err = ReadText(scratch / "stderr.txt");
  return r;
}

}  // namespace dozor::test
#endif
