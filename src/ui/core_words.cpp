// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/core_words.h"

#include <QCoreApplication>
#include <string>

#include "app/game_backups.h"
#include "app/user_texts.h"
#include "base/errors.h"
#include "ui/languages.h"

namespace dozor {
namespace {

// The words of this file, for the translations.
class TWords {
  Q_DECLARE_TR_FUNCTIONS(Reasons)
};

QString Utf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QString WithoutStop(QString text) {
  if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  return text;
}

// The words about a file that cannot be read or written, under the context
// of the disk's own words (base/file_verbs.h).
class TFileWords {
  Q_DECLARE_TR_FUNCTIONS(FileErrors)
};

// A word of the disk's in the window's language; any other text, the
// system's own, as it is.
QString DiskWords(const std::string& text) { return QCoreApplication::translate("FileErrors", text.c_str()); }

QString LargerThanWords(std::size_t limit) {
  //: %1 is the largest size the file may have, as 1,048,576
  return TFileWords::tr("it is larger than %1 bytes").arg(WindowLocale().toString(static_cast<qulonglong>(limit)));
}

QString BackupFolderWords() { return QString::fromUtf8(kBackupFolderName.data(), kBackupFolderName.size()); }

// A file that the game replaced since its original was kept, with where
// that original stays.
QString ReplacedWords(const TReason& r) {
  QString what;
  switch (r.Kind) {
    case TReasonKind::ReplacedByUnknown:
      what = TWords::tr("it is no known game file");
      break;
    case TReasonKind::ReplacedByOther:
      //: %1 is the name of another game file
      what = TWords::tr("it is %1").arg(Utf8(r.Other));
      break;
    default:
      //: %1 is the load's error
      what = TWords::tr("it is damaged: %1").arg(Utf8(r.Detail));
      break;
  }
  //: %1 is a game file's name, %2 what the file is now, %3 the backup folder
  return TWords::tr("it is not %1 any more (%2), as after an update of the game; its original stays in %3")
      .arg(Utf8(r.Game), what, BackupFolderWords());
}

}  // namespace

QString OptionCaption(const TOption& option) { return QCoreApplication::translate("Options", option.Caption); }

// The disk's own words for it, in the window's language.
QString NodeWords(TNodeType type) { return DiskWords(NotAFileText(type)); }

QString RefusedValueWords(const TRefusedValue& r) {
  //: a settings file's key and value, then the lowest and the highest value the game takes
  return TWords::tr("%1 = %2, but the game takes %3 to %4")
      .arg(Utf8(r.Key))
      .arg(r.Value)
      .arg(r.AcceptedMin)
      .arg(r.AcceptedMax);
}

QString UnrecognizedWords() { return TWords::tr("Unrecognized input file."); }

namespace {

// Why a backup does not count, in words.
QString BackupReasonWords(const TReason& r) {
  const QString detail = Utf8(r.Detail);
  const QString other = Utf8(r.Other);
  switch (r.Kind) {
    case TReasonKind::BackupLink:
      //: %1 is the backup or its folder, as "dozor-backup/tarvstory.obj"
      return TWords::tr("%1 is a link, which is not followed").arg(other);
    case TReasonKind::BackupWrongType:
      return r.Node == TNodeType::Folder ? TWords::tr("%1 is no folder").arg(other)
                                         : TWords::tr("%1 is no regular file").arg(other);
    case TReasonKind::BackupForeign:
      return TWords::tr("%1 belongs to another user, in a folder that others may write").arg(other);
    case TReasonKind::BackupUnreadable:
      return TWords::tr("the backup cannot be read (%1)").arg(detail);
    case TReasonKind::BackupEmpty:
      return TWords::tr("the backup is empty");
    case TReasonKind::BackupDamaged:
      return TWords::tr("the backup is damaged (%1)").arg(detail);
    case TReasonKind::BackupNotKnown:
      return TWords::tr("the backup is no known game file");
    case TReasonKind::BackupOfOther:
      //: %1 is the game file the backup holds, %2 the file's own
      return TWords::tr("the backup is %1, not %2").arg(Utf8(r.Game), other);
    case TReasonKind::BackupBlocksPatch:
    case TReasonKind::BackupBlocksRestore: {
      TReason sub = r;
      sub.Kind = r.Sub;
      sub.Sub = TReasonKind::None;
      const QString why = ReasonWords(sub);
      //: %1 is why the backup does not count
      return r.Kind == TReasonKind::BackupBlocksPatch ? TWords::tr("%1 (its original could not be restored)").arg(why)
                                                      : why;
    }
    default:
      return detail;
  }
}

}  // namespace

QString ReasonWords(const TReason& r) {
  const QString detail = Utf8(r.Detail);
  const QString other = Utf8(r.Other);
  switch (r.Kind) {
    case TReasonKind::None:
      return {};
    case TReasonKind::NotKnown:
      return UnrecognizedWords();
    case TReasonKind::DamagedOrCutShort:
      //: %1 is the error's own text, "Range check error"
      return TWords::tr("the file is damaged or cut short (%1)").arg(detail);
    case TReasonKind::Damaged:
      //: %1 is the error's own text, "Integer overflow"
      return TWords::tr("the file is damaged (%1)").arg(detail);
    case TReasonKind::Unreadable:
      //: %1 is the system's reason
      return TWords::tr("the file cannot be read (%1)").arg(detail);
    case TReasonKind::LinkToNothing:
      return TWords::tr("a link to no file");
    case TReasonKind::NotAFile:
      return NodeWords(r.Node);
    case TReasonKind::LinkIntoBackups:
      return TWords::tr("a link into a backup folder, which is never a game file");
    case TReasonKind::FolderUnreadable:
      return TWords::tr("the folder cannot be read (%1)").arg(detail);
    case TReasonKind::OnlyBackupLeft:
      return TWords::tr("no file has this name; only its backup is left");
    case TReasonKind::BackupLink:
    case TReasonKind::BackupWrongType:
    case TReasonKind::BackupForeign:
    case TReasonKind::BackupUnreadable:
    case TReasonKind::BackupEmpty:
    case TReasonKind::BackupDamaged:
    case TReasonKind::BackupNotKnown:
    case TReasonKind::BackupOfOther:
    case TReasonKind::BackupBlocksPatch:
    case TReasonKind::BackupBlocksRestore:
      return BackupReasonWords(r);
    case TReasonKind::FolderChanged:
      return TWords::tr("its folder is no longer the one that was searched; search the folder again");
    case TReasonKind::FolderInUse:
      return TWords::tr("its folder is in use by another dozor; try again when that one is done");
    case TReasonKind::GoneSinceListed:
      return TWords::tr("it is gone");
    case TReasonKind::GoneOriginalKept:
      //: %1 is the backup folder
      return TWords::tr("it is gone; its original is left in %1").arg(BackupFolderWords());
    case TReasonKind::NoRegularFile:
      //: %1 is the game file of the original, %2 the backup folder
      return TWords::tr("it is no regular file; its original (%1) stays in %2").arg(Utf8(r.Game), BackupFolderWords());
    case TReasonKind::ReplacedByUnknown:
    case TReasonKind::ReplacedByOther:
    case TReasonKind::ReplacedByDamaged:
      return ReplacedWords(r);
    case TReasonKind::SettingsRefused:
      //: %1 is the value refused, or the error's own text
      return TWords::tr("the settings are refused (%1)").arg(r.Refused ? RefusedValueWords(*r.Refused) : detail);
    case TReasonKind::SystemError:
      // What could not be done, with why: "Cannot replace file (Operation
      // not permitted)". Both are the disk's words, translated, or the
      // system's own.
      return other.isEmpty() ? DiskWords(r.Detail)
                             : QStringLiteral("%1 (%2)").arg(DiskWords(r.Other), DiskWords(r.Detail));
    case TReasonKind::Error:
      return detail;
  }
  return detail;
}

QString StateWords(const TGameFile& file) {
  switch (file.Kind) {
    case TFileKind::Known:
      //: the state of a game file: it carries changes
      return file.Changed ? TWords::tr("changed") : TWords::tr("original");
    case TFileKind::Unknown:
      break;
    case TFileKind::Damaged:
      return TWords::tr("damaged");
    case TFileKind::Unreadable:
      return TWords::tr("unreadable");
    case TFileKind::Gone:
      return TWords::tr("gone");
  }
  return TWords::tr("unknown");
}

QString BackupWords(const TGameFile& file) {
  switch (file.Backup) {
    case TBackupState::None:
      break;
    case TBackupState::Kept:
      //: the file's backup is kept; "(mod)": it already carried changes when it was kept
      return file.BackupChanged ? TWords::tr("yes (mod)") : TWords::tr("yes");
    case TBackupState::Other:
      //: what lies where the backup would be is another file
      return TWords::tr("other file");
    case TBackupState::Refused:
      //: the backup may not be trusted or read
      return TWords::tr("refused");
  }
  return TWords::tr("no");
}

QString ChangesWords(const TRuleChanges& changes) {
  QStringList parts;
  for (const TChange& change : changes.Changes) {
    parts << QStringLiteral("%1 %2>%3").arg(Utf8(change.Key)).arg(change.From).arg(change.To);
  }
  if (changes.LinesChanged > 0) {
    parts << (changes.LinesEmptied > 0
                  //: the ship lines whose class changes, and of those the lines that lose their class
                  ? TWords::tr("ship lines %1 (%2 emptied)").arg(changes.LinesChanged).arg(changes.LinesEmptied)
                  : TWords::tr("ship lines %1").arg(changes.LinesChanged));
  }
  return parts.join(QStringLiteral("; "));
}

QString FileWhyWords(const FileError& error) {
  if (error.Limit()) return LargerThanWords(*error.Limit());
  return DiskWords(error.Why());
}

QString FileErrorWords(const FileError& error) {
  // The path as the core's message names it.
  const QString path = Utf8(PathText(error.Named()));
  if (!error.Verb().empty()) {
    //: %1 is what could not be done ("Cannot replace file"), %2 the file, %3 why
    return TFileWords::tr("%1 \"%2\": %3.").arg(DiskWords(error.Verb()), path, FileWhyWords(error));
  }
  if (error.Limit()) {
    //: %1 is the file, %2 the largest size it may have, as 1,048,576
    return TFileWords::tr("File \"%1\" is larger than %2 bytes.")
        .arg(path, WindowLocale().toString(static_cast<qulonglong>(*error.Limit())));
  }
  return Utf8(error.what());
}

QString OpenFailureWords(const std::exception& error) {
  TReason why = OpenFailureReason(error);
  // The window's and batch mode's open errors keep the whole message of
  // the system's error, which names the file.
  if (why.Kind == TReasonKind::Unreadable) {
    const auto* file = dynamic_cast<const FileError*>(&error);
    why.Detail = WithoutStop(file != nullptr ? FileErrorWords(*file) : QString::fromUtf8(error.what())).toStdString();
  }
  //: %1 is the error's own text
  if (why.Kind == TReasonKind::Error) return TWords::tr("it failed (%1)").arg(Utf8(why.Detail));
  return ReasonWords(why);
}

}  // namespace dozor
