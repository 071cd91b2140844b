// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The mnemonic of a caption: the letter after its "&", which Alt takes.

#include <QChar>
#include <QString>

namespace dozor {

// The caption's mnemonic letter in upper case ("&Weapon" gives 'W'); a null
// character when it has none ("&&" is a plain "&").
inline QChar MnemonicKey(const QString& caption) {
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != QLatin1Char('&')) continue;
    if (caption[i + 1] != QLatin1Char('&')) return caption[i + 1].toUpper();
    ++i;  // "&&"
  }
  return {};
}

}  // namespace dozor
