// SPDX-License-Identifier: GPL-3.0-or-later
// The about box: the picture fades out in 256 steps, then the credits
// scroll up one pixel per tick; a click or the end of the scroll closes it.

#include <QSignalSpy>
#include <cstdlib>
#include <QTest>

#include "ui/pictures.h"
#include "ui/pt_about.h"

using namespace dozor;

namespace {

// Runs the fade to its end by hand; returns the opacities it went through.
QList<int> FadeOut(TAboutBox& box) {
  QList<int> opacities;
  int guard = 0;
  while (box.Fading() && guard++ < 1000) {
    box.FadeOnce();
    if (box.Fading()) opacities << box.Dst->MasterAlpha();
  }
  return opacities;
}

}  // namespace

class AboutTest : public QObject {
  Q_OBJECT

 private slots:
  void showsThePictureOverTheCredits();
  void fadesOutInStepsThenStartsTheScroll();
  void closesWhenTheLastLineHasPassed();
  void anyClickCloses_data();
  void anyClickCloses();
  void pictureIsResampledToFit();
  void pictureIsDrawnAtTheSizeItIsShown();
};

void AboutTest::showsThePictureOverTheCredits() {
  TAboutBox box;
  QCOMPARE(box.windowTitle(), QStringLiteral("About"));
  QVERIFY(box.width() >= 209);
  QCOMPARE(box.height(), 210);
  QVERIFY(box.windowFlags() & Qt::WindowStaysOnTopHint);
  QVERIFY(box.isModal());

  const QStringList lines = box.List->Lines;
  QCOMPARE(lines.size(), 19);
  QCOMPARE(lines.first(), QStringLiteral("Zevi Tarv Obj. Version 0.15.10.661"));
  QVERIFY(lines.last().isEmpty());
  const qsizetype blank = std::count_if(lines.begin(), lines.end(), [](const QString& l) { return l.isEmpty(); });
  QCOMPARE(blank, qsizetype(6));
  // Every line fits the box's width.
  for (const QString& line : lines) QVERIFY(box.List->fontMetrics().horizontalAdvance(line) <= box.width());

  // The picture lies on top of the text panel, both filling the box.
  const QObjectList children = box.children();
  QVERIFY(children.indexOf(box.List) < children.indexOf(box.Dst));
  QCOMPARE(box.FadeLevel, 256);
  QCOMPARE(box.FadeStep, -1);
  QVERIFY(!box.List->Active());
  QVERIFY(box.Fading());
}

void AboutTest::fadesOutInStepsThenStartsTheScroll() {
  TAboutBox box;
  const QList<int> opacities = FadeOut(box);
  QCOMPARE(opacities.size(), 256);
  for (int i = 0; i < opacities.size(); ++i) QCOMPARE(opacities[i], 255 - i);
  QCOMPARE(box.FadeLevel, 0);
  QVERIFY(box.Dst->isHidden());
  QVERIFY(box.List->Active());
  QCOMPARE(box.List->Offset(), 0);
}

void AboutTest::closesWhenTheLastLineHasPassed() {
  TAboutBox box;
  box.show();
  QSignalSpy accepted(&box, &QDialog::accepted);
  FadeOut(box);
  const int lineHeight = box.List->fontMetrics().height() + 2;
  const int ticks = box.List->height() + lineHeight * static_cast<int>(box.List->Lines.size());
  for (int i = 1; i < ticks; ++i) box.List->Tick();
  QCOMPARE(accepted.count(), 0);
  QVERIFY(box.List->Active());
  box.List->Tick();
  QCOMPARE(accepted.count(), 1);
  QVERIFY(!box.List->Active());
  QVERIFY(!box.isVisible());
}

void AboutTest::anyClickCloses_data() {
  QTest::addColumn<bool>("afterFade");
  QTest::addColumn<QString>("target");
  QTest::newRow("picture while fading") << false << "Dst";
  QTest::newRow("box while fading") << false << "box";
  QTest::newRow("credits while scrolling") << true << "List";
  QTest::newRow("box while scrolling") << true << "box";
}

void AboutTest::anyClickCloses() {
  QFETCH(bool, afterFade);
  QFETCH(QString, target);
  TAboutBox box;
  box.show();
  QVERIFY(QTest::qWaitForWindowExposed(&box));
  QSignalSpy accepted(&box, &QDialog::accepted);
  if (afterFade) FadeOut(box);
  QWidget* widget = target == "Dst" ? static_cast<QWidget*>(box.Dst)
                    : target == "List" ? static_cast<QWidget*>(box.List)
                                       : static_cast<QWidget*>(&box);
  if (widget == &box) {
    // The box itself under its children: its own press handler.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&box, &press);
  } else {
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
  }
  QCOMPARE(accepted.count(), 1);
  QVERIFY(!box.isVisible());
}

void AboutTest::pictureIsResampledToFit() {
  const QImage picture = AboutPicture();
  QCOMPARE(picture.size(), QSize(128, 128));
  QVERIFY(picture.hasAlphaChannel());
  QCOMPARE(qAlpha(picture.pixel(0, 0)), 0);         // transparent corner
  QCOMPARE(qAlpha(picture.pixel(64, 64)), 255);     // opaque planet

  const QImage up = ResampleMitchell(picture, 200, 200);
  QCOMPARE(up.size(), QSize(200, 200));
  QCOMPARE(qAlpha(up.pixel(0, 0)), 0);
  QCOMPARE(qAlpha(up.pixel(100, 100)), 255);
  // A flat colour stays that colour, edges included.
  QImage flat(16, 16, QImage::Format_ARGB32_Premultiplied);
  flat.fill(QColor(10, 200, 30));
  const QImage scaled = ResampleMitchell(flat, 37, 9);
  for (const QPoint p : {QPoint(0, 0), QPoint(36, 8), QPoint(18, 4)}) {
    QCOMPARE(scaled.pixelColor(p), QColor(10, 200, 30));
  }
}

// At scale 2 the picture is drawn at twice the pixels, not enlarged: the
// same picture, whole and in place, at every size.
void AboutTest::pictureIsDrawnAtTheSizeItIsShown() {
  const QImage base = AboutPicture(128);
  for (const int side : {64, 256, 384}) {
    const QImage picture = AboutPicture(side);
    QCOMPARE(picture.size(), QSize(side, side));
    const double f = side / 128.0;
    for (const QPoint p : {QPoint(0, 0), QPoint(64, 64), QPoint(40, 40), QPoint(100, 20)}) {
      const QRgb want = base.pixel(p);
      const QRgb got = picture.pixel(QPoint(int(p.x() * f), int(p.y() * f)));
      QVERIFY2(std::abs(qAlpha(got) - qAlpha(want)) <= 40 && std::abs(qBlue(got) - qBlue(want)) <= 40,
               qPrintable(QStringLiteral("side %1 at %2,%3").arg(side).arg(p.x()).arg(p.y())));
    }
  }
}

QTEST_MAIN(AboutTest)
#include "about_test.moc"
