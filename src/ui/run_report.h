// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The words of the game folder's runs, made from what the core tells of
// them: what a plan says of each file and of the whole folder, what a run
// came to (its counts, its summary, its failures grouped by reason), and
// the questions asked before a run.

#include <QString>
#include <cstddef>
#include <filesystem>
#include <string_view>
#include <vector>

#include "app/game_folder.h"
#include "ui/core_words.h"

namespace dozor {

// The two runs over a game folder.
enum class TRunKind { Apply, Restore };

// The name of a run, as its button and the window's history say it.
QString RunName(TRunKind kind);

QString Utf8Text(std::string_view text);
// "1 file", "2 files".
QString FilesText(std::size_t n);
// A file's path within the folder, with the system's separators.
QString RelativeText(const std::filesystem::path& relative);

// What a plan says a file will come to, without its details.
QString PlannedOutcomeText(TOutcome outcome);
// The same with its details: the changes of a file to patch, the reason of
// one left alone or failing.
QString PlanText(const TFilePlan& plan);
// What a run did with a file.
QString OutcomeText(const TFileResult& result);

// When the folder holds more than one known file of one game name (more
// than one copy of the game): the folders of the copies, named by the game
// file found most often; empty otherwise.
QString CopiesText(const std::vector<TGameFile>& files, const std::filesystem::path& folder);

// How many files of a run were done (written, restored, or holding what
// they should already), not done (cancelled) and failed.
struct TRunCounts {
  std::size_t Done = 0;
  std::size_t Written = 0;
  std::size_t Unchanged = 0;
  std::size_t NotDone = 0;
  std::size_t Failed = 0;
};

TRunCounts CountOutcomes(const std::vector<TFileResult>& results);

// What a run that did every file came to: how many it changed, how many
// held what they should already, and where the originals are.
QString DoneSummary(TRunKind kind, const TRunCounts& counts);
// What a run that did not do every file came to, and how to finish: only
// the counts that are not naught.
QString RunSummary(TRunKind kind, const TRunCounts& counts);
// The files that came to something else than the plan said, as the disk
// changed since it was made; empty when there are none.
QString UnplannedText(std::size_t unplanned);
// The failures of a run, grouped by reason, and its summary; `unplanned`
// as UnplannedText makes it.
QString FailuresText(TRunKind kind, const TRunCounts& counts, const std::vector<TFileResult>& results,
                     const QString& unplanned);

// The reasons of the failed files (of a run, or of its plan) in the order
// they first came, each with its number of files; the first few of them.
QString ReasonLines(const std::vector<TFileResult>& results);
QString ReasonLines(const std::vector<TFilePlan>& plans);

// Every failed file with its reason, one line each, the file first.
QString FailureDetails(const std::vector<TFileResult>& results);

// How a plan sums up: the files that will change, those that hold what
// they should already, and those that will fail, with their reasons.
struct TPlanSummary {
  std::size_t Changing = 0;  // the files the run would write
  QString Text;              // empty when the plan has nothing to tell
};

TPlanSummary SummarisePlan(const std::vector<TFilePlan>& plans, TRunKind kind);

// The question before a run, and the message when its plan changes no file.
QString NothingToDoText(TRunKind kind, const QString& folder, const TPlanSummary& summary);
QString ApplyQuestion(const QString& folder, const TPlanSummary& summary, const QString& copies);
QString RestoreQuestion(const QString& folder, const TPlanSummary& summary);
// "No file in … has its original kept."
QString NothingKeptText(const QString& folder);
// The button of the question before a run: "&Apply to 12 files", "&Restore
// 12 files".
QString ApplyButtonText(std::size_t files);
QString RestoreButtonText(std::size_t files);

}  // namespace dozor
