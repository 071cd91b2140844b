// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: it shows one session (app/session.h) on three pages,
// the ship lines and the Weapon and Misc options, and maps each control to
// it: a change reaches the session's document at once, an edit that ends is
// a step of its history. The toolbar opens and saves the object file, writes
// and loads the settings file and shows the game folder.

#include <QMainWindow>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/session.h"
#include "container/state.h"

class QAction;
class QLabel;
class QStatusBar;
class QTabWidget;
class QToolBar;

namespace dozor {

struct TFileResult;
class TGridView;
class TOptionPages;
class TShipsModel;
class TSpinEdit;
class TUserDialogs;
class TWrittenMessage;

class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  // `iniPath` is the settings file that "Generate ini-file" writes. Without
  // `dialogs` the window shows real dialogs and message boxes.
  TForm1(TState& st, std::filesystem::path iniPath, std::unique_ptr<TUserDialogs> dialogs = nullptr,
         QWidget* parent = nullptr);
  ~TForm1() override;

  // Opens a file as if it had been chosen in the open dialog (a dropped
  // file takes this way).
  void OpenFile(const QString& path);
  // Loads a settings file as if it had been chosen in the "Load settings"
  // dialog (a dropped ".ini" file takes this way).
  void LoadSettings(const QString& path);

  // The session the window shows.
  const TSession& Session() const { return session_; }

  // The mark of a changed ship line or value, in the application's palette.
  static QColor ChangedLineColor();

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // Toolbar.
  QAction* btnOpen = nullptr;
  QAction* btnSave = nullptr;
  QAction* btnClear = nullptr;
  QAction* btnGen = nullptr;
  QAction* btnLoadIni = nullptr;
  QAction* btnSaveIniAs = nullptr;
  QAction* btnAbout = nullptr;
  QAction* btnUndo = nullptr;
  QAction* btnRedo = nullptr;
  QAction* btnFolder = nullptr;
  QToolBar* ToolBar = nullptr;

  // Status bar: panel 0 the long hint, panel 1 the loaded file.
  QStatusBar* stBar = nullptr;
  QLabel* stPanel0 = nullptr;
  QLabel* stPanel1 = nullptr;

  // Pages.
  QTabWidget* PgCtrl = nullptr;
  QWidget* tbShips = nullptr;
  TOptionPages* options_ = nullptr;  // the Weapon and Misc pages

  // Ships.
  TSpinEdit* edLines = nullptr;
  TGridView* gvShips = nullptr;
  TShipsModel* shipsModel_ = nullptr;  // the ship lines the grid shows

  // Toolbar handlers.
  void btnOpenClick();
  void btnSaveClick();
  void btnDefaultClick();
  void btnGenClick();
  void btnLoadIniClick();
  void btnSaveIniAsClick();
  void btnAboutClick();
  void btnUndoClick();
  void btnRedoClick();
  // An undo or redo key that reached a box or a class cell.
  void UndoRedoKey(bool redo);
  void btnFolderClick();
  // The game-folder dialog on a folder (chosen, or dropped on the window).
  void ShowGameFolder(const QString& folder);

  // Ships page handlers.
  void edLinesChange(int value);

  void FormCreate();
  void BuildToolBar();
  void BuildStatusBar();
  void BuildShipsPage();
  void BuildOptionPages();
  void FormClose();

  // The one handler of every option's control: the option table's row and
  // the control's new value.
  void OptionChange(std::size_t option, std::int32_t value);

  // Runs a handler; an error is shown in a message box, unless the handler
  // was called by another one, which then gets the error.
  void Guard(const std::function<void()>& body);
  // Ends every edit in progress as if the user had confirmed it: a number
  // being typed, a class being typed in the grid. The toolbar buttons never
  // take the focus, so they end the edits themselves before they act.
  void EndEdits();
  void OpenChosenFile(const QString& path);
  // Reads and loads the file on a thread of its own while the window goes on
  // drawing itself (ui/aside_work.h); nothing when the person cancelled.
  std::optional<TReadFile> ReadToOpen(const QString& path);
  // Why a file read for an open cannot be opened, naming it; empty when it
  // can.
  static QString OpenRefusal(const QString& path, const TReadFile& opened);
  // Takes a file read for an open as the loaded file, or unloads the window
  // and tells why not.
  void TakeOpenedFile(const QString& path, TReadFile opened);
  // Opens a file of the game-folder dialog, after the unsaved-changes
  // prompt; false when the person cancelled it.
  bool OpenFromFolder(const QString& path);
  // After the game folder wrote files: when the loaded file is among them,
  // the window takes the file as it is on the disk now, as a step named
  // `what` that is the saved state (an undo then marks the window unsaved).
  void TakeWrittenFile(const std::vector<TFileResult>& results, const QString& what);
  // Shows the settings file's changes and loads it when the person agrees.
  void LoadSettingsBytes(const QString& path, const std::string& bytes);
  // The name of the loaded game file in the status bar, with " (mod)" or
  // " (original)".
  void ShowFileName();
  // Every control shows the session's document, without running a handler
  // (an open, an undo, "Restore default"), enabled when a file is loaded.
  void ShowDocument();
  // The caption's unsaved marker and the undo and redo buttons follow the
  // session, also while a value is typed.
  void ShowUnsaved();
  // The grid's own colours, made from the application's palette (again
  // when the system switches between light and dark).
  void ShowGridColours();
  // Marks what differs from the game's: the options and the ship lines.
  void ShowMarks();
  // The Ships page enabled or not, and the toolbar buttons that need a file.
  void EnableForFile(bool loaded);
  QString StartFolder() const;
  // Where the settings-file dialogs start: the folder of the settings file
  // loaded or saved last, else that of the settings file beside dozor.
  QString SettingsStartFolder() const;

  // "Restore game value" of one option, and the menu of a ship line:
  // "Restore game value", enabled when its class differs from the game's.
  void RestoreGameValue(std::size_t option);
  void ShowLineMenu(int row, const QPoint& globalPos, bool byKey);

  // Records what changed since the last step as one undo step.
  void Commit(const QString& what);
  // Asks whether to save unsaved changes; false when the user cancels or
  // the save does not happen.
  bool MaybeSave();
  // The save with its dialog; true when the file was written.
  bool SaveWithDialog();

  TSession session_;
  std::filesystem::path iniPath_;
  std::unique_ptr<TUserDialogs> dialogs_;
  int handlerDepth_ = 0;
  TWrittenMessage* written_ = nullptr;
};

}  // namespace dozor
