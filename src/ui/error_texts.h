// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The texts the window shows for errors.

#include <QString>
#include <exception>

namespace dozor {

// The text of an error raised while a file was opened, in plain words and
// naming the file; the error's own text follows in parentheses.
QString OpenErrorText(const QString& path, const std::exception& e);

// The text of a settings file that was refused, naming the file once: a
// value the game does not take with what it takes, a file that cannot be
// read with the reason, anything else in the error's own words.
QString SettingsErrorText(const QString& path, const std::exception& e);

// The text of any error (messages name paths in UTF-8); "Unknown error" for
// one that is no std::exception.
QString ErrorText(const std::exception_ptr& error);

}  // namespace dozor
