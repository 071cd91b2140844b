// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pictures.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

// The resources of a static library are registered by hand, once.
static void InitDozorUiResources() { Q_INIT_RESOURCE(dozor_ui); }

namespace dozor {
namespace {

// Every toolbar picture is drawn on a 16 x 16 grid and scaled.
void DrawTool(QPainter& p, TToolPicture which) {
  // Pens are in grid units too, so their width grows with the picture: 0.8 comes out as 2.4 pixels
  // at size 48.
  p.setRenderHint(QPainter::Antialiasing);
  switch (which) {
    case TToolPicture::Open: {
      // A folder with its front flap open.
      p.setPen(QPen(QColor(140, 100, 20), 0.8));
      p.setBrush(QColor(230, 180, 60));
      p.drawPolygon(QPolygonF({{1.5, 3}, {6, 3}, {7.5, 4.5}, {13.5, 4.5}, {13.5, 13.5}, {1.5, 13.5}}));
      p.setBrush(QColor(250, 212, 100));
      p.drawPolygon(QPolygonF({{3.5, 7}, {15, 7}, {13, 13.5}, {1.5, 13.5}}));
      break;
    }
    case TToolPicture::Save: {
      // A disk: body, shutter and label.
      p.setPen(QPen(QColor(20, 40, 90), 0.8));
      p.setBrush(QColor(50, 100, 190));
      QPainterPath body;
      body.moveTo(1.5, 1.5);
      body.lineTo(12.5, 1.5);
      body.lineTo(14.5, 3.5);
      body.lineTo(14.5, 14.5);
      body.lineTo(1.5, 14.5);
      body.closeSubpath();
      p.drawPath(body);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(210, 215, 225));
      p.drawRect(QRectF(4, 1.5, 7, 4.5));
      p.setBrush(QColor(50, 100, 190));
      p.drawRect(QRectF(8.5, 2.3, 1.6, 3));
      p.setBrush(QColor(250, 250, 250));
      p.drawRect(QRectF(3.5, 8.5, 9, 6));
      p.setPen(QPen(QColor(120, 130, 150), 0.7));
      p.drawLine(QPointF(5, 10.5), QPointF(11, 10.5));
      p.drawLine(QPointF(5, 12.5), QPointF(11, 12.5));
      break;
    }
    case TToolPicture::Restore: {
      // An arrow turning back: the values go back to where they were.
      QPen pen(QColor(30, 130, 60), 2.2);
      pen.setCapStyle(Qt::RoundCap);
      p.setPen(pen);
      p.setBrush(Qt::NoBrush);
      // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. This
      // arc starts at 100 degrees, just left of the top, and sweeps 290 round to 30, which leaves
      // the gap at the upper right; the arrow head below sits on its starting end.
      p.drawArc(QRectF(3, 3, 10.5, 10.5), 100 * 16, 290 * 16);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(30, 130, 60));
      p.drawPolygon(QPolygonF({{1.0, 2.5}, {7.5, 0.8}, {6.8, 7.0}}));
      break;
    }
    case TToolPicture::Generate: {
      // A page of settings with a spark: a settings file is written.
      p.setPen(QPen(QColor(90, 95, 105), 0.8));
      p.setBrush(QColor(252, 252, 252));
      p.drawPolygon(QPolygonF({{2.5, 1.5}, {9.5, 1.5}, {12.5, 4.5}, {12.5, 14.5}, {2.5, 14.5}}));
      p.setPen(QPen(QColor(70, 110, 170), 1.0));
      for (const double y : {5.5, 8.0, 10.5, 13.0}) p.drawLine(QPointF(4.3, y), QPointF(y < 6 ? 8.0 : 10.7, y));
      p.setPen(QPen(QColor(150, 90, 0), 0.6));
      p.setBrush(QColor(255, 200, 30));
      QPolygonF star;
      // Ten corners 36 degrees apart, with the radius switching between 3.9 and 1.6, make a
      // five-pointed star. Since y grows downwards, the start at -90 degrees is the top point (12,
      // 7.6); the next corner, at radius 1.6, is about (12.9, 10.2).
      for (int i = 0; i < 10; ++i) {
        const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const double r = (i % 2) ? 1.6 : 3.9;
        star << QPointF(12 + r * std::cos(a), 11.5 + r * std::sin(a));
      }
      p.drawPolygon(star);
      break;
    }
    case TToolPicture::LoadSettings: {
      // A page of settings with a green arrow going into it: a settings
      // file is read into the loaded file.
      p.setPen(QPen(QColor(90, 95, 105), 0.8));
      p.setBrush(QColor(252, 252, 252));
      p.drawPolygon(QPolygonF({{5.5, 1.5}, {12.5, 1.5}, {15.5, 4.5}, {15.5, 14.5}, {5.5, 14.5}}));
      p.setPen(QPen(QColor(70, 110, 170), 1.0));
      for (const double y : {5.5, 8.0, 10.5, 13.0}) {
        // The lower lines start at 10.5, clear of the arrow tip at 9.8; only the line at y 5.5 can
        // start further left.
        p.drawLine(QPointF(y < 6 ? 7.3 : 10.5, y), QPointF(y < 6 ? 11.0 : 13.7, y));
      }
      const QColor green(30, 130, 60);
      QPen shaft(green, 2.0);
      shaft.setCapStyle(Qt::RoundCap);
      p.setPen(shaft);
      // The shaft runs to 5.5, past the base of the head at 4.6, so that the head drawn next hides
      // its round end and no gap shows.
      p.drawLine(QPointF(1.2, 9.2), QPointF(5.5, 9.2));
      p.setPen(Qt::NoPen);
      p.setBrush(green);
      p.drawPolygon(QPolygonF({{4.6, 5.2}, {9.8, 9.2}, {4.6, 13.2}}));
      break;
    }
    case TToolPicture::SaveSettings: {
      // A page of settings with a small disk before it: the settings are
      // written to a file of the person's choice.
      p.setPen(QPen(QColor(90, 95, 105), 0.8));
      p.setBrush(QColor(252, 252, 252));
      p.drawPolygon(QPolygonF({{1.5, 1.5}, {8.5, 1.5}, {11.5, 4.5}, {11.5, 14.5}, {1.5, 14.5}}));
      p.setPen(QPen(QColor(70, 110, 170), 1.0));
      // Two lines are enough here: the disk is painted afterwards, over the lower right of the
      // page and the end of the line at y 8.
      for (const double y : {5.5, 8.0}) p.drawLine(QPointF(3.3, y), QPointF(y < 6 ? 7.0 : 9.7, y));
      p.setPen(QPen(QColor(20, 40, 90), 0.7));
      p.setBrush(QColor(50, 100, 190));
      QPainterPath disk;
      disk.moveTo(7.5, 8.0);
      disk.lineTo(14.0, 8.0);
      disk.lineTo(15.5, 9.5);
      disk.lineTo(15.5, 15.5);
      disk.lineTo(7.5, 15.5);
      disk.closeSubpath();
      p.drawPath(disk);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(210, 215, 225));
      p.drawRect(QRectF(9.3, 8.0, 4.4, 2.6));
      p.setBrush(QColor(250, 250, 250));
      p.drawRect(QRectF(9.0, 12.0, 5.0, 3.5));
      break;
    }
    case TToolPicture::About: {
      // The gradient is centred at (6, 5), up and to the left of the circle's own centre (8, 8),
      // so the ball looks lit from the upper left.
      QRadialGradient g(QPointF(6, 5), 9);
      g.setColorAt(0, QColor(110, 160, 240));
      g.setColorAt(1, QColor(30, 70, 160));
      p.setPen(QPen(QColor(20, 45, 110), 0.8));
      p.setBrush(g);
      p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::white);
      p.drawEllipse(QRectF(7, 3.6, 2, 2));
      p.drawRoundedRect(QRectF(7.05, 6.6, 1.9, 6.2), 0.6, 0.6);
      break;
    }
    case TToolPicture::GameFolder: {
      // A closed folder holding a stack of files, with an arrow going into
      // it: the settings go to every file of the folder.
      p.setPen(QPen(QColor(140, 100, 20), 0.8));
      p.setBrush(QColor(230, 180, 60));
      p.drawPolygon(QPolygonF({{0.5, 5}, {4.5, 5}, {6, 6.5}, {12.5, 6.5}, {12.5, 15}, {0.5, 15}}));
      p.setPen(QPen(QColor(90, 95, 105), 0.6));
      p.setBrush(QColor(252, 252, 252));
      // The sheets go from back to front, the second shifted one unit left and down. The folder
      // front, which starts at y 10, is painted last and hides their lower parts.
      p.drawRect(QRectF(3, 7.5, 7.5, 4));
      p.drawRect(QRectF(2, 8.5, 7.5, 4));
      p.setPen(QPen(QColor(140, 100, 20), 0.8));
      p.setBrush(QColor(250, 212, 100));
      p.drawRect(QRectF(0.5, 10, 12, 5));
      const QColor green(30, 130, 60);
      QPen pen(green, 1.8);
      pen.setCapStyle(Qt::RoundCap);
      p.setPen(pen);
      p.drawLine(QPointF(13.3, 0.8), QPointF(13.3, 6.5));
      p.setPen(Qt::NoPen);
      p.setBrush(green);
      p.drawPolygon(QPolygonF({{10.2, 5.6}, {16, 5.6}, {13.1, 9.6}}));
      break;
    }
    case TToolPicture::Undo:
    case TToolPicture::Redo: {
      // A hooked arrow pointing back (undo) or on (redo), in one blue.
      if (which == TToolPicture::Redo) {
        // Together these two calls mirror the drawing by mapping x to 16 - x, so the arrow tip at
        // 0.8 lands at 15.2. Their order matters: scaling first would map x to -(x + 16), outside
        // the picture. The mirroring is not undone here, so the painter must not be reused for
        // another picture.
        p.translate(16, 0);
        p.scale(-1, 1);
      }
      const QColor blue(40, 90, 170);
      QPen pen(blue, 2.0);
      pen.setCapStyle(Qt::RoundCap);
      p.setPen(pen);
      p.setBrush(Qt::NoBrush);
      QPainterPath hook;
      hook.moveTo(5.5, 6.5);
      hook.lineTo(9.5, 6.5);
      hook.cubicTo(12.8, 6.5, 14.5, 8.4, 14.5, 10.5);
      hook.cubicTo(14.5, 12.6, 12.8, 14.2, 9.5, 14.2);
      hook.lineTo(7.0, 14.2);
      p.drawPath(hook);
      p.setPen(Qt::NoPen);
      p.setBrush(blue);
      p.drawPolygon(QPolygonF({{0.8, 6.5}, {6.4, 2.2}, {6.4, 10.8}}));
      break;
    }
  }
}

