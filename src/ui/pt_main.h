// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: it opens one object file, shows every setting of it on
// three pages, writes each change into the file image at once, saves the
// patched file and writes the settings file.

#include <QMainWindow>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "catalogue/rule_values.h"
#include "container/state.h"
#include "ui/edit_history.h"
#include "ui/grid_view.h"
#include "ui/spin_edit.h"
#include "ui/user_dialogs.h"

class QAction;
class QCheckBox;
class QGridLayout;
class QLabel;
class QStatusBar;
class QTabWidget;
class QTimer;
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

  // The light red that marks a changed ship line.
  static QColor ChangedLineColor();

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // The eleven option controls of the weapon and miscellaneous pages, in the
  // order in which an open sets them from the image.
  enum TOptionIndex : std::size_t {
    kOptM2,
    kOptM6,
    kOptTShOrb,
    kOptNShOrb,
    kOptTShSat,
    kOptNShSat,
    kOptTShStt,
    kOptNShStt,
    kOptNMissile,
    kOptAster,
    kOptNLaser,
    kOptionCount
  };
  // One row per option control: where it stands, its rule and handler, and
  // how the image is read and written for it. Every box takes its value,
  // its range and its commit rule from here.
  struct TOption {
    const char* Name;
    const char* Caption;
    int Page;                   // 1 Weapon, 2 Misc
    int GridRow;                // row on that page
    const TNumberRule* Rule;    // a number rule; nullptr for an on/off rule
    bool GameOn;                // an on/off rule's unpatched state
    TSpinEdit* TForm1::*Spin;   // the box of a number rule
    QCheckBox* TForm1::*Check;  // the check box of an on/off rule
    void (TForm1::*OnNumber)(int);
    void (TForm1::*OnCheck)(bool);
    std::int32_t (*Get)(const TState&);
    void (*Set)(TState&, std::int32_t);
  };
  static const std::array<TOption, kOptionCount>& Options();

  // Toolbar.
  QAction* btnOpen = nullptr;
  QAction* btnSave = nullptr;
  QAction* btnClear = nullptr;
  QAction* btnGen = nullptr;
  QAction* btnAbout = nullptr;
  QAction* btnUndo = nullptr;
  QAction* btnRedo = nullptr;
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

  // Weapon.
  TSpinEdit* edNMissile = nullptr;
  QCheckBox* cbAster = nullptr;
  TSpinEdit* edNLaser = nullptr;

  // Misc.
  TSpinEdit* edNShOrb = nullptr;
  TSpinEdit* edTShOrb = nullptr;
  TSpinEdit* edNShSat = nullptr;
  TSpinEdit* edTShSat = nullptr;
  TSpinEdit* edNShStt = nullptr;
  TSpinEdit* edTShStt = nullptr;
  QCheckBox* cbxAllowM6 = nullptr;
  QCheckBox* cbxAllowM2 = nullptr;
  // The label beside each box, disabled and hidden with it.
  std::array<QLabel*, kOptionCount> optionLabels_{};

  // Toolbar handlers.
  void btnOpenClick();
  void btnSaveClick();
  void btnDefaultClick();
  void btnGenClick();
  void btnAboutClick();
  void btnUndoClick();
  void btnRedoClick();

  // Option handlers; each gets the control's new value.
  void cbxAllowM2Click(bool checked) { OnOffChange(kOptM2, checked); }
  void cbxAllowM6Click(bool checked) { OnOffChange(kOptM6, checked); }
  void cbAsterClick(bool checked) { OnOffChange(kOptAster, checked); }
  void edTShOrbChange(int value) { NumberChange(kOptTShOrb, value); }
  void edNShOrbChange(int value) { NumberChange(kOptNShOrb, value); }
  void edTShSatChange(int value) { NumberChange(kOptTShSat, value); }
  void edNShSatChange(int value) { NumberChange(kOptNShSat, value); }
  void edTShSttChange(int value) { NumberChange(kOptTShStt, value); }
  void edNShSttChange(int value) { NumberChange(kOptNShStt, value); }
  void edNMissileChange(int value) { NumberChange(kOptNMissile, value); }
  void edNLaserChange(int value) { NumberChange(kOptNLaser, value); }

  // Ships page handlers.
  void edLinesChange(int value);
  QString gvShipsGetCellText(int col, int row) const;
  bool gvShipsGetCellReadOnly(int col, int row) const;
  TEditStyle gvShipsGetEditStyle(int col, int row) const;
  bool gvShipsEditCanModify(int col, int row) const;
  bool gvShipsCellAcceptCursor(int col, int row) const;
  void gvShipsSetEditText(int col, int row, QString& text);
  void gvShipsGetCellColors(int col, int row, QColor& brush) const;
  void gvShipsChange();

  void FormCreate();
  void BuildToolBar();
  void BuildShipsPage();
  void BuildOptionPages();
  void FormClose();

  // The one handler of every number box and every check box.
  void NumberChange(std::size_t option, int value);
  void OnOffChange(std::size_t option, bool checked);
  // Sets an option control to a value and runs its handler as needed.
  void SetOption(std::size_t option, std::int32_t value);

  // Runs a handler; an error is shown in a message box, unless the handler
  // was called by another one, which then gets the error.
  template <typename F>
  void Guard(F&& body);
  // Brings a value into lo ... hi; a corrected value is written back into
  // the control. Returns the value that the operation takes.
  int Bounded(TSpinEdit* edit, int value, int lo, int hi);
  // Sets a control and runs its handler when the value shown changed, or
  // when the control had to bring the value into its range (the image then
  // takes the value shown, so window and image stay in step).
  void SetControl(TSpinEdit* edit, int value, void (TForm1::*handler)(int));
  void SetControl(QCheckBox* box, bool value, void (TForm1::*handler)(bool));
  // Ends every edit in progress as if the user had confirmed it: a number
  // being typed, a class being typed in the grid. The toolbar buttons never
  // take the focus, so they end the edits themselves before they act.
  void EndEdits();
  void SetOptionControlsEnabled(bool on);
  void OpenChosenFile(const QString& path);
  void DropLoadedState();
  QString StartFolder() const;
  // Shows for a few seconds what was written and where.
  void ShowWritten(const QString& what, const QString& path);
  // Shows that message shortened in the middle to the width of the bar.
  void ShowWrittenFitted();

  // Unsaved changes and the undo history. A change is recorded as one step
  // when it is committed: a box's edit ends, a check box or a class is
  // set, "Restore default" is done. Nothing is recorded while the window
  // sets its controls itself (an open, an undo).
  void Commit(const QString& what);
  // After an undo or redo: every control shows the state again.
  void ShowState();
  // A new file (or none): no history, nothing unsaved.
  void ResetHistory();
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
  TEditState committed_;  // the state the last recorded step ended in
  int quiet_ = 0;         // > 0 while the window sets its controls itself
  QString written_;       // the whole of the message after a save or Generate
  QTimer* writtenTimer_ = nullptr;
};

}  // namespace dozor
