// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/aside_work.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <limits>
#include <thread>

#include "ui/user_dialogs.h"

namespace dozor {
namespace {

// The words of this file, for the translations.
class TWords {
  Q_DECLARE_TR_FUNCTIONS(AsideWork)
};

// Holds back what a person does (keys, clicks, the wheel, drops, a close by
// the window manager) from every window but the work's dialog; drawing,
// timers and everything else go on.
class TInputHold : public QObject {
 public:
  explicit TInputHold(const QWidget* dialog) : dialog_(dialog) { qApp->installEventFilter(this); }
  ~TInputHold() override { qApp->removeEventFilter(this); }
  TInputHold(const TInputHold&) = delete;
  TInputHold& operator=(const TInputHold&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!IsInput(event->type())) return false;
    return !InDialog(watched);
  }

 private:
  static bool IsInput(QEvent::Type type) {
    switch (type) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::ContextMenu:
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::Close:
        return true;
      default:
        return false;
    }
  }

  // A widget of the dialog, its window, or what belongs to one of its
  // widgets (its Escape key's shortcut).
  bool InDialog(QObject* watched) const {
    if (dialog_.isNull()) return false;
    if (auto* window = qobject_cast<QWindow*>(watched)) return window == dialog_->windowHandle();
    for (QObject* o = watched; o != nullptr; o = o->parent()) {
      if (auto* widget = qobject_cast<QWidget*>(o)) return widget->window() == dialog_;
    }
    return false;
  }

  QPointer<const QWidget> dialog_;
};

}  // namespace

bool WaitAside(QWidget* parent, const QString& what, const std::function<bool()>& done) {
  // Work that ends within a moment (a file on a local disk) is waited for
  // as it was done in place: nothing else of the window runs meanwhile.
  const auto quick = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAsideQuickMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= quick) break;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  if (done()) return true;
  QProgressDialog dialog(what, TWords::tr("Cancel"), 0, 0, parent);
  dialog.setObjectName(QStringLiteral("dlgAside"));
  dialog.setWindowTitle(ApplicationTitle());
  dialog.setMinimumWidth(TitleWidth(dialog.windowTitle()));
  dialog.setWindowModality(Qt::WindowModal);
  dialog.setAutoClose(false);
  dialog.setAutoReset(false);
  // Shown by the timer below, not by Qt's own.
  dialog.setMinimumDuration(std::numeric_limits<int>::max());
  dialog.hide();
  const TInputHold hold(&dialog);
  QTimer::singleShot(kAsideDialogDelayMs, &dialog, [&dialog] { dialog.show(); });
  QApplication::setOverrideCursor(Qt::BusyCursor);

  QEventLoop loop;
  bool cancelled = false;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  QObject::connect(&dialog, &QProgressDialog::canceled, &loop, [&] {
    cancelled = true;
    loop.quit();
  });
  poll.start();
  loop.exec();
  QApplication::restoreOverrideCursor();
  return !cancelled;
}

}  // namespace dozor