// The Mitchell-Netravali cubic, with x as the distance from the centre in filter units. It is 8/9
// at 0, both pieces meet at 1/18 for a distance of 1, and it is 0 from 2 on. Between 1 and 2 it
// dips below zero (about -0.035 at 1.5), so filtered values can leave the range of their inputs.
double Mitchell(double x) {
  constexpr double B = 1.0 / 3.0;
  constexpr double C = 1.0 / 3.0;
  x = std::fabs(x);
  if (x < 1.0) {
    return ((12 - 9 * B - 6 * C) * x * x * x + (-18 + 12 * B + 6 * C) * x * x + (6 - 2 * B)) / 6.0;
  }
  if (x < 2.0) {
    return ((-B - 6 * C) * x * x * x + (6 * B + 30 * C) * x * x + (-12 * B - 48 * C) * x + (8 * B + 24 * C)) / 6.0;
  }
  return 0.0;
}

// The weights of one target pixel: weights[k] belongs to source sample first + k. That index may
// be negative or past the last sample, so whoever reads the source has to clamp it.
struct Tap {
  int first = 0;
  std::vector<double> weights;
};

// Filter taps for one axis: source size n to target size m.
std::vector<Tap> Taps(int n, int m) {
  // The target size m must be above zero, as it is a divisor below; ResampleMitchell turns other
  // sizes away first.
  std::vector<Tap> taps(static_cast<std::size_t>(m));
  const double scale = static_cast<double>(n) / m;
  const double widen = std::max(1.0, scale);  // wider filter when shrinking
  const double support = 2.0 * widen;
  for (int i = 0; i < m; ++i) {
    // Pixel centres lie at half units, hence the two halves. Going from 4 samples to 2, scale is 2
    // and target 0 is centred at 0.5, midway between samples 0 and 1. The support is then 4, so lo
    // is -3 and hi is 4: eight taps.
    const double centre = (i + 0.5) * scale - 0.5;
    const int lo = static_cast<int>(std::floor(centre - support)) + 1;
    const int hi = static_cast<int>(std::floor(centre + support));
    Tap& t = taps[static_cast<std::size_t>(i)];
    t.first = lo;
    double sum = 0;
    for (int s = lo; s <= hi; ++s) {
      // Dividing by widen stretches the filter over more samples when shrinking, so that fine
      // detail is averaged instead of skipped.
      const double w = Mitchell((s - centre) / widen);
      t.weights.push_back(w);
      sum += w;
    }
    // Scaled to add up to 1, the weights leave an even area at its own brightness, whatever the
    // stretch and the position of the centre.
    if (sum != 0) {
      for (double& w : t.weights) w /= sum;
    }
  }
  return taps;
}

}  // namespace

