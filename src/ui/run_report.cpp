// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/run_report.h"

#include <QDir>
#include <QStringList>
#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "app/file_reasons.h"
#include "app/game_backups.h"
#include "app/rule_changes.h"
#include "ui/file_paths.h"

namespace dozor {
namespace {

// Two failures have the same reason when all of it but the system's whole
// message (which names each file) is the same.
bool SameReason(const TReason& a, const TReason& b) {
  return a.Kind == b.Kind && a.Sub == b.Sub && a.Detail == b.Detail && a.Game == b.Game && a.Other == b.Other &&
         a.Node == b.Node && a.Refused == b.Refused && a.Settings == b.Settings;
}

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
  constexpr std::size_t kReasonsShown = 8;
  QStringList lines;
  for (std::size_t i = 0; i < reasons.size() && i < kReasonsShown; ++i) {
    lines << QStringLiteral("%1: %2").arg(FilesText(reasons[i].second), ReasonWords(reasons[i].first));
  }
  if (reasons.size() > kReasonsShown) {
    lines << QStringLiteral("%1 other reasons (see the details)").arg(reasons.size() - kReasonsShown);
  }
  return lines.join(QLatin1Char('\n'));
}

}  // namespace

QString RunName(TRunKind kind) {
  return kind == TRunKind::Restore ? QStringLiteral("Restore originals") : QStringLiteral("Apply to all");
}

QString Utf8Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString FilesText(std::size_t n) {
  return n == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(static_cast<qulonglong>(n));
}

QString RelativeText(const std::filesystem::path& relative) {
  return QDir::toNativeSeparators(FromPath(relative));
}

QString ReasonWords(const TReason& reason) { return Utf8Text(ReasonText(reason)); }

QString PlannedOutcomeText(TOutcome outcome) {
  switch (outcome) {
    case TOutcome::Written:
      return QStringLiteral("will be patched");
    case TOutcome::Unchanged:
      return QStringLiteral("holds it already, stays as it is");
    case TOutcome::Restored:
      return QStringLiteral("will be restored");
    case TOutcome::NoBackup:
      return QStringLiteral("nothing to restore");
    case TOutcome::NotKnown:
      return QStringLiteral("left alone");
    case TOutcome::Gone:
      return QStringLiteral("gone, original kept");
    case TOutcome::Failed:
      return QStringLiteral("will fail");
    case TOutcome::Cancelled:
      break;
  }
  return QStringLiteral("not in the plan");
}

QString PlanText(const TFilePlan& plan) {
  QString details;
  if (plan.Outcome == TOutcome::Written) details = Utf8Text(ChangesText(plan.Rules));
  if (plan.Outcome == TOutcome::NotKnown || plan.Outcome == TOutcome::Failed) details = ReasonWords(plan.Reason);
  const QString outcome = PlannedOutcomeText(plan.Outcome);
  return details.isEmpty() ? outcome : outcome + QStringLiteral(": ") + details;
}

