// SPDX-License-Identifier: GPL-3.0-or-later
// Settings files in the window: "Load settings" (by its dialog and by a
// dropped ".ini" file) gives the loaded file what batch mode gives it, a file
// that batch mode refuses changes nothing, "Save settings as" writes the text
// of "Generate ini-file" where the person chooses, and the Weapon and Misc
// pages mark each value that differs from the game's, with "Restore game
// value" in the context menu of its control.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPalette>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "app/program_entry.h"
#include "catalogue/ships.h"
#include "container/object_file.h"
#include "patches/rules.h"
#include "settings/settings_file.h"
#include "support/refused_targets.h"
#include "support/settings_cases.h"
#include "ui/pt_main.h"
#include "window_harness.h"

using namespace dozor;
using namespace dozor::test;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string ReadText(const fs::path& path) {
  const Bytes bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// A path as a command-line argument: UTF-8, as the program entry takes it.
std::string Argument(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// What "dozor --settings INI IN OUT" writes, by the program entry itself in
// this process; its exit code in `code`.
Bytes BatchOutput(const fs::path& ini, const fs::path& in, const fs::path& out, int& code) {
  fs::remove(out);
  TState st;
  ::fflush(stderr);
  code = RunProgram(st, out.parent_path() / "dozor-without-settings",
                    {"--settings", Argument(ini), Argument(in), Argument(out)}, TEntryHooks{});
  return fs::exists(out) ? ReadBytes(out) : Bytes{};
}

// Text in UTF-16 code units with the byte-order mark first. The text is
// ASCII.
std::string Utf16(const std::string& text, bool bigEndian) {
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char c : text) out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
  return out;
}

std::string WithLineEnds(std::string text, const std::string& end) {
  std::string out;
  for (std::size_t at = 0; (at = text.find("\r\n")) != std::string::npos;) {
    out += text.substr(0, at) + end;
    text.erase(0, at + 2);
  }
  return out + text;
}

// Every key of the settings file changed, each to a value the window's
// controls can show.
const std::string kEveryKey =
    "[PATCH]\r\nCount = 200\r\n$0000 = M0 ; a comment\r\n$0001 = \"m3\"\r\n$0005 = M 4\r\n$0071 = TS\r\n"
    "$0072 = M3\r\n$0073 = ORBITALLASER\r\n$00C7 = UFO\r\nOL_S_T = 3\r\nOL_S_N = 10\r\nSAT_S_T = 1\r\n"
    "SAT_S_N = 4\r\nST_S_T = 0\r\nST_S_N = 30\r\nM2 = 1\r\nM6 = 1\r\nMissiles = 20\r\nAstDestroy = 1\r\n"
    "Lasers = 28\r\n";

// The settings of the loaded file, its line count and every class: what a
// step of the history holds besides the image.
QString Settings(const TState& st) {
  QStringList parts{QStringLiteral("Count=%1").arg(st.Cur.Lines)};
  for (const TOption& o : kOptions) parts << QStringLiteral("%1=%2").arg(QLatin1String(o.Key)).arg(o.Get(st));
  for (int i = 0; i < kShipLineCount; ++i) parts << QString::number(st.Ships.Line(i).CurClass);
  return parts.join(' ');
}

// Every control as it shows, with its mark.
bool Marked(QWidget* control) {
  if (auto* check = qobject_cast<QCheckBox*>(control)) {
    return check->autoFillBackground() &&
           check->palette().color(check->backgroundRole()) == TForm1::ChangedLineColor();
  }
  return control->palette().color(QPalette::Base) == TForm1::ChangedLineColor();
}

QString Shown(const FormControls& f) {
  QStringList parts;
  for (TSpinEdit* box : NumberBoxes(f)) {
    parts << box->objectName() + "=" + box->text() + (Marked(box) ? "*" : "");
  }
  for (QCheckBox* box : CheckBoxes(f)) {
    parts << box->objectName() + "=" + (box->isChecked() ? "on" : "off") + (Marked(box) ? "*" : "");
  }
  return parts.join(' ');
}

QAction* Action(const TForm1& form, const char* name) { return Find<QAction>(form, name); }

// Chooses `path` in the "Load settings" dialog, and takes the file when
// the window asks first (what it would change).
void LoadThroughDialog(WindowHarness& h, const fs::path& path) {
  h.script->settingsOpenAnswers << ToQString(path);
  const qsizetype asked = h.script->confirmations.size();
  h.script->confirmAnswers << true;
  Action(*h.form, "btnLoadIni")->trigger();
  if (h.script->confirmations.size() == asked) h.script->confirmAnswers.removeLast();
}

#ifndef _WIN32
// While it lives, and when `when` is true, this process reads and writes as
// uid 65534 if it runs as root (whom a file's mode does not stop), so that a
// file of mode 000 cannot be read; then as root again. Applies to every
// thread of the process.
class AsAnotherUser {
 public:
  explicit AsAnotherUser(bool when) : dropped_(when && ::geteuid() == 0 && ::seteuid(65534) == 0) {}
  ~AsAnotherUser() {
    if (dropped_ && ::seteuid(0) != 0) std::abort();
  }
  AsAnotherUser(const AsAnotherUser&) = delete;
  AsAnotherUser& operator=(const AsAnotherUser&) = delete;

 private:
  bool dropped_;
};
#endif

// Sends a drag of one local file and its drop; true when the window took
// the drag.
bool Drop(TForm1& form, const QString& path) {
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(path)});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  enter.setAccepted(false);
  QApplication::sendEvent(&form, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&form, &drop);
  return true;
}

// The files of a folder and their bytes.
std::map<fs::path, std::string> Folder(const fs::path& dir) {
  std::map<fs::path, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    files[entry.path()] = entry.is_regular_file() ? ReadText(entry.path()) : std::string("(not a file)");
  }
  return files;
}

