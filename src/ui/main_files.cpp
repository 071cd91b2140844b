// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's work with files: the open (chosen, dropped or from the
// game folder), the save, the settings file written and loaded, the game
// folder, and the question before unsaved changes are lost.
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <exception>

#include "app/game_folder.h"
#include "app/user_texts.h"
#include "base/errors.h"
#include "ui/aside_work.h"
#include "ui/core_words.h"
#include "ui/error_texts.h"
#include "ui/file_paths.h"
#include "ui/folder_dialog.h"
#include "ui/grid_view.h"
#include "ui/option_pages.h"
#include "ui/pt_main.h"
#include "ui/settings_question.h"
#include "ui/user_dialogs.h"
#include "ui/user_settings.h"
#include "ui/written_message.h"

namespace dozor {
namespace {

// The hourglass cursor for the lifetime of the object.
class TWaitCursor {
 public:
  TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// A dropped file whose name ends in ".ini" (in any letter case) is a
// settings file; any other is an object file.
bool IsSettingsFileName(const QString& path) {
  return QFileInfo(path).suffix().compare(QStringLiteral("ini"), Qt::CaseInsensitive) == 0;
}

QString Shown(const QString& path) { return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()); }

}  // namespace

QString TForm1::StartFolder() const {
  if (!session_.File().empty()) return QFileInfo(FromPath(session_.File())).absolutePath();
  return TUserSettings::LastFolder();
}

QString TForm1::SettingsStartFolder() const {
  const QString remembered = TUserSettings::LastSettingsFolder();
  if (!remembered.isEmpty()) return remembered;
  return QFileInfo(FromPath(iniPath_)).absolutePath();
}

bool TForm1::MaybeSave() {
  if (!session_.Unsaved()) return true;
  switch (dialogs_->AskSaveChanges(this, QFileInfo(FromPath(session_.File())).fileName())) {
    case TSaveAnswer::Save:
      return SaveWithDialog();
    case TSaveAnswer::Discard:
      return true;
    case TSaveAnswer::Cancel:
      break;
  }
  return false;
}

void TForm1::OpenFile(const QString& path) {
  EndEdits();
  if (!MaybeSave()) return;
  Guard([&] { OpenChosenFile(path); });
}

void TForm1::btnOpenClick() {
  EndEdits();
  if (!MaybeSave()) return;
  Guard([&] {
    const QString path = dialogs_->ChooseOpenFile(this, StartFolder());
    if (path.isEmpty()) return;
    OpenChosenFile(path);
  });
}

void TForm1::OpenChosenFile(const QString& path) {
  std::optional<TReadFile> opened = ReadToOpen(path);
  // A cancelled read changes nothing: the loaded file stays as it is.
  if (!opened) return;
  TakeOpenedFile(path, std::move(*opened));
}

std::optional<TReadFile> TForm1::ReadToOpen(const QString& path) {
  return RunAside(this, tr("Opening \"%1\"…").arg(Shown(path)),
                  [file = ToPath(path)] { return TSession::Read(file); });
}

QString TForm1::OpenRefusal(const QString& path, const TReadFile& opened) {
  if (opened.Error) {
    try {
      std::rethrow_exception(opened.Error);
    } catch (const std::exception& e) {
      return OpenErrorText(path, e);
    } catch (...) {
      return ErrorText(opened.Error);
    }
  }
  if (opened.Known) return QString();
  //: %1 is the file, %2 "Unrecognized input file."
  return tr("Cannot open \"%1\": %2").arg(Shown(path), UnrecognizedWords());
}

void TForm1::TakeOpenedFile(const QString& path, TReadFile opened) {
  TUserSettings::SetLastFolderOf(path);
  // What was written before belongs to the file before; the bar shows the
  // name of the file being opened again.
  written_->Clear();
  const std::exception_ptr error = opened.Error;
  // The cell editor still holds the class of the file before; moving the
  // cursor to the first line would apply it to this file.
  gvShips->CancelEdit();
  const TOpenOutcome outcome = session_.Take(ToPath(path), std::move(opened));
  // The controls show the file as it is: an open writes nothing. After a
  // failed open nothing is loaded any more: nothing may be saved, patched
  // or written until the next successful open, and the window shows nothing
  // of the file it held, as before the first open.
  ShowDocument();
  EnableForFile(outcome == TOpenOutcome::Loaded);
  ShowUnsaved();
  switch (outcome) {
    case TOpenOutcome::Loaded:
      // Another file starts at its first line, in view.
      gvShips->FocusCell(2, 0);
      gvShips->scrollToTop();
      gvShips->CancelEdit();
      gvShips->Repaint();
      return;
    case TOpenOutcome::Unknown:
      dialogs_->ShowMessage(this, UnrecognizedWords());
      return;
    case TOpenOutcome::Failed:
      try {
        std::rethrow_exception(error);
      } catch (const std::exception& e) {
        throw DozorError(OpenErrorText(path, e).toStdString());
      }
  }
}

bool TForm1::OpenFromFolder(const QString& path) {
  EndEdits();
  if (!MaybeSave()) return false;
  Guard([&] { OpenChosenFile(path); });
  return true;
}

void TForm1::btnSaveClick() { SaveWithDialog(); }

bool TForm1::SaveWithDialog() {
  EndEdits();
  bool saved = false;
  Guard([&] {
    gvShips->Repaint();
    const QString path =
        dialogs_->ChooseSaveFile(this, StartFolder(), QFileInfo(FromPath(session_.File())).fileName());
    if (path.isEmpty()) return;
    TWaitCursor wait;
    session_.Save(ToPath(path));
    // Only a successful save takes the folder.
    TUserSettings::SetLastFolderOf(path);
    saved = true;
    //: the status bar after a save, before the file's path
    written_->Show(tr("Saved"), path);
  });
  return saved;
}

void TForm1::btnGenClick() {
  // Like a save, the settings file takes the class being typed in the grid.
  EndEdits();
  Guard([&] {
    session_.WriteSettings(iniPath_);
    //: the status bar after the settings file was written, before its path
    written_->Show(tr("Settings written to"), FromPath(iniPath_));
  });
}

void TForm1::btnSaveIniAsClick() {
  // Like Generate ini-file, the settings take what is being typed.
  EndEdits();
  Guard([&] {
    const QString path = dialogs_->ChooseSettingsSaveFile(this, SettingsStartFolder());
    if (path.isEmpty()) return;
    TWaitCursor wait;
    session_.WriteSettings(ToPath(path));
    TUserSettings::SetLastSettingsFolderOf(path);
    written_->Show(tr("Settings written to"), path);
  });
}

void TForm1::btnLoadIniClick() {
  EndEdits();
  Guard([&] {
    const QString path = dialogs_->ChooseSettingsFile(this, SettingsStartFolder());
    if (path.isEmpty()) return;
    LoadSettings(path);
  });
}

void TForm1::LoadSettings(const QString& path) {
  EndEdits();
  Guard([&] {
    if (!session_.Loaded()) return;  // there is nothing to apply it to
    TUserSettings::SetLastSettingsFolderOf(path);
    // The file is read once; what it would change is shown before it is
    // taken. Read aside: a slow disk leaves the window drawn, and Cancel
    // there changes nothing.
    std::optional<std::string> read;
    try {
      read = RunAside(this, tr("Reading the settings file \"%1\"…").arg(Shown(path)),
                      [file = ToPath(path)] { return TSession::ReadSettings(file); });
    } catch (const std::exception& e) {
      throw DozorError(SettingsErrorText(path, e).toStdString());
    }
    if (read) LoadSettingsBytes(path, *read);
  });
}

void TForm1::LoadSettingsBytes(const QString& path, const std::string& bytes) {
  try {
    TRuleChanges changes;
    {
      TWaitCursor wait;
      changes = session_.PreviewSettings(bytes, ToPath(path));
    }
    // Settings that take ship lines' classes or lines away say so first,
    // and Enter keeps the loaded file as it is.
    if (changes.Any() && !dialogs_->Confirm(this, LoadSettingsQuestion(path, changes),
                                            tr("&Load settings"), LosesLines(changes))) {
      return;
    }
    TWaitCursor wait;
    session_.TakeSettings(bytes, ToPath(path), tr("Load settings").toStdString());
  } catch (const std::exception& e) {
    throw DozorError(SettingsErrorText(path, e).toStdString());
  }
  //: the status bar after a settings file was loaded, before its path
  written_->Show(tr("Settings loaded from"), path);
}

void TForm1::btnFolderClick() {
  // What is being typed belongs to the settings that may be applied.
  EndEdits();
  const QString folder = dialogs_->ChooseFolder(this, StartFolder());
  if (folder.isEmpty()) return;
  ShowGameFolder(folder);
}

void TForm1::ShowGameFolder(const QString& folder) {
  EndEdits();
  TGameFolderDialog dialog(*dialogs_, session_.Loaded() ? &session_.Doc() : nullptr, iniPath_, this);
  dialog.OnOpenFile = [this](const QString& path) { return OpenFromFolder(path); };
  dialog.OnFilesWritten = [this](const std::vector<TFileResult>& results, const QString& what) {
    TakeWrittenFile(results, what);
  };
  if (!dialog.ShowFolder(folder)) return;
  dialog.exec();
}

void TForm1::TakeWrittenFile(const std::vector<TFileResult>& results, const QString& what) {
  if (!session_.WrittenBy(results)) return;
  const QString file = FromPath(session_.File());
  Guard([&] {
    std::optional<TReadFile> disk = ReadToOpen(file);
    // Cancelled: the window keeps what it holds, as if the file had not
    // been among those written.
    if (!disk) return;
    if (disk->Error) std::rethrow_exception(disk->Error);
    if (!disk->Known) {
      //: %1 is the loaded file, %2 "Unrecognized input file."
      throw DozorError(tr("%1: %2").arg(QDir::toNativeSeparators(file), UnrecognizedWords()).toStdString());
    }
    session_.TakeFromDisk(std::move(disk->Doc), what.toStdString());
  });
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.size() != 1 || !urls.first().isLocalFile()) return;
  // A settings file needs a loaded file to go into.
  if (IsSettingsFileName(urls.first().toLocalFile()) && !session_.Loaded()) return;
  event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.size() != 1 || !urls.first().isLocalFile()) return;
  const QString path = urls.first().toLocalFile();
  if (IsSettingsFileName(path)) {
    if (!session_.Loaded()) return;
    event->acceptProposedAction();
    LoadSettings(path);
    return;
  }
  event->acceptProposedAction();
  // A folder is a game folder.
  if (QFileInfo(path).isDir()) {
    ShowGameFolder(path);
    return;
  }
  // The file is read once; one that cannot be opened leaves the loaded file
  // as it is.
  EndEdits();
  std::optional<TReadFile> opened = ReadToOpen(path);
  if (!opened) return;
  const QString why = OpenRefusal(path, *opened);
  if (!why.isEmpty()) {
    dialogs_->ShowError(this, why);
    return;
  }
  if (!MaybeSave()) return;
  Guard([&] { TakeOpenedFile(path, std::move(*opened)); });
}

}  // namespace dozor
