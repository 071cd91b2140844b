// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The status bar's message after a save or "Generate ini-file": what was
// written and where, for a few seconds. A long path is shortened in the
// middle to the width of the bar, keeping the file name; the whole message
// is the bar's tooltip while it shows.

#include <QObject>
#include <QString>

class QStatusBar;
class QTimer;

namespace dozor {

class TWrittenMessage : public QObject {
 public:
  explicit TWrittenMessage(QStatusBar* bar);

  // Shows `what` followed by the full path in quotes.
  void Show(const QString& what, const QString& path);
  // Fits the message showing to the bar's width again (after a resize).
  void Refit();
  // Ends the message.
  void Clear();
  // The whole message showing; empty when none shows.
  const QString& Text() const { return text_; }

 private:
  void ShowFitted();

  QStatusBar* bar_;
  QTimer* timer_;
  QString text_;
};

}  // namespace dozor