// Answers the context menu that the next step opens: it must hold "Restore
// game value" alone, enabled as `enabled` says, with the keyboard's cursor on
// it when it was opened by a key; Enter picks it, Escape closes the menu.
struct MenuAnswer {
  bool shown = false;
  bool itemEnabled = false;
  bool itemActive = false;
  QStringList items;
};
void AnswerMenuSoon(MenuAnswer& answer, bool pick) {
  QTimer::singleShot(0, [&answer, pick] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    answer.shown = true;
    for (QAction* a : menu->actions()) answer.items << a->text();
    if (!menu->actions().isEmpty()) answer.itemEnabled = menu->actions().first()->isEnabled();
    answer.itemActive = menu->activeAction() != nullptr;
    if (pick && menu->activeAction() == nullptr) QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, pick ? Qt::Key_Return : Qt::Key_Escape);
  });
}

// Asks for the context menu as a person does: `how` is "Shift+F10" or
// "Menu" (keys to the widget that has the focus), else a right click on
// `clicked` at `at`.
void AskForMenu(const QString& how, QWidget* focused, QWidget* clicked, const QPoint& at) {
  if (how == "Shift+F10") {
    QTest::keyClick(focused, Qt::Key_F10, Qt::ShiftModifier);
  } else if (how == "Menu") {
    QTest::keyClick(focused, Qt::Key_Menu);
  } else {
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, clicked->mapToGlobal(at));
    QApplication::sendEvent(clicked, &event);
  }
}

}  // namespace

class SettingsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { UseTestSettings(); }
  void toolbarHasLoadAndSaveSettingsAfterGenerate();
  void loadedSettingsSaveAsBatchModeWrites_data();
  void loadedSettingsSaveAsBatchModeWrites();
  void everySharedSettingsCase();
  void refusedSettingsFileChangesNothing_data();
  void refusedSettingsFileChangesNothing();
  void loadingIsOneStepAndTheMarksFollow();
  void settingsDialogsStartInTheLastSettingsFolder();
  void droppedSettingsFileIsLoaded();
  void loadSettingsAsksWithWhatTheyChange();
  void saveSettingsAsWritesTheGeneratedText();
  void saveSettingsAsRefusesWhatTheWriterRefuses();
  void changedValuesAreMarkedWithTheGameValue();
  void restoreGameValueFromTheContextMenu_data();
  void restoreGameValueFromTheContextMenu();
  void restoreGameClassFromTheContextMenu_data();
  void restoreGameClassFromTheContextMenu();
};

void SettingsTest::toolbarHasLoadAndSaveSettingsAfterGenerate() {
  WindowHarness h;
  QStringList names;
  for (QAction* a : Find<QToolBar>(*h.form, "ToolBar")->actions()) {
    if (!a->isSeparator()) names << a->objectName();
  }
  QCOMPARE(names.mid(0, 6), (QStringList{"btnOpen", "btnSave", "btnClear", "btnGen", "btnLoadIni", "btnSaveIniAs"}));
  QAction* load = Action(*h.form, "btnLoadIni");
  QAction* saveAs = Action(*h.form, "btnSaveIniAs");
  QCOMPARE(load->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
  QCOMPARE(saveAs->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G));
  QCOMPARE(load->toolTip(), ToolTipWithKey(QStringLiteral("Load settings"), load));
  QCOMPARE(saveAs->toolTip(), ToolTipWithKey(QStringLiteral("Save settings as…"), saveAs));
  QVERIFY(!load->icon().isNull() && !saveAs->icon().isNull());
  // With nothing loaded there is nothing to load settings into or to save.
  QVERIFY(!load->isEnabled());
  QVERIFY(!saveAs->isEnabled());
  h.Open(h.Write("f.obj", MakeKnownFile(0)));
  QVERIFY(load->isEnabled());
  QVERIFY(saveAs->isEnabled());
  // A failed open leaves nothing loaded.
  h.Open(h.Write("broken.obj", {'S', 'T', 'O', '3'}));
  QVERIFY(!load->isEnabled());
  QVERIFY(!saveAs->isEnabled());
}

void SettingsTest::loadedSettingsSaveAsBatchModeWrites_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<bool>("changedFirst");  // the window changed the file before
  const auto row = [](const char* name, const std::string& text, bool changedFirst = false) {
    QTest::newRow(name) << QByteArray(text.data(), static_cast<qsizetype>(text.size())) << changedFirst;
  };
  row("every key changed", kEveryKey);
  row("every key changed, over changes made in the window", kEveryKey, true);
  row("empty file", "");
  row("empty file, over changes made in the window", "", true);
  row("missing keys", "[PATCH]\r\nMissiles = 12\r\n$0003 = M5\r\n", true);
  row("UTF-16 LE", Utf16(kEveryKey, false));
  row("UTF-16 BE", Utf16(kEveryKey, true));
  row("UTF-8 with byte-order mark", "\xEF\xBB\xBF" + kEveryKey);
  row("quotes", "[PATCH]\r\nCount = '130'\r\n$0000 = \"M3\"\r\n$0002 = 'M 6'\r\nMissiles = \"20\"\r\nLasers = '27'\r\n"
                "M6 = \"1\"\r\nOL_S_N = \"4\r\nSAT_S_N = 3'\r\n");
  row("CR-only line ends", WithLineEnds(kEveryKey, "\r"));
  row("LF-only line ends", WithLineEnds(kEveryKey, "\n"));
}

