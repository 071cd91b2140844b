// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pt_about.h"

#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "ui/pictures.h"
#include "ui/theme.h"

namespace dozor {

namespace {
constexpr int kFadeStepMs = 8;  // 256 steps: about two seconds
}  // namespace

QStringList AboutCredits() {
  return {
      //: the program's name and %1 its version
      TAboutBox::tr("Zevi Tarv Obj. Version %1").arg(QStringLiteral(DOZOR_VERSION)),
      QString(),
      //: the first of two lines that say what the program is
      TAboutBox::tr("A patcher for the script objects"),
      //: the second of two lines that say what the program is
      TAboutBox::tr("of the space game Tarv"),
      QString(),
      QString(),
      TAboutBox::tr("Code and design"),
      QStringLiteral("Engineer Quasar"),
      QStringLiteral("Navigator Lumen"),
      QString(),
      QString(),
      TAboutBox::tr("Testing and ideas"),
      QStringLiteral("Pilot Kestrel"),
      QStringLiteral("Pilot Wren"),
      QStringLiteral("Trader Halcyon"),
      QStringLiteral("Miner Basalt"),
      QStringLiteral("Scout Ember"),
      QStringLiteral("Cartographer Vey"),
      QString(),
  };
}

// ---- TSecretPanel ----

TSecretPanel::TSecretPanel(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  timer_.setInterval(20);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &TSecretPanel::Tick);
}

void TSecretPanel::SetActive(bool on) {
  if (on) {
    timer_.start();
  } else {
    timer_.stop();
  }
}

int TSecretPanel::LineHeight() const { return fontMetrics().height() + 2; }

void TSecretPanel::Tick() {
  ++offset_;
  update();
  // The first line starts just below the bottom edge; the scroll ends once
  // the last line has left the top.
  const int textBottom = height() - offset_ + LineHeight() * static_cast<int>(Lines.size());
  if (textBottom <= 0) {
    SetActive(false);
    emit StopPlay();
  }
}

TLoweredText LoweredTextColours(const QPalette& palette) {
  // In a dark palette the surface is dark: the text is light and its copy a
  // shadow, so that it stays readable.
  if (IsDarkPalette(palette)) {
    return {palette.color(QPalette::WindowText).darker(115), palette.color(QPalette::Shadow)};
  }
  return {palette.color(QPalette::Dark).darker(130), palette.color(QPalette::Light)};
}

void TSecretPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int lh = LineHeight();
  const TLoweredText colours = LoweredTextColours(palette());
  const QColor light = colours.Offset;
  const QColor dark = colours.Text;
  int y = height() - offset_;
  for (const QString& line : Lines) {
    if (y + lh > 0 && y < height() && !line.isEmpty()) {
      const QRect r(0, y, width(), lh);
      // Lowered: a light copy one pixel down and right, the dark text on top.
      p.setPen(light);
      p.drawText(r.translated(1, 1), Qt::AlignHCenter | Qt::AlignVCenter, line);
      p.setPen(dark);
      p.drawText(r, Qt::AlignHCenter | Qt::AlignVCenter, line);
    }
    y += lh;
  }
}

void TSecretPanel::mousePressEvent(QMouseEvent* event) {
  event->accept();
  emit MouseDown();
}

// ---- TImage32 ----

TImage32::TImage32(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }

void TImage32::SetPicture(const QImage& picture) {
  picture_ = picture;
  draw_ = nullptr;
  fitted_ = QImage();
  update();
}

void TImage32::SetPictureDrawer(std::function<QImage(int side)> draw) {
  SetPicture(draw(128));
  draw_ = std::move(draw);
}

void TImage32::SetMasterAlpha(int alpha) { masterAlpha_ = std::clamp(alpha, 0, 255); }

void TImage32::resizeEvent(QResizeEvent* event) {
  fitted_ = QImage();
  QWidget::resizeEvent(event);
}

