// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The user's own platform settings of dozor (never the settings file beside
// the executable): the window's place and size, the folder of the last
// object file opened or saved and that of the last settings file loaded or
// saved. They take the application's default format: the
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

  // The folder of the last settings file loaded or saved ("Load settings",
  // "Save settings as"); empty when none.
  static QString LastSettingsFolder();
  static void SetLastSettingsFolderOf(const QString& file);
};

}  // namespace dozor
