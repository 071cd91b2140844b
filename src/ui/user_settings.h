// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The user's own platform settings of dozor (never the settings file beside
// the executable): the window's place and size, and the folder of the last
// file opened or saved. They take the application's default format: the
// platform's own store unless a test points them at files of its own.

#include <QByteArray>
#include <QString>

namespace dozor {

class TUserSettings {
 public:
  static QByteArray WindowGeometry();
  static void SetWindowGeometry(const QByteArray& geometry);

  // The folder of the last file opened or saved; empty when none.
  static QString LastFolder();
  // Remembers the folder that holds `file`.
  static void SetLastFolderOf(const QString& file);
};

}  // namespace dozor
