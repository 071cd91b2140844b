// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/user_settings.h"

#include <QFileInfo>
#include <QSettings>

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

}  // namespace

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
