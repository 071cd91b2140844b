// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/languages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTranslator>
#include <vector>

// The resources of a static library are registered by hand, once.
static void InitTranslationResources() { Q_INIT_RESOURCE(dozor_translations); }

namespace dozor {
namespace {

constexpr char kFolder[] = ":/i18n";

// "de" of "de-DE", "de_AT.UTF-8" or "de".
QString LanguageOf(const QString& name) {
  QString code = name.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
  code = code.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0);
  return code.toLower();
}

}  // namespace

QStringList TranslatedLanguages() {
  InitTranslationResources();
  QStringList languages;
  const QStringList files =
      QDir(QLatin1String(kFolder)).entryList({QStringLiteral("dozor_*.qm")}, QDir::Files, QDir::Name);
  for (const QString& file : files) languages << file.mid(6, file.size() - 9);
  return languages;
}

QString PickLanguage(const QStringList& wanted, const QStringList& spoken) {
  for (const QString& name : wanted) {
    const QString language = LanguageOf(name);
    if (language == QLatin1String(kEnglish) || language == QLatin1String("c") || language == QLatin1String("posix")) {
      break;
    }
    if (spoken.contains(language)) return language;
  }
  return QLatin1String(kEnglish);
}

QString SystemLanguage() {
  // Qt reads LANGUAGE, LC_ALL, LC_MESSAGES and LANG on Linux, and the
  // user's display languages on Windows.
  return PickLanguage(QLocale::system().uiLanguages(), TranslatedLanguages());
}

bool UseLanguage(const QString& language) {
  if (language == QLatin1String(kEnglish)) return true;
  if (!TranslatedLanguages().contains(language)) return false;
  std::vector<QTranslator*> loaded;
  for (const char* catalogue : {"qtbase", "dozor"}) {
    auto* translator = new QTranslator(QCoreApplication::instance());
    loaded.push_back(translator);
    if (!translator->load(
            QStringLiteral("%1/%2_%3.qm").arg(QLatin1String(kFolder), QLatin1String(catalogue), language))) {
      for (QTranslator* made : loaded) delete made;
      return false;
    }
  }
  // Qt's words first: the one installed last is asked first, so the
  // window's own words win where both translate a text.
  for (QTranslator* translator : loaded) QCoreApplication::installTranslator(translator);
  return true;
}

QLocale WindowLocale() {
  for (const QTranslator* translator : QCoreApplication::instance()->findChildren<QTranslator*>()) {
    if (QFileInfo(translator->filePath()).fileName().startsWith(QLatin1String("dozor_")))
      return QLocale(translator->language());
  }
  return QLocale(QLocale::English, QLocale::UnitedStates);
}

}  // namespace dozor