// For each of the twelve known files: opened, the settings file loaded, then
// saved, gives byte for byte what batch mode gives that file with that
// settings file.
void SettingsTest::loadedSettingsSaveAsBatchModeWrites() {
  QFETCH(QByteArray, text);
  QFETCH(bool, changedFirst);
  WindowHarness h;
  FormControls& f = *h.ui;
  const fs::path ini = h.dir / "friend.ini";
  WriteText(ini, text.toStdString());
  for (int row = 0; row < kKnownFileCount; ++row) {
    const fs::path in = h.dir / ("in" + std::to_string(row) + ".obj");
    WriteBytes(in, MakeKnownFile(row));
    int code = -1;
    const Bytes expected = BatchOutput(ini, in, h.dir / "batch.obj", code);
    QCOMPARE(code, 0);
    h.Open(ToQString(in));
    if (changedFirst) {
      f.edLines->setValue(250);
      f.edNMissile->setValue(25);
      f.edNLaser->setValue(30);
      f.cbxAllowM2->click();
      f.edTShOrb->setValue(0);
      h.st.Ships.Line(3).CurClass = 2025;
      h.st.Ships.Line(240).CurClass = 2020;
    }
    LoadThroughDialog(h, ini);
    QVERIFY2(h.script->errors.isEmpty(), qPrintable(h.script->errors.join('\n')));
    h.Save(ToQString(h.dir / "window.obj"));
    QVERIFY2(ReadBytes(h.dir / "window.obj") == expected, qPrintable(QStringLiteral("known file %1").arg(row)));
  }
}

// Every settings-file case that all readers share. One that batch mode
// refuses changes nothing; one that it applies gives what batch mode
// writes, unless a value lies beyond what its box can show: that box then
// shows its bound and the loaded file takes the bound, as when a file with
// such a value is opened, within the same step.
void SettingsTest::everySharedSettingsCase() {
  WindowHarness h;
  FormControls& f = *h.ui;
  const fs::path in = h.dir / "in.obj";
  WriteBytes(in, MakeKnownFile(4));
  const fs::path ini = h.dir / "case.ini";
  for (const SettingsCase& c : SettingsCases()) {
    const QByteArray what = QByteArray::fromStdString(c.what);
    WriteText(ini, c.text);
    int code = -1;
    const Bytes expected = BatchOutput(ini, in, h.dir / "batch.obj", code);
    QCOMPARE(code, c.refused || c.saveRefused ? 5 : 0);
    h.Open(ToQString(in));
    const Bytes opened = h.st.Image;
    h.script->errors.clear();
    LoadThroughDialog(h, ini);
    if (code != 0) {
      QVERIFY2(h.script->errors.size() == 1, what.constData());
      QVERIFY2(h.st.Image == opened, what.constData());
      QVERIFY2(StepCount(*h.form) == 0, what.constData());
      continue;
    }
    QVERIFY2(h.script->errors.isEmpty(), (what + ": " + h.script->errors.join('\n').toUtf8()).constData());
    QVERIFY2(StepCount(*h.form) == 1, what.constData());
    TState batch;
    QVERIFY(LoadObjectFile(batch, h.dir / "batch.obj"));
    bool showable = true;
    for (const TOption& o : kOptions) {
      const std::int32_t v = o.Get(batch);
      if (o.IsNumber() && (v < o.Rule->AcceptedMin || v > o.Rule->AcceptedMax)) showable = false;
    }
    h.Save(ToQString(h.dir / "window.obj"));
    if (showable) {
      QVERIFY2(ReadBytes(h.dir / "window.obj") == expected, what.constData());
      continue;
    }
    // The boxes show the bounds, and the file holds what they show.
    for (std::size_t i = 0; i < kOptionCount; ++i) {
      const TOption& o = kOptions[i];
      if (!o.IsNumber()) continue;
      const std::int32_t bound = std::clamp(o.Get(batch), o.Rule->AcceptedMin, o.Rule->AcceptedMax);
      QVERIFY2(qobject_cast<QSpinBox*>(f.options[i])->value() == bound, (what + " " + o.Key).constData());
      QVERIFY2(o.Get(h.st) == bound, (what + " " + o.Key).constData());
    }
  }
}

void SettingsTest::refusedSettingsFileChangesNothing_data() {
  using namespace std::string_literals;
  QTest::addColumn<QByteArray>("text");  // empty: no file is made
  // "file", "missing", "folder", "pipe", "device" (a link to /dev/zero),
  // "huge" (over the size limit), "unreadable" (mode 000)
  QTest::addColumn<QString>("kind");
  QTest::addColumn<int>("batchCode");  // what batch mode ends with for it
  QTest::addColumn<QString>("why");    // what the message says after the file
  const auto row = [](const char* name, const std::string& text, const char* kind, int code, const char* why) {
    QTest::newRow(name) << QByteArray(text.data(), static_cast<qsizetype>(text.size())) << QString::fromLatin1(kind)
                        << code << QString::fromUtf8(why);
  };
  row("a NUL byte", "[PATCH]\r\nMissiles = 20\r\n\0Lasers = 30\r\n"s, "file", 5,
      "the file cannot be read (it holds a NUL byte, which is no INI text)");
  row("UTF-16 without byte-order mark", Utf16(kEveryKey, false).substr(2), "file", 5,
      "the file cannot be read (it holds a NUL byte, which is no INI text)");
  row("UTF-16 cut in a code unit", Utf16(kEveryKey, false) + "A", "file", 5,
      "the file cannot be read (it is not whole UTF-16 text)");
  row("a value the file cannot hold", "[PATCH]\r\nCount = 200\r\n$0002 = M6\r\nMissiles = 20\r\nLasers = 30\r\n"
                                      "ST_S_N = 300\r\n", "file", 5, "ST_S_N = 300, but the game takes 1 to 30");
  row("a negative value in hexadecimal", "[PATCH]\r\nMissiles = -$14\r\n", "file", 5,
      "Missiles = -20, but the game takes 1 to 31");
  row("a laser count that cannot be saved", "[PATCH]\r\nCount = 200\r\nMissiles = 20\r\nLasers = 45\r\n", "file", 5,
      "Lasers = 45, but the game takes 1 to 31");
  row("no such file", "", "missing", 1, "the file cannot be read (it does not exist)");
  row("a folder", "", "folder", 1, "the file cannot be read (it is a folder)");
  row("over the size limit", "", "huge", 5, "the file cannot be read (it is larger than 1,048,576 bytes)");
#ifndef _WIN32
  row("a named pipe", "", "pipe", 5, "the file cannot be read (it is a named pipe, not a regular file)");
  row("a link to /dev/zero", "", "device", 5, "the file cannot be read (it is a device, not a regular file)");
  row("a file the user may not read", "[PATCH]\r\nMissiles = 20\r\n", "unreadable", 5,
      "the file cannot be read (Permission denied)");
#endif
}

