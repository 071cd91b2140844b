// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's words for what the core tells as data: an option's caption,
// why a file of the game folder is what it is, its state and its backup,
// what settings change, why a file cannot be opened. They are made from the
// data (a kind and its details), never from the core's own English words,
// so that they read in the window's language; in English they read as the
// command line's.

#include <QString>
#include <exception>

#include "app/file_reasons.h"
#include "app/game_folder.h"
#include "app/rule_changes.h"
#include "base/errors.h"
#include "disk/file_system.h"
#include "patches/options.h"
#include "settings/settings_file.h"

namespace dozor {

// The caption of an option's control ("Num missiles in TRockets").
QString OptionCaption(const TOption& option);

// Why a node is no regular file: "it is a folder", "it is a named pipe, not
// a regular file", ...
QString NodeWords(TNodeType type);

// A reason in words, naming no path but the backup folder's.
QString ReasonWords(const TReason& reason);

// "Unrecognized input file.": a file that loads but is no known file.
QString UnrecognizedWords();

// A value of a settings file that the game does not take: "ST_S_N = 300,
// but the game takes 1 to 30".
QString RefusedValueWords(const TRefusedValue& refused);

// A file's state ("original", "changed", ...) and its backup's ("yes",
// "yes (mod)", "no", "other file", "refused").
QString StateWords(const TGameFile& file);
QString BackupWords(const TGameFile& file);

// The changes in one line: "Missiles 8>20; Lasers 24>28; ship lines 3 (1
// emptied)"; empty when nothing changes.
QString ChangesWords(const TRuleChanges& changes);

// Why a file cannot be read or written: the disk's own refusal in the
// window's words ("it is a named pipe, not a regular file"), the limit
// refused as a number of the window's language, the system's text as it is.
QString FileWhyWords(const FileError& error);

// A FileError in the window's words: "Cannot replace file "<path>": <why>.",
// what could not be done and why translated; a message kept whole (with no
// parts apart) as it is.
QString FileErrorWords(const FileError& error);

// Why an open failed, after "Cannot open <file>: ": "the file is damaged or
// cut short (Range check error)". The error's own text stays in the
// parentheses.
QString OpenFailureWords(const std::exception& error);

}  // namespace dozor
