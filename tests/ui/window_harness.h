// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Drives the real main window without any dialog: the answers a person would
// give in the file dialogs are queued beforehand, and every message the
// window shows is recorded.

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QCheckBox>
#include <QLabel>
#include <QSettings>
#include <QWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "container/state.h"
#include "patches/options.h"
#include "support/synth_obj.h"
#include "ui/grid_view.h"
#include "ui/pt_main.h"
#include "ui/ships_model.h"
#include "ui/spin_edit.h"
#include "ui/user_dialogs.h"

namespace dozor::test {

// The window's history of steps: how many there are, and how many of them
// are done.
inline int StepCount(const TForm1& form) { return static_cast<int>(form.Session().History().Count()); }
inline int StepIndex(const TForm1& form) { return static_cast<int>(form.Session().History().Index()); }

struct DialogScript {
  QStringList openAnswers;  // taken one per open dialog; empty text = cancel
  QStringList saveAnswers;
  QStringList startFolders;  // the folder each file dialog started in
  QStringList proposedNames;  // the name each save dialog proposed
  QStringList messages;
  QStringList errors;
  QStringList errorDetails;  // the details of each list of failures, in the order of errors
  QList<TSaveAnswer> saveAnswersToAsk;  // taken one per question; none = Cancel
  QStringList questions;                // every "Save changes to ...?" asked
  int openDialogs = 0;
  int saveDialogs = 0;
  QStringList folderAnswers;   // taken one per folder dialog; empty text = cancel
  QStringList folderStarts;    // the folder each folder dialog started in
  QList<bool> confirmAnswers;  // taken one per confirmation; none = Cancel
  QStringList confirmations;   // the text of every confirmation asked
  QStringList confirmButtons;  // the caption of each confirmation's button that writes
  QList<bool> confirmCancelByDefault;  // whether Enter took Cancel in each
  QStringList settingsOpenAnswers;   // taken one per settings-file dialog; empty text = cancel
  QStringList settingsSaveAnswers;
  QStringList settingsStartFolders;  // the folder each settings-file dialog started in
};

class TScriptedDialogs : public TUserDialogs {
 public:
  explicit TScriptedDialogs(std::shared_ptr<DialogScript> script) : script_(std::move(script)) {}

  QString ChooseOpenFile(QWidget*, const QString& startFolder) override {
    ++script_->openDialogs;
    script_->startFolders << startFolder;
    return script_->openAnswers.isEmpty() ? QString() : script_->openAnswers.takeFirst();
  }
  QString ChooseSaveFile(QWidget*, const QString& startFolder, const QString& proposedName) override {
    ++script_->saveDialogs;
    script_->startFolders << startFolder;
    script_->proposedNames << proposedName;
    return script_->saveAnswers.isEmpty() ? QString() : script_->saveAnswers.takeFirst();
  }
  void ShowMessage(QWidget*, const QString& text) override { script_->messages << text; }
  void ShowError(QWidget*, const QString& text) override { script_->errors << text; }
  void ShowFailures(QWidget*, const QString& text, const QString& details) override {
    script_->errors << text;
    script_->errorDetails << details;
  }
  TSaveAnswer AskSaveChanges(QWidget*, const QString& fileName) override {
    script_->questions << SaveChangesQuestion(fileName);
    return script_->saveAnswersToAsk.isEmpty() ? TSaveAnswer::Cancel : script_->saveAnswersToAsk.takeFirst();
  }
  QString ChooseFolder(QWidget*, const QString& startFolder) override {
    script_->folderStarts << startFolder;
    return script_->folderAnswers.isEmpty() ? QString() : script_->folderAnswers.takeFirst();
  }
  bool Confirm(QWidget*, const QString& text, const QString& accept, bool cancelByDefault) override {
    script_->confirmations << text;
    script_->confirmButtons << accept;
    script_->confirmCancelByDefault << cancelByDefault;
    return !script_->confirmAnswers.isEmpty() && script_->confirmAnswers.takeFirst();
  }
  QString ChooseSettingsFile(QWidget*, const QString& startFolder) override {
    script_->settingsStartFolders << startFolder;
    return script_->settingsOpenAnswers.isEmpty() ? QString() : script_->settingsOpenAnswers.takeFirst();
  }
  QString ChooseSettingsSaveFile(QWidget*, const QString& startFolder) override {
    script_->settingsStartFolders << startFolder;
    return script_->settingsSaveAnswers.isEmpty() ? QString() : script_->settingsSaveAnswers.takeFirst();
  }

