// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/error_texts.h"

#include <QDir>
#include <QFileInfo>

#include "app/game_folder.h"
#include "base/errors.h"

namespace dozor {

// Builds the messages shown for failed opens, failed settings loads and stored exceptions, taking
// the reason from the exception and adding the full native path where the message has to name the
// file.
QString OpenErrorText(const QString& path, const std::exception& e) {
  return QStringLiteral("Cannot open \"%1\": %2.")
      .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), QString::fromUtf8(OpenFailureText(e)));
}

QString SettingsErrorText(const QString& path, const std::exception& e) {
  QString why = QString::fromUtf8(e.what());
  if (!why.endsWith(QLatin1Char('.'))) why += QLatin1Char('.');
  // The file is named once: most reasons name it already.
  const auto* own = dynamic_cast<const DozorError*>(&e);
  if (own != nullptr && !own->Named().empty()) return QStringLiteral("The settings were not loaded. %1").arg(why);
  // One arg call fills both markers at once, so a "%2" inside the path stays plain text.
  return QStringLiteral("The settings file \"%1\" was not loaded. %2")
      .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), why);
}

QString ErrorText(const std::exception_ptr& error) {
  try {
    // Rethrowing a null pointer is undefined, so it falls through to the unknown text, as do
    // exceptions not derived from std::exception.
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
  }
  return QStringLiteral("Unknown error");
}

}  // namespace dozor
