// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/written_message.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSizeGrip>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>

namespace dozor {
namespace {

// The words of this file, for the translations.
class TWords {
  Q_DECLARE_TR_FUNCTIONS(WrittenMessage)
};

}  // namespace

// Shows a timed status bar message, with the whole text in text_ and a copy elided to the bar's
// width on screen. Show() starts the six-second timer, Refit() redraws without extending it, and
// an emptied bar clears text_ and the tooltip through messageChanged, whether the timer or Clear()
// emptied it.
TWrittenMessage::TWrittenMessage(QStatusBar* bar) : QObject(bar), bar_(bar), timer_(new QTimer(this)) {
  timer_->setSingleShot(true);
  connect(timer_, &QTimer::timeout, bar_, [this] { bar_->clearMessage(); });
  connect(bar_, &QStatusBar::messageChanged, this, [this](const QString& text) {
    if (text.isEmpty()) text_.clear();
    bar_->setToolTip(text_);
  });
}

void TWrittenMessage::Show(const QString& what, const QString& path) {
  //: what was done ("Saved", "Settings written to"), then the file's full path
  text_ = TWords::tr("%1 \"%2\"").arg(what, QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
  ShowFitted();
  timer_->start(6000);
}

void TWrittenMessage::Refit() {
  if (!text_.isEmpty() && timer_->isActive()) ShowFitted();
}

void TWrittenMessage::Clear() { bar_->clearMessage(); }

void TWrittenMessage::ShowFitted() {
  // The message is drawn between the left edge and the size grip.
  int right = bar_->width() - 12;
  if (const auto* grip = bar_->findChild<QSizeGrip*>(); grip != nullptr && grip->isVisible()) right = grip->x();
  // Without a visible grip, a bar 400 wide leaves 400 - 12 - 6 = 382; a very narrow bar gives 0,
  // not a negative width.
  const int width = std::max(0, right - 6);
  bar_->showMessage(bar_->fontMetrics().elidedText(text_, Qt::ElideMiddle, width));
  bar_->setToolTip(text_);
}

}  // namespace dozor