 private:
  std::shared_ptr<DialogScript> script_;
};

inline QString ToQString(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// The caption the platform shows: the unsaved-changes marker "[*]" becomes
// "*" or nothing.
inline QString ShownCaption(QWidget& form) {
  form.winId();  // the platform window, which carries the caption
  return form.windowHandle()->title();
}

// A caption as it reads, without the "&" that marks its mnemonic.
inline QString WithoutMnemonic(QString text) { return text.remove(QLatin1Char('&')); }

// The tooltip of a toolbar button: its name and its key.
inline QString ToolTipWithKey(const QString& name, const QAction* action) {
  return QStringLiteral("%1 (%2)").arg(name, action->shortcut().toString(QKeySequence::NativeText));
}

// Shows the window and makes it the active one, so that the focus and the
// keyboard work as for a person.
[[nodiscard]] inline bool ShowActive(QWidget& form) {
  form.show();
  QApplication::setActiveWindow(&form);
  return QTest::qWaitForWindowActive(&form);
}

// The window keeps its place and last folder in the user's settings: tests
// keep theirs apart from the real user's, and start each run with none.
// The window's settings then are files in a folder of this test program's
// own (on Windows too, where they would be in the registry), so that test
// programs running side by side never see each other's.
inline QString TestSettingsFolder() {
  static const QTemporaryDir folder;  // removed when the program ends
  return folder.path();
}
inline void UseTestSettings() {
  QStandardPaths::setTestModeEnabled(true);
  QSettings::setDefaultFormat(QSettings::IniFormat);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, TestSettingsFolder());
  QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("dozor"), QStringLiteral("dozor")).clear();
}

// A control of the window, found by its object name as a person finds it by
// its place; a missing control ends the test run at once.
template <typename T>
T* Find(const QObject& form, const char* name) {
  T* found = form.findChild<T*>(QLatin1String(name));
  if (found == nullptr) {
    std::fprintf(stderr, "no control named %s\n", name);
    std::abort();
  }
  return found;
}

// Every control of the window by its name.
struct FormControls {
  explicit FormControls(const TForm1& f)
      : btnOpen(Find<QAction>(f, "btnOpen")),
        btnSave(Find<QAction>(f, "btnSave")),
        btnClear(Find<QAction>(f, "btnClear")),
        btnGen(Find<QAction>(f, "btnGen")),
        btnAbout(Find<QAction>(f, "btnAbout")),
        stPanel0(Find<QLabel>(f, "stBarPanel0")),
        stPanel1(Find<QLabel>(f, "stBarPanel1")),
        PgCtrl(Find<QTabWidget>(f, "PgCtrl")),
        tbShips(Find<QWidget>(f, "tbShips")),
        tbWapon(Find<QWidget>(f, "tbWapon")),
        tbMisc(Find<QWidget>(f, "tbMisc")),
        edLines(Find<TSpinEdit>(f, "edLines")),
        gvShips(Find<TGridView>(f, "gvShips")),
        edNMissile(Find<TSpinEdit>(f, "edNMissile")),
        cbAster(Find<QCheckBox>(f, "cbAster")),
        edNLaser(Find<TSpinEdit>(f, "edNLaser")),
        edNShOrb(Find<TSpinEdit>(f, "edNShOrb")),
        edTShOrb(Find<TSpinEdit>(f, "edTShOrb")),
        edNShSat(Find<TSpinEdit>(f, "edNShSat")),
        edTShSat(Find<TSpinEdit>(f, "edTShSat")),
        edNShStt(Find<TSpinEdit>(f, "edNShStt")),
        edTShStt(Find<TSpinEdit>(f, "edTShStt")),
        lbTShStt(Find<QLabel>(f, "lbTShStt")),
        cbxAllowM6(Find<QCheckBox>(f, "cbxAllowM6")),
        cbxAllowM2(Find<QCheckBox>(f, "cbxAllowM2")) {
    for (const TOption& o : kOptions) options.push_back(Find<QWidget>(f, o.Control));
  }

