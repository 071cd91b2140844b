// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The question the window asks before a settings file is loaded, made from
// what it would change.

#include <QString>

#include "app/rule_changes.h"

namespace dozor {

// What the file takes away first (the classes of ship lines, lines), then
// every rule from its value to the file's, and the ship lines whose class
// changes.
QString LoadSettingsQuestion(const QString& path, const TRuleChanges& changes);

// Settings that take ship lines' classes or lines away: Enter keeps the
// loaded file as it is.
inline bool LosesLines(const TRuleChanges& changes) { return changes.LinesEmptied > 0 || changes.FewerLines(); }

}  // namespace dozor
