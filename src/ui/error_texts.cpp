// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/error_texts.h"

#include <QDir>
#include <QFileInfo>

#include "app/game_folder.h"
#include "base/errors.h"
#include "settings/settings_file.h"

namespace dozor {

QString OpenErrorText(const QString& path, const std::exception& e) {
  return QStringLiteral("Cannot open \"%1\": %2.")
      .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), QString::fromUtf8(OpenFailureText(e)));
}

QString SettingsErrorText(const QString& path, const std::exception& e) {
  const QString file = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
  const auto notLoaded = [&](const QString& why) {
    return QStringLiteral("The settings of \"%1\" were not loaded: %2.").arg(file, why);
  };
  // A value the game does not take, from the setter's or the save's refusal.
  if (const auto* refusal = dynamic_cast<const TSettingsRefusal*>(&e)) {
    const TRefusedValue& r = refusal->Refused();
    return notLoaded(QStringLiteral("%1 = %2, but the game takes %3 to %4")
                         .arg(QString::fromUtf8(r.Key))
                         .arg(r.Value)
                         .arg(r.AcceptedMin)
                         .arg(r.AcceptedMax));
  }
  // A file that cannot be read, with the system's reason or the reader's.
  if (const auto* read = dynamic_cast<const FileError*>(&e); read != nullptr && !read->Why().empty()) {
    return notLoaded(QStringLiteral("the file cannot be read (%1)").arg(QString::fromUtf8(read->Why())));
  }
  QString why = QString::fromUtf8(e.what());
  if (!why.endsWith(QLatin1Char('.'))) why += QLatin1Char('.');
  // Anything else in its own words, naming the file once: most name it.
  const auto* own = dynamic_cast<const DozorError*>(&e);
  if (own != nullptr && !own->Named().empty()) return QStringLiteral("The settings were not loaded. %1").arg(why);
  return QStringLiteral("The settings of \"%1\" were not loaded. %2").arg(file, why);
}

QString ErrorText(const std::exception_ptr& error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
  }
  return QStringLiteral("Unknown error");
}

}  // namespace dozor
