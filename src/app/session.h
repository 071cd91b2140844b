// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One loaded object file and what the person does to it, without a window:
// the open, the save, the settings file loaded into it or written from it,
// the result of a game-folder run that wrote it, every change of a rule or
// of a ship line, the history of those steps and whether the file on the
// disk holds what the session holds (unsaved). A window shows a session and
// maps its controls to it; it is told when to show the document again and
// when the unsaved state or the history changed.
//
// The session works on the program's one state (the document and the save's
// buffers). Its operations raise the core's errors (RangeError, FileError,
// ...) and change nothing where they raise before their change, unless
// stated.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/edit_history.h"
#include "base/scoped_count.h"
#include "app/rule_changes.h"
#include "container/document.h"
#include "container/state.h"

namespace dozor {

struct TFileResult;

// An object file read and loaded for an open, away from the session (on a
// thread of its own, say): its document, whether it is a known file, or what
// the read or the load raised.
struct TReadFile {
  TDocument Doc;
  bool Known = false;
  std::exception_ptr Error;
};

// What an open came to.
enum class TOpenOutcome {
  Loaded,   // a known file: the session holds it
  Unknown,  // read and loaded, but no known file: nothing is loaded
  Failed,   // the read or the load raised: nothing is loaded
};

class TSession {
 public:
  explicit TSession(TState& st);

  // `shown` runs whenever the document changed by the session's own doing
  // rather than the window's (an undo, a redo, an open, settings, a file
  // taken from the disk, a restore): every control shows it again.
  // `changed` runs whenever the unsaved state or the history may have
  // changed.
  void Observe(std::function<void()> shown, std::function<void()> changed);

  const TState& Doc() const { return st_; }
  bool Loaded() const { return st_.Loaded; }
  // The object file opened or saved last; empty before the first.
  const std::filesystem::path& File() const { return file_; }

  // Reads and loads a file; touches no session, so it may run on any thread.
  static TReadFile Read(const std::filesystem::path& file);
  // Takes a file read for an open as the loaded one, whatever it came to:
  // the history of the file before is gone, and after a failure or an
  // unknown file nothing is loaded. A value outside what its rule accepts
  // is brought into range as part of the file as opened (unsaved, and no
  // step leads back to it).
  TOpenOutcome Take(const std::filesystem::path& file, TReadFile opened);

  // Saves the loaded file (SaveObjectFile); the saved state is the present.
  void Save(const std::filesystem::path& file);
  // Writes the settings file of the loaded file (GenerateIni).
  void WriteSettings(const std::filesystem::path& iniPath) const;
  // Reads a settings file the person chose (ReadChosenSettingsFile: its
  // limits and refusals); touches no session, so it may run on any thread.
  static std::string ReadSettings(const std::filesystem::path& iniPath);
  // What loading the settings file's bytes would change; nothing changes.
  TRuleChanges PreviewSettings(std::string_view bytes, const std::filesystem::path& iniPath) const;
  // Loads the settings file's bytes, all or nothing, with every value
  // brought into range, as one step named `what`.
  void TakeSettings(std::string_view bytes, const std::filesystem::path& iniPath, const std::string& what);

  // Whether a game-folder run wrote the loaded file (or found it holding the
  // wanted bytes while the session is unsaved).
  bool WrittenBy(const std::vector<TFileResult>& results) const;
  // Takes the loaded file as a game-folder run left it on the disk, as a
  // step named `what` that is the saved state; an undo makes the session
  // unsaved. `disk` is the file read again.
  void TakeFromDisk(TDocument disk, const std::string& what);

  // A change of an option (by its row in the option table), of the number of
  // ship lines or of a line's class: the value is brought into what its rule
  // accepts first; the value taken is returned. No step is recorded (see
  // Commit): a value being typed reaches the document at every keystroke.
  std::int32_t SetOption(std::size_t option, std::int32_t value);
  std::int32_t SetLines(std::int32_t count);
  void SetLineClass(std::int32_t line, std::string_view name);
  // "Restore game value" of one option or one ship line, and "Restore
  // default": each one step named `what`.
  void RestoreOption(std::size_t option, const std::string& what);
  void RestoreLine(std::int32_t line, const std::string& what);
  void RestoreAll(const std::string& what);

  // Records what changed since the last step as one step named `what`; true
  // when something had.
  bool Commit(const std::string& what);
  // The step back or forth, shown.
  bool CanUndo() const { return history_.CanUndo(); }
  bool CanRedo() const { return history_.CanRedo(); }
  void Undo();
  void Redo();
  const TEditHistory& History() const { return history_; }
  // A change has reached the document but is no step yet (a value being
  // typed).
  bool Pending() const;
  // The document differs from the file on the disk as last saved or opened.
  bool Unsaved() const;

  // Nothing is recorded while the returned object lives: the window setting
  // its own controls.
  using TQuiet = TScopedCount;
  [[nodiscard]] TQuiet Quiet() { return TQuiet(quiet_); }

  // The window closes: the image is let go.
  void Close();

 private:
  // Every value outside what its rule accepts at its nearest bound.
  void BringIntoRange();
  // The present is where the next step starts (after an open, an undo).
  void Rebase();
  void Shown() const;
  void Changed() const;

  TState& st_;
  std::filesystem::path file_;
  TEditHistory history_;
  TEditState committed_;  // the state the last recorded step ended in
  int quiet_ = 0;
  std::function<void()> shown_;
  std::function<void()> changed_;
};

}  // namespace dozor
