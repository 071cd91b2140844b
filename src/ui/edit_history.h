// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's undo history. A step is the difference between two moments of
// the loaded file and the user's choices: the bytes of the file image that
// changed, the line count and the class of every ship line. Taking a step
// back or forth puts exactly those back.

#include <QUndoCommand>
#include <QUndoStack>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "container/state.h"

namespace dozor {

// The loaded file and the user's choices at one moment.
struct TEditState {
  std::vector<std::uint8_t> Image;
  std::int32_t Lines = 0;
  std::array<std::int32_t, kShipLineCount> Classes{};

  static TEditState Of(const TState& st);
  bool operator==(const TEditState&) const = default;
};

class TEditStep : public QUndoCommand {
 public:
  // A step from `before` to `after`, the state `st` holds now. `shown` runs
  // after each undo and redo, so that the window shows the state again.
  TEditStep(TState& st, const TEditState& before, const TEditState& after, const QString& text,
            std::function<void()> shown);

  void undo() override;
  void redo() override;

 private:
  struct TBytes {
    std::size_t Offset = 0;
    std::vector<std::uint8_t> Before;
    std::vector<std::uint8_t> After;
  };
  void Apply(bool forward);

  TState& st_;
  std::vector<TBytes> bytes_;
  // Only when the image changed its size (no edit does that today).
  std::vector<std::uint8_t> wholeBefore_;
  std::vector<std::uint8_t> wholeAfter_;
  bool whole_ = false;
  std::int32_t linesBefore_;
  std::int32_t linesAfter_;
  std::array<std::int32_t, kShipLineCount> classesBefore_;
  std::array<std::int32_t, kShipLineCount> classesAfter_;
  std::function<void()> shown_;
  bool done_ = true;  // the change was made before the step was recorded
};

// A step that puts another whole document (the file as written to the disk
// by another way than the save) in place of the loaded one; the undo swaps
// them back whole, since the two may differ in their layout, not only in
// their bytes.
class TDocumentStep : public QUndoCommand {
 public:
  TDocumentStep(TState& st, TDocument other, const QString& text, std::function<void()> shown);

  void undo() override { Swap(); }
  void redo() override { Swap(); }

 private:
  void Swap();

  TState& st_;
  TDocument other_;
  std::function<void()> shown_;
};

// Records the user's changes as steps of an undo stack. A change is recorded
// as one step when it is committed (a box's edit ends, a check box or a class
// is set, "Restore default" is done): the step runs from the state the last
// step ended in to the state now. Nothing is recorded while nothing is
// loaded, nor while the window sets its controls itself (Quiet).
class TEditRecorder {
 public:
  // `shown` runs after each undo and redo, so that the window shows the
  // state again.
  TEditRecorder(TState& st, QUndoStack& stack, std::function<void()> shown);

  // Records the change since the last step, if any; true when it did.
  bool Commit(const QString& what);
  // A new file (or none): no history, nothing unsaved.
  void Reset();
  // Records the change since the last step, then puts `other` in place of
  // the loaded document as a step of its own.
  void Replace(TDocument other, const QString& what);
  // The state now is where the next step starts, without a step of its own
  // (after an undo or redo).
  void Rebase();
  // The loaded file differs from the state the last step ended in: a value
  // being typed has reached the file but is no step yet.
  bool Pending() const;
  // The loaded file differs from its saved state (or there is no saved
  // state to go back to).
  bool Unsaved() const;

  // Nothing is recorded while the returned object lives.
  class TQuiet {
   public:
    explicit TQuiet(int& depth) : depth_(depth) { ++depth_; }
    ~TQuiet() { --depth_; }
    TQuiet(const TQuiet&) = delete;
    TQuiet& operator=(const TQuiet&) = delete;

   private:
    int& depth_;
  };
  [[nodiscard]] TQuiet Quiet() { return TQuiet(quiet_); }
  bool IsQuiet() const { return quiet_ > 0; }

  // Runs after every step recorded, Reset and Rebase: what shows whether the
  // file is unsaved follows it.
  void SetOnChange(std::function<void()> changed) { changed_ = std::move(changed); }

 private:
  TState& st_;
  QUndoStack& stack_;
  std::function<void()> shown_;
  std::function<void()> changed_;
  TEditState committed_;  // the state the last recorded step ended in
  int quiet_ = 0;
};

}  // namespace dozor