// A settings file that batch mode refuses changes nothing: not the loaded
// file, not the controls, not the history, not the unsaved marker, and
// nothing on disk. The message names the file once and says why.
void SettingsTest::refusedSettingsFileChangesNothing() {
  QFETCH(QByteArray, text);
  QFETCH(QString, kind);
  QFETCH(int, batchCode);
  QFETCH(QString, why);
  WindowHarness h;
  FormControls& f = *h.ui;
  const fs::path ini = h.dir / "friend.ini";
  if (kind == "file" || kind == "unreadable") WriteText(ini, text.toStdString());
  if (kind == "folder") fs::create_directory(ini);
  if (kind == "huge") {
    WriteText(ini, "[PATCH]\r\nMissiles = 20\r\n");
    fs::resize_file(ini, kMaxSettingsFileSize + 1);
  }
#ifndef _WIN32
  if (kind == "pipe") QCOMPARE(::mkfifo(ini.c_str(), 0600), 0);
  if (kind == "device") fs::create_symlink("/dev/zero", ini);
  if (kind == "unreadable") {
    // uid 65534 may reach the folder and write batch mode's output in it,
    // but not read the file.
    fs::permissions(h.dir.path(), fs::perms::all);
    fs::permissions(ini, fs::perms::none);
    const AsAnotherUser other(true);
    if (::faccessat(AT_FDCWD, ini.c_str(), R_OK, AT_EACCESS) == 0) {
      QSKIP("this process cannot become a user whom mode 000 keeps out (root that cannot drop to uid 65534)");
    }
  }
#endif
  const fs::path in = h.dir / "in.obj";
  WriteBytes(in, MakeKnownFile(6));
  int code = -1;
  {
#ifndef _WIN32
    const AsAnotherUser other(kind == "unreadable");
#endif
    BatchOutput(ini, in, h.dir / "batch.obj", code);
  }
  QCOMPARE(code, batchCode);
  fs::remove(h.dir / "batch.obj");

  h.Open(ToQString(in));
  f.edNMissile->setValue(17);
  f.cbAster->click();  // unsaved changes, in the history
  const int steps = StepCount(*h.form);
  QVERIFY(steps > 0);
  const Bytes image = h.st.Image;
  const QString settings = Settings(h.st);
  const QString shown = Shown(f);
  const auto files = Folder(h.dir.path());
  {
#ifndef _WIN32
    const AsAnotherUser other(kind == "unreadable");
#endif
    LoadThroughDialog(h, ini);
  }

  QCOMPARE(h.script->errors.size(), 1);
  const QString native = QDir::toNativeSeparators(QFileInfo(ToQString(ini)).absoluteFilePath());
  QCOMPARE(h.script->errors.first(), QStringLiteral("The settings of \"%1\" were not loaded: %2.").arg(native, why));
  QVERIFY(h.st.Image == image);
  QCOMPARE(Settings(h.st), settings);
  QCOMPARE(Shown(f), shown);
  QCOMPARE(StepCount(*h.form), steps);
  QVERIFY(h.form->isWindowModified());
  QVERIFY(Folder(h.dir.path()) == files);
  // Still loaded and usable: a save writes the file as it was.
  h.Save(ToQString(h.dir / "after.obj"));
  QVERIFY(h.script->errors.size() == 1);
  QVERIFY(!h.form->isWindowModified());
}