QString OutcomeText(const TFileResult& result) {
  switch (result.Outcome) {
    case TOutcome::Written:
      if (result.BackupWritten && result.BackupChanged) return QStringLiteral("written, kept as it was (already a mod)");
      return result.BackupWritten ? QStringLiteral("written, original kept") : QStringLiteral("written");
    case TOutcome::Unchanged:
      return QStringLiteral("unchanged");
    case TOutcome::Restored:
      return result.BackupChanged ? QStringLiteral("restored to the kept file, which is a mod") : QStringLiteral("restored");
    case TOutcome::NoBackup:
      return QStringLiteral("no original kept");
    case TOutcome::NotKnown:
      return QStringLiteral("not written: ") + ReasonWords(result.Reason);
    case TOutcome::Gone:
      return QStringLiteral("gone, original kept");
    case TOutcome::Failed:
      return QStringLiteral("failed: ") + ReasonWords(result.Reason);
    case TOutcome::Cancelled:
      return QStringLiteral("cancelled");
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
  constexpr std::size_t kShown = 10;
  QStringList folders;
  for (const std::filesystem::path& parent : most->second) {
    if (folders.size() == static_cast<qsizetype>(kShown)) break;
    folders << QStringLiteral("  ") + QDir::toNativeSeparators(FromPath(parent.empty() ? folder : folder / parent));
  }
  if (most->second.size() > kShown) folders << QStringLiteral("  and %1 more").arg(most->second.size() - kShown);
  return QStringLiteral("This folder holds %1 copies of the game: %2 is in each of these folders:\n%3")
      .arg(most->second.size())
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
  QStringList parts;
  if (counts.Written > 0 || counts.Unchanged == 0) {
    parts << QStringLiteral("%1 %2").arg(FilesText(counts.Written), restore ? QStringLiteral("restored")
                                                                            : QStringLiteral("patched"));
  }
  if (counts.Unchanged > 0) {
    parts << QStringLiteral("%1 already %2").arg(FilesText(counts.Unchanged), restore
                                                                                   ? QStringLiteral("held the original")
                                                                                   : QStringLiteral("held these settings"));
  }
  QString text = QStringLiteral("%1 is done: %2.").arg(RunName(kind), parts.join(QStringLiteral(", ")));
  if (!restore && counts.Written > 0) {
    text += QStringLiteral(" The originals are kept in the folder \"%1\" beside each file.").arg(Utf8Text(kBackupFolderName));
  }
  return text;
}

QString RunSummary(TRunKind kind, const TRunCounts& counts) {
  const bool restore = kind == TRunKind::Restore;
  const QString what = RunName(kind);
  QStringList parts{QStringLiteral("%1 done").arg(FilesText(counts.Done))};
  if (counts.NotDone > 0) parts << QStringLiteral("%1 not done").arg(counts.NotDone);
  if (counts.Failed > 0) parts << QStringLiteral("%1 failed").arg(counts.Failed);
  return QStringLiteral("%1 %2: %3.\n\n%4")
      .arg(what, counts.NotDone > 0 ? QStringLiteral("was cancelled") : QStringLiteral("is not complete"),
           parts.join(QStringLiteral(", ")))
      .arg(QStringLiteral("%1 again %2%3")
               .arg(what,
                    counts.NotDone > 0 ? QStringLiteral("finishes the work")
                                       : QStringLiteral("does the failed files once their reasons are dealt with"),
                    restore ? QStringLiteral(".")
                            : QStringLiteral("; %1 gives every file its original back.").arg(RunName(TRunKind::Restore))));
}

QString UnplannedText(std::size_t unplanned) {
  if (unplanned == 0) return {};
  return QStringLiteral(" %1 went otherwise than planned, as the folder changed meanwhile (see the table).")
      .arg(FilesText(unplanned));
}

QString FailuresText(TRunKind kind, const TRunCounts& counts, const std::vector<TFileResult>& results,
                     const QString& unplanned) {
  const QString verb = counts.Failed == 1 ? QStringLiteral("was") : QStringLiteral("were");
  return QStringLiteral("%1 %2 not changed:\n\n%3\n\n%4")
      .arg(FilesText(counts.Failed), verb, ReasonLines(results), RunSummary(kind, counts) + unplanned);
}

QString ReasonLines(const std::vector<TFileResult>& results) { return GroupedReasons(results); }

QString ReasonLines(const std::vector<TFilePlan>& plans) { return GroupedReasons(plans); }

QString FailureDetails(const std::vector<TFileResult>& results) {
  QStringList failures;
  for (const TFileResult& result : results) {
    if (result.Outcome == TOutcome::Failed) {
      failures << RelativeText(result.Relative) + QStringLiteral(": ") + QString::fromUtf8(result.Error());
    }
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
  QStringList parts;
  if (summary.Changing > 0) {
    parts << QStringLiteral("%1 will be %2").arg(FilesText(summary.Changing), restore ? QStringLiteral("restored")
                                                                                      : QStringLiteral("patched"));
  }
  if (holds > 0) {
    parts << QStringLiteral("%1 already %2").arg(FilesText(holds), restore ? QStringLiteral("hold their originals")
                                                                           : QStringLiteral("hold these settings"));
  }
  if (failing > 0) parts << QStringLiteral("%1 cannot be changed").arg(FilesText(failing));
  if (parts.isEmpty()) return summary;
  summary.Text = parts.join(QStringLiteral(", ")) + QLatin1Char('.');
  if (failing > 0) summary.Text += QLatin1Char('\n') + ReasonLines(plans);
  return summary;
}

QString NothingToDoText(TRunKind kind, const QString& folder, const TPlanSummary& summary) {
  return (kind == TRunKind::Restore ? QStringLiteral("Nothing to restore in \"%1\": %2")
                                    : QStringLiteral("Nothing to apply in \"%1\": %2"))
      .arg(folder, summary.Text);
}

QString ApplyQuestion(const QString& folder, const TPlanSummary& summary, const QString& copies) {
  const QString kept = QStringLiteral("Before a file is changed for the first time, its original is kept in the folder "
                                      "\"%1\" beside it.")
                           .arg(Utf8Text(kBackupFolderName));
  const QString files = FilesText(summary.Changing);
  if (copies.isEmpty()) {
    return QStringLiteral("Apply the loaded file's present settings to %1 in \"%2\"?\n\n%3\n\n%4")
        .arg(files, folder, summary.Text, kept);
  }
  return QStringLiteral("%1\n\nApply the loaded file's present settings to all %2 of every copy in \"%3\"? To "
                        "change one copy alone, choose its own folder instead.\n\n%4\n\n%5")
      .arg(copies, files, folder, summary.Text, kept);
}

QString RestoreQuestion(const QString& folder, const TPlanSummary& summary) {
  return QStringLiteral("Restore the originals of %1 in \"%2\"?\n\n%3\n\nThe present contents of those files are replaced "
                        "by the originals kept in \"%4\".")
      .arg(FilesText(summary.Changing), folder, summary.Text, Utf8Text(kBackupFolderName));
}

QString NothingKeptText(const QString& folder) {
  return QStringLiteral("No file in \"%1\" has its original kept.").arg(folder);
}

}  // namespace dozor
