// SPDX-License-Identifier: GPL-3.0-or-later
// What a batch run costs inside the process: load, apply the settings file
// and save the largest synthetic known file, next to a plain read and write
// of the same number of bytes.
//
//   dozor_bench                          runs the benchmarks
//   dozor_bench --write-fixture DIR      writes DIR/largest.obj and
//                                        DIR/dozor.ini for scripts/bench-batch.sh

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include "container/object_file.h"
#include "container/pt_const.h"
#include "container/state.h"
#include "settings/settings_file.h"
#include "support/synth_obj.h"

namespace {

namespace fs = std::filesystem;

// Settings that touch every rule, give 314 lines, a rebuilt laser table and
// the class-2020 code: the longest road through a save.
const char* const kSettings =
    "[PATCH]\r\nCount = 314\r\n$0000 = M0\r\n$0139 = M6\r\nOL_S_N = 3\r\nOL_S_T = 1\r\nSAT_S_N = 2\r\n"
    "SAT_S_T = 3\r\nST_S_N = 12\r\nST_S_T = 2\r\nM2 = 1\r\nM6 = 1\r\nMissiles = 20\r\nAstDestroy = 1\r\n"
    "Lasers = 30\r\n";

std::vector<std::uint8_t> LargestKnownFile() {
  std::vector<std::uint8_t> largest;
  for (int row = 0; row < dozor::kKnownFileCount; ++row) {
    auto file = dozor::test::MakeKnownFile(row);
    if (file.size() > largest.size()) largest = std::move(file);
  }
  return largest;
}

void WriteFixture(const fs::path& dir) {
  dozor::test::WriteBytes(dir / "largest.obj", LargestKnownFile());
  std::ofstream(dir / "dozor.ini", std::ios::binary) << kSettings;
}

class Fixture {
 public:
  Fixture() {
    WriteFixture(dir_.path());
    size_ = fs::file_size(In());
  }
  fs::path In() const { return dir_ / "largest.obj"; }
  fs::path Out() const { return dir_ / "out.obj"; }
  fs::path Ini() const { return dir_ / "dozor.ini"; }
  std::int64_t Size() const { return static_cast<std::int64_t>(size_); }

 private:
  dozor::test::TempDir dir_;
  std::uintmax_t size_ = 0;
};

Fixture& SharedFixture() {
  static Fixture f;
  return f;
}

void BM_LoadApplySave(benchmark::State& state) {
  const Fixture& f = SharedFixture();
  auto st = std::make_unique<dozor::TState>();
  for (auto _ : state) {
    if (!dozor::LoadObjectFile(*st, f.In())) throw std::runtime_error("fixture not recognised");
    dozor::ApplyIni(*st, f.Ini());
    dozor::SaveObjectFile(*st, f.Out());
  }
  state.SetBytesProcessed(state.iterations() * f.Size());
}

void BM_PlainReadWrite(benchmark::State& state) {
  const Fixture& f = SharedFixture();
  for (auto _ : state) {
    std::ifstream in(f.In(), std::ios::binary);
    std::vector<char> bytes(static_cast<std::size_t>(f.Size()));
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::ofstream out(f.Out(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(state.iterations() * f.Size());
}

#ifndef _WIN32
// The same with the written file flushed to the disk, as the save does before
// it replaces the target: shows how much of the batch run is that flush.
void BM_PlainReadWriteFlushed(benchmark::State& state) {
  const Fixture& f = SharedFixture();
  for (auto _ : state) {
    std::ifstream in(f.In(), std::ios::binary);
    std::vector<char> bytes(static_cast<std::size_t>(f.Size()));
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const int fd = ::open(f.Out().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::fsync(fd) != 0) {
      throw std::runtime_error("plain write failed");
    }
    ::close(fd);
  }
  state.SetBytesProcessed(state.iterations() * f.Size());
}
BENCHMARK(BM_PlainReadWriteFlushed)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

BENCHMARK(BM_LoadApplySave)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainReadWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--write-fixture") == 0) {
    WriteFixture(argv[2]);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