// Loading is one step: Undo takes the whole load back, Redo brings it again,
// and the marks of changed values follow, as they follow "Restore default".
void SettingsTest::loadingIsOneStepAndTheMarksFollow() {
  WindowHarness h;
  FormControls& f = *h.ui;
  WriteText(h.dir / "friend.ini", kEveryKey);
  h.Open(h.Write("f.obj", MakeKnownFile(2)));
  f.edNMissile->setValue(17);
  f.edNMissile->EndEdit();
  const Bytes before = h.st.Image;
  const QString settingsBefore = Settings(h.st);
  const QString shownBefore = Shown(f);
  QVERIFY(shownBefore.contains("edNMissile=17*"));
  QVERIFY(!shownBefore.contains("edNLaser=24*"));

  LoadThroughDialog(h, h.dir / "friend.ini");
  QVERIFY(h.script->errors.isEmpty());
  QCOMPARE(StepCount(*h.form), 2);
  const Bytes loaded = h.st.Image;
  const QString settingsLoaded = Settings(h.st);
  const QString shownLoaded = Shown(f);
  QCOMPARE(shownLoaded,
           QStringLiteral("edLines=200 edNMissile=20* edNLaser=28* edNShOrb=10* edTShOrb=3* edNShSat=4* edTShSat=1* "
                          "edNShStt=30* edTShStt=0* cbAster=on* cbxAllowM6=on* cbxAllowM2=on*"));
  QCOMPARE(f.gvShips->RowCount(), 200);
  QVERIFY(h.form->isWindowModified());

  Action(*h.form, "btnUndo")->trigger();
  QVERIFY(h.st.Image == before);
  QCOMPARE(Settings(h.st), settingsBefore);
  QCOMPARE(Shown(f), shownBefore);
  Action(*h.form, "btnRedo")->trigger();
  QVERIFY(h.st.Image == loaded);
  QCOMPARE(Settings(h.st), settingsLoaded);
  QCOMPARE(Shown(f), shownLoaded);
  f.btnClear->trigger();
  QCOMPARE(Shown(f), QStringLiteral("edLines=200 edNMissile=8 edNLaser=24 edNShOrb=1 edTShOrb=2 edNShSat=1 "
                                    "edTShSat=0 edNShStt=5 edTShStt=3 cbAster=off cbxAllowM6=off cbxAllowM2=off"));
  Action(*h.form, "btnUndo")->trigger();
  QCOMPARE(Shown(f), shownLoaded);

  // Values beyond what a box shows: the bound is taken in the same step, so
  // an undo never leads to a value that no box can show.
  WriteText(h.dir / "beyond.ini", "[PATCH]\r\nOL_S_N = 20\r\nMissiles = 0\r\nST_S_T = 200\r\n");
  const Bytes beforeBeyond = h.st.Image;
  const int step = StepIndex(*h.form);
  LoadThroughDialog(h, h.dir / "beyond.ini");
  QVERIFY(h.script->errors.isEmpty());
  QCOMPARE(StepIndex(*h.form), step + 1);
  QCOMPARE(GetShieldNum(h.st, ShieldKind::OrbitalLaser), 10);
  QCOMPARE(GetMissileCount(h.st), 1);
  QCOMPARE(GetShieldType(h.st, ShieldKind::Station), 3);
  QCOMPARE(f.edNShOrb->value(), 10);
  QCOMPARE(f.edNMissile->value(), 1);
  Action(*h.form, "btnUndo")->trigger();
  QVERIFY(h.st.Image == beforeBeyond);
}

// The settings-file dialogs start in the folder of the settings file loaded
// or saved last (also in a later window), else beside the executable; they
// never take the object files' folder, nor give it theirs.
void SettingsTest::settingsDialogsStartInTheLastSettingsFolder() {
  UseTestSettings();
  QString besideExe;
  {
    WindowHarness h;
    besideExe = QFileInfo(ToQString(h.dir / "dozor.ini")).absolutePath();
    fs::create_directories(h.dir / "games");
    fs::create_directories(h.dir / "shared");
    fs::create_directories(h.dir / "mine");
    WriteBytes(h.dir / "games" / "f.obj", MakeKnownFile(0));
    WriteText(h.dir / "shared" / "friend.ini", "[PATCH]\r\nMissiles = 12\r\n");
    h.Open(ToQString(h.dir / "games" / "f.obj"));
    Action(*h.form, "btnLoadIni")->trigger();  // cancelled
    LoadThroughDialog(h, h.dir / "shared" / "friend.ini");
    QCOMPARE(GetMissileCount(h.st), 12);
    Action(*h.form, "btnSaveIniAs")->trigger();  // starts in shared/, cancelled
    h.script->settingsSaveAnswers << ToQString(h.dir / "mine" / "mine.ini");
    Action(*h.form, "btnSaveIniAs")->trigger();
    QVERIFY(fs::exists(h.dir / "mine" / "mine.ini"));
    Action(*h.form, "btnLoadIni")->trigger();
    const QString shared = QFileInfo(ToQString(h.dir / "shared" / "friend.ini")).absolutePath();
    const QString mine = QFileInfo(ToQString(h.dir / "mine" / "mine.ini")).absolutePath();
    QCOMPARE(h.script->settingsStartFolders, (QStringList{besideExe, besideExe, shared, shared, mine}));
    // The object files' dialogs keep their own folder.
    h.Save(QString());
    QCOMPARE(h.script->startFolders.last(), QFileInfo(ToQString(h.dir / "games" / "f.obj")).absolutePath());

    WindowHarness later;
    later.Open(later.Write("g.obj", MakeKnownFile(1)));
    Action(*later.form, "btnLoadIni")->trigger();
    QCOMPARE(later.script->settingsStartFolders, QStringList{mine});
  }
  UseTestSettings();
}

