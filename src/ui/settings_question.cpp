// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings_question.h"

#include <QDir>
#include <QStringList>

#include "patches/options.h"
#include "settings/settings_file.h"

namespace dozor {
namespace {

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QString LinesText(std::int32_t n) {
  return n == 1 ? QStringLiteral("1 ship line") : QStringLiteral("%1 ship lines").arg(n);
}

}  // namespace

QString LoadSettingsQuestion(const QString& path, const TRuleChanges& changes) {
  QStringList text;
  if (changes.LinesEmptied > 0) {
    text << QStringLiteral("These settings take the class of %1 that %2 one now (%3 <empty>), as a "
                           "settings file without ship lines does.")
                .arg(LinesText(changes.LinesEmptied),
                     changes.LinesEmptied == 1 ? QStringLiteral("has") : QStringLiteral("have"),
                     changes.LinesEmptied == 1 ? QStringLiteral("it becomes") : QStringLiteral("they become"));
  }
  if (changes.FewerLines()) {
    text << QStringLiteral("They lower the number of ship lines from %1 to %2.")
                .arg(changes.LineCount()->From)
                .arg(changes.LineCount()->To);
  }
  if (!text.isEmpty()) text << QString();
  text << QStringLiteral("Load the settings of \"%1\"? They change:").arg(QDir::toNativeSeparators(path));
  for (const TChange& change : changes.Changes) {
    const QString what = change.Key == kLineCountKey
                             ? QStringLiteral("Count (the number of ship lines)")
                             : QStringLiteral("%1 (%2)").arg(FromUtf8(change.Key),
                                                             QString::fromUtf8(OptionByKey(change.Key).Caption));
    text << QStringLiteral("  %1: %2 → %3").arg(what).arg(change.From).arg(change.To);
  }
  if (changes.LinesChanged > 0) {
    text << QStringLiteral("  the class of %1").arg(LinesText(changes.LinesChanged));
  }
  return text.join(QLatin1Char('\n'));
}

}  // namespace dozor
