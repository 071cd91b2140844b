// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/error_texts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "app/game_folder.h"
#include "base/errors.h"
#include "settings/settings_file.h"
#include "ui/core_words.h"

namespace dozor {
namespace {

// The words of this file, for the translations.
class TWords {
  Q_DECLARE_TR_FUNCTIONS(ErrorTexts)
};

}  // namespace

QString OpenErrorText(const QString& path, const std::exception& e) {
  //: %1 is the file, %2 why it cannot be opened
  return TWords::tr("Cannot open \"%1\": %2.")
      .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), OpenFailureWords(e));
}

QString SettingsErrorText(const QString& path, const std::exception& e) {
  const QString file = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
  //: %1 is the settings file, %2 why it was not loaded
  const auto notLoaded = [&](const QString& why) {
    return TWords::tr("The settings of \"%1\" were not loaded: %2.").arg(file, why);
  };
  // A value the game does not take, from the setter's or the save's refusal.
  if (const auto* refusal = dynamic_cast<const TSettingsRefusal*>(&e))
    return notLoaded(RefusedValueWords(refusal->Refused()));
  // A file that cannot be read, with the system's reason or the reader's.
  if (const auto* read = dynamic_cast<const FileError*>(&e); read != nullptr && !read->Why().empty()) {
    //: %1 is the system's reason or the reader's
    return notLoaded(TWords::tr("the file cannot be read (%1)").arg(FileWhyWords(*read)));
  }
  QString why = QString::fromUtf8(e.what());
  if (!why.endsWith(QLatin1Char('.'))) why += QLatin1Char('.');
  // Anything else in its own words, naming the file once: most name it.
  const auto* own = dynamic_cast<const DozorError*>(&e);
  //: %1 is the error's own text, which names the settings file
  if (own != nullptr && !own->Named().empty()) return TWords::tr("The settings were not loaded. %1").arg(why);
  //: %1 is the settings file, %2 the error's own text
  return TWords::tr("The settings of \"%1\" were not loaded. %2").arg(file, why);
}

QString ErrorText(const std::exception_ptr& error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const FileError& e) {
    return FileErrorWords(e);
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
  }
  return TWords::tr("Unknown error");
}

}  // namespace dozor
