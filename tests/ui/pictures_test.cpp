// SPDX-License-Identifier: GPL-3.0-or-later
// The toolbar pictures: no two of them have nearly the same shape, each is
// drawn for the screen's pixel density, and each stands out on a light and
// on a dark window.

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <algorithm>
#include <array>
#include <cmath>

#include "ui/pictures.h"

using namespace dozor;

namespace {

struct TNamedPicture {
  TToolPicture which;
  const char* name;
};

// In the order of the toolbar.
constexpr std::array<TNamedPicture, 10> kPictures = {{
    {TToolPicture::Open, "Open"},
    {TToolPicture::Save, "Save"},
    {TToolPicture::Restore, "Restore"},
    {TToolPicture::Generate, "Generate"},
    {TToolPicture::LoadSettings, "LoadSettings"},
    {TToolPicture::SaveSettings, "SaveSettings"},
    {TToolPicture::About, "About"},
    {TToolPicture::Undo, "Undo"},
    {TToolPicture::Redo, "Redo"},
    {TToolPicture::GameFolder, "GameFolder"},
}};

QImage Picture(TToolPicture which, int side) {
  const QPixmap pm = ToolPicture(which).pixmap(QSize(side, side), 1.0);
  return pm.toImage().convertToFormat(QImage::Format_ARGB32);
}

int AlphaAt(const QImage& img, int x, int y) {
  if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return 0;
  return qAlpha(img.pixel(x, y));
}

// How much two shapes differ: the coverage that only one of them has, as a
// share of the coverage of both (0: the same outline, 1: nothing in common),
// with `b` moved by (dx, dy) pixels.
double ShapeDifference(const QImage& a, const QImage& b, int dx, int dy) {
  double apart = 0;
  double joint = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const int pa = AlphaAt(a, x, y);
      const int pb = AlphaAt(b, x + dx, y + dy);
      apart += std::abs(pa - pb);
      joint += std::max(pa, pb);
    }
  }
  return joint > 0 ? apart / joint : 0.0;
}

// The difference after the best alignment within one 16th of the side: a
// shape moved by a pixel looks the same at a glance.
double AlignedShapeDifference(const QImage& a, const QImage& b) {
  const int reach = a.width() / 16;
  double least = 1.0;
  for (int dy = -reach; dy <= reach; ++dy) {
    for (int dx = -reach; dx <= reach; ++dx) least = std::min(least, ShapeDifference(a, b, dx, dy));
  }
  return least;
}

// WCAG's relative luminance and contrast ratio.
double Luminance(QColor c) {
  const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

double Contrast(QColor a, QColor b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

class PicturesTest : public QObject {
  Q_OBJECT

 private slots:
  void noTwoHaveNearlyTheSameShape_data();
  void noTwoHaveNearlyTheSameShape();
  void drawnForThePixelDensity_data();
  void drawnForThePixelDensity();
  void standOutOnLightAndDarkWindows_data();
  void standOutOnLightAndDarkWindows();
};

void PicturesTest::noTwoHaveNearlyTheSameShape_data() {
  QTest::addColumn<int>("side");
  QTest::newRow("16 x 16 (normal density)") << 16;
  QTest::newRow("32 x 32 (double density)") << 32;
}

// A player tells the pictures apart by their outlines first: the disabled
// buttons keep nothing else. Pictures that read differently at a glance, a
// folder and a round "i" say, differ in at least a fifth of their joint
// coverage; the three settings pictures that a player could not tell apart,
// one page with a small mark moved by a pixel, differed in 12 % of it.
// 18 % lies between the two.
void PicturesTest::noTwoHaveNearlyTheSameShape() {
  QFETCH(int, side);
  constexpr double kLeast = 0.18;
  std::array<QImage, kPictures.size()> images;
  for (std::size_t i = 0; i < kPictures.size(); ++i) {
    images.at(i) = Picture(kPictures.at(i).which, side);
    QCOMPARE(images.at(i).size(), QSize(side, side));
  }
  QStringList alike;
  for (std::size_t i = 0; i < kPictures.size(); ++i) {
    for (std::size_t j = i + 1; j < kPictures.size(); ++j) {
      const double difference = AlignedShapeDifference(images.at(i), images.at(j));
      if (difference < kLeast) {
        alike << QStringLiteral("%1 and %2 differ in %3 %").arg(QLatin1String(kPictures.at(i).name),
                                                                QLatin1String(kPictures.at(j).name))
                     .arg(difference * 100, 0, 'f', 1);
      }
    }
  }
  QVERIFY2(alike.isEmpty(), qPrintable(alike.join(QStringLiteral("; "))));
}

void PicturesTest::drawnForThePixelDensity_data() {
  QTest::addColumn<double>("ratio");
  QTest::addColumn<int>("pixels");
  QTest::newRow("1x") << 1.0 << 16;
  QTest::newRow("1.5x") << 1.5 << 24;
  QTest::newRow("2x") << 2.0 << 32;
  QTest::newRow("3x") << 3.0 << 48;
}

// On a screen of higher density the button gets a picture drawn with as many
// pixels as it covers there, not a 16 x 16 one scaled up.
void PicturesTest::drawnForThePixelDensity() {
  QFETCH(double, ratio);
  QFETCH(int, pixels);
  for (const TNamedPicture& picture : kPictures) {
    const QPixmap pm = ToolPicture(picture.which).pixmap(QSize(16, 16), ratio);
    QVERIFY2(pm.size() == QSize(pixels, pixels), picture.name);
    QCOMPARE(pm.deviceIndependentSize(), QSizeF(16, 16));
  }
}

void PicturesTest::standOutOnLightAndDarkWindows_data() {
  QTest::addColumn<QColor>("window");
  QTest::addColumn<int>("side");
  QTest::newRow("light window, 16 x 16") << QColor(239, 239, 239) << 16;
  QTest::newRow("dark window, 16 x 16") << QColor(45, 45, 48) << 16;
  QTest::newRow("light window, 32 x 32") << QColor(239, 239, 239) << 32;
  QTest::newRow("dark window, 32 x 32") << QColor(45, 45, 48) << 32;
}

// A shape can be seen against the window where its colour has a contrast of
// 3:1 with it (the least that WCAG asks of a control's picture). A picture
// with a dark outline and a light fill shows its outline on a light window
// and its fill on a dark one; a picture drawn only in a dark colour
// disappears on a dark window.
void PicturesTest::standOutOnLightAndDarkWindows() {
  QFETCH(QColor, window);
  QFETCH(int, side);
  constexpr double kLeastShare = 0.2;
  QStringList faint;
  for (const TNamedPicture& picture : kPictures) {
    QImage shown(side, side, QImage::Format_ARGB32);
    shown.fill(window);
    {
      QPainter p(&shown);
      p.drawImage(0, 0, Picture(picture.which, side));
    }
    const QImage alpha = Picture(picture.which, side);
    int covered = 0;
    int seen = 0;
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        if (qAlpha(alpha.pixel(x, y)) < 128) continue;
        ++covered;
        if (Contrast(shown.pixelColor(x, y), window) >= 3.0) ++seen;
      }
    }
    QVERIFY2(covered > 0, picture.name);
    const double share = static_cast<double>(seen) / covered;
    if (share < kLeastShare) {
      faint << QStringLiteral("%1: %2 %").arg(QLatin1String(picture.name)).arg(share * 100, 0, 'f', 1);
    }
  }
  QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QStringLiteral("; "))));
}

QTEST_MAIN(PicturesTest)
#include "pictures_test.moc"
