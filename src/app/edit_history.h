// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The history of the steps taken on a loaded file, without a window. A step
// is the difference between two moments of the loaded file and the person's
// choices: the bytes of the file image that changed, the line count and the
// class of every ship line; or a whole other document put in place of the
// loaded one. Taking a step back or forth puts exactly that back.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "container/state.h"

namespace dozor {

// The loaded file and the person's choices at one moment.
struct TEditState {
  std::vector<std::uint8_t> Image;
  std::int32_t Lines = 0;
  std::array<std::int32_t, kShipLineCount> Classes{};

  static TEditState Of(const TState& st);
  bool operator==(const TEditState&) const = default;
};

// One step: Undo puts the state before it back into the document, Redo the
// state after it. A step is made after its change, so it starts done.
class TEditStep {
 public:
  explicit TEditStep(std::string what) : what_(std::move(what)) {}
  virtual ~TEditStep() = default;
  TEditStep(const TEditStep&) = delete;
  TEditStep& operator=(const TEditStep&) = delete;

  virtual void Undo(TState& st) = 0;
  virtual void Redo(TState& st) = 0;
  // What the step did, in the words of whoever recorded it.
  const std::string& What() const { return what_; }

  // A step from `before` to `after`: the runs of bytes that differ, the
  // line count and the classes.
  static std::unique_ptr<TEditStep> Between(const TEditState& before, const TEditState& after, std::string what);
  // A step that puts `other` in place of the document; its undo swaps the
  // two back whole, since they may differ in their layout, not only in
  // their bytes. The swap is made when the step is pushed (Redo).
  static std::unique_ptr<TEditStep> Swap(TDocument other, std::string what);

 private:
  std::string what_;
};

// The steps in order, with the place of the present among them and the
// place of the saved state.
class TEditHistory {
 public:
  // Adds a step after the present one and makes it the present: the steps
  // that were undone are gone, and with them a saved state among them.
  void Push(std::unique_ptr<TEditStep> step);
  bool CanUndo() const { return index_ > 0; }
  bool CanRedo() const { return index_ < steps_.size(); }
  // One step back or forth; RangeError when there is none.
  void Undo(TState& st);
  void Redo(TState& st);

  // How many steps there are, and how many of them are done.
  std::size_t Count() const { return steps_.size(); }
  std::size_t Index() const { return index_; }

  // The present is the saved state.
  bool IsClean() const { return clean_ == index_; }
  void SetClean() { clean_ = index_; }
  // No step leads to the saved state any more (the file holds what no step
  // holds).
  void ForgetClean() { clean_.reset(); }
  // No steps; the present is the saved state.
  void Clear();

 private:
  std::vector<std::unique_ptr<TEditStep>> steps_;
  std::size_t index_ = 0;
  std::optional<std::size_t> clean_ = 0;
};

}  // namespace dozor
