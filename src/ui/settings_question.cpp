// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings_question.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include "patches/options.h"
#include "settings/settings_file.h"
#include "ui/core_words.h"

namespace dozor {
namespace {

class TWords {
  Q_DECLARE_TR_FUNCTIONS(SettingsQuestion)
};

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

QString LoadSettingsQuestion(const QString& path, const TRuleChanges& changes) {
  QStringList text;
  if (changes.LinesEmptied > 0) {
    text << (changes.LinesEmptied == 1
                 ? TWords::tr("These settings take the class of 1 ship line that has one now (it becomes <empty>), "
                              "as a settings file without ship lines does.")
                 : TWords::tr("These settings take the class of %n ship lines that have one now (they become "
                              "<empty>), as a settings file without ship lines does.",
                              nullptr, changes.LinesEmptied));
  }
  if (changes.FewerLines()) {
    text << TWords::tr("They lower the number of ship lines from %1 to %2.")
                .arg(changes.LineCount()->From)
                .arg(changes.LineCount()->To);
  }
  if (!text.isEmpty()) text << QString();
  text << TWords::tr("Load the settings of \"%1\"? They change:").arg(QDir::toNativeSeparators(path));
  for (const TChange& change : changes.Changes) {
    //: a settings key, then the caption of its control
    const QString what =
        change.Key == kLineCountKey
            ? TWords::tr("Count (the number of ship lines)")
            : TWords::tr("%1 (%2)").arg(FromUtf8(change.Key), OptionCaption(OptionByKey(change.Key)));
    //: a rule, its present value and the settings file's
    text << TWords::tr("  %1: %2 → %3").arg(what).arg(change.From).arg(change.To);
  }
  if (changes.LinesChanged > 0) {
    text << (changes.LinesChanged == 1 ? TWords::tr("  the class of 1 ship line")
                                       : TWords::tr("  the class of %n ship lines", nullptr, changes.LinesChanged));
  }
  return text.join(QLatin1Char('\n'));
}

}  // namespace dozor
