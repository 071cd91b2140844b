// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A spin edit that takes any number typed into it. While a number is typed,
// `Changed` reports at every keystroke the value that the box will show once
// the edit ends: a number outside the range counts as its nearest bound, so
// the owner can keep its data in step with the box while the user is still
// typing. The box itself shows the bound when the edit ends (Enter, leaving
// the box, or `EndEdit`).
//
// The arrows, the wheel and the page keys step within the offered range,
// which may be narrower than the range a typed value is accepted in (the
// missile count offers 8 ... 31 but takes any count from 1 to 31).

#include <QSpinBox>

#include "catalogue/rule_values.h"

class QKeyEvent;
class QLabel;

namespace dozor {

// Ctrl+Z, Ctrl+Shift+Z, Ctrl+Y and the platform's own undo and redo keys:
// keys the window's undo and redo take, not the text editor that has the
// focus.
bool IsUndoOrRedoKey(const QKeyEvent* key);
// Of those, the redo keys.
bool IsRedoKey(const QKeyEvent* key);

// The label's Alt key selects the whole text of its box also when the box
// has the focus already (the label then moves no focus).
void SelectOnMnemonic(QLabel* label, QSpinBox* box);

class TSpinEdit;
// A disabled box named `name` for a number rule: its accepted and offered
// ranges, showing the game's value.
TSpinEdit* MakeRuleBox(QWidget* parent, const char* name, const TNumberRule& rule);

class TSpinEdit : public QSpinBox {
  Q_OBJECT

 public:
  explicit TSpinEdit(QWidget* parent = nullptr);

  // Sets the accepted range and the offered range to lo ... hi.
  void SetRanges(int lo, int hi) { SetRanges(lo, hi, lo, hi); }
  void SetRanges(int acceptLo, int acceptHi, int offerLo, int offerHi);
  int OfferedMinimum() const { return offerLo_; }
  int OfferedMaximum() const { return offerHi_; }

  // The value that the box shows once the edit in progress ends.
  int PendingValue() const;
  // Ends the edit in progress as Enter would: the box shows the value it
  // stands for, and `EditDone` follows.
  void EndEdit();

  void stepBy(int steps) override;

 signals:
  // The value the box stands for changed: typed, stepped or set.
  void Changed(int value);
  // An edit ended: Enter, the box lost the focus, an arrow step, `EndEdit`.
  void EditDone();
  // An undo or redo key reached the box (the window's undo had nothing to
  // take back yet): the window's undo or redo, never the text's own.
  void UndoRedoKey(bool redo);

 protected:
  // Taken by a key (Tab, a page's or a label's Alt key, the window putting
  // it first on a page), the box selects its whole text, so that a number
  // typed replaces the one it holds; a click places the caret.
  void focusInEvent(QFocusEvent* event) override;
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  QValidator::State validate(QString& input, int& pos) const override;
  void fixup(QString& input) const override;
  StepEnabled stepEnabled() const override;

 private:
  // The text being typed stands for no value inside the range (yet).
  bool TypedOutsideRange() const;

  int offerLo_ = 0;
  int offerHi_ = 99;
};

}  // namespace dozor
