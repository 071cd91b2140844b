// SPDX-License-Identifier: GPL-3.0-or-later
// The window in a light and a dark palette: the marks follow the palette,
// text on a mark stays readable (WCAG contrast of at least 4.5:1), and the
// Windows app-theme value is read as Windows means it.

#include <QStyle>
#include <QtTest>

#include "support/synth_obj.h"
#include "ui/pt_about.h"
#include "ui/ships_model.h"
#include "ui/theme.h"
#include "window_harness.h"

using namespace dozor;
using namespace dozor::test;

class ThemeTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    UseTestSettings();
    light_ = QApplication::palette();
    QVERIFY(!IsDarkPalette(light_));
  }
  void cleanup() { QApplication::setPalette(light_); }
  void contrastIsMeasuredAsWcagDoes();
  void textOnAMarkIsReadableInBothPalettes_data();
  void textOnAMarkIsReadableInBothPalettes();
  void theMarksFollowThePalette();
  void theWholeWindowFollowsASwitch();
  void theAboutBoxTextIsReadableInBothPalettes_data() { textOnAMarkIsReadableInBothPalettes_data(); }
  void theAboutBoxTextIsReadableInBothPalettes();
  void theAppThemeValueAsWindowsMeansIt_data();
  void theAppThemeValueAsWindowsMeansIt();

 private:
  QPalette light_;
};

void ThemeTest::contrastIsMeasuredAsWcagDoes() {
  QCOMPARE(ContrastRatio(Qt::black, Qt::white), 21.0);
  QCOMPARE(ContrastRatio(Qt::white, Qt::black), 21.0);
  QCOMPARE(ContrastRatio(QColor(0x77, 0x77, 0x77), QColor(0x77, 0x77, 0x77)), 1.0);
  // #767676 on white is the lightest grey that passes 4.5:1.
  QVERIFY(ContrastRatio(QColor(0x76, 0x76, 0x76), Qt::white) >= 4.5);
  QVERIFY(ContrastRatio(QColor(0x78, 0x78, 0x78), Qt::white) < 4.5);
}

void ThemeTest::textOnAMarkIsReadableInBothPalettes_data() {
  QTest::addColumn<QPalette>("palette");
  QTest::newRow("the platform's light palette") << QApplication::palette();
  QTest::newRow("the Fusion style's own") << QApplication::style()->standardPalette();
  QTest::newRow("dark") << DarkPalette();
}

void ThemeTest::textOnAMarkIsReadableInBothPalettes() {
  QFETCH(QPalette, palette);
  const QColor mark = MarkColor(palette);
  // A box's number, a check box's caption, a grid cell's class.
  for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
    const double ratio = ContrastRatio(mark, palette.color(QPalette::Active, role));
    QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1 on the mark %2: %3:1")
                                          .arg(palette.color(QPalette::Active, role).name(), mark.name())
                                          .arg(ratio, 0, 'f', 2)));
  }
  // And the mark still stands out from the field it marks.
  QVERIFY(ContrastRatio(mark, palette.color(QPalette::Base)) >= 1.5);
  QVERIFY(ContrastRatio(mark, palette.color(QPalette::Window)) >= 1.5);
}

// The about box's lines, drawn lowered into its surface, against the
// surface: at least 3:1, the least for text of their size.
void ThemeTest::theAboutBoxTextIsReadableInBothPalettes() {
  QFETCH(QPalette, palette);
  const TLoweredText lowered = LoweredTextColours(palette);
  const double ratio = ContrastRatio(lowered.Text, palette.color(QPalette::Window));
  QVERIFY2(ratio >= 3.0, qPrintable(QStringLiteral("%1 on %2: %3:1")
                                        .arg(lowered.Text.name(), palette.color(QPalette::Window).name())
                                        .arg(ratio, 0, 'f', 2)));
  // The copy below is the other way from the surface than the text.
  QVERIFY(ContrastRatio(lowered.Offset, lowered.Text) > ContrastRatio(palette.color(QPalette::Window), lowered.Text));
}

// A marked box and a marked ship line take the dark palette's mark when the
// application turns dark, and the light one back.
void ThemeTest::theMarksFollowThePalette() {
  WindowHarness h;
  h.Open(h.Write("first.obj", MakeKnownFile(1)));
  h.ui->edNMissile->setValue(20);
  auto* model = Find<TShipsModel>(*h.form, "shipsModel");
  QVERIFY(model->setData(model->index(3, TShipsModel::kClass), QStringLiteral("M0"), Qt::EditRole));
  const auto shown = [&] { return h.ui->edNMissile->palette().color(QPalette::Base); };
  const auto line = [&] { return model->data(model->index(3, TShipsModel::kClass), Qt::BackgroundRole).value<QColor>(); };
  QCOMPARE(shown(), MarkColor(light_));
  QCOMPARE(line(), MarkColor(light_));

  QApplication::setPalette(DarkPalette());
  QCOMPARE(shown(), MarkColor(DarkPalette()));
  QCOMPARE(line(), MarkColor(DarkPalette()));
  QVERIFY(MarkColor(DarkPalette()) != MarkColor(light_));

  QApplication::setPalette(light_);
  QCOMPARE(shown(), MarkColor(light_));
  QCOMPARE(line(), MarkColor(light_));
}

// A switch between light and dark while the window is open (the system's
// app mode changed) reaches every part of it: no widget keeps a colour of
// the palette before, the ships grid's own background included.
void ThemeTest::theWholeWindowFollowsASwitch() {
  WindowHarness h;
  h.Open(h.Write("first.obj", MakeKnownFile(1)));
  h.ui->edNMissile->setValue(20);
  const auto lightParts = [&] {
    QStringList light;
    for (const QWidget* w : h.form->findChildren<QWidget*>()) {
      for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base}) {
        // A marked field keeps its mark, which has a colour of its own.
        if (role == QPalette::Base && w->palette().color(role) == MarkColor(QApplication::palette())) continue;
        if (w->palette().color(role).lightness() >= 128) {
          light << QStringLiteral("%1 (%2)").arg(w->objectName(), QString::number(role));
        }
      }
    }
    light.removeDuplicates();
    return light;
  };
  QApplication::setPalette(DarkPalette());
  // Qt tells the windows by posted events.
  QCoreApplication::sendPostedEvents();
  const QStringList light = lightParts();
  QVERIFY2(light.isEmpty(), qPrintable(QStringLiteral("light in a dark palette: ") + light.join(QStringLiteral(", "))));
  QCOMPARE(h.ui->gvShips->palette().color(QPalette::Base), DarkPalette().color(QPalette::Window));
  QApplication::setPalette(light_);
  QCoreApplication::sendPostedEvents();
  QCOMPARE(h.ui->gvShips->palette().color(QPalette::Base), light_.color(QPalette::Window));
}

void ThemeTest::theAppThemeValueAsWindowsMeansIt_data() {
  QTest::addColumn<QVariant>("value");
  QTest::addColumn<bool>("dark");
  QTest::newRow("0: dark") << QVariant(0) << true;
  QTest::newRow("1: light") << QVariant(1) << false;
  QTest::newRow("no value: light") << QVariant() << false;
  QTest::newRow("another number: light") << QVariant(2) << false;
  QTest::newRow("not a number: light") << QVariant(QStringLiteral("dark")) << false;
}

void ThemeTest::theAppThemeValueAsWindowsMeansIt() {
  QFETCH(QVariant, value);
  QFETCH(bool, dark);
  QCOMPARE(AppsThemeIsDark(value), dark);
}

QTEST_MAIN(ThemeTest)
#include "theme_test.moc"
