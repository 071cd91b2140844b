// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the object files on which the Linux and the Windows build of dozor
// are run side by side:
//   dozor_write_cases DIR
// DIR/<name of row r> for each of the twelve known files (unpatched), and
// files that must be refused or fail:
//   tail-bytes.obj      row 5 with CR, LF, CR LF and Ctrl-Z bytes added to
//                       its tail (text-mode I/O would change or cut them)
//   unknown-stamp.obj   row 0 with a stamp that no known file has
//   truncated.obj       the first half of row 0
//   empty.obj           no bytes
//   not-an-object.obj   a line of text

#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "container/pt_const.h"
#include "support/synth_obj.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void Write(const std::filesystem::path& dir, std::string_view name, const Bytes& bytes) {
  dozor::test::WriteBytes(dir / std::string(name), bytes);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: dozor_write_cases DIR\n", stderr);
    return 4;
  }
  try {
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    for (int row = 0; row < dozor::kKnownFileCount; ++row) {
      Write(dir, dozor::kKnownFiles[row].Name, dozor::test::MakeKnownFile(row));
    }

    Bytes tail = dozor::test::MakeKnownFile(5);
    for (const std::uint8_t b : {0x0D, 0x0A, 0x1A, 0x0A, 0x0D, 0x0D, 0x0A, 0x00, 0x1A, 0xFF, 0x0D}) {
      tail.push_back(b);
    }
    Write(dir, "tail-bytes.obj", tail);

    dozor::test::SynthLayout layout;
    Bytes unknown = dozor::test::MakeKnownFile(0, {}, &layout);
    unknown.at(static_cast<std::size_t>(layout.codeEnd) + 7) ^= 0x01;  // lowest byte of the stamp
    Write(dir, "unknown-stamp.obj", unknown);

    const Bytes whole = dozor::test::MakeKnownFile(0);
    Write(dir, "truncated.obj", Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2)));
    Write(dir, "empty.obj", {});
    const std::string text = "This is not an object file.\r\n";
    Write(dir, "not-an-object.obj", Bytes(text.begin(), text.end()));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dozor_write_cases: %s\n", e.what());
    return 5;
  }
  return 0;
}