// Before a settings file is taken the window says what it changes. A file
// that takes the class of ship lines that have one (as a file without ship
// lines does) or lowers the number of lines says so first, and Enter keeps
// the loaded file; a file that only changes rules loads with Enter; a file
// that changes nothing asks nothing. What loads is what batch mode makes.
void SettingsTest::loadSettingsAsksWithWhatTheyChange() {
  WindowHarness h;
  FormControls& f = *h.ui;
  h.Open(h.Write("f.obj", MakeKnownFile(2)));
  const Bytes opened = h.st.Image;
  const TShipLineTable game;
  int classed = 0;
  for (int i = 0; i < h.st.Cur.Lines; ++i) classed += game.Line(i).OrigClass != ClassIdOf("<empty>") ? 1 : 0;
  QVERIFY(classed > 0);

  // A friend's file with one rule: every line loses its class.
  WriteText(h.dir / "friend.ini", "[PATCH]\r\nMissiles = 20\r\n");
  h.script->settingsOpenAnswers << ToQString(h.dir / "friend.ini");
  h.script->confirmAnswers << false;
  Action(*h.form, "btnLoadIni")->trigger();
  QCOMPARE(h.script->confirmations.size(), 1);
  const QString question = h.script->confirmations[0];
  QVERIFY2(question.startsWith(QStringLiteral("These settings take the class of %1 ship lines that have one now "
                                              "(they become <empty>)")
                                   .arg(classed)),
           qPrintable(question));
  QVERIFY2(question.contains(QStringLiteral("Missiles (Num missiles in TRockets): 8 → 20")), qPrintable(question));
  QVERIFY2(question.contains(QStringLiteral("the class of %1 ship lines").arg(classed)), qPrintable(question));
  QVERIFY(h.script->confirmCancelByDefault[0]);
  QCOMPARE(h.script->confirmButtons[0], QStringLiteral("&Load settings"));
  QVERIFY(h.st.Image == opened);  // cancelled: nothing changed, no step to undo
  QCOMPARE(StepCount(*h.form), 0);
  QCOMPARE(f.edNMissile->value(), 8);

  // Fewer lines than now, every class kept: said first as well.
  f.edLines->setValue(150);
  QCOMPARE(h.st.Cur.Lines, 150);
  std::string shorter = GenerateIniText(h.st);
  QVERIFY(shorter.find("Count = 150\r\n") != std::string::npos);
  shorter.replace(shorter.find("Count = 150\r\n"), 13, "Count = 120\r\n");
  WriteText(h.dir / "short.ini", shorter);
  h.script->settingsOpenAnswers << ToQString(h.dir / "short.ini");
  h.script->confirmAnswers << false;
  Action(*h.form, "btnLoadIni")->trigger();
  QCOMPARE(h.script->confirmations.size(), 2);
  QVERIFY2(h.script->confirmations[1].startsWith(
               QStringLiteral("They lower the number of ship lines from 150 to 120.\n\nLoad the settings of")),
           qPrintable(h.script->confirmations[1]));
  QVERIFY2(h.script->confirmations[1].contains(QStringLiteral("\n  Count (the number of ship lines): 150 → 120")),
           qPrintable(h.script->confirmations[1]));
  QVERIFY(h.script->confirmCancelByDefault[1]);
  QCOMPARE(h.st.Cur.Lines, 150);
  const int steps = StepCount(*h.form);  // the typed count, no load
  QCOMPARE(steps, 1);

  // The window's own settings with one rule changed: Enter loads them.
  std::string full = GenerateIniText(h.st);
  const std::size_t at = full.find("Missiles = 8\r\n");
  QVERIFY(at != std::string::npos);
  full.replace(at, 12, "Missiles = 19");
  WriteText(h.dir / "full.ini", full);
  h.script->settingsOpenAnswers << ToQString(h.dir / "full.ini");
  h.script->confirmAnswers << true;
  Action(*h.form, "btnLoadIni")->trigger();
  QCOMPARE(h.script->confirmations.size(), 3);
  const QString rules = h.script->confirmations[2];
  QVERIFY2(rules.startsWith(QStringLiteral("Load the settings of \"%1\"? They change:\n")
                                .arg(QDir::toNativeSeparators(ToQString(h.dir / "full.ini")))),
           qPrintable(rules));
  QVERIFY2(rules.endsWith(QStringLiteral("\n  Missiles (Num missiles in TRockets): 8 → 19")), qPrintable(rules));
  QVERIFY(!h.script->confirmCancelByDefault[2]);
  QCOMPARE(f.edNMissile->value(), 19);
  QCOMPARE(GetMissileCount(h.st), 19);
  QCOMPARE(StepCount(*h.form), steps + 1);

  // The same file once more changes nothing: nothing to ask.
  h.script->settingsOpenAnswers << ToQString(h.dir / "full.ini");
  Action(*h.form, "btnLoadIni")->trigger();
  QCOMPARE(h.script->confirmations.size(), 3);
  QVERIFY(h.script->errors.isEmpty());
}

// A ".ini" file dropped on the window is loaded as "Load settings" loads it;
// with nothing loaded the drag is refused. Any other file is opened.
void SettingsTest::droppedSettingsFileIsLoaded() {
  WindowHarness h;
  FormControls& f = *h.ui;
  WriteText(h.dir / "Friend.INI", "[PATCH]\r\nMissiles = 21\r\nM6 = 1\r\n");
  WriteText(h.dir / "broken.ini", "[PATCH]\r\nMissiles = 300\r\n");
  QVERIFY(!Drop(*h.form, ToQString(h.dir / "Friend.INI")));
  QVERIFY(!h.st.Loaded);
  QVERIFY(h.script->errors.isEmpty() && h.script->messages.isEmpty());

  h.Open(h.Write("f.obj", MakeKnownFile(5)));
  h.script->confirmAnswers << true;  // it takes the ship lines' classes: asked first
  QVERIFY(Drop(*h.form, ToQString(h.dir / "Friend.INI")));
  QCOMPARE(h.script->confirmations.size(), 1);
  QCOMPARE(GetMissileCount(h.st), 21);
  QVERIFY(GetM6Dock(h.st));
  QCOMPARE(f.edNMissile->value(), 21);
  QVERIFY(f.cbxAllowM6->isChecked());
  QCOMPARE(StepCount(*h.form), 1);
  QCOMPARE(h.script->openDialogs, 1);
  QVERIFY(h.script->settingsStartFolders.isEmpty());  // no dialog

  const Bytes image = h.st.Image;
  QVERIFY(Drop(*h.form, ToQString(h.dir / "broken.ini")));
  QCOMPARE(h.script->errors.size(), 1);
  QVERIFY(h.st.Image == image);

  // Another object file dropped opens as before.
  QVERIFY(Drop(*h.form, h.Write("g.obj", MakeKnownFile(7))));
  QCOMPARE(h.script->questions.size(), 1);  // the unsaved load: Cancel
  QVERIFY(h.st.Image == image);
}

