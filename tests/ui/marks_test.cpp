// SPDX-License-Identifier: GPL-3.0-or-later
// A value that differs from the game's is marked by more than its colour:
// in bold, and described for a screen reader, so that a person who cannot
// tell light red from the plain field still sees it. (The game-folder
// table's marks are checked with its other marks.)

#include <QFont>
#include <QtTest>

#include "support/synth_obj.h"
#include "ui/ships_model.h"
#include "window_harness.h"

using namespace dozor;
using namespace dozor::test;

class MarksTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { UseTestSettings(); }
  void aChangedOptionIsBoldAndDescribed();
  void aChangedShipLineIsBoldAndDescribed();
};

// Every option of the two pages: changed by its control, the control is in
// bold and says the game's value; Restore default takes both away.
void MarksTest::aChangedOptionIsBoldAndDescribed() {
  WindowHarness h;
  h.Open(h.Write("first.obj", MakeKnownFile(1)));
  const FormControls& f = *h.ui;
  for (std::size_t i = 0; i < kOptionCount; ++i) {
    const TOption& o = kOptions[i];
    QWidget* control = f.options[i];
    QVERIFY2(!control->font().bold(), o.Key);
    QVERIFY2(control->accessibleDescription().isEmpty(), o.Key);
    if (o.IsNumber()) {
      auto* box = qobject_cast<TSpinEdit*>(control);
      QVERIFY(box != nullptr);
      box->setValue(o.Rule->Game == o.Rule->OfferedMax ? o.Rule->OfferedMin : o.Rule->OfferedMax);
    } else {
      auto* check = qobject_cast<QCheckBox*>(control);
      QVERIFY(check != nullptr);
      check->setChecked(!o.GameOn);
    }
    QVERIFY2(o.Get(h.st) != o.Game(), o.Key);
    QVERIFY2(control->font().bold(), o.Key);
    QVERIFY2(control->accessibleDescription().startsWith(QStringLiteral("The game's value: ")), o.Key);
  }
  f.btnClear->trigger();
  for (std::size_t i = 0; i < kOptionCount; ++i) {
    QVERIFY2(!f.options[i]->font().bold(), kOptions[i].Key);
    QVERIFY2(f.options[i]->accessibleDescription().isEmpty(), kOptions[i].Key);
  }
}

// A ship line whose class differs from the game's: every cell of its row in
// bold, the class cell naming the game's class, and its open editor in bold;
// the lines around it plain.
void MarksTest::aChangedShipLineIsBoldAndDescribed() {
  WindowHarness h;
  h.Open(h.Write("first.obj", MakeKnownFile(1)));
  auto* model = Find<TShipsModel>(*h.form, "shipsModel");
  const QString game = model->data(model->index(3, TShipsModel::kClass), Qt::DisplayRole).toString();
  const QString other = game == QStringLiteral("M5") ? QStringLiteral("M4") : QStringLiteral("M5");
  QVERIFY(model->setData(model->index(3, TShipsModel::kClass), other, Qt::EditRole));

  const auto bold = [&](int row, int column) {
    return model->data(model->index(row, column), Qt::FontRole).value<QFont>().bold();
  };
  for (int column = 0; column < TShipsModel::kColumnCount; ++column) {
    QVERIFY(bold(3, column));
    QVERIFY(!bold(2, column));
    QVERIFY(!bold(4, column));
  }
  QCOMPARE(model->data(model->index(3, TShipsModel::kClass), Qt::AccessibleDescriptionRole).toString(),
           QStringLiteral("The game's class: %1").arg(game));
  QVERIFY(model->data(model->index(4, TShipsModel::kClass), Qt::AccessibleDescriptionRole).toString().isEmpty());

  QVERIFY(h.ui->gvShips->FocusCell(TShipsModel::kClass, 3));
  QWidget* editor = h.ui->gvShips->Editor();
  QVERIFY(editor != nullptr);
  QVERIFY(editor->font().bold());
  QVERIFY(h.ui->gvShips->FocusCell(TShipsModel::kClass, 4));
  QVERIFY(h.ui->gvShips->Editor() != nullptr);
  QVERIFY(!h.ui->gvShips->Editor()->font().bold());
}

QTEST_MAIN(MarksTest)
#include "marks_test.moc"
