// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/spin_edit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

namespace dozor {

bool IsRedoKey(const QKeyEvent* key) {
  return key->matches(QKeySequence::Redo) ||
         key->keyCombination() == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z) ||
         key->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_Y);
}

bool IsUndoOrRedoKey(const QKeyEvent* key) {
  return key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
         key->keyCombination() == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z) ||
         key->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_Y);
}

TSpinEdit::TSpinEdit(QWidget* parent) : QSpinBox(parent) {
  setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
  setAccelerated(true);
  // Every keystroke stands for a value, and so does every value set or
  // stepped (the box writes those into its text without a signal).
  connect(lineEdit(), &QLineEdit::textChanged, this, [this] { emit Changed(PendingValue()); });
  connect(this, &QSpinBox::valueChanged, this, [this] { emit Changed(PendingValue()); });
  connect(this, &QAbstractSpinBox::editingFinished, this, &TSpinEdit::EditDone);
}

TSpinEdit* MakeRuleBox(QWidget* parent, const char* name, const TNumberRule& rule) {
  auto* edit = new TSpinEdit(parent);
  edit->setObjectName(QLatin1String(name));
  edit->SetRanges(rule.AcceptedMin, rule.AcceptedMax, rule.OfferedMin, rule.OfferedMax);
  edit->setValue(rule.Game);
  edit->setEnabled(false);
  return edit;
}

void TSpinEdit::SetRanges(int acceptLo, int acceptHi, int offerLo, int offerHi) {
  offerLo_ = offerLo;
  offerHi_ = offerHi;
  setRange(acceptLo, acceptHi);
}

int TSpinEdit::PendingValue() const {
  // What the box does when an edit ends: an acceptable text gives its value,
  // anything else is fixed up, and what still is no number gives the bound
  // nearest to 0.
  QString text = lineEdit()->displayText();
  int pos = static_cast<int>(text.size());
  if (validate(text, pos) == QValidator::Acceptable) return valueFromText(text);
  fixup(text);
  if (validate(text, pos) == QValidator::Acceptable) return valueFromText(text);
  return std::clamp(0, minimum(), maximum());
}

void TSpinEdit::EndEdit() {
  interpretText();
  emit EditDone();
}

void TSpinEdit::stepBy(int steps) {
  if (TypedOutsideRange()) {
    // A number typed beyond the range comes to its bound, as Enter would
    // bring it, and the arrow takes no step from there: the step never
    // starts from the value the box held before the typing.
    interpretText();
    selectAll();
    emit EditDone();
    return;
  }
  if ((steps < 0 && value() <= offerLo_) || (steps > 0 && value() >= offerHi_)) return;
  const long long next = static_cast<long long>(value()) + steps;
  setValue(static_cast<int>(std::clamp<long long>(next, offerLo_, offerHi_)));
  selectAll();
  emit EditDone();
}

void TSpinEdit::focusInEvent(QFocusEvent* event) {
  QSpinBox::focusInEvent(event);
  switch (event->reason()) {
    case Qt::MouseFocusReason:       // the caret goes where the click is
    case Qt::ActiveWindowFocusReason:  // back from another window: as it was left
    case Qt::PopupFocusReason:       // back from a menu: as it was left
      return;
    default:
      selectAll();
  }
}

namespace {

// Selects the box's text when its label's Alt key is pressed.
class TMnemonicSelects : public QObject {
 public:
  TMnemonicSelects(QLabel* label, QSpinBox* box) : QObject(label), box_(box) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Shortcut && box_->isEnabled() && box_->hasFocus()) box_->selectAll();
    return false;
  }

 private:
  QSpinBox* box_;
};

}  // namespace

void SelectOnMnemonic(QLabel* label, QSpinBox* box) { label->installEventFilter(new TMnemonicSelects(label, box)); }

bool TSpinEdit::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    // Undo and redo belong to the window, not to the text of the box: the
    // window's undo ends the edit and takes the whole value back.
    if (IsUndoOrRedoKey(static_cast<QKeyEvent*>(event))) {
      event->ignore();
      return false;
    }
  }
  return QSpinBox::event(event);
}

void TSpinEdit::keyPressEvent(QKeyEvent* event) {
  if (IsUndoOrRedoKey(event)) {
    // The window's action did not take the key (it had nothing to do): the
    // text's own undo must not take it either.
    event->accept();
    emit UndoRedoKey(IsRedoKey(event));
    return;
  }
  QSpinBox::keyPressEvent(event);
}

bool TSpinEdit::TypedOutsideRange() const {
  QString text = lineEdit()->displayText();
  int pos = static_cast<int>(text.size());
  return validate(text, pos) != QValidator::Acceptable;
}

QAbstractSpinBox::StepEnabled TSpinEdit::stepEnabled() const {
  if (isReadOnly()) return StepNone;
  // Either key brings a number typed beyond the range to its bound.
  if (TypedOutsideRange()) return StepUpEnabled | StepDownEnabled;
  StepEnabled on = StepNone;
  if (value() > offerLo_) on |= StepDownEnabled;
  if (value() < offerHi_) on |= StepUpEnabled;
  return on;
}

QValidator::State TSpinEdit::validate(QString& input, int& pos) const {
  const QValidator::State state = QSpinBox::validate(input, pos);
  if (state != QValidator::Invalid) return state;
  // A whole number beyond the range is kept while the user types; fixup()
  // brings it into the range when the edit ends.
  bool ok = false;
  locale().toLongLong(input.trimmed(), &ok);
  return ok ? QValidator::Intermediate : QValidator::Invalid;
}

void TSpinEdit::fixup(QString& input) const {
  bool ok = false;
  const qlonglong typed = locale().toLongLong(input.trimmed(), &ok);
  if (!ok) {
    QSpinBox::fixup(input);
    return;
  }
  const qlonglong bounded = std::clamp<qlonglong>(typed, minimum(), maximum());
  input = textFromValue(static_cast<int>(bounded));
}

}  // namespace dozor
