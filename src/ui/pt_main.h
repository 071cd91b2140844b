#pragma once
// The main window: it opens one object file, shows every setting of it on
// three pages, writes each change into the file image at once, saves the
// patched file and writes the settings file.

#include <QMainWindow>
#include <filesystem>
#include <memory>

#include "container/state.h"
#include "ui/grid_view.h"
#include "ui/spin_edit.h"
#include "ui/user_dialogs.h"

class QAction;
class QCheckBox;
class QLabel;
class QStatusBar;
class QTabWidget;
class QToolBar;

namespace dozor {

class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  // `iniPath` is the settings file that "Generate ini-file" writes. Without
  // `dialogs` the window shows real dialogs and message boxes.
  TForm1(TState& st, std::filesystem::path iniPath, std::unique_ptr<TUserDialogs> dialogs = nullptr,
         QWidget* parent = nullptr);
  ~TForm1() override;

  // Toolbar.
  QAction* btnOpen = nullptr;
  QAction* btnSave = nullptr;
  QAction* btnClear = nullptr;
  QAction* btnGen = nullptr;
  QAction* btnAbout = nullptr;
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
  QLabel* lbTShStt = nullptr;
  QCheckBox* cbxAllowM6 = nullptr;
  QCheckBox* cbxAllowM2 = nullptr;

  // Opens a file as if it had been chosen in the open dialog (a dropped
  // file takes this way).
  void OpenFile(const QString& path);

  // Toolbar handlers.
  void btnOpenClick();
  void btnSaveClick();
  void btnDefaultClick();
  void btnGenClick();
  void btnAboutClick();

  // Option handlers; each gets the control's new value.
  void cbxAllowM2Click(bool checked);
  void cbxAllowM6Click(bool checked);
  void cbAsterClick(bool checked);
  void edTShOrbChange(int value);
  void edNShOrbChange(int value);
  void edTShSatChange(int value);
  void edNShSatChange(int value);
  void edTShSttChange(int value);
  void edNShSttChange(int value);
  void edNMissileChange(int value);
  void edNLaserChange(int value);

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

  // The light red that marks a changed ship line.
  static QColor ChangedLineColor();

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void FormCreate();
  void BuildToolBar();
  void BuildShipsPage();
  void BuildWeaponPage();
  void BuildMiscPage();
  void FormClose();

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
  void SetOptionControlsEnabled(bool on);
  void OpenChosenFile(const QString& path);
  void DropLoadedState();
  QString StartFolder() const;

  TState& st_;
  std::filesystem::path iniPath_;
  std::unique_ptr<TUserDialogs> dialogs_;
  QString lastFile_;
  int handlerDepth_ = 0;
};

}  // namespace dozor
