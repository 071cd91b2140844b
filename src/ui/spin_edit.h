#pragma once
// A spin edit that takes any number typed into it: while the text is outside
// the range it waits, and when the user presses Enter or leaves the box the
// value is brought to the nearest bound instead of being thrown away.
//
// The arrows, the wheel and the page keys step within the offered range,
// which may be narrower than the range a typed value is accepted in (the
// missile count offers 8 ... 31 but takes any count from 1 to 31).

#include <QSpinBox>

namespace dozor {

class TSpinEdit : public QSpinBox {
  Q_OBJECT

 public:
  explicit TSpinEdit(QWidget* parent = nullptr);

  // Sets the accepted range and the offered range to lo ... hi.
  void SetRanges(int lo, int hi) { SetRanges(lo, hi, lo, hi); }
  void SetRanges(int acceptLo, int acceptHi, int offerLo, int offerHi);
  int OfferedMinimum() const { return offerLo_; }
  int OfferedMaximum() const { return offerHi_; }

  void stepBy(int steps) override;

 protected:
  QValidator::State validate(QString& input, int& pos) const override;
  void fixup(QString& input) const override;
  StepEnabled stepEnabled() const override;

 private:
  int offerLo_ = 0;
  int offerHi_ = 99;
};

}  // namespace dozor
