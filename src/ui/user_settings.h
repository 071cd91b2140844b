// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The user's own platform settings of dozor (never the settings file beside
// the executable): the window's place and size, the folder of the last
// object file opened or saved and that of the last settings file loaded or
// saved. They take the application's default format: the
// platform's own store unless a test points them at files of its own.

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

namespace dozor {

class TUserSettings {
 public:
  static QByteArray WindowGeometry();
  static void SetWindowGeometry(const QByteArray& geometry);
  // Gives `window` the remembered place and size, if any, and keeps it whole
  // on the screen it opens on (`KeepOnScreen`).
  static void RestoreWindowGeometry(QWidget& window);

  // The folder of the last file opened or saved; empty when none.
  static QString LastFolder();
  // Remembers the folder that holds `file`.
  static void SetLastFolderOf(const QString& file);

  // The folder of the last settings file loaded or saved ("Load settings",
  // "Save settings as"); empty when none.
  static QString LastSettingsFolder();
  static void SetLastSettingsFolderOf(const QString& file);
};

// `frame` moved inside `available` and, where it is larger, made as large as
// that, but never smaller than `minimum`; the frame as it is when it lies
// inside. A frame that cannot fit keeps its top left corner (and so its
// title bar) on the screen.
QRect FitInside(const QRect& frame, const QRect& available, const QSize& minimum);

// Moves `window`, and makes it smaller where it must, so that its frame lies
// inside the available part of its screen (never below its minimum size),
// now and once more when it is first shown and its frame is known; a
// maximised or full-screen window stays as it is. A place remembered on a
// larger screen would otherwise leave part of it, the status bar say, off
// the screen.
void KeepOnScreen(QWidget& window);

}  // namespace dozor
