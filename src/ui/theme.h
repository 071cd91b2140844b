// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's light and dark: on Windows the user's app theme (the
// AppsUseLightTheme value of the current user's Personalize key), read at
// start and whenever Windows says it changed; dark there is a dark palette
// over the Fusion style. Elsewhere the platform's own theme, as it is. The
// colours dozor draws itself (the marks) follow the palette in use.

#include <QColor>
#include <QPalette>
#include <QVariant>

#include <functional>

class QApplication;
class QObject;

namespace dozor {

// True for a palette whose windows are dark (light text on them).
bool IsDarkPalette(const QPalette& palette);

// The dark palette dozor uses where the system's style has none.
QPalette DarkPalette();

// The mark of a value that differs from the game's, for the palette: a
// light red on a light palette, a dark red on a dark one; text on it keeps a
// contrast of at least 4.5:1 with the palette's text.
QColor MarkColor(const QPalette& palette);

// The WCAG contrast ratio of two colours (1 to 21).
double ContrastRatio(const QColor& a, const QColor& b);

// Whether the Personalize key's AppsUseLightTheme value asks for dark: a
// value of 0 does; no value, or any other, is light (the Windows default).
bool AppsThemeIsDark(const QVariant& appsUseLightTheme);

// Calls `changed` after every change of the application's palette (the
// system's dark or light), as long as `owner` lives.
void WhenPaletteChanges(QObject* owner, std::function<void()> changed);

// Follows the system's theme in `app` from now on (Windows: reads it now and
// on every change; elsewhere nothing).
void FollowSystemTheme(QApplication& app);

}  // namespace dozor
