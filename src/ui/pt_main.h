// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: it opens one object file, shows every setting of it on
// three pages, writes each change into the file image at once, saves the
// patched file and writes the settings file.

#include <QMainWindow>
#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/game_folder.h"
#include "patches/options.h"
#include "container/state.h"
#include "ui/edit_history.h"
#include "ui/grid_view.h"
#include "ui/ships_model.h"
#include "ui/spin_edit.h"
#include "ui/user_dialogs.h"
#include "ui/written_message.h"

class QAction;
class QCheckBox;
class QGridLayout;
class QLabel;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QUndoStack;

namespace dozor {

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

  // The mark of a changed ship line or value, in the application's palette.
  static QColor ChangedLineColor();

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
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
  QWidget* tbWapon = nullptr;
  QWidget* tbMisc = nullptr;

  // Ships.
  TSpinEdit* edLines = nullptr;
  TGridView* gvShips = nullptr;
  TShipsModel* shipsModel_ = nullptr;  // the ship lines the grid shows

  // The controls of the option table's rows, by row: a box for a number
  // rule (nullptr for an on/off rule), a check box for an on/off rule.
  std::array<TSpinEdit*, kOptionCount> optionBoxes_{};
  std::array<QCheckBox*, kOptionCount> optionChecks_{};
  // The label beside each box, disabled and hidden with it.
  std::array<QLabel*, kOptionCount> optionLabels_{};
  // "Restore game value" of each option, in the context menu of its control.
  std::array<QAction*, kOptionCount> restoreActions_{};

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
  void BuildShipsPage();
  void BuildOptionPages();
  // The control of one option on its page (with its label for a box);
  // `shown` is the caption with its mnemonic.
  QWidget* AddOptionControl(std::size_t option, QWidget* page, QGridLayout* grid, const QString& shown);
  void FormClose();

  // The one handler of every number box and every check box: the option
  // table's row and the control's new value.
  void NumberChange(std::size_t option, int value);
  void OnOffChange(std::size_t option, bool checked);

  // Runs a handler; an error is shown in a message box, unless the handler
  // was called by another one, which then gets the error.
  template <typename F>
  void Guard(F&& body);
  // Brings a value into lo ... hi; a corrected value is written back into
  // the control. Returns the value that the operation takes.
  int Bounded(TSpinEdit* edit, int value, int lo, int hi);
  // Ends every edit in progress as if the user had confirmed it: a number
  // being typed, a class being typed in the grid. The toolbar buttons never
  // take the focus, so they end the edits themselves before they act.
  void EndEdits();
  void SetOptionControlsEnabled(bool on);
  void OpenChosenFile(const QString& path);
  // A file read and loaded for an open, away from the window's own work: the
  // document, whether it is a known file, or what the read or the load
  // raised.
  struct TOpenedFile {
    TDocument Doc;
    bool Known = false;
    std::exception_ptr Error;
  };
  // Reads and loads the file on a thread of its own while the window goes on
  // drawing itself (ui/aside_work.h); nothing when the person cancelled.
  std::optional<TOpenedFile> ReadToOpen(const QString& path);
  // Why a file read for an open cannot be opened, naming it; empty when it
  // can.
  static QString OpenRefusal(const QString& path, const TOpenedFile& opened);
  // Takes a file read for an open as the loaded file, or unloads the window
  // and tells why not.
  void TakeOpenedFile(const QString& path, TOpenedFile opened);
  // Opens a file of the game-folder dialog, after the unsaved-changes
  // prompt; false when the person cancelled it.
  bool OpenFromFolder(const QString& path);
  void DropLoadedState();
  // After the game folder wrote files: when the loaded file is among them,
  // the window takes the file as it is on the disk now, as a step named
  // `what` that is the saved state (an undo then marks the window unsaved).
  void TakeWrittenFile(const std::vector<TFileResult>& results, const QString& what);
  // The name of the loaded game file in the status bar, with " (mod)" or
  // " (original)".
  void ShowFileName();
  // Shows the loaded file after an open: its name, the enabled controls.
  void ShowLoadedFile();
  // A value that a box cannot show (outside its range) is written as the
  // bound the box shows, as part of the file as opened: no undo step leads
  // back to it, and the window is unsaved (the file holds another value).
  void BringIntoRange();
  // Every option takes the value its control shows (the bound of a value
  // outside the control's range).
  void TakeShownValues();
  QString StartFolder() const;
  // Where the settings-file dialogs start: the folder of the settings file
  // loaded or saved last, else that of the settings file beside dozor.
  QString SettingsStartFolder() const;

  // The option's control (its box or its check box).
  QWidget* OptionControl(std::size_t option) const;
  // Marks every option whose value differs from the game's, as the grid
  // marks a changed ship line; its tooltip gives the game's value.
  void ShowChangedOptions();
  // A new application palette (the system's dark or light): the marks again
  // in its colours.
  void ShowNewPalette();
  // "Restore game value": the one option back to the game's value.
  void RestoreGameValue(std::size_t option);
  // The context menu of an option's control, at a place on the screen;
  // opened by a key, its item is under the keyboard's cursor.
  void ShowOptionMenu(std::size_t option, const QPoint& globalPos, bool byKey);
  // The menu of a ship line: "Restore game value", enabled when its class
  // differs from the game's.
  void ShowLineMenu(int row, const QPoint& globalPos, bool byKey);

  // Records what changed since the last step as one undo step.
  void Commit(const QString& what);
  // Every control shows the loaded file, without running a handler (an
  // open, an undo, "Restore default").
  void ShowDocument();
  // The caption's unsaved marker and the undo button follow the loaded
  // file, also while a value is typed.
  void ShowUnsaved();
  // Asks whether to save unsaved changes; false when the user cancels or
  // the save does not happen.
  bool MaybeSave();
  // The save with its dialog; true when the file was written.
  bool SaveWithDialog();
  void RememberFolder(const QString& path);

  TState& st_;
  std::filesystem::path iniPath_;
  std::unique_ptr<TUserDialogs> dialogs_;
  QString lastFile_;
  int handlerDepth_ = 0;
  QUndoStack* history_ = nullptr;
  std::unique_ptr<TEditRecorder> recorder_;
  TWrittenMessage* written_ = nullptr;
};

}  // namespace dozor
