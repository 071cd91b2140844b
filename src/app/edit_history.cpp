// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/edit_history.h"

#include <algorithm>
#include <utility>

#include "base/errors.h"

namespace dozor {
namespace {

// The bytes, the line count and the classes that differ between two states.
class TBytesStep final : public TEditStep {
 public:
  TBytesStep(const TEditState& before, const TEditState& after, std::string what);
  void Undo(TState& st) override { Apply(st, false); }
  void Redo(TState& st) override { Apply(st, true); }

 private:
  struct TBytes {
    std::size_t Offset = 0;
    std::vector<std::uint8_t> Before;
    std::vector<std::uint8_t> After;
  };
  void Apply(TState& st, bool forward) const;

  std::vector<TBytes> bytes_;
  // Only when the image changed its size (no edit does that today).
  std::vector<std::uint8_t> wholeBefore_;
  std::vector<std::uint8_t> wholeAfter_;
  bool whole_ = false;
  std::int32_t linesBefore_;
  std::int32_t linesAfter_;
  std::array<std::int32_t, kShipLineCount> classesBefore_;
  std::array<std::int32_t, kShipLineCount> classesAfter_;
};

TBytesStep::TBytesStep(const TEditState& before, const TEditState& after, std::string what)
    : TEditStep(std::move(what)),
      linesBefore_(before.Lines),
      linesAfter_(after.Lines),
      classesBefore_(before.Classes),
      classesAfter_(after.Classes) {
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

void TBytesStep::Apply(TState& st, bool forward) const {
  if (whole_) {
    st.Image = forward ? wholeAfter_ : wholeBefore_;
  } else {
    for (const TBytes& run : bytes_) {
      const std::vector<std::uint8_t>& bytes = forward ? run.After : run.Before;
      if (run.Offset > st.Image.size() || bytes.size() > st.Image.size() - run.Offset) throw RangeError();
      std::copy(bytes.begin(), bytes.end(), st.Image.begin() + static_cast<std::ptrdiff_t>(run.Offset));
    }
  }
  SetLineCount(st, forward ? linesAfter_ : linesBefore_);
  const auto& classes = forward ? classesAfter_ : classesBefore_;
  for (std::int32_t i = 0; i < kShipLineCount; ++i) st.Ships.Line(i).CurClass = classes[static_cast<std::size_t>(i)];
}

// Another whole document in place of the loaded one, and back.
class TSwapStep final : public TEditStep {
 public:
  TSwapStep(TDocument other, std::string what) : TEditStep(std::move(what)), other_(std::move(other)) {}
  void Undo(TState& st) override { std::swap(static_cast<TDocument&>(st), other_); }
  void Redo(TState& st) override { std::swap(static_cast<TDocument&>(st), other_); }

 private:
  TDocument other_;
};

}  // namespace

TEditState TEditState::Of(const TState& st) {
  TEditState s;
  s.Image = st.Image;
  s.Lines = st.Cur.Lines;
  for (std::int32_t i = 0; i < kShipLineCount; ++i) s.Classes[static_cast<std::size_t>(i)] = st.Ships.Line(i).CurClass;
  return s;
}

std::unique_ptr<TEditStep> TEditStep::Between(const TEditState& before, const TEditState& after, std::string what) {
  return std::make_unique<TBytesStep>(before, after, std::move(what));
}

std::unique_ptr<TEditStep> TEditStep::Swap(TDocument other, std::string what) {
  return std::make_unique<TSwapStep>(std::move(other), std::move(what));
}

void TEditHistory::Push(std::unique_ptr<TEditStep> step) {
  steps_.resize(index_);
  if (clean_ && *clean_ > index_) clean_.reset();
  steps_.push_back(std::move(step));
  ++index_;
}

void TEditHistory::Undo(TState& st) {
  if (!CanUndo()) throw RangeError();
  steps_.at(index_ - 1)->Undo(st);
  --index_;
}

void TEditHistory::Redo(TState& st) {
  if (!CanRedo()) throw RangeError();
  steps_.at(index_)->Redo(st);
  ++index_;
}

void TEditHistory::Clear() {
  steps_.clear();
  index_ = 0;
  clean_ = 0;
}

}  // namespace dozor
