// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the game folder's forms write on standard output: --list's
// tab-separated table, and a line for each file that --apply or --restore
// did. In a field, a backslash, a tab, a line feed and a carriage return are
// written as \\, \t, \n and \r, so that no name breaks a row.

#include <string>

#include "app/game_folder.h"

namespace dozor {

// The header line: the settings keys as the names of their columns.
std::string ListHeader();

// The row of one file, with its line end.
std::string ListLine(const TGameFile& file);

// A file's result: its path below the folder, what was done, and where its
// original was kept by this run; with its line end.
std::string ResultLine(const TFileResult& result);

// The header of a plan's table (--dry-run), and the row of one file: its
// path below the folder, its game file, what the run would do, what would
// change ("Missiles 8>20; ship lines 3 (1 emptied)") and why it would not be
// written.
std::string PlanHeader();
std::string PlanLine(const TFilePlan& plan);

// What a run would do with a file, in the plan's words: "patch", "holds
// these rules", "restore", "nothing to restore", "not a known file",
// "gone", "fail".
std::string_view PlanWord(const TFilePlan& plan);

}  // namespace dozor
