// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/session.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "app/game_folder.h"
#include "container/object_file.h"
#include "container/save.h"
#include "patches/options.h"
#include "settings/settings_file.h"

namespace dozor {
namespace {

// The value an option's rule accepts nearest to `value` (an on/off rule
// takes 0 as off and anything else as on).
std::int32_t Accepted(const TOption& o, std::int32_t value) {
  if (!o.IsNumber()) return value != 0 ? 1 : 0;
  return std::clamp(value, o.Rule->AcceptedMin, o.Rule->AcceptedMax);
}

// Every value at the nearest one its rule accepts; true when one moved.
bool ClampValues(TState& st) {
  bool moved = false;
  for (const TOption& o : kOptions) {
    const std::int32_t now = o.Get(st);
    const std::int32_t taken = Accepted(o, now);
    if (taken == now) continue;
    o.Set(st, taken);
    moved = true;
  }
  const std::int32_t lines = st.Cur.Lines;
  return SetLineCount(st, lines) != lines || moved;
}

}  // namespace

TSession::TSession(TState& st) : st_(st), committed_(TEditState::Of(st)) {}

void TSession::Observe(std::function<void()> shown, std::function<void()> changed) {
  shown_ = std::move(shown);
  changed_ = std::move(changed);
}

TReadFile TSession::Read(const std::filesystem::path& file) {
  TReadFile opened;
  try {
    opened.Known = LoadObjectFile(opened.Doc, file);
  } catch (...) {
    opened.Error = std::current_exception();
  }
  return opened;
}

TOpenOutcome TSession::Take(const std::filesystem::path& file, TReadFile opened) {
  file_ = file;
  // The file before is gone, and its history with it, whatever the open
  // comes to: after a failed open nothing is loaded.
  history_.Clear();
  static_cast<TDocument&>(st_) = std::move(opened.Doc);
  TOpenOutcome outcome = TOpenOutcome::Loaded;
  if (opened.Error) {
    outcome = TOpenOutcome::Failed;
  } else if (!opened.Known) {
    outcome = TOpenOutcome::Unknown;
  }
  Rebase();
  if (outcome == TOpenOutcome::Loaded) BringIntoRange();
  Changed();
  return outcome;
}

void TSession::Save(const std::filesystem::path& file) {
  SaveObjectFile(st_, file);
  // Only a successful save takes the name.
  file_ = file;
  history_.SetClean();
  Changed();
}

void TSession::WriteSettings(const std::filesystem::path& iniPath) const { GenerateIni(st_, iniPath); }

std::string TSession::ReadSettings(const std::filesystem::path& iniPath) { return ReadChosenSettingsFile(iniPath); }

TRuleChanges TSession::PreviewSettings(std::string_view bytes, const std::filesystem::path& iniPath) const {
  return dozor::PreviewSettings(st_, bytes, iniPath);
}

void TSession::TakeSettings(std::string_view bytes, const std::filesystem::path& iniPath, const std::string& what) {
  {
    const TQuiet quiet(quiet_);
    // Batch mode's rules, all or nothing: a refused file changes nothing.
    LoadSettingsText(st_, bytes, iniPath);
    // Within the same step: an undo never leads to a value out of range.
    ClampValues(st_);
  }
  Commit(what);
  Shown();
}

bool TSession::WrittenBy(const std::vector<TFileResult>& results) const {
  if (!st_.Loaded || file_.empty()) return false;
  const bool unsaved = Unsaved();
  return std::any_of(results.begin(), results.end(), [&](const TFileResult& result) {
    // A file that held the wanted bytes already agrees with an unsaved
    // session as well.
    const bool changed = result.Outcome == TOutcome::Written || result.Outcome == TOutcome::Restored ||
                         (unsaved && result.Outcome == TOutcome::Unchanged);
    std::error_code error;
    return changed && std::filesystem::equivalent(result.Path, file_, error);
  });
}

void TSession::TakeFromDisk(TDocument disk, const std::string& what) {
  // What changed before is a step of its own.
  Commit(what);
  auto step = TEditStep::Swap(std::move(disk), what);
  step->Redo(st_);
  history_.Push(std::move(step));
  Rebase();
  history_.SetClean();
  BringIntoRange();
  Changed();
  Shown();
}

std::int32_t TSession::SetOption(std::size_t option, std::int32_t value) {
  const TOption& o = kOptions.at(option);
  const std::int32_t taken = Accepted(o, value);
  o.Set(st_, taken);
  return taken;
}

std::int32_t TSession::SetLines(std::int32_t count) { return SetLineCount(st_, count); }

void TSession::SetLineClass(std::int32_t line, std::string_view name) { dozor::SetLineClass(st_, line, name); }

void TSession::RestoreOption(std::size_t option, const std::string& what) {
  const TOption& o = kOptions.at(option);
  if (o.Get(st_) != o.Game()) o.Set(st_, o.Game());
  Commit(what);
  Shown();
}

void TSession::RestoreLine(std::int32_t line, const std::string& what) {
  TShipLine& shown = st_.Ships.Line(line);
  shown.CurClass = shown.OrigClass;
  Commit(what);
  Shown();
}

void TSession::RestoreAll(const std::string& what) {
  RestoreDefaults(st_);
  // Everything it changed is one step.
  Commit(what);
  Shown();
}

bool TSession::Commit(const std::string& what) {
  if (quiet_ > 0 || !st_.Loaded) return false;
  TEditState now = TEditState::Of(st_);
  if (now == committed_) return false;
  history_.Push(TEditStep::Between(committed_, now, what));
  committed_ = std::move(now);
  Changed();
  return true;
}

void TSession::Undo() {
  if (!history_.CanUndo()) return;
  history_.Undo(st_);
  Rebase();
  Shown();
  Changed();
}

void TSession::Redo() {
  if (!history_.CanRedo()) return;
  history_.Redo(st_);
  Rebase();
  Shown();
  Changed();
}

bool TSession::Pending() const { return st_.Loaded && !(TEditState::Of(st_) == committed_); }

bool TSession::Unsaved() const { return st_.Loaded && (!history_.IsClean() || Pending()); }

void TSession::Close() {
  st_.Image.clear();
  st_.Image.shrink_to_fit();
  st_.Loaded = false;
}

void TSession::BringIntoRange() {
  // The bound belongs to the file as opened: no step leads back to a value
  // out of range. The session holds what the file does not: unsaved.
  if (!ClampValues(st_)) return;
  history_.ForgetClean();
  Rebase();
}

void TSession::Rebase() { committed_ = TEditState::Of(st_); }

void TSession::Shown() const {
  if (shown_) shown_();
}

void TSession::Changed() const {
  if (changed_) changed_();
}

}  // namespace dozor
