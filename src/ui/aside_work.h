// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Work that may take long, such as reading a file from a slow disk, done on
// a thread of its own while the window goes on drawing itself. Meanwhile the
// person's input to dozor's windows is held back (nothing else may start
// halfway), and when the work takes more than a moment a small dialog says
// what is being done, with Cancel.
//
// The work must own everything it touches (take its arguments by value) and
// must not touch the window: after a Cancel it goes on alone until it ends,
// and what it gives is dropped.

#include <QString>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

class QWidget;

namespace dozor {

// How long the work may take before the window's events go on meanwhile,
// and before its dialog shows itself.
inline constexpr int kAsideQuickMs = 50;
inline constexpr int kAsideDialogDelayMs = 400;

// Waits until `done` says so (true) or the person cancels in the dialog that
// tells `what` (false): a moment without anything else, then with the event
// loop running and the person's input held back.
bool WaitAside(QWidget* parent, const QString& what, const std::function<bool()>& done);

// Runs `work` aside and gives its result; rethrows what it raised; nothing
// when the person cancelled. Without a thread to run it on, the work runs in
// place, as before there were threads.
template <typename F>
auto RunAside(QWidget* parent, const QString& what, F work) -> std::optional<std::invoke_result_t<F&>> {
  using TResult = std::invoke_result_t<F&>;
  struct TShared {
    std::atomic<bool> Done{false};
    std::optional<TResult> Result;
    std::exception_ptr Error;
  };
  auto shared = std::make_shared<TShared>();
  auto job = [shared, work = std::move(work)]() mutable {
    try {
      shared->Result.emplace(work());
    } catch (...) {
      shared->Error = std::current_exception();
    }
    shared->Done.store(true, std::memory_order_release);
  };
  try {
    std::thread(job).detach();
  } catch (const std::system_error&) {
    job();
  }
  if (!WaitAside(parent, what, [shared] { return shared->Done.load(std::memory_order_acquire); })) {
    return std::nullopt;
  }
  if (shared->Error) std::rethrow_exception(shared->Error);
  return std::move(shared->Result);
}

}  // namespace dozor