// Each size is drawn afresh from the shapes instead of being scaled from one bitmap, which keeps
// edges sharp. A new painter for each size also means that no pen, brush or mirroring carries
// over.
QIcon ToolPicture(TToolPicture which) {
  QIcon icon;
  for (const int size : {16, 24, 32, 48}) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.scale(size / 16.0, size / 16.0);
    DrawTool(p, which);
    // Painting has to be finished before the icon takes the pixmap; otherwise the painter would
    // stay active on it until the end of the loop body.
    p.end();
    icon.addPixmap(pm);
  }
  return icon;
}

QImage AboutPicture(int side) {
  // A side of zero or less becomes 1, because an image without pixels is null and cannot be
  // painted on.
  QImage img(std::max(1, side), std::max(1, side), QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // Drawn on a grid of 128 x 128.
  p.scale(img.width() / 128.0, img.height() / 128.0);

  // A soft halo around the planet.
  QRadialGradient halo(QPointF(64, 64), 64);
  // The halo starts to fade at 0.55 x 64 = 35.2 units from the centre, just outside the planet's
  // radius of 34, and is fully clear at the picture's edge.
  halo.setColorAt(0.55, QColor(90, 150, 255, 150));
  halo.setColorAt(1.0, QColor(90, 150, 255, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(halo);
  p.drawEllipse(QRectF(0, 0, 128, 128));

  // The far half of the ring, behind the planet.
  QPen ringBack(QColor(200, 170, 110, 200), 5);
  p.setPen(ringBack);
  p.setBrush(Qt::NoBrush);
  // Both halves of the ring use this rectangle, centred on the planet at (64, 64), so their ends
  // meet at the sides. The planet must be painted between the two halves for the ring to seem to
  // go round it.
  const QRectF ring(8, 50, 112, 28);
  p.drawArc(ring, 0, 180 * 16);

  // The planet.
  QRadialGradient body(QPointF(50, 46), 48);
  body.setColorAt(0.0, QColor(150, 200, 255));
  body.setColorAt(0.5, QColor(45, 95, 185));
  body.setColorAt(1.0, QColor(10, 25, 70));
  p.setPen(Qt::NoPen);
  p.setBrush(body);
  p.drawEllipse(QRectF(30, 30, 68, 68));

  // Bands of cloud on the planet.
  p.save();
  QPainterPath clip;
  clip.addEllipse(QRectF(30, 30, 68, 68));
  // The bands run from x 26 to 102, wider than the planet (30 to 98), and the clip cuts them at
  // its rim. The restore below lifts the clip; without it the front of the ring would be cut off
  // too.
  p.setClipPath(clip);
  p.setPen(QPen(QColor(200, 230, 255, 70), 4));
  for (const int y : {46, 60, 76}) p.drawLine(QPointF(26, y), QPointF(102, y + 6));
  p.restore();

  // The near half of the ring, in front.
  QPen ringFront(QColor(235, 205, 140, 235), 5);
  // Flat caps stop the stroke where the arc ends; the pen's default square caps would run on past
  // it.
  ringFront.setCapStyle(Qt::FlatCap);
  p.setPen(ringFront);
  p.drawArc(ring, 180 * 16, 180 * 16);

  // A small ship passing the planet, and a few stars.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(250, 250, 250));
  p.drawPolygon(QPolygonF({{92, 22}, {112, 14}, {104, 30}}));
  p.setBrush(QColor(255, 150, 60, 220));
  p.drawPolygon(QPolygonF({{92, 22}, {104, 30}, {88, 30}}));
  p.setBrush(QColor(255, 255, 255, 230));
  for (const QPointF& s : {QPointF(18, 20), QPointF(110, 100), QPointF(24, 104), QPointF(70, 12)}) {
    p.drawEllipse(s, 1.6, 1.6);
  }
  p.end();
  return img;
}

QIcon ApplicationIcon() {
  // The registration has to come before the ":/" path below is read. The comma expression runs it
  // and yields true, and as the initialiser of a static local it runs on the first call only.
  static const bool registered = (InitDozorUiResources(), true);
  Q_UNUSED(registered);
  QIcon icon;
  QImage png(QStringLiteral(":/dozor/dozor.png"));
  // When the picture cannot be loaded, the icon is returned empty.
  if (!png.isNull()) {
    icon.addPixmap(QPixmap::fromImage(png));
    for (const int size : {16, 32, 48, 64, 128}) {
      // Every size is made from the full picture, not from the size before it, so losses do not
      // add up.
      icon.addPixmap(QPixmap::fromImage(ResampleMitchell(png, size, size)));
    }
  }
  return icon;
}

// Resizes in two passes, first along the rows and then down the columns, which needs far fewer
// taps a pixel than filtering a whole square at once. The buffer between them has the target's
// width but the source's height. A null source or a size of zero or less gives a null image.
QImage ResampleMitchell(const QImage& source, int width, int height) {
  if (source.isNull() || width <= 0 || height <= 0) return {};
  // With premultiplied colours a transparent pixel adds no colour of its own, so no fringes appear
  // along transparent edges. The format also has 32 bits a pixel, which lets the rows be read as
  // QRgb.
  const QImage src = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const int sw = src.width();
  const int sh = src.height();
  const std::vector<Tap> xt = Taps(sw, width);
  const std::vector<Tap> yt = Taps(sh, height);

  // Horizontal pass into a buffer of doubles (4 channels), then vertical.
  std::vector<std::array<double, 4>> mid(static_cast<std::size_t>(width) * static_cast<std::size_t>(sh));
  for (int y = 0; y < sh; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(src.constScanLine(y));
    for (int x = 0; x < width; ++x) {
      const Tap& t = xt[static_cast<std::size_t>(x)];
      std::array<double, 4> acc{};
      for (std::size_t k = 0; k < t.weights.size(); ++k) {
        // Taps beyond the edge repeat the outermost pixel: index -3 reads pixel 0. The weights
        // still add up to 1, so borders do not darken.
        const int sx = std::clamp(t.first + static_cast<int>(k), 0, sw - 1);
        const QRgb c = line[sx];
        const double w = t.weights[k];
        acc[0] += w * qRed(c);
        acc[1] += w * qGreen(c);
        acc[2] += w * qBlue(c);
        acc[3] += w * qAlpha(c);
      }
      // Values stay unrounded and unclamped between the passes; rounding happens once, when the
      // target pixel is stored.
      mid[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = acc;
    }
  }
  QImage out(width, height, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    const Tap& t = yt[static_cast<std::size_t>(y)];
    for (int x = 0; x < width; ++x) {
      std::array<double, 4> acc{};
      for (std::size_t k = 0; k < t.weights.size(); ++k) {
        const int sy = std::clamp(t.first + static_cast<int>(k), 0, sh - 1);
        const auto& c = mid[static_cast<std::size_t>(sy) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
        for (int ch = 0; ch < 4; ++ch) acc[static_cast<std::size_t>(ch)] += t.weights[k] * c[static_cast<std::size_t>(ch)];
      }
      // Premultiplied: no colour channel may exceed alpha.
      const int a = std::clamp(static_cast<int>(std::lround(acc[3])), 0, 255);
      // The filter's negative parts can push a value out of range: with an alpha of 100, a colour
      // of 103.6 is stored as 100 and one of -2 as 0.
      const auto channel = [a](double v) { return std::clamp(static_cast<int>(std::lround(v)), 0, a); };
      line[x] = qRgba(channel(acc[0]), channel(acc[1]), channel(acc[2]), a);
    }
  }
  return out;
}

}  // namespace dozor
