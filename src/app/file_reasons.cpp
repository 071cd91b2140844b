// SPDX-License-Identifier: GPL-3.0-or-later
// The words of every reason of the game folder's files.

#include "app/file_reasons.h"

#include "app/game_backups.h"
#include "app/user_texts.h"
#include "base/errors.h"

namespace dozor {

namespace {

// Drops one final full stop, so that the text can stand inside brackets or before a stop that the
// caller adds: "Cannot read." becomes "Cannot read". The test for empty text has to come first,
// because back() on an empty string is undefined.
std::string WithoutStop(std::string text) {
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

// A file that the game replaced since its original was kept, with where
// that original stays.
std::string ReplacedText(const TReason& r, const std::string& kept) {
  // Whatever is neither ReplacedByUnknown nor ReplacedByOther is worded as damaged, so only the
  // three Replaced kinds may be passed in; both callers check the kind before they call.
  const std::string what = r.Kind == TReasonKind::ReplacedByUnknown ? "it is no known game file"
                           : r.Kind == TReasonKind::ReplacedByOther ? "it is " + r.Other
                                                                    : "it is damaged: " + r.Detail;
  // The caller decides how exact the place is: ReasonText passes just the backup folder's name,
  // FailureMessage the folder with the file's name below it.
  return "it is not " + r.Game + " any more (" + what + "), as after an update of the game; its original stays in " +
         kept;
}

// What a FileError says without the path it names, where it keeps that
// apart; else all it says.
std::string WhyOf(const FileError& e) { return e.Why().empty() ? WithoutStop(e.what()) : e.Why(); }

}  // namespace

// Sorts the error by its dynamic type. Detail is filled before the tests, so each kind has words
// to show; only a FileError replaces them afterwards.
TReason OpenFailureReason(const std::exception& e) {
  TReason out;
  out.Detail = WithoutStop(e.what());
  if (dynamic_cast<const RangeError*>(&e) != nullptr) {
    out.Kind = TReasonKind::DamagedOrCutShort;
  } else if (dynamic_cast<const OverflowError*>(&e) != nullptr) {
    out.Kind = TReasonKind::Damaged;
  } else if (const auto* file = dynamic_cast<const FileError*>(&e)) {
    out.Kind = TReasonKind::Unreadable;
    // Detail takes the words without the path, for texts that name the file themselves, while Told
    // keeps the whole message unshortened, final stop included.
    out.Detail = WhyOf(*file);
    out.Told = e.what();
  } else {
    out.Kind = TReasonKind::Error;
  }
  return out;
}

// Words an open error by way of OpenFailureReason and ReasonText, except in the two cases adjusted
// here.
std::string OpenFailureText(const std::exception& e) {
  TReason why = OpenFailureReason(e);
  // The window's and batch mode's open errors keep the whole message of
  // the system's error, which names the file.
  if (why.Kind == TReasonKind::Unreadable) why.Detail = WithoutStop(e.what());
  // ReasonText gives the bare Detail for this kind, so the sentence around it is made here: "bad
  // data." becomes "it failed (bad data)".
  if (why.Kind == TReasonKind::Error) return "it failed (" + why.Detail + ")";
  return ReasonText(why);
}

TReason ReasonOfError(const std::exception& e) {
  // A TReasonError must be asked for its reason, since its what() is the same fixed text for every
  // file. The reason is passed on unchanged.
  if (const auto* own = dynamic_cast<const TReasonError*>(&e)) return own->Reason();
  TReason out;
  if (const auto* file = dynamic_cast<const FileError*>(&e)) {
    out.Kind = file->Fault() == TFileFault::InUse ? TReasonKind::FolderInUse : TReasonKind::SystemError;
    out.Detail = WhyOf(*file);
    // Other stays empty when the error keeps no separate Why: Detail then already holds the whole
    // message, and ReasonText shows it alone instead of in brackets behind the verb.
    if (!file->Why().empty()) out.Other = file->Verb();
    out.Told = e.what();
    return out;
  }
  out.Kind = TReasonKind::Error;
  // The final stop is kept here, unlike in OpenFailureReason, because both ReasonText and
  // FailureMessage return the Detail of this kind as it is and add none.
  out.Detail = e.what();
  return out;
}

std::string ReasonText(const TReason& r) {
  const std::string backups(kBackupFolderName);
  switch (r.Kind) {
    case TReasonKind::None:
      return {};
    case TReasonKind::NotKnown:
      return std::string(kUnrecognizedText);
    case TReasonKind::DamagedOrCutShort:
      return "the file is damaged or cut short (" + r.Detail + ")";
    case TReasonKind::Damaged:
      return "the file is damaged (" + r.Detail + ")";
    case TReasonKind::Unreadable:
      return "the file cannot be read (" + r.Detail + ")";
    case TReasonKind::LinkToNothing:
      return "a link to no file";
    case TReasonKind::NotAFile:
      return NotAFileText(r.Node);
    case TReasonKind::LinkIntoBackups:
      return "a link into a backup folder, which is never a game file";
    case TReasonKind::FolderUnreadable:
      return "the folder cannot be read (" + r.Detail + ")";
    case TReasonKind::OnlyBackupLeft:
      return "no file has this name; only its backup is left";
    case TReasonKind::BackupLink:
      return r.Other + " is a link, which is not followed";
    case TReasonKind::BackupWrongType:
      return r.Other + (r.Node == TNodeType::Folder ? " is no folder" : " is no regular file");
    case TReasonKind::BackupForeign:
      return r.Other + " belongs to another user, in a folder that others may write";
    case TReasonKind::BackupUnreadable:
      return "the backup cannot be read (" + r.Detail + ")";
    case TReasonKind::BackupEmpty:
      return "the backup is empty";
    case TReasonKind::BackupDamaged:
      return "the backup is damaged (" + r.Detail + ")";
    case TReasonKind::BackupNotKnown:
      return "the backup is no known game file";
    case TReasonKind::BackupOfOther:
      return "the backup is " + r.Game + ", not " + r.Other;
    case TReasonKind::BackupBlocksPatch:
    case TReasonKind::BackupBlocksRestore: {
      TReason sub = r;
      sub.Kind = r.Sub;
      sub.Sub = TReasonKind::None;
      const std::string why = ReasonText(sub);
      return r.Kind == TReasonKind::BackupBlocksPatch ? why + " (its original could not be restored)" : why;
    }
    case TReasonKind::FolderChanged:
      return "its folder is no longer the one that was searched; search the folder again";
    case TReasonKind::FolderInUse:
      return "its folder is in use by another dozor; try again when that one is done";
    case TReasonKind::GoneSinceListed:
      return "it is gone";
    case TReasonKind::GoneOriginalKept:
      return "it is gone; its original is left in " + backups;
    case TReasonKind::NoRegularFile:
      return "it is no regular file; its original (" + r.Game + ") stays in " + backups;
    case TReasonKind::ReplacedByUnknown:
    case TReasonKind::ReplacedByOther:
    case TReasonKind::ReplacedByDamaged:
      return ReplacedText(r, backups);
    case TReasonKind::SettingsRefused:
      // A refused value in the words batch mode prints for it.
      return "the settings are refused (" + (r.Refused ? RefusedValueMessage(*r.Refused, r.Settings) : r.Detail) +
             ")";
    case TReasonKind::SystemError:
      // What could not be done, with the system's words: "Cannot replace
      // file (Operation not permitted)".
      return r.Other.empty() ? r.Detail : r.Other + " (" + r.Detail + ")";
    case TReasonKind::Error:
      return r.Detail;
  }
  return r.Detail;
}

std::string FailureMessage(const std::filesystem::path& file, const TReason& r) {
  // Only the last part of the path is used, so the place is told relative to the file's own
  // folder: "game/a.obj" gives "dozor-backup/a.obj".
  const std::string kept = PathText(BackupFolderName() / file.filename());
  const std::string leftAsItIs = "The file " + Quoted(file) + " is left as it is: ";
  switch (r.Kind) {
    case TReasonKind::DamagedOrCutShort:
    case TReasonKind::Damaged:
    case TReasonKind::Unreadable:
      // The stop added here is not doubled, because OpenFailureReason has taken the one off
      // Detail.
      return "Cannot open " + Quoted(file) + ": " + ReasonText(r) + ".";
    case TReasonKind::FolderChanged:
    case TReasonKind::GoneSinceListed:
      return "Cannot open file " + Quoted(file) + ": " + ReasonText(r) + ".";
    case TReasonKind::FolderInUse:
    case TReasonKind::SystemError:
    case TReasonKind::FolderUnreadable:
      // Told is a finished message that names its path, so it is printed verbatim; adding the file
      // would name a path twice. A reason without it gets the path and a stop here.
      return r.Told.empty() ? PathText(file) + ": " + ReasonText(r) + "." : r.Told;
    case TReasonKind::GoneOriginalKept:
      return "The file " + Quoted(file) + " is gone; its original is left in " + kept + ".";
    case TReasonKind::NoRegularFile:
      return leftAsItIs + "it is no regular file; its original (" + r.Game + ") stays in " + kept + ".";
    case TReasonKind::ReplacedByUnknown:
    case TReasonKind::ReplacedByOther:
    case TReasonKind::ReplacedByDamaged:
      return leftAsItIs + ReplacedText(r, kept) + ".";
    case TReasonKind::BackupBlocksPatch:
    case TReasonKind::BackupBlocksRestore:
      return leftAsItIs + ReasonText(r) + ".";
    case TReasonKind::Error:
      // Neither the path nor a stop is added: the error's own words are the whole message.
      return r.Detail;
    default:
      // Kinds without a sentence of their own come out as path, colon and reason, such as "a.obj:
      // the backup is empty."
      return PathText(file) + ": " + ReasonText(r) + ".";
  }
}

}  // namespace dozor
