// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The about box: a picture that fades out, then the credits scrolling up.
// Any click closes it, and so does the end of the scroll.

#include <QDialog>
#include <QColor>
#include <QImage>
#include <QPalette>
#include <functional>
#include <QStringList>
#include <QTimer>

namespace dozor {

// The colours of text drawn lowered into a surface of the palette: the text
// and its copy one pixel down and right.
struct TLoweredText {
  QColor Text;
  QColor Offset;
};
TLoweredText LoweredTextColours(const QPalette& palette);

// Lines of text that move up by one pixel per tick of a 20 ms timer and,
// once the last line has passed the top, stop and report the end. The text
// is drawn lowered into the surface.
class TSecretPanel : public QWidget {
  Q_OBJECT

 public:
  explicit TSecretPanel(QWidget* parent = nullptr);

  QStringList Lines;
  void SetActive(bool on);
  bool Active() const { return timer_.isActive(); }
  // One step of the scroll; the timer calls it.
  void Tick();
  int Offset() const { return offset_; }

 signals:
  void StopPlay();
  void MouseDown();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  int LineHeight() const;
  QTimer timer_;
  int offset_ = 0;  // pixels scrolled so far
};

// A picture with an overall opacity, centred and resized to fit.
class TImage32 : public QWidget {
  Q_OBJECT

 public:
  explicit TImage32(QWidget* parent = nullptr);

  void SetPicture(const QImage& picture);
  // A square picture drawn anew at the pixel size it is shown at (the
  // screen's pixel ratio included), rather than resampled from one size.
  void SetPictureDrawer(std::function<QImage(int side)> draw);
  void SetMasterAlpha(int alpha);
  int MasterAlpha() const { return masterAlpha_; }

 signals:
  void Clicked();
  void Painted();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QImage picture_;
  std::function<QImage(int side)> draw_;
  QImage fitted_;
  int masterAlpha_ = 255;
  bool pressed_ = false;
};

class TAboutBox : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutBox(QWidget* parent = nullptr);
  ~TAboutBox() override;

  TSecretPanel* List = nullptr;
  TImage32* Dst = nullptr;
  int FadeLevel = 256;
  int FadeStep = -1;

  // One step of the fade; runs whenever the event queue has been emptied
  // after the picture was repainted.
  void FadeOnce();
  bool Fading() const { return fading_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void FormCreate();
  void FormDestroy();
  void FormMouseDown();
  void DstClick();
  void ListStopPlay();
  void ScheduleFade();

  bool fading_ = false;
  bool stepPending_ = false;
};

// The credits: the version line and eighteen fixed lines.
QStringList AboutCredits();

}  // namespace dozor
