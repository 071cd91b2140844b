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

// The toolbar pictures share a few colours: each shape has a dark outline,
// which shows it on a light window, and a fill light enough to show it on a
// dark one.
const QColor kInk(90, 95, 105);          // the outline of a page
const QColor kPaper(252, 252, 252);      // a page
const QColor kText(70, 110, 170);        // the lines of text on a page
const QColor kDiskInk(20, 40, 90);       // the outline of a disk and of the blue arrows
const QColor kDisk(70, 130, 225);        // a disk, the undo and redo arrows
const QColor kArrowInk(15, 70, 30);      // the outline of a green arrow
const QColor kArrow(40, 160, 70);        // a green arrow: something goes in

QPen Outline(const QColor& colour, double width = 0.8) {
  QPen pen(colour, width);
  pen.setJoinStyle(Qt::MiterJoin);
  return pen;
}

// A line of colour with a dark outline: the path is drawn twice, first wide
// in the outline's colour, then narrower in its own.
void DrawOutlinedStroke(QPainter& p, const QPainterPath& path, const QColor& ink, const QColor& colour, double width) {
  QPen under(ink, width + 1.2);
  under.setCapStyle(Qt::RoundCap);
  under.setJoinStyle(Qt::RoundJoin);
  p.setBrush(Qt::NoBrush);
  p.setPen(under);
  p.drawPath(path);
  QPen over(colour, width);
  over.setCapStyle(Qt::RoundCap);
  over.setJoinStyle(Qt::RoundJoin);
  p.setPen(over);
  p.drawPath(path);
}

// Clears the place of a mark drawn over a page and a gap of about a pixel
// around it (the mark's outline takes 0.4 of the 1.5 cleared beyond its
// edge), so that the mark stands apart from the page in the picture's shape
// as well as in colour: the disabled picture keeps only the shape.
void ClearAround(QPainter& p, const QPainterPath& mark) {
  p.save();
  p.setCompositionMode(QPainter::CompositionMode_Clear);
  QPen gap(Qt::black, 3.0);
  gap.setJoinStyle(Qt::RoundJoin);
  p.setPen(gap);
  p.setBrush(Qt::black);
  p.drawPath(mark);
  p.restore();
}

// A disk with its shutter and label, filling `r`.
void DrawDisk(QPainter& p, const QRectF& r, bool overPage = false) {
  const double u = r.width() / 13.0;  // drawn on a grid of 13 x 13
  const auto at = [&](double x, double y) { return QPointF(r.left() + x * u, r.top() + y * u); };
  const QPolygonF body({at(0, 0), at(11, 0), at(13, 2), at(13, 13), at(0, 13)});
  if (overPage) {
    QPainterPath mark;
    mark.addPolygon(body);
    ClearAround(p, mark);
  }
  p.setPen(Outline(kDiskInk));
  p.setBrush(kDisk);
  p.drawPolygon(body);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(215, 220, 230));
  p.drawRect(QRectF(at(2.5, 0.4), at(9.5, 4.5)));
  p.setBrush(kDisk);
  p.drawRect(QRectF(at(7, 1.2), at(8.6, 3.8)));
  p.setBrush(QColor(250, 250, 250));
  p.drawRect(QRectF(at(2, 7), at(11, 12.6)));
}

// The settings file of the three settings pictures: a page with lines of
// text in the upper left, the same in each, so that they differ only in the
// mark on its lower right corner.
void DrawSettingsPage(QPainter& p) {
  p.setPen(Outline(kInk));
  p.setBrush(kPaper);
  p.drawPolygon(QPolygonF({{1.5, 0.5}, {7.5, 0.5}, {10.5, 3.5}, {10.5, 14.5}, {1.5, 14.5}}));
  p.setPen(QPen(kText, 1.0));
  p.drawLine(QPointF(3.2, 3.5), QPointF(6.5, 3.5));
  for (const double y : {6.0, 8.5, 11.0}) p.drawLine(QPointF(3.2, y), QPointF(y < 7 ? 8.8 : 6.5, y));
}

