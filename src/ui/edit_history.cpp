// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/edit_history.h"

#include <algorithm>
#include <utility>

#include "base/errors.h"

namespace dozor {

// Turns edits of the loaded file into undo steps by comparing snapshots of the image, line count
// and ship classes. Commit compares the state now with the last committed snapshot and pushes a
// step holding the difference; that change is already in the file, so the redo run by the push
// does nothing. Replace pushes a whole-document swap, which that redo does carry out. After later
// undos and redos the steps' callback refreshes the view, then rebases the snapshot, so the next
// Commit doesn't record them again.
TEditState TEditState::Of(const TState& st) {
  TEditState s;
  s.Image = st.Image;
  s.Lines = st.Cur.Lines;
  for (std::int32_t i = 0; i < kShipLineCount; ++i) s.Classes[static_cast<std::size_t>(i)] = st.Ships.Line(i).CurClass;
  return s;
}

TEditStep::TEditStep(TState& st, const TEditState& before, const TEditState& after, const QString& text,
                     std::function<void()> shown)
    : QUndoCommand(text),
      st_(st),
      linesBefore_(before.Lines),
      linesAfter_(after.Lines),
      classesBefore_(before.Classes),
      classesAfter_(after.Classes),
      shown_(std::move(shown)) {
  // Offsets of changed bytes only mean something between images of equal size; otherwise both
  // images are kept whole.
  if (before.Image.size() != after.Image.size()) {
    whole_ = true;
    wholeBefore_ = before.Image;
    wholeAfter_ = after.Image;
    return;
  }
  // Runs of changed bytes; runs closer than a few bytes are kept as one.
  constexpr std::size_t kJoin = 8;
  const std::size_t size = before.Image.size();
  std::size_t i = 0;
  while (i < size) {
    if (before.Image[i] == after.Image[i]) {
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    std::size_t same = 0;
    while (end < size && same < kJoin) {
      same = before.Image[end] == after.Image[end] ? same + 1 : 0;
      ++end;
    }
    // The equal bytes at the tail are cut off again. Differences at offsets 10 and 14 give one run
    // of 5 bytes, while 8 equal bytes in a row end a run.
    end -= same;
    TBytes run;
    run.Offset = i;
    run.Before.assign(before.Image.begin() + static_cast<std::ptrdiff_t>(i),
                      before.Image.begin() + static_cast<std::ptrdiff_t>(end));
    run.After.assign(after.Image.begin() + static_cast<std::ptrdiff_t>(i),
                     after.Image.begin() + static_cast<std::ptrdiff_t>(end));
    bytes_.push_back(std::move(run));
    i = end;
  }
}

void TEditStep::Apply(bool forward) {
  if (whole_) {
    st_.Image = forward ? wholeAfter_ : wholeBefore_;
  } else {
    for (const TBytes& run : bytes_) {
      const std::vector<std::uint8_t>& bytes = forward ? run.After : run.Before;
      // The offset is tested first so that the subtraction cannot wrap: in a 100-byte image, 3
      // bytes at offset 98 exceed the 2 left and raise RangeError.
      if (run.Offset > st_.Image.size() || bytes.size() > st_.Image.size() - run.Offset) throw RangeError();
      std::copy(bytes.begin(), bytes.end(), st_.Image.begin() + static_cast<std::ptrdiff_t>(run.Offset));
    }
  }
  SetLineCount(st_, forward ? linesAfter_ : linesBefore_);
  const auto& classes = forward ? classesAfter_ : classesBefore_;
  for (std::int32_t i = 0; i < kShipLineCount; ++i) st_.Ships.Line(i).CurClass = classes[static_cast<std::size_t>(i)];
  if (shown_) shown_();
}

void TEditStep::undo() {
  Apply(false);
  done_ = false;
}

void TEditStep::redo() {
  // The stack runs redo when the step is pushed: the change is there already.
  if (done_) return;
  Apply(true);
  done_ = true;
}

TDocumentStep::TDocumentStep(TState& st, TDocument other, const QString& text, std::function<void()> shown)
    : QUndoCommand(text), st_(st), other_(std::move(other)), shown_(std::move(shown)) {}

void TDocumentStep::Swap() {
  // Only the TDocument part of the state changes places. The step then holds the document just
  // replaced, so the same swap serves undo and redo.
  std::swap(static_cast<TDocument&>(st_), other_);
  if (shown_) shown_();
}

TEditRecorder::TEditRecorder(TState& st, QUndoStack& stack, std::function<void()> shown)
    : st_(st), stack_(stack), shown_(std::move(shown)), committed_(TEditState::Of(st)) {}

bool TEditRecorder::Commit(const QString& what) {
  if (quiet_ > 0 || !st_.Loaded) return false;
  TEditState now = TEditState::Of(st_);
  if (now == committed_) return false;
  stack_.push(new TEditStep(st_, committed_, now, what, [this] {
    shown_();
    Rebase();
  }));
  committed_ = std::move(now);
  if (changed_) changed_();
  return true;
}

void TEditRecorder::Replace(TDocument other, const QString& what) {
  // A pending edit becomes its own step first, so undoing the swap brings back the document with
  // that edit in it.
  Commit(what);
  // The stack runs the step's redo as it is pushed: that is the swap.
  stack_.push(new TDocumentStep(st_, std::move(other), what, [this] {
    shown_();
    Rebase();
  }));
}

void TEditRecorder::Reset() {
  stack_.clear();
  Rebase();
}

void TEditRecorder::Rebase() {
  committed_ = TEditState::Of(st_);
  if (changed_) changed_();
}

bool TEditRecorder::Pending() const { return st_.Loaded && !(TEditState::Of(st_) == committed_); }

// A value still being typed is not on the stack yet, so a clean stack alone does not mean saved.
bool TEditRecorder::Unsaved() const { return st_.Loaded && (!stack_.isClean() || Pending()); }

}  // namespace dozor