// "Save settings as" writes what "Generate ini-file" writes, to the file the
// person chooses; "Generate ini-file" still writes beside the executable.
// Neither counts as saving the object file.
void SettingsTest::saveSettingsAsWritesTheGeneratedText() {
  WindowHarness h;
  FormControls& f = *h.ui;
  h.Open(h.Write("f.obj", MakeKnownFile(9)));
  f.edNLaser->setValue(29);
  f.edLines->setValue(160);
  f.cbAster->click();
  fs::create_directories(h.dir / "keep");
  WriteText(h.dir / "keep" / "old.ini", "old text, replaced");
  for (const char* name : {"rules.ini", "old.ini"}) {
    h.script->settingsSaveAnswers << ToQString(h.dir / "keep" / name);
    Action(*h.form, "btnSaveIniAs")->trigger();
    QVERIFY2(h.script->errors.isEmpty(), qPrintable(h.script->errors.join('\n')));
    QCOMPARE(ReadText(h.dir / "keep" / name), GenerateIniText(h.st));
  }
  QVERIFY(h.form->isWindowModified());
  QVERIFY(!fs::exists(h.dir / "dozor.ini"));
  f.btnGen->trigger();
  QCOMPARE(ReadText(h.dir / "dozor.ini"), GenerateIniText(h.st));

  // What was saved loads back into another file as the same settings.
  WindowHarness other;
  other.Open(other.Write("g.obj", MakeKnownFile(9)));
  LoadThroughDialog(other, h.dir / "keep" / "rules.ini");
  QCOMPARE(Settings(other.st), Settings(h.st));
}

// Every target that the safe writer refuses: the message names it and it
// stays exactly as it was.
void SettingsTest::saveSettingsAsRefusesWhatTheWriterRefuses() {
  WindowHarness h;
  h.Open(h.Write("f.obj", MakeKnownFile(3)));
  fs::create_directories(h.dir / "targets");
  for (const RefusedTarget& target : MakeRefusedTargets(h.dir / "targets")) {
    h.script->errors.clear();
    h.script->settingsSaveAnswers << ToQString(target.path);
    Action(*h.form, "btnSaveIniAs")->trigger();
    QVERIFY2(h.script->errors.size() == 1, target.what.c_str());
    QVERIFY2(h.script->errors.first().contains(ToQString(target.path)),
             qPrintable(QString::fromStdString(target.what) + ": " + h.script->errors.first()));
    QVERIFY2(Describe(target.path) == target.made, target.what.c_str());
  }
}

// A value on the Weapon and Misc pages that differs from the game's is
// marked light red (a box's field, a check box with its caption), and its
// tooltip gives the game's value. With nothing loaded nothing is marked.
void SettingsTest::changedValuesAreMarkedWithTheGameValue() {
  WindowHarness h;
  FormControls& f = *h.ui;
  for (QWidget* control : f.options) QVERIFY(!Marked(control));
  h.Open(h.Write("f.obj", MakeKnownFile(1)));
  for (QWidget* control : f.options) {
    QVERIFY2(!Marked(control), qPrintable(control->objectName()));
    QVERIFY(control->toolTip().isEmpty());
  }
  // While a number is typed, the mark follows what the file gets.
  f.edNMissile->setFocus();
  f.edNMissile->selectAll();
  QTest::keyClicks(f.edNMissile, QStringLiteral("1"));
  QVERIFY(Marked(f.edNMissile));
  QCOMPARE(f.edNMissile->toolTip(), QStringLiteral("The game's value: 8"));
  QTest::keyClicks(f.edNMissile, QStringLiteral("2"));  // 12
  QVERIFY(Marked(f.edNMissile));
  f.edNMissile->selectAll();
  QTest::keyClicks(f.edNMissile, QStringLiteral("8"));
  QVERIFY(!Marked(f.edNMissile));
  QVERIFY(f.edNMissile->toolTip().isEmpty());
  f.cbxAllowM2->click();
  QVERIFY(Marked(f.cbxAllowM2));
  QCOMPARE(f.cbxAllowM2->toolTip(), QStringLiteral("The game's value: off"));
  QCOMPARE(f.cbxAllowM2->accessibleDescription(), QStringLiteral("The game's value: off"));
  QVERIFY(!Marked(f.cbxAllowM6));
  // A failed open leaves nothing loaded and nothing marked.
  h.script->saveAnswersToAsk << TSaveAnswer::Discard;
  h.Open(h.Write("broken.obj", {'S', 'T', 'O', '3'}));
  QVERIFY(!h.st.Loaded);
  for (QWidget* control : f.options) QVERIFY2(!Marked(control), qPrintable(control->objectName()));
}

void SettingsTest::restoreGameValueFromTheContextMenu_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<QString>("how");  // "Shift+F10", "Menu", "right click"
  for (const TOption& o : kOptions) {
    if (!o.Shown) continue;
    for (const char* how : {"Shift+F10", "Menu", "right click"}) {
      QTest::addRow("%s, %s", o.Control, how) << QString::fromLatin1(o.Control) << QString::fromLatin1(how);
    }
  }
}

