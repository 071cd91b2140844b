// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/user_settings.h"

#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTimer>
#include <QWidget>

namespace dozor {
namespace {

// Keeps the window geometry and two last-used folders in the user's QSettings, each under its own
// key. Getters and setters open a fresh store for each call, so nothing is cached here, and a
// missing key reads as empty.
const QString kGeometryKey = QStringLiteral("window/geometry");
const QString kFolderKey = QStringLiteral("files/lastFolder");
const QString kSettingsFolderKey = QStringLiteral("files/lastSettingsFolder");

// Returned by value through guaranteed copy elision, since QSettings cannot be copied; the
// temporary's destructor flushes what a setter changed.
QSettings Store() {
  return QSettings(QSettings::defaultFormat(), QSettings::UserScope, QStringLiteral("dozor"), QStringLiteral("dozor"));
}

// The window manager's frame around `window`: as the platform reports it
// once the window is shown; before that, a title bar of the style's height
// above it (what the frame mostly adds).
QMargins FrameMargins(const QWidget& window) {
  const QRect inner = window.geometry();
  const QRect outer = window.frameGeometry();
  const QMargins known(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                       outer.bottom() - inner.bottom());
  if (window.isVisible() || !known.isNull()) return known;
  QStyleOptionTitleBar title;
  title.initFrom(&window);
  title.titleBarFlags = Qt::Window | Qt::WindowTitleHint;
  return QMargins(0, window.style()->pixelMetric(QStyle::PM_TitleBarHeight, &title, &window), 0, 0);
}

void FitOnScreen(QWidget& window) {
  if (window.isMaximized() || window.isFullScreen()) return;
  const QMargins margins = FrameMargins(window);
  const QRect frame = window.geometry().marginsAdded(margins);
  QScreen* screen = QGuiApplication::screenAt(frame.center());
  if (screen == nullptr) screen = window.screen();
  if (screen == nullptr) return;
  const QSize minimum = window.minimumSizeHint().expandedTo(window.minimumSize()).grownBy(margins);
  const QRect fitted = FitInside(frame, screen->availableGeometry(), minimum);
  if (fitted != frame) window.setGeometry(fitted.marginsRemoved(margins));
}

// Fits the window once more after it was first shown, when the window
// manager has put its frame around it.
class TFitWhenShown : public QObject {
 public:
  explicit TFitWhenShown(QWidget& window) : QObject(&window), window_(&window) { window.installEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Show) {
      window_->removeEventFilter(this);
      QTimer::singleShot(0, window_, [window = window_] {
        if (window) FitOnScreen(*window);
      });
      deleteLater();
    }
    return false;
  }

 private:
  QPointer<QWidget> window_;
};

}  // namespace

QRect FitInside(const QRect& frame, const QRect& available, const QSize& minimum) {
  const QSize size = frame.size().boundedTo(available.size()).expandedTo(minimum.boundedTo(frame.size()));
  QRect fitted(frame.topLeft(), size);
  if (fitted.right() > available.right()) fitted.moveRight(available.right());
  if (fitted.bottom() > available.bottom()) fitted.moveBottom(available.bottom());
  if (fitted.left() < available.left()) fitted.moveLeft(available.left());
  if (fitted.top() < available.top()) fitted.moveTop(available.top());
  return fitted;
}

void KeepOnScreen(QWidget& window) {
  FitOnScreen(window);
  new TFitWhenShown(window);
}

void TUserSettings::RestoreWindowGeometry(QWidget& window) {
  const QByteArray geometry = WindowGeometry();
  // Qt refuses a place remembered on a screen of a much different width and
  // leaves the window as it was; kept on the screen all the same.
  if (!geometry.isEmpty()) window.restoreGeometry(geometry);
  KeepOnScreen(window);
}

QByteArray TUserSettings::WindowGeometry() { return Store().value(kGeometryKey).toByteArray(); }

void TUserSettings::SetWindowGeometry(const QByteArray& geometry) { Store().setValue(kGeometryKey, geometry); }

QString TUserSettings::LastFolder() { return Store().value(kFolderKey).toString(); }

void TUserSettings::SetLastFolderOf(const QString& file) {
  // Drops the file name: "/a/b.obj" stores "/a".
  Store().setValue(kFolderKey, QFileInfo(file).absolutePath());
}

QString TUserSettings::LastSettingsFolder() { return Store().value(kSettingsFolderKey).toString(); }

void TUserSettings::SetLastSettingsFolderOf(const QString& file) {
  Store().setValue(kSettingsFolderKey, QFileInfo(file).absolutePath());
}

}  // namespace dozor
