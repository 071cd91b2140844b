// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A counter raised for the lifetime of an object: how deep a caller is in
// something that nests (a handler run by another one, a stretch in which
// nothing is recorded).

namespace dozor {

class TScopedCount {
 public:
  explicit TScopedCount(int& counter) : counter_(counter) { ++counter_; }
  ~TScopedCount() { --counter_; }
  TScopedCount(const TScopedCount&) = delete;
  TScopedCount& operator=(const TScopedCount&) = delete;

 private:
  int& counter_;
};

}  // namespace dozor
