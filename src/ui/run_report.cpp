// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/run_report.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <utility>

#include "app/file_reasons.h"
#include "app/game_backups.h"
#include "ui/core_words.h"
#include "ui/file_paths.h"

namespace dozor {
namespace {

// The words of this file, for the translations.
class TWords {
  Q_DECLARE_TR_FUNCTIONS(RunReport)
};

// Two failures have the same reason when all of it but the system's whole
// message (which names each file) is the same.
bool SameReason(const TReason& a, const TReason& b) {
  return a.Kind == b.Kind && a.Sub == b.Sub && a.Detail == b.Detail && a.Game == b.Game && a.Other == b.Other &&
         a.Node == b.Node && a.Refused == b.Refused && a.Settings == b.Settings;
}

// A number of files as Qt counts its plural forms.
int Count(std::size_t n) { return static_cast<int>(std::min<std::size_t>(n, std::numeric_limits<int>::max())); }

QString BackupFolderText() { return Utf8Text(kBackupFolderName); }

// How many reasons a run's failures are told by; the rest are counted.
constexpr std::size_t kReasonsShown = 8;

template <class T>
QString GroupedReasons(const std::vector<T>& outcomes) {
  std::vector<std::pair<TReason, std::size_t>> reasons;
  for (const T& outcome : outcomes) {
    if (outcome.Outcome != TOutcome::Failed) continue;
    const auto found = std::find_if(reasons.begin(), reasons.end(),
                                    [&](const auto& r) { return SameReason(r.first, outcome.Reason); });
    if (found == reasons.end()) {
      reasons.emplace_back(outcome.Reason, 1);
    } else {
      ++found->second;
    }
  }
  QStringList lines;
  for (std::size_t i = 0; i < reasons.size() && i < kReasonsShown; ++i) {
    //: a number of files, then the reason they share
    lines << TWords::tr("%1: %2").arg(FilesText(reasons[i].second), ReasonWords(reasons[i].first));
  }
  if (reasons.size() > kReasonsShown) {
    lines << TWords::tr("%n other reasons (see the details)", nullptr, Count(reasons.size() - kReasonsShown));
  }
  return lines.join(QLatin1Char('\n'));
}

// "Apply to all is done", "Restore originals was cancelled": what came of
// a run, with its parts.
QString RunHead(TRunKind kind, const TRunCounts& counts, const QString& parts) {
  if (counts.NotDone > 0) {
    //: %1 is the run's name (its button), %2 how many files were done, not done and failed
    return TWords::tr("%1 was cancelled: %2.").arg(RunName(kind), parts);
  }
  return TWords::tr("%1 is not complete: %2.").arg(RunName(kind), parts);
}

// How to finish a run that did not do every file.
QString RunTail(TRunKind kind, const TRunCounts& counts) {
  const QString again = RunName(kind);
  const QString restore = RunName(TRunKind::Restore);
  if (counts.NotDone > 0) {
    if (kind == TRunKind::Restore) return TWords::tr("%1 again finishes the work.").arg(again);
    //: %1 is the run's name (its button), %2 the name of the other run, Restore originals
    return TWords::tr("%1 again finishes the work; %2 gives every file its original back.").arg(again, restore);
  }
  if (kind == TRunKind::Restore) {
    return TWords::tr("%1 again does the failed files once their reasons are dealt with.").arg(again);
  }
  return TWords::tr(
             "%1 again does the failed files once their reasons are dealt with; %2 gives every file its "
             "original back.")
      .arg(again, restore);
}

// How many folders of copies of the game a question names.
constexpr std::size_t kCopiesShown = 10;

}  // namespace

QString RunName(TRunKind kind) {
  return kind == TRunKind::Restore ? TWords::tr("Restore originals") : TWords::tr("Apply to all");
}

QString Utf8Text(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QString FilesText(std::size_t n) { return n == 1 ? TWords::tr("1 file") : TWords::tr("%n files", nullptr, Count(n)); }

QString RelativeText(const std::filesystem::path& relative) { return QDir::toNativeSeparators(FromPath(relative)); }

QString PlannedOutcomeText(TOutcome outcome) {
  switch (outcome) {
    case TOutcome::Written:
      return TWords::tr("will be patched");
    case TOutcome::Unchanged:
      //: the file holds the settings to apply already
      return TWords::tr("holds it already, stays as it is");
    case TOutcome::Restored:
      return TWords::tr("will be restored");
    case TOutcome::NoBackup:
      return TWords::tr("nothing to restore");
    case TOutcome::NotKnown:
      return TWords::tr("left alone");
    case TOutcome::Gone:
      return TWords::tr("gone, original kept");
    case TOutcome::Failed:
      return TWords::tr("will fail");
    case TOutcome::Cancelled:
      break;
  }
  return TWords::tr("not in the plan");
}

QString PlanText(const TFilePlan& plan) {
  QString details;
  if (plan.Outcome == TOutcome::Written) details = ChangesWords(plan.Rules);
  if (plan.Outcome == TOutcome::NotKnown || plan.Outcome == TOutcome::Failed) details = ReasonWords(plan.Reason);
  const QString outcome = PlannedOutcomeText(plan.Outcome);
  //: what the plan says of a file, then its details (the changes, the reason)
  return details.isEmpty() ? outcome : TWords::tr("%1: %2").arg(outcome, details);
}

QString OutcomeText(const TFileResult& result) {
  switch (result.Outcome) {
    case TOutcome::Written:
      if (result.BackupWritten && result.BackupChanged) return TWords::tr("written, kept as it was (already a mod)");
      return result.BackupWritten ? TWords::tr("written, original kept") : TWords::tr("written");
    case TOutcome::Unchanged:
      return TWords::tr("unchanged");
    case TOutcome::Restored:
      return result.BackupChanged ? TWords::tr("restored to the kept file, which is a mod") : TWords::tr("restored");
    case TOutcome::NoBackup:
      return TWords::tr("no original kept");
    case TOutcome::NotKnown:
      return TWords::tr("not written: %1").arg(ReasonWords(result.Reason));
    case TOutcome::Gone:
      return TWords::tr("gone, original kept");
    case TOutcome::Failed:
      return TWords::tr("failed: %1").arg(ReasonWords(result.Reason));
    case TOutcome::Cancelled:
      return TWords::tr("cancelled");
  }
  return {};
}

QString CopiesText(const std::vector<TGameFile>& files, const std::filesystem::path& folder) {
  std::map<std::string, std::vector<std::filesystem::path>> byName;
  for (const TGameFile& file : files) {
    if (file.Kind == TFileKind::Known) byName[file.GameName].push_back(file.Relative.parent_path());
  }
  const auto most = std::max_element(byName.begin(), byName.end(),
                                     [](const auto& a, const auto& b) { return a.second.size() < b.second.size(); });
  if (most == byName.end() || most->second.size() < 2) return {};
  const QString indent = QStringLiteral("  ");
  QStringList folders;
  for (const std::filesystem::path& parent : most->second) {
    if (folders.size() == static_cast<qsizetype>(kCopiesShown)) break;
    folders << indent + QDir::toNativeSeparators(FromPath(parent.empty() ? folder : folder / parent));
  }
  if (most->second.size() > kCopiesShown) {
    //: the folders of further copies of the game, not listed
    folders << indent + TWords::tr("and %1 more").arg(most->second.size() - kCopiesShown);
  }
  //: %n is the number of copies (2 or more), %1 the game file found most often, %2 the list of their folders
  return TWords::tr("This folder holds %n copies of the game: %1 is in each of these folders:\n%2", nullptr,
                    Count(most->second.size()))
      .arg(Utf8Text(most->first), folders.join(QLatin1Char('\n')));
}

TRunCounts CountOutcomes(const std::vector<TFileResult>& results) {
  TRunCounts counts;
  for (const TFileResult& result : results) {
    switch (result.Outcome) {
      case TOutcome::Written:
      case TOutcome::Restored:
        ++counts.Done;
        ++counts.Written;
        break;
      case TOutcome::Unchanged:
        ++counts.Done;
        ++counts.Unchanged;
        break;
      case TOutcome::Cancelled:
        ++counts.NotDone;
        break;
      case TOutcome::Failed:
        ++counts.Failed;
        break;
      default:
        break;
    }
  }
  return counts;
}

QString DoneSummary(TRunKind kind, const TRunCounts& counts) {
  const bool restore = kind == TRunKind::Restore;
  const int written = Count(counts.Written);
  const int unchanged = Count(counts.Unchanged);
  QStringList parts;
  if (written > 0 || unchanged == 0) {
    if (restore) {
      parts << (written == 1 ? TWords::tr("1 file restored") : TWords::tr("%n files restored", nullptr, written));
    } else {
      parts << (written == 1 ? TWords::tr("1 file patched") : TWords::tr("%n files patched", nullptr, written));
    }
  }
  if (unchanged > 0) {
    if (restore) {
      parts << (unchanged == 1 ? TWords::tr("1 file already held the original")
                               : TWords::tr("%n files already held the original", nullptr, unchanged));
    } else {
      parts << (unchanged == 1 ? TWords::tr("1 file already held these settings")
                               : TWords::tr("%n files already held these settings", nullptr, unchanged));
    }
  }
  //: %1 is the run's name (its button), %2 how many files it changed and how many held what they should already
  QString text = TWords::tr("%1 is done: %2.").arg(RunName(kind), parts.join(TWords::tr(", ")));
  if (!restore && written > 0) {
    text += QLatin1Char(' ') +
            TWords::tr("The originals are kept in the folder \"%1\" beside each file.").arg(BackupFolderText());
  }
  return text;
}

QString RunSummary(TRunKind kind, const TRunCounts& counts) {
  const int done = Count(counts.Done);
  QStringList parts{done == 1 ? TWords::tr("1 file done") : TWords::tr("%n files done", nullptr, done)};
  //: a number of files that a cancelled run did not reach
  if (counts.NotDone > 0) parts << TWords::tr("%n not done", nullptr, Count(counts.NotDone));
  //: a number of files that failed
  if (counts.Failed > 0) parts << TWords::tr("%n failed", nullptr, Count(counts.Failed));
  return RunHead(kind, counts, parts.join(TWords::tr(", "))) + QStringLiteral("\n\n") + RunTail(kind, counts);
}

QString UnplannedText(std::size_t unplanned) {
  if (unplanned == 0) return {};
  const int n = Count(unplanned);
  return QLatin1Char(' ') +
         (n == 1 ? TWords::tr("1 file went otherwise than planned, as the folder changed meanwhile (see the table).")
                 : TWords::tr("%n files went otherwise than planned, as the folder changed meanwhile (see the table).",
                              nullptr, n));
}

QString FailuresText(TRunKind kind, const TRunCounts& counts, const std::vector<TFileResult>& results,
                     const QString& unplanned) {
  const int failed = Count(counts.Failed);
  const QString head =
      failed == 1 ? TWords::tr("1 file was not changed:") : TWords::tr("%n files were not changed:", nullptr, failed);
  return head + QStringLiteral("\n\n") + ReasonLines(results) + QStringLiteral("\n\n") + RunSummary(kind, counts) +
         unplanned;
}

QString ReasonLines(const std::vector<TFileResult>& results) { return GroupedReasons(results); }

QString ReasonLines(const std::vector<TFilePlan>& plans) { return GroupedReasons(plans); }

QString FailureDetails(const std::vector<TFileResult>& results) {
  QStringList failures;
  for (const TFileResult& result : results) {
    //: a file within the folder, then why it failed
    if (result.Outcome == TOutcome::Failed)
      failures << TWords::tr("%1: %2").arg(RelativeText(result.Relative), ReasonWords(result.Reason));
  }
  return failures.join(QLatin1Char('\n'));
}

TPlanSummary SummarisePlan(const std::vector<TFilePlan>& plans, TRunKind kind) {
  const bool restore = kind == TRunKind::Restore;
  TPlanSummary summary;
  std::size_t holds = 0;
  std::size_t failing = 0;
  for (const TFilePlan& plan : plans) {
    if (plan.Outcome == TOutcome::Written || plan.Outcome == TOutcome::Restored) ++summary.Changing;
    if (plan.Outcome == TOutcome::Unchanged) ++holds;
    if (plan.Outcome == TOutcome::Failed) ++failing;
  }
  const int changing = Count(summary.Changing);
  const int holding = Count(holds);
  const int failures = Count(failing);
  QStringList parts;
  if (changing > 0) {
    if (restore) {
      parts << (changing == 1 ? TWords::tr("1 file will be restored")
                              : TWords::tr("%n files will be restored", nullptr, changing));
    } else {
      parts << (changing == 1 ? TWords::tr("1 file will be patched")
                              : TWords::tr("%n files will be patched", nullptr, changing));
    }
  }
  if (holding > 0) {
    if (restore) {
      parts << (holding == 1 ? TWords::tr("1 file already holds its original")
                             : TWords::tr("%n files already hold their originals", nullptr, holding));
    } else {
      parts << (holding == 1 ? TWords::tr("1 file already holds these settings")
                             : TWords::tr("%n files already hold these settings", nullptr, holding));
    }
  }
  if (failures > 0) {
    parts << (failures == 1 ? TWords::tr("1 file cannot be changed")
                            : TWords::tr("%n files cannot be changed", nullptr, failures));
  }
  if (parts.isEmpty()) return summary;
  summary.Text = parts.join(TWords::tr(", ")) + QLatin1Char('.');
  if (failing > 0) summary.Text += QLatin1Char('\n') + ReasonLines(plans);
  return summary;
}

QString NothingToDoText(TRunKind kind, const QString& folder, const TPlanSummary& summary) {
  //: %1 is the folder, %2 what the plan says of its files
  return (kind == TRunKind::Restore ? TWords::tr("Nothing to restore in \"%1\": %2")
                                    : TWords::tr("Nothing to apply in \"%1\": %2"))
      .arg(folder, summary.Text);
}

QString ApplyQuestion(const QString& folder, const TPlanSummary& summary, const QString& copies) {
  const QString kept =
      TWords::tr("Before a file is changed for the first time, its original is kept in the folder \"%1\" beside it.")
          .arg(BackupFolderText());
  const int changing = Count(summary.Changing);
  QString question;
  if (copies.isEmpty()) {
    //: %1 is the folder
    question = changing == 1
                   ? TWords::tr("Apply the loaded file's present settings to 1 file in \"%1\"?").arg(folder)
                   : TWords::tr("Apply the loaded file's present settings to %n files in \"%1\"?", nullptr, changing)
                         .arg(folder);
    return question + QStringLiteral("\n\n") + summary.Text + QStringLiteral("\n\n") + kept;
  }
  // Two copies hold two files at least.
  //: %1 is the folder that holds every copy
  question = TWords::tr(
                 "Apply the loaded file's present settings to all %n files of every copy in \"%1\"? To change "
                 "one copy alone, choose its own folder instead.",
                 nullptr, changing)
                 .arg(folder);
  return copies + QStringLiteral("\n\n") + question + QStringLiteral("\n\n") + summary.Text + QStringLiteral("\n\n") +
         kept;
}

QString RestoreQuestion(const QString& folder, const TPlanSummary& summary) {
  const int changing = Count(summary.Changing);
  //: %1 is the folder
  const QString question =
      changing == 1 ? TWords::tr("Restore the original of 1 file in \"%1\"?").arg(folder)
                    : TWords::tr("Restore the originals of %n files in \"%1\"?", nullptr, changing).arg(folder);
  //: %1 is the backup folder
  const QString replaced =
      TWords::tr("The present contents of those files are replaced by the originals kept in \"%1\".")
          .arg(BackupFolderText());
  return question + QStringLiteral("\n\n") + summary.Text + QStringLiteral("\n\n") + replaced;
}

QString NothingKeptText(const QString& folder) {
  return TWords::tr("No file in \"%1\" has its original kept.").arg(folder);
}

QString ApplyButtonText(std::size_t files) {
  const int n = Count(files);
  return n == 1 ? TWords::tr("&Apply to 1 file") : TWords::tr("&Apply to %n files", nullptr, n);
}

QString RestoreButtonText(std::size_t files) {
  const int n = Count(files);
  return n == 1 ? TWords::tr("&Restore 1 file") : TWords::tr("&Restore %n files", nullptr, n);
}

}  // namespace dozor
