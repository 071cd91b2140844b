// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's undo history. A step is the difference between two moments of
// the loaded file and the user's choices: the bytes of the file image that
// changed, the line count and the class of every ship line. Taking a step
// back or forth puts exactly those back.

#include <QUndoCommand>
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

}  // namespace dozor
