// SPDX-License-Identifier: GPL-3.0-or-later
// The lines that --list, --apply and --restore write.

#include "app/folder_list.h"

#include "patches/options.h"
#include "settings/settings_file.h"

namespace dozor {

namespace {

// A text in one field of a tab-separated line: a backslash, a tab and a
// line end are written as \\, \t, \n and \r, so that no name breaks a row.
std::string Field(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      // The backslash is escaped too, so that the result can be read back without doubt: a tab
      // gives one backslash and a t, while a backslash followed by a t in the name gives two
      // backslashes and a t.
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string RelativeText(const std::filesystem::path& relative) {
  // The generic form has forward slashes on every platform, so a row reads the same everywhere.
  // The bytes are copied because a u8string does not convert to a std::string.
  const std::u8string text = relative.generic_u8string();
  return Field(std::string(text.begin(), text.end()));
}

}  // namespace

// The order of columns is shared with ListLine: four fixed ones, the line count, one per option in
// the order of kOptions, then changed lines and reason. A column added to one must be added to the
// other.
std::string ListHeader() {
  std::string line = "File\tGame file\tState\tBackup\t" + std::string(kLineCountKey);
  for (const TOption& option : kOptions) line += std::string("\t") + option.Key;
  return line + "\tChanged lines\tReason\n";
}

std::string ListLine(const TGameFile& file) {
  std::string line = RelativeText(file.Relative) + "\t" + file.GameName + "\t" + std::string(StateWord(file)) + "\t" +
                     std::string(BackupWord(file));
  if (file.Kind == TFileKind::Known) {
    // The values are written in the order they are stored, with no look at their keys, so Options
    // has to hold the line count first and then the options as the header lists them.
    for (const TOptionValue& value : file.Options) line += "\t" + std::to_string(value.Value);
    line += "\t" + std::to_string(file.ChangedLines);
  } else {
    // A file that is not known leaves these columns empty: one for the line count, kOptionCount
    // for the options and one for the changed lines. With 3 options that is 5 tabs, which keeps
    // the reason in its column.
    line += std::string(kOptionCount + 2, '\t');
  }
  // The reason is escaped because it can carry an error's words. Kind None gives an empty last
  // field.
  return line + "\t" + Field(ReasonText(file.Reason)) + "\n";
}

namespace {

const char* OutcomeText(TOutcome outcome) {
  switch (outcome) {
    case TOutcome::Written:
      return "patched";
    case TOutcome::Unchanged:
      return "unchanged";
    case TOutcome::Restored:
      return "restored";
    case TOutcome::NoBackup:
      return "no backup";
    case TOutcome::NotKnown:
      return "not a known file, left as it is";
    case TOutcome::Gone:
      return "gone, only its original is kept";
    case TOutcome::Failed:
      return "failed";
    case TOutcome::Cancelled:
      return "not reached";
  }
  return "failed";
}

}  // namespace

std::string_view PlanWord(const TFilePlan& plan) {
  switch (plan.Outcome) {
    case TOutcome::Written:
      return "patch";
    case TOutcome::Unchanged:
      return "holds these rules";
    case TOutcome::Restored:
      return "restore";
    case TOutcome::NoBackup:
      return "nothing to restore";
    case TOutcome::NotKnown:
      return "not a known file";
    case TOutcome::Gone:
      return "gone";
    case TOutcome::Failed:
    case TOutcome::Cancelled:
      // Both leave the switch for the "fail" below, which also covers a value outside the enum.
      break;
  }
  return "fail";
}

std::string PlanHeader() { return "File\tGame file\tPlan\tChanges\tReason\n"; }

std::string PlanLine(const TFilePlan& plan) {
  // The fields follow PlanHeader's five columns and have to change together with them.
  return RelativeText(plan.Relative) + "\t" + Field(plan.GameName) + "\t" + std::string(PlanWord(plan)) + "\t" +
         Field(ChangesText(plan.Rules)) + "\t" + Field(ReasonText(plan.Reason)) + "\n";
}

std::string ResultLine(const TFileResult& r) {
  // There are just two fields; what follows about the backup is added to the second: "patched,
  // original kept in sub/dozor-backup/a.obj".
  std::string line = RelativeText(r.Relative) + "\t" + OutcomeText(r.Outcome);
  // A file that already carried changes is kept as it was: it is said to be
  // no original of the game.
  if (r.BackupWritten && r.BackupChanged) {
    line += ", kept as it was in " + RelativeText(BackupPathOf(r.Relative)) + " (already a mod, not the game's original)";
  } else if (r.BackupWritten) {
    line += ", original kept in " + RelativeText(BackupPathOf(r.Relative));
  }
  // Continues the word "restored", so this has to stay the next text after it whenever no backup
  // was written.
  if (r.Outcome == TOutcome::Restored && r.BackupChanged) line += " to the kept file, which is a mod, not the game's original";
  return line + "\n";
}

}  // namespace dozor