  QAction* btnOpen;
  QAction* btnSave;
  QAction* btnClear;
  QAction* btnGen;
  QAction* btnAbout;
  QLabel* stPanel0;
  QLabel* stPanel1;
  QTabWidget* PgCtrl;
  QWidget* tbShips;
  QWidget* tbWapon;
  QWidget* tbMisc;
  TSpinEdit* edLines;
  TGridView* gvShips;
  TSpinEdit* edNMissile;
  QCheckBox* cbAster;
  TSpinEdit* edNLaser;
  TSpinEdit* edNShOrb;
  TSpinEdit* edTShOrb;
  TSpinEdit* edNShSat;
  TSpinEdit* edTShSat;
  TSpinEdit* edNShStt;
  TSpinEdit* edTShStt;
  QLabel* lbTShStt;
  QCheckBox* cbxAllowM6;
  QCheckBox* cbxAllowM2;
  // The control of every option, in the option table's order.
  std::vector<QWidget*> options;
};

// The control of an option of the table.
inline QWidget* ControlOf(const FormControls& f, const TOption& o) {
  return f.options.at(static_cast<std::size_t>(&o - kOptions.data()));
}

// The options as the pages show them: the Weapon page's from the top, then
// the Misc page's.
inline std::vector<const TOption*> OptionsByPlace() {
  std::vector<const TOption*> out;
  for (const TOption& o : kOptions) out.push_back(&o);
  std::stable_sort(out.begin(), out.end(), [](const TOption* a, const TOption* b) {
    return std::pair(static_cast<int>(a->Page), a->Row) < std::pair(static_cast<int>(b->Page), b->Row);
  });
  return out;
}

// The number of ship lines' box, then every option's number box, as the pages
// show them.
inline std::vector<TSpinEdit*> NumberBoxes(const FormControls& f) {
  std::vector<TSpinEdit*> out{f.edLines};
  for (const TOption* o : OptionsByPlace()) {
    if (o->IsNumber()) out.push_back(qobject_cast<TSpinEdit*>(ControlOf(f, *o)));
  }
  return out;
}

// Every option's check box, as the pages show them.
inline std::vector<QCheckBox*> CheckBoxes(const FormControls& f) {
  std::vector<QCheckBox*> out;
  for (const TOption* o : OptionsByPlace()) {
    if (!o->IsNumber()) out.push_back(qobject_cast<QCheckBox*>(ControlOf(f, *o)));
  }
  return out;
}

// A window over its own state, with a temporary folder for its files.
struct WindowHarness {
  TempDir dir;
  TState st;
  std::shared_ptr<DialogScript> script = std::make_shared<DialogScript>();
  std::unique_ptr<TForm1> form;
  std::unique_ptr<FormControls> ui;

  WindowHarness() : WindowHarness("dozor.ini") {}
  explicit WindowHarness(const std::filesystem::path& iniName) {
    form = std::make_unique<TForm1>(st, dir / iniName.string(), std::make_unique<TScriptedDialogs>(script));
    ui = std::make_unique<FormControls>(*form);
  }

  QString Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const auto path = dir / name;
    WriteBytes(path, bytes);
    return ToQString(path);
  }

  // Clicks "Open file" and answers the dialog with `path`.
  void Open(const QString& path) {
    script->openAnswers << path;
    ui->btnOpen->trigger();
  }

  // Clicks "Save file" and answers the dialog with `path`.
  void Save(const QString& path) {
    script->saveAnswers << path;
    ui->btnSave->trigger();
  }
};

}  // namespace dozor::test
