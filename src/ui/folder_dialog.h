// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game folder in the window: a table of the object files of a folder
// (ui/folder_model.h, shown by ui/folder_view.h), with the loaded file's
// present settings applied to every known file in one step and the
// originals put back in another.

#include <QDialog>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "app/game_folder.h"
#include "ui/folder_model.h"
#include "ui/folder_view.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace dozor {

struct TDocument;
class TUserDialogs;
enum class TRunKind;  // ui/run_report.h

class TGameFolderDialog : public QDialog {
  Q_OBJECT

 public:
  // `loaded` is the loaded file (nullptr when none): its present settings
  // are what "Apply to all" writes and what the marks compare with.
  // `settingsSource` names those settings in error messages.
  TGameFolderDialog(TUserDialogs& dialogs, const TDocument* loaded, std::filesystem::path settingsSource,
                    QWidget* parent = nullptr);

  // Lists the files of the folder; false when the folder cannot be read
  // (the error has been shown).
  bool ShowFolder(const QString& folder);

  // Opens a file in the window, with its unsaved-changes prompt; false
  // when nothing was opened and the dialog stays.
  std::function<bool(const QString& path)> OnOpenFile;
  // Runs after "Apply to all" or "Restore originals" with the result of
  // every file and the name of what was done, before the table shows the
  // files again: the loaded file may be among those written.
  std::function<void(const std::vector<TFileResult>& results, const QString& what)> OnFilesWritten;

  void ApplyToAll();
  void RestoreOriginals();
  void OpenRow(int row);

  const TGameFolderModel& Model() const { return *model_; }
  // How long a run goes before its progress (and its Cancel button) shows;
  // Qt's usual 4 s unless set.
  void SetProgressDelay(int milliseconds) { progressDelay_ = milliseconds; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Runs over the files with a progress dialog, lists the folder again and
  // shows the results; failures are shown together, each with its file.
  void Run(TRunKind kind, const QString& label, const std::vector<TFilePlan>& plans,
           const std::function<std::vector<TFileResult>(const TFolderProgress&)>& run);
  // Makes a plan, shows it in the table; false (with the error shown) when
  // it cannot be made.
  bool ShowPlan(const std::function<std::vector<TFilePlan>()>& plan, std::vector<TFilePlan>& plans);
  void Relist();
  // The parts of the dialog, top to bottom, as the constructor builds them.
  void AddTable(QVBoxLayout* layout);
  void AddLines(QVBoxLayout* layout);
  void AddButtons(QVBoxLayout* layout);
  // The folder's files found and described on a thread of their own while
  // the window goes on (ui/aside_work.h); nothing when cancelled.
  std::optional<std::vector<TGameFile>> FindAside();
  // Puts the table's cursor on the first file that a cancelled run left.
  void ShowFirstNotDone(const std::vector<TFileResult>& results);
  // The window's own order of the columns: the file, its state and the
  // reason or result first, read without scrolling; the game file, the
  // backup and the values after them.
  void ArrangeColumns();
  // Every column as wide as its contents; then the width of the view
  // shared (`ShareWidth`).
  void FitColumns();
  // The file and the reason or result within the view: a long file name
  // gives way (cut in its middle) to a reason as wide as a typical one; the
  // reason takes the room the values leave, or else what it needs up to
  // the view's edge. The values follow and scroll.
  void ShareWidth();
  // As large as the table needs for every row and column, within the
  // screen's free area with room for the window's frame.
  void FitToScreen();
  // The folder's name in the line above the table, cut in its middle when
  // it is wider than the dialog (the whole name is its tooltip).
  void ShowFolderName();
  void UpdateButtons();
  // The line below the table: the row that has the table's cursor.
  void ShowRowDetails();

  TUserDialogs& dialogs_;
  const TDocument* loaded_;
  std::filesystem::path settingsSource_;
  std::filesystem::path folder_;
  TGameFolderModel* model_ = nullptr;
  TGameFolderView* table_ = nullptr;
  QLabel* folderLabel_ = nullptr;
  QString folderText_;
  // The widths of the file and the result columns as their contents need
  // them, before the view's width is shared.
  int fileNeeds_ = 0;
  int resultNeeds_ = 0;
  QLabel* hint_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* details_ = nullptr;
  int progressDelay_ = 4000;
  QPushButton* btnApply_ = nullptr;
  QPushButton* btnRestore_ = nullptr;
  QPushButton* btnClose_ = nullptr;
};

}  // namespace dozor