// The context menu of each control offers "Restore game value" (enabled
// only when the value differs): the keyboard opens it on the control that
// has the focus with Shift+F10 or the menu key, with the item under the
// cursor, and Enter picks it. It is one step that Undo takes back.
void SettingsTest::restoreGameValueFromTheContextMenu() {
  QFETCH(QString, control);
  QFETCH(QString, how);
  WindowHarness h;
  FormControls& f = *h.ui;
  QVERIFY(ShowActive(*h.form));
  h.Open(h.Write("f.obj", MakeKnownFile(8)));
  const std::size_t option = static_cast<std::size_t>(
      std::find_if(kOptions.begin(), kOptions.end(), [&](const TOption& o) { return control == o.Control; }) -
      kOptions.begin());
  const TOption& o = kOptions[option];
  QWidget* widget = f.options[option];
  f.PgCtrl->setCurrentWidget(o.Page == TOptionPage::Weapon ? f.tbWapon : f.tbMisc);
  widget->setFocus();
  QTRY_VERIFY(QApplication::focusWidget() == widget || widget->isAncestorOf(QApplication::focusWidget()));

  const auto openMenu = [&](MenuAnswer& answer, bool pick) {
    AnswerMenuSoon(answer, pick);
    QWidget* target = widget->findChild<QLineEdit*>() ? widget->findChild<QLineEdit*>() : widget;
    AskForMenu(how, QApplication::focusWidget(), target, target->rect().center());
  };
  // At the game's value the item is there but disabled.
  MenuAnswer unchanged;
  openMenu(unchanged, false);
  QVERIFY(unchanged.shown);
  QCOMPARE(unchanged.items, QStringList{QStringLiteral("Restore game value")});
  QVERIFY(!unchanged.itemEnabled);

  const std::int32_t other = o.IsNumber() ? (o.Game() < o.Rule->AcceptedMax ? o.Game() + 1 : o.Game() - 1)
                                          : (o.Game() != 0 ? 0 : 1);
  if (auto* box = qobject_cast<TSpinEdit*>(widget)) {
    box->setValue(other);
    box->EndEdit();
  } else {
    qobject_cast<QCheckBox*>(widget)->click();
  }
  QCOMPARE(o.Get(h.st), other);
  QVERIFY(Marked(widget));
  const int steps = StepCount(*h.form);
  const Bytes changed = h.st.Image;
  QVERIFY(ShowActive(*h.form));
  widget->setFocus();
  QTRY_VERIFY(QApplication::focusWidget() == widget || widget->isAncestorOf(QApplication::focusWidget()));

  MenuAnswer answer;
  openMenu(answer, true);
  QVERIFY(answer.shown);
  QVERIFY(answer.itemEnabled);
  if (how != "right click") QVERIFY2(answer.itemActive, "opened by a key, the item is under the cursor");
  QCOMPARE(o.Get(h.st), o.Game());
  QVERIFY(!Marked(widget));
  QVERIFY(widget->toolTip().isEmpty());
  QCOMPARE(StepCount(*h.form), steps + 1);
  Action(*h.form, "btnUndo")->trigger();
  QVERIFY(h.st.Image == changed);
  QVERIFY(Marked(widget));
  QVERIFY(h.script->errors.isEmpty());
}

void SettingsTest::restoreGameClassFromTheContextMenu_data() {
  QTest::addColumn<QString>("how");
  for (const char* how : {"Shift+F10", "Menu", "right click", "right click on another line"}) {
    QTest::addRow("%s", how) << QString::fromLatin1(how);
  }
}

// A class cell has the same context menu as the other controls, never the
// text field's own (whose Undo is not the window's): "Restore game value",
// enabled when the line's class differs from the game's, by a right click,
// Shift+F10 or the menu key (the item then under the cursor, Enter picks
// it). What is typed in the cell is stored first; the restore is one step
// that Undo takes back.
void SettingsTest::restoreGameClassFromTheContextMenu() {
  QFETCH(QString, how);
  WindowHarness h;
  FormControls& f = *h.ui;
  QVERIFY(ShowActive(*h.form));
  h.Open(h.Write("f.obj", MakeKnownFile(8)));
  constexpr int kRow = 3;
  const std::int32_t game = h.st.Ships.Line(kRow).OrigClass;
  const QString other = ClassNameOf(game) == "M5" ? QStringLiteral("TL") : QStringLiteral("M5");
  // The cell's editor, with the focus in it.
  const auto focusCell = [&] {
    QVERIFY(ShowActive(*h.form));
    QVERIFY(f.gvShips->FocusCell(2, kRow));
    QWidget* editor = f.gvShips->Editor();
    QVERIFY(editor);
    editor->setFocus();
    QTRY_VERIFY(QApplication::focusWidget() != nullptr &&
                (QApplication::focusWidget() == editor || editor->isAncestorOf(QApplication::focusWidget())));
  };
  const auto openMenu = [&](MenuAnswer& answer, bool pick) {
    focusCell();
    QWidget* focused = QApplication::focusWidget();
    QVERIFY(focused);
    AnswerMenuSoon(answer, pick);
    if (how == "right click on another line") {
      // On the line's cell while the cursor is on another line.
      QVERIFY(f.gvShips->FocusCell(2, kRow + 1));
      AskForMenu(how, focused, f.gvShips->viewport(),
                 f.gvShips->visualRect(f.gvShips->model()->index(kRow, 1)).center());
    } else {
      AskForMenu(how, focused, focused, focused->rect().center());
    }
  };
  MenuAnswer unchanged;
  openMenu(unchanged, false);
  QVERIFY(unchanged.shown);
  QCOMPARE(unchanged.items, QStringList{QStringLiteral("Restore game value")});
  QVERIFY(!unchanged.itemEnabled);

  focusCell();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(QApplication::focusWidget(), other);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QCOMPARE(QString::fromStdString(ClassNameOf(h.st.Ships.Line(kRow).CurClass)), other);
  const int steps = StepCount(*h.form);
  const Bytes changed = h.st.Image;

  MenuAnswer answer;
  openMenu(answer, true);
  QVERIFY(answer.shown);
  QVERIFY(answer.itemEnabled);
  if (how == "Shift+F10" || how == "Menu") QVERIFY2(answer.itemActive, "opened by a key, the item is under the cursor");
  QCOMPARE(h.st.Ships.Line(kRow).CurClass, game);
  QCOMPARE(f.gvShips->model()->index(kRow, 2).data().toString(), QString::fromStdString(ClassNameOf(game)));
  QCOMPARE(StepCount(*h.form), steps + 1);
  Action(*h.form, "btnUndo")->trigger();
  QCOMPARE(QString::fromStdString(ClassNameOf(h.st.Ships.Line(kRow).CurClass)), other);
  QVERIFY(h.st.Image == changed);
  QVERIFY(h.script->errors.isEmpty());
}

QTEST_MAIN(SettingsTest)
#include "settings_test.moc"