void TImage32::paintEvent(QPaintEvent*) {
  if (picture_.isNull() || width() <= 0 || height() <= 0) {
    emit Painted();
    return;
  }
  const qreal dpr = devicePixelRatioF();
  if (fitted_.isNull()) {
    // Centred and resized to fit, keeping the proportions.
    const QSize target = picture_.size().scaled(size() * dpr, Qt::KeepAspectRatio);
    fitted_ = draw_ ? draw_(std::min(target.width(), target.height()))
                    : ResampleMitchell(picture_, target.width(), target.height());
    fitted_.setDevicePixelRatio(dpr);
  }
  QPainter p(this);
  p.setOpacity(masterAlpha_ / 255.0);
  const QSizeF logical = QSizeF(fitted_.size()) / dpr;
  const QPointF topLeft((width() - logical.width()) / 2.0, (height() - logical.height()) / 2.0);
  p.drawImage(topLeft, fitted_);
  p.end();
  emit Painted();
}

void TImage32::mousePressEvent(QMouseEvent* event) {
  pressed_ = true;
  event->accept();
}

void TImage32::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (pressed_ && rect().contains(event->position().toPoint())) emit Clicked();
  pressed_ = false;
}

// ---- TAboutBox ----

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(tr("About"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
  setModal(true);

  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The text panel is made first and lies underneath the picture.
  List = new TSecretPanel(this);
  List->setObjectName(QStringLiteral("List"));
  Dst = new TImage32(this);
  Dst->setObjectName(QStringLiteral("Dst"));
  layout->addWidget(List, 0, 0);
  layout->addWidget(Dst, 0, 0);
  Dst->SetPictureDrawer([](int side) { return AboutPicture(side); });

  connect(List, &TSecretPanel::MouseDown, this, &TAboutBox::FormMouseDown);
  connect(List, &TSecretPanel::StopPlay, this, &TAboutBox::ListStopPlay);
  connect(Dst, &TImage32::Clicked, this, &TAboutBox::DstClick);
  connect(Dst, &TImage32::Painted, this, [this] {
    if (fading_) ScheduleFade();
  });

  FormCreate();

  // 209 x 210, or wider when the version line needs it at this font.
  int widest = 0;
  for (const QString& line : List->Lines) widest = std::max(widest, List->fontMetrics().horizontalAdvance(line));
  setFixedSize(std::max(209, widest + 24), 210);
}

TAboutBox::~TAboutBox() { FormDestroy(); }

void TAboutBox::FormCreate() {
  List->Lines = AboutCredits();
  List->SetActive(false);
  FadeLevel = 256;
  FadeStep = -1;
  fading_ = true;
  ScheduleFade();
}

void TAboutBox::FormDestroy() {
  List->SetActive(false);
  fading_ = false;
}

void TAboutBox::ScheduleFade() {
  if (stepPending_) return;
  stepPending_ = true;
  // The step runs at idle time, once the repaint of the previous step is
  // done; the short wait keeps the fade at about two seconds on any machine
  // instead of a flash on a fast one.
  QTimer::singleShot(kFadeStepMs, Qt::PreciseTimer, this, [this] {
    stepPending_ = false;
    FadeOnce();
  });
}

void TAboutBox::FadeOnce() {
  if (!fading_) return;
  if (FadeLevel <= 0) {
    Dst->hide();
    fading_ = false;
    List->SetActive(true);
    return;
  }
  FadeLevel += FadeStep;
  Dst->SetMasterAlpha(FadeLevel);
  // The repaint makes the queue busy again; its end schedules the next step.
  Dst->update();
}

void TAboutBox::mousePressEvent(QMouseEvent* event) {
  event->accept();
  FormMouseDown();
}

void TAboutBox::FormMouseDown() { accept(); }

void TAboutBox::DstClick() { accept(); }

void TAboutBox::ListStopPlay() { accept(); }

}  // namespace dozor
