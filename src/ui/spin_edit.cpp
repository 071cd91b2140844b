#include "ui/spin_edit.h"

#include <algorithm>

namespace dozor {

TSpinEdit::TSpinEdit(QWidget* parent) : QSpinBox(parent) {
  setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
  setAccelerated(true);
}

void TSpinEdit::SetRanges(int acceptLo, int acceptHi, int offerLo, int offerHi) {
  offerLo_ = offerLo;
  offerHi_ = offerHi;
  setRange(acceptLo, acceptHi);
}

void TSpinEdit::stepBy(int steps) {
  if ((steps < 0 && value() <= offerLo_) || (steps > 0 && value() >= offerHi_)) return;
  const long long next = static_cast<long long>(value()) + steps;
  setValue(static_cast<int>(std::clamp<long long>(next, offerLo_, offerHi_)));
  selectAll();
}

QAbstractSpinBox::StepEnabled TSpinEdit::stepEnabled() const {
  if (isReadOnly()) return StepNone;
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
