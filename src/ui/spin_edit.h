#pragma once
// A spin edit that takes any number typed into it: while the text is outside
// the range it waits, and when the user presses Enter or leaves the box the
// value is brought to the nearest bound instead of being thrown away.

#include <QSpinBox>

namespace dozor {

class TSpinEdit : public QSpinBox {
  Q_OBJECT

 public:
  explicit TSpinEdit(QWidget* parent = nullptr);

 protected:
  QValidator::State validate(QString& input, int& pos) const override;
  void fixup(QString& input) const override;
};

}  // namespace dozor
