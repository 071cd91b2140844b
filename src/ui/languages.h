// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The languages of the window. English is the window's own; every other one
// is a translation embedded in the program (src/ui/translations), together
// with Qt's own words for its dialogs and buttons. The command line never
// speaks anything but English.

#include <QLocale>
#include <QString>
#include <QStringList>

namespace dozor {

// English, the language of the window's own words.
inline constexpr char kEnglish[] = "en";

// The languages the window speaks besides English, as language codes ("de",
// "ru"), in the order of their names.
QStringList TranslatedLanguages();

// The language for a person whose system asks for `wanted` (BCP 47 names or
// locale names, the most wanted first, as QLocale::uiLanguages gives them):
// the first of them that the window speaks. English when the first one that
// is English (or "C", no language) comes before, and when none is spoken.
QString PickLanguage(const QStringList& wanted, const QStringList& spoken);

// The system's language for the window: on Linux LANGUAGE (a list, the
// first one the window speaks counts), then LC_ALL, LC_MESSAGES and LANG;
// on Windows the language of the user's display.
QString SystemLanguage();

// From now on the window speaks `language`: its translation and Qt's are
// installed into the application (which must exist), before any widget is
// made. English installs none. False for a language without translation.
bool UseLanguage(const QString& language);

// The locale of the language the window speaks, for the numbers in its
// words: that of its translation, or English (1,048,576) when none is
// installed, whatever the system's locale.
QLocale WindowLocale();

}  // namespace dozor
