// SPDX-License-Identifier: GPL-3.0-or-later
// What applying settings to a game folder costs: the first apply to the
// twelve synthetic known files (the search, every file loaded, patched and
// replaced, and each original kept as its backup), a second apply with other
// settings (each kept backup read and checked to be its file's original,
// every file patched again), and next to them twelve plain durable copies of
// the same files (read, write, flush to the disk) in the same run.
//
//   dozor_bench_folder [--benchmark_repetitions=N ...]
//   (with --benchmark_enable_random_interleaving=true the repetitions of the
//   two take turns, so that both meet the same load on the disk)
//   DOZOR_BENCH_DIR=FOLDER dozor_bench_folder    works in FOLDER instead of
//                                                the temporary folder

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "app/game_folder.h"
#include "support/game_folder.h"
#include "support/synth_obj.h"

namespace {

namespace fs = std::filesystem;
using dozor::test::GameFolder;

// Settings that change every file: more ship lines, other weapon counts.
const std::string kSettings =
    "[PATCH]\r\nCount = 200\r\n$0000 = M0\r\n$0090 = M6\r\nOL_S_N = 3\r\nST_S_N = 12\r\nM2 = 1\r\n"
    "Missiles = 20\r\nAstDestroy = 1\r\nLasers = 30\r\n";
// Other settings, applied over the first.
const std::string kOtherSettings = "[PATCH]\r\nCount = 150\r\nMissiles = 12\r\nLasers = 26\r\nM6 = 1\r\n";

fs::path WorkFolder() {
  const char* chosen = std::getenv("DOZOR_BENCH_DIR");
  return chosen != nullptr && *chosen != '\0' ? fs::path(chosen) : fs::temp_directory_path();
}

// Puts everything written so far on the disk, so that a timed flush never
// writes what the untimed preparation left behind.
void SyncAll() {
#ifndef _WIN32
  ::sync();
#endif
}

class Fixture {
 public:
  Fixture() : root_(WorkFolder() / ("dozor-bench-folder-" + std::to_string(std::random_device{}()))) {
    fs::remove_all(root_);
    game_ = dozor::test::MakeGameFolder(root_ / "game", false);
    for (const auto& [relative, bytes] : game_.originals) total_ += static_cast<std::int64_t>(bytes.size());
  }
  ~Fixture() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // The game folder as it was made: every original back, no backups.
  void ResetGame() const {
    for (const auto& [relative, bytes] : game_.originals) {
      fs::remove_all(dozor::BackupPathOf(game_.root / relative).parent_path());
      dozor::test::WriteBytes(game_.root / relative, bytes);
    }
    SyncAll();
  }

  const GameFolder& Game() const { return game_; }
  fs::path CopyFolder() const { return root_ / "copies"; }
  std::int64_t Total() const { return total_; }

 private:
  fs::path root_;
  GameFolder game_;
  std::int64_t total_ = 0;
};

Fixture& Shared() {
  static Fixture f;
  return f;
}

void BM_FirstApplyToTwelveFiles(benchmark::State& state) {
  const Fixture& f = Shared();
  for (auto _ : state) {
    state.PauseTiming();
    f.ResetGame();
    state.ResumeTiming();
    const auto results = dozor::ApplyToGameFiles(dozor::FindObjectFiles(f.Game().root), kSettings, "bench.ini");
    for (const auto& r : results) {
      if (r.Outcome != dozor::TOutcome::Written || !r.BackupWritten) throw std::runtime_error(r.Error());
    }
  }
  state.SetBytesProcessed(state.iterations() * f.Total());
}

// Every file patched and its backup kept, as a first apply leaves them.
void ApplyOnce(const Fixture& f, const std::string& settings, bool backups) {
  const auto results = dozor::ApplyToGameFiles(dozor::FindObjectFiles(f.Game().root), settings, "bench.ini");
  for (const auto& r : results) {
    if (r.Outcome != dozor::TOutcome::Written || r.BackupWritten != backups) throw std::runtime_error(r.Error());
  }
}

void BM_SecondApplyOverKeptBackups(benchmark::State& state) {
  const Fixture& f = Shared();
  for (auto _ : state) {
    state.PauseTiming();
    f.ResetGame();
    ApplyOnce(f, kSettings, true);
    SyncAll();
    state.ResumeTiming();
    ApplyOnce(f, kOtherSettings, false);
  }
  state.SetBytesProcessed(state.iterations() * f.Total());
}

// One durable copy: the whole file read into memory, written to a new file
// and flushed to the disk.
void DurableCopy(const fs::path& from, const fs::path& to) {
  std::ifstream in(from, std::ios::binary);
  std::vector<char> bytes(static_cast<std::size_t>(fs::file_size(from)));
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
#ifdef _WIN32
  const int fd = _wopen(to.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
  const bool ok = fd >= 0 && _write(fd, bytes.data(), static_cast<unsigned>(bytes.size())) == static_cast<int>(bytes.size()) &&
                  _commit(fd) == 0;
  if (fd >= 0) _close(fd);
#else
  const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  const bool ok = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
                  ::fsync(fd) == 0;
  if (fd >= 0) ::close(fd);
#endif
  if (!ok) throw std::runtime_error("plain copy failed: " + to.string());
}

void BM_PlainDurableCopiesOfTwelveFiles(benchmark::State& state) {
  const Fixture& f = Shared();
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(f.CopyFolder());
    fs::create_directories(f.CopyFolder());
    SyncAll();
    state.ResumeTiming();
    int n = 0;
    for (const fs::path& relative : f.Game().known) {
      DurableCopy(f.Game().root / relative, f.CopyFolder() / (std::to_string(n++) + ".obj"));
    }
  }
  state.SetBytesProcessed(state.iterations() * f.Total());
}

BENCHMARK(BM_FirstApplyToTwelveFiles)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SecondApplyOverKeptBackups)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainDurableCopiesOfTwelveFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