// A cog wheel centred on (cx, cy): "made by dozor".
void DrawCog(QPainter& p, double cx, double cy) {
  constexpr int kTeeth = 6;
  constexpr double kOuter = 4.6;
  constexpr double kRoot = 3.3;
  QPainterPath cog;
  for (int i = 0; i < kTeeth; ++i) {
    const double a = i * 2 * std::numbers::pi / kTeeth;
    const double step = std::numbers::pi / kTeeth;
    const auto point = [&](double angle, double r) { return QPointF(cx + r * std::cos(angle), cy + r * std::sin(angle)); };
    const QPointF first = point(a - step * 0.55, kRoot);
    if (i == 0) {
      cog.moveTo(first);
    } else {
      cog.lineTo(first);
    }
    cog.lineTo(point(a - step * 0.32, kOuter));
    cog.lineTo(point(a + step * 0.32, kOuter));
    cog.lineTo(point(a + step * 0.55, kRoot));
  }
  cog.closeSubpath();
  ClearAround(p, cog);  // the page shows neither beside the teeth nor through the hole
  cog.addEllipse(QPointF(cx, cy), 1.5, 1.5);  // the hole: the path is filled odd-even
  p.setPen(Outline(QColor(110, 70, 0)));
  p.setBrush(QColor(245, 175, 30));
  p.drawPath(cog);
}

// Every toolbar picture is drawn on a 16 x 16 grid and scaled.
void DrawTool(QPainter& p, TToolPicture which) {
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
      // A disk: the loaded file is written.
      DrawDisk(p, QRectF(1.5, 1.5, 13, 13));
      p.setPen(QPen(QColor(120, 130, 150), 0.7));
      p.drawLine(QPointF(5, 10.5), QPointF(11, 10.5));
      p.drawLine(QPointF(5, 12.5), QPointF(11, 12.5));
      break;
    }
    case TToolPicture::Restore: {
      // Back to the start: a bar with two arrow heads running to it, every
      // rule goes back to the game's value.
      p.setPen(Outline(QColor(110, 25, 10)));
      p.setBrush(QColor(225, 80, 45));
      p.drawRect(QRectF(1.5, 2.5, 2.2, 11));
      p.drawPolygon(QPolygonF({{4.3, 8}, {9.4, 2.5}, {9.4, 13.5}}));
      p.drawPolygon(QPolygonF({{9.4, 8}, {14.5, 2.5}, {14.5, 13.5}}));
      break;
    }
    case TToolPicture::Generate: {
      // The settings file with a cog wheel: dozor makes the file.
      DrawSettingsPage(p);
      DrawCog(p, 11.0, 11.0);
      break;
    }
    case TToolPicture::LoadSettings: {
      // The settings file with a green arrow going into it from the right:
      // the file is read into the loaded file.
      DrawSettingsPage(p);
      const QPolygonF arrow(
          {{5.0, 11.5}, {10.0, 6.8}, {10.0, 9.8}, {15.5, 9.8}, {15.5, 13.2}, {10.0, 13.2}, {10.0, 16.2}});
      QPainterPath mark;
      mark.addPolygon(arrow);
      ClearAround(p, mark);
      p.setPen(Outline(kArrowInk));
      p.setBrush(kArrow);
      p.drawPolygon(arrow);
      break;
    }
    case TToolPicture::SaveSettings: {
      // The settings file with a disk before it: the settings are written to
      // a file of the person's choice.
      DrawSettingsPage(p);
      DrawDisk(p, QRectF(6.5, 6.5, 9, 9), true);
      break;
    }
    case TToolPicture::About: {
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
      p.setPen(QPen(kInk, 0.6));
      p.setBrush(kPaper);
      p.drawRect(QRectF(3, 7.5, 7.5, 4));
      p.drawRect(QRectF(2, 8.5, 7.5, 4));
      p.setPen(QPen(QColor(140, 100, 20), 0.8));
      p.setBrush(QColor(250, 212, 100));
      p.drawRect(QRectF(0.5, 10, 12, 5));
      p.setPen(Outline(kArrowInk, 0.7));
      p.setBrush(kArrow);
      p.drawPolygon(QPolygonF({{12.4, 0.5}, {14.6, 0.5}, {14.6, 5.4}, {16, 5.4}, {13.5, 9.6}, {11.0, 5.4}, {12.4, 5.4}}));
      break;
    }
    case TToolPicture::Undo:
    case TToolPicture::Redo: {
      // A hooked arrow pointing back (undo) or on (redo), in one blue.
      if (which == TToolPicture::Redo) {
        p.translate(16, 0);
        p.scale(-1, 1);
      }
      QPainterPath hook;
      hook.moveTo(5.5, 6.5);
      hook.lineTo(9.5, 6.5);
      hook.cubicTo(12.8, 6.5, 14.5, 8.4, 14.5, 10.5);
      hook.cubicTo(14.5, 12.6, 12.8, 14.2, 9.5, 14.2);
      hook.lineTo(7.0, 14.2);
      DrawOutlinedStroke(p, hook, kDiskInk, kDisk, 1.8);
      p.setPen(Outline(kDiskInk, 0.6));
      p.setBrush(kDisk);
      p.drawPolygon(QPolygonF({{0.8, 6.5}, {6.6, 2.0}, {6.6, 11.0}}));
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
