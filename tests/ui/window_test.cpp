// SPDX-License-Identifier: GPL-3.0-or-later
// The main window, driven as a person would use it: open, change, restore,
// save, generate the settings file, and the ways each of these can fail.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QMessageBox>
#include <QDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "catalogue/ships.h"
#include "container/object_file.h"
#include "patches/rules.h"
#include "ui/pt_about.h"
#include "window_harness.h"

using namespace dozor;
using namespace dozor::test;

namespace {

// The image of a known file after `patch` ran on it: a file that carries
// changes, written without saving (so no ship-line block).
std::vector<std::uint8_t> PatchedImage(int row, const std::function<void(TState&)>& patch) {
  TempDir d;
  WriteBytes(d / "in.obj", MakeKnownFile(row));
  TState s;
  // QVERIFY leaves its function without a value, so it cannot be used in a function that returns
  // one. Throwing stops the test when the file it builds on is not recognised.
  if (!LoadObjectFile(s, d / "in.obj")) throw std::runtime_error("synthetic file not recognised");
  patch(s);
  return s.Image;
}

// Types into a spin edit as a person would and presses Enter.
void Type(QSpinBox* box, const QString& text) {
  // The keys go straight to the box, which works even while the window is hidden or another page
  // is in front. TypeOnly sets the focus as well and is used in tests that show the window.
  box->selectAll();
  QTest::keyClicks(box, text);
  QTest::keyClick(box, Qt::Key_Return);
}

// Panel 0 takes the hints of the toolbar buttons, panel 1 the name and state of the loaded file.
QString StatusPanel(const FormControls& form, int panel) {
  return panel == 0 ? form.stPanel0->text() : form.stPanel1->text();
}

// The value of every option (an on/off rule as 0 or 1), in the option
// table's order.
using ControlValues = std::vector<std::int32_t>;

// The result is compared with that of InImage position by position, so form.options has to keep
// the order of kOptions. Whatever is not a spin box is taken for a check box.
ControlValues Shown(const FormControls& f) {
  ControlValues v;
  for (QWidget* control : f.options) {
    if (auto* box = qobject_cast<QSpinBox*>(control)) {
      v.push_back(box->value());
    } else {
      v.push_back(qobject_cast<QCheckBox*>(control)->isChecked() ? 1 : 0);
    }
  }
  return v;
}

// Reads the same options from the image through the table's own getters. Comparing this with Shown
// tells whether the window and the file agree.
ControlValues InImage(const TState& st) {
  ControlValues v;
  for (const TOption& o : kOptions) v.push_back(o.Get(st));
  return v;
}

// Both sides of a comparison are turned into text such as "Missiles 8", so a failure prints the
// option that differs along with its value.
QString Describe(const ControlValues& v) {
  QStringList parts;
  for (std::size_t i = 0; i < kOptions.size(); ++i) {
    // A list that is too short shows -9999 for the values it lacks, instead of being read past its
    // end.
    parts << QStringLiteral("%1 %2").arg(QLatin1String(kOptions[i].Key)).arg(i < v.size() ? v[i] : -9999);
  }
  return parts.join(QLatin1Char(' '));
}

// Values given by settings key; a key that is left out shows as -9999.
ControlValues ByKey(std::initializer_list<std::pair<const char*, std::int32_t>> values) {
  ControlValues v(kOptions.size(), -9999);
  for (const auto& [key, value] : values) {
    // OptionByKey gives a reference into kOptions, so its distance from the start of the table is
    // the option's index. The pairs can therefore be listed in any order.
    v[static_cast<std::size_t>(&OptionByKey(key) - kOptions.data())] = value;
  }
  return v;
}

// What an unpatched file holds. The window shows the same values before the first open and after
// Restore default, so several tests compare with this one list.
const ControlValues kUnpatched = ByKey({{"M2", 0},
                                        {"M6", 0},
                                        {"OL_S_T", 2},
                                        {"OL_S_N", 1},
                                        {"SAT_S_T", 0},
                                        {"SAT_S_N", 1},
                                        {"ST_S_T", 3},
                                        {"ST_S_N", 5},
                                        {"Missiles", 8},
                                        {"AstDestroy", 0},
                                        {"Lasers", 24}});

QList<QWidget*> OptionControls(const FormControls& f) { return QList<QWidget*>(f.options.begin(), f.options.end()); }

// Takes the column first, as FocusCell does, while the model's index takes the row first. Column 1
// holds the ship's name and column 2 its class.
QString Cell(const FormControls& f, int col, int row) { return f.gvShips->model()->index(row, col).data().toString(); }

// The value the image holds for a box.
int ImageValue(const TState& st, const QString& control) {
  // The line count is kept in the record, Cur.Lines, and the other values are read out of the
  // image. Each entry is a function, so only the value asked for is read.
  const std::map<QString, std::function<int()>> read = {
      {"edLines", [&] { return st.Cur.Lines; }},
      {"edNShOrb", [&] { return GetShieldNum(st, ShieldKind::OrbitalLaser); }},
      {"edTShOrb", [&] { return GetShieldType(st, ShieldKind::OrbitalLaser); }},
      {"edNShSat", [&] { return GetShieldNum(st, ShieldKind::Satellite); }},
      {"edTShSat", [&] { return GetShieldType(st, ShieldKind::Satellite); }},
      {"edNShStt", [&] { return GetShieldNum(st, ShieldKind::Station); }},
      {"edNMissile", [&] { return GetMissileCount(st); }},
      {"edNLaser", [&] { return GetLaserCount(st); }},
  };
  // at() throws for a name that is not in the table, so a test row with a misspelt control cannot
  // compare against a made-up value.
  return read.at(control)();
}

std::string ReadText(const std::filesystem::path& path) {
  // Binary mode keeps each "\r\n" as it is in the file. Tests search for line ends in that form.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Clicks a toolbar button with the mouse; like every toolbar button it
// does not take the focus.
void ClickButton(TForm1& form, QAction* action) {
  QWidget* button = Find<QToolBar>(form, "ToolBar")->widgetForAction(action);
  QVERIFY(button != nullptr);
  // The click leaves the focus in the box being edited. The box gets no focus loss that would
  // store its text, so the window has to store pending input by itself.
  QVERIFY(button->focusPolicy() == Qt::NoFocus);
  QTest::mouseClick(button, Qt::LeftButton);
}

// Selects the whole text of a box with Ctrl+A and types, without Enter.
void TypeOnly(QWidget* box, const QString& text) {
  // The focus comes as from a mouse click and the text is selected by the key alone, so the test
  // does not rely on a box selecting its text when it is entered.
  box->setFocus(Qt::MouseFocusReason);
  QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(box, text);
}

// Closes the about box as soon as it is shown.
void CloseAboutBoxSoon() {
  // Has to be called before the click that opens the box, because that click does not return while
  // the box is open. The timer then fires inside the box's own event loop. The function captures
  // nothing, so it can run after this one has returned.
  QTimer::singleShot(0, [] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* box = qobject_cast<TAboutBox*>(w); box && box->isVisible()) box->reject();
    }
  });
}

// What a person does next with one of the toolbar buttons that write or show
// something ("generate", "save" to `saved`, "about"); false for anything else.
bool ClickToolbarThen(WindowHarness& h, const QString& then, const QString& saved) {
  FormControls& f = *h.ui;
  if (then == "generate") {
    ClickButton(*h.form, f.btnGen);
  } else if (then == "save") {
    // The answer is queued before the click, since the save dialog asks for it while the click is
    // still being handled.
    h.script->saveAnswers << saved;
    ClickButton(*h.form, f.btnSave);
  } else if (then == "about") {
    CloseAboutBoxSoon();
    ClickButton(*h.form, f.btnAbout);
  } else {
    return false;
  }
  return true;
}

bool AnyClassChanged(const TState& st) {
  // Goes through all the lines there can be, not just those the current count shows, so a class
  // left changed on a line out of view is found too.
  for (int i = 0; i < kShipLineCount; ++i) {
    if (st.Ships.Line(i).CurClass != st.Ships.Line(i).OrigClass) return true;
  }
  return false;
}

}  // namespace

class WindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { UseTestSettings(); }
  void startsWithNothingLoaded();
  void hintsGoToTheirStatusPanel();
  void opensAnUnpatchedFile_data();
  void opensAnUnpatchedFile();
  void opensAPatchedFileAndShowsItsValues();
  void valuesOutsideTheRangesAreShownAndWrittenAtTheBound();
  void typedValuesAreBroughtIntoRange_data();
  void typedValuesAreBroughtIntoRange();
  void arrowsLeadBackIntoTheOfferedRange();
  void arrowKeyAfterTypingStartsFromWhatWasTyped_data();
  void arrowKeyAfterTypingStartsFromWhatWasTyped();
  void checkBoxesSwitchTheRules();
  void restoreDefaultKeepsTheLineCount();
  void saveThenReloadKeepsEverySetting();
  void saveAppliesTheEditInProgress();
  void cancelledDialogsChangeNothing();
  void unrecognisedFileIsReported();
  void failedOpenDisablesEverythingUntilTheNextOpen();
  void errorsAreShownAndTheWindowStaysUsable();
  void generateWritesTheSettingsFile();
  void dialogsStartInTheFolderOfTheLoadedFile();
  void droppedFileIsOpened();
  void closingEmptiesTheImage();
  void typedNumberIsWhatTheFileGets_data();
  void typedNumberIsWhatTheFileGets();
  void typedClassIsWhatTheFileGets_data();
  void typedClassIsWhatTheFileGets();
  void anotherFileStartsAtTheTopRow();
  void saveAndGenerateSayWhatWasWritten();
  void longPathIsShortenedInTheMiddle();
  void labelsFollowTheirBoxes();
  void aFailedOpenShowsNothingOfTheFileBefore();
  void messageBoxesAreWideEnoughForTheirTitle();
  void aTypedNameThatExistsIsOpenedAsItIs();
  void theSaveDialogProposesTheLoadedFilesName();
  void aPathTypedOverTheProposedNameIsWhereTheFileGoes();
  void theSaveChangesQuestionTakesItsAnswersByAltKeys();
  void scriptedSessionPrintsNoWarnings();
  void aboutOpensModallyAndClosesOnAClick();
};

void WindowTest::startsWithNothingLoaded() {
  WindowHarness h;
  FormControls& f = *h.ui;
  QCOMPARE(ShownCaption(*h.form), QStringLiteral("Hullforge Tarv, V0.15.10.661"));
  QCOMPARE(ApplicationTitle(), QStringLiteral("Zevi 0.15.10.661"));
  QVERIFY(h.form->windowIcon().availableSizes().contains(QSize(256, 256)));
  QCOMPARE(f.PgCtrl->currentWidget(), f.tbShips);
  QCOMPARE(f.PgCtrl->count(), 3);
  QCOMPARE(WithoutMnemonic(f.PgCtrl->tabText(0)), QStringLiteral("Ships"));
  QCOMPARE(WithoutMnemonic(f.PgCtrl->tabText(1)), QStringLiteral("Weapon"));
  QCOMPARE(WithoutMnemonic(f.PgCtrl->tabText(2)), QStringLiteral("Misc"));

  // Each control carries its name as its object name, and no other object of
  // the window has that name: the harness finds controls by name, so a second
  // object with one would be taken for the control without a word.
  std::vector<const char*> names = {"btnOpen", "btnSave", "btnClear", "btnGen",  "btnAbout", "stBar",
                                    "PgCtrl",  "tbShips", "tbWapon",  "tbMisc", "edLines",  "gvShips"};
  for (const TOption& o : kOptions) names.push_back(o.Control);
  for (const char* name : names) {
    QVERIFY2(h.form->findChildren<QObject*>(QLatin1String(name)).size() == 1, name);
  }

  QVERIFY(f.btnOpen->isEnabled());
  QVERIFY(f.btnAbout->isEnabled());
  QVERIFY(!f.btnSave->isEnabled());
  QVERIFY(!f.btnClear->isEnabled());
  QVERIFY(!f.btnGen->isEnabled());
  QVERIFY(!f.edLines->isEnabled());
  QVERIFY(!f.gvShips->isEnabled());
  for (QWidget* w : OptionControls(f)) QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));

  // The controls show the values of an unpatched file, in their ranges.
  QCOMPARE(Describe(Shown(f)), Describe(kUnpatched));
  QCOMPARE(f.edLines->value(), 114);
  // Offered range (arrows) and accepted range (typed values) of each box.
  const std::vector<std::tuple<TSpinEdit*, int, int, int, int>> ranges = {
      {f.edLines, 114, 314, 114, 314}, {f.edNMissile, 8, 31, 1, 31}, {f.edNLaser, 24, 31, 1, 31},
      {f.edNShOrb, 1, 10, 1, 10},      {f.edTShOrb, 0, 3, 0, 3},     {f.edNShSat, 1, 10, 1, 10},
      {f.edTShSat, 0, 3, 0, 3},        {f.edNShStt, 1, 30, 1, 30},   {f.edTShStt, 0, 3, 0, 3}};
  for (const auto& [box, offerLo, offerHi, acceptLo, acceptHi] : ranges) {
    QCOMPARE(box->OfferedMinimum(), offerLo);
    QCOMPARE(box->OfferedMaximum(), offerHi);
    QCOMPARE(box->minimum(), acceptLo);
    QCOMPARE(box->maximum(), acceptHi);
  }
  QVERIFY(f.edTShStt->isHidden());
  QVERIFY(f.lbTShStt->isHidden());
  QCOMPARE(WithoutMnemonic(f.cbAster->text()), QStringLiteral("Allow destroy asteroids for Hornet and above"));
  QCOMPARE(WithoutMnemonic(f.cbxAllowM6->text()), QStringLiteral("Allow M5,M4,M3 dock to M6"));
  QCOMPARE(WithoutMnemonic(f.cbxAllowM2->text()), QStringLiteral("Allow TS,TP dock to M2"));
  QCOMPARE(f.btnOpen->shortcut(), QKeySequence(QKeySequence::Open));
  QCOMPARE(f.btnSave->shortcut(), QKeySequence(QKeySequence::Save));

  // The whole content fits: the window is never smaller than what its
  // layout needs.
  QVERIFY(h.form->width() >= h.form->minimumSizeHint().width());
  QVERIFY(h.form->height() >= h.form->minimumSizeHint().height());
}

void WindowTest::hintsGoToTheirStatusPanel() {
  WindowHarness h;
  FormControls& f = *h.ui;
  const std::vector<std::pair<QAction*, QString>> hints = {{f.btnOpen, "Open file"},
                                                           {f.btnSave, "Save file"},
                                                           {f.btnClear, "Restore default"},
                                                           {f.btnGen, "Generate ini-file"},
                                                           {f.btnAbout, "About"}};
  // A marker text goes into the other panel first, so the loop can see whether a hint overwrites
  // it.
  f.stPanel1->setText(QStringLiteral("file state"));
  for (const auto& [action, text] : hints) {
    QCOMPARE(action->toolTip(), ToolTipWithKey(text, action));
    QCOMPARE(action->statusTip(), text);
    // Sends the status text as hovering over the button would, without moving the mouse.
    action->showStatusText(h.form.get());
    QCOMPARE(StatusPanel(f, 0), text);
    QCOMPARE(StatusPanel(f, 1), QStringLiteral("file state"));
  }
}

void WindowTest::opensAnUnpatchedFile_data() {
  QTest::addColumn<int>("row");
  QTest::addColumn<QString>("name");
  QTest::newRow("editor file") << 0 << "tarvgaledit.obj";
  QTest::newRow("story") << 1 << "tarvstory.obj";
  QTest::newRow("row with lower offsets") << 8 << "tarvmission23.obj";
}

void WindowTest::opensAnUnpatchedFile() {
  QFETCH(int, row);
  QFETCH(QString, name);
  WindowHarness h;
  FormControls& f = *h.ui;
  const auto bytes = MakeKnownFile(row);
  // The file name has nothing to do with the expected one: the name in the status panel comes from
  // what the file contains.
  h.Open(h.Write("Some Name.OBJ", bytes));

  QVERIFY2(h.script->errors.isEmpty(), qPrintable(h.script->errors.join('\n')));
  QVERIFY(h.script->messages.isEmpty());
  QCOMPARE(StatusPanel(f, 1), name + QStringLiteral(" (original)"));
  QCOMPARE(Describe(Shown(f)), Describe(kUnpatched));
  QCOMPARE(f.edLines->value(), 114);
  QCOMPARE(h.st.Cur.Lines, 114);
  QCOMPARE(f.gvShips->RowCount(), 114);
  for (QAction* a : {f.btnSave, f.btnClear, f.btnGen}) QVERIFY(a->isEnabled());
  QVERIFY(f.edLines->isEnabled());
  QVERIFY(f.gvShips->isEnabled());
  for (QWidget* w : OptionControls(f)) QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
  // Enabling the options must not bring the hidden station shield type back into view.
  QVERIFY(f.edTShStt->isHidden());
  // Opening and showing the file writes nothing into it.
  QVERIFY(h.st.Image == bytes);
  // No wait cursor may be left over once the open has finished.
  QVERIFY(QApplication::overrideCursor() == nullptr);
}

void WindowTest::opensAPatchedFileAndShowsItsValues() {
  // Each option gets a value other than its unpatched one, so a control that stayed at its
  // starting value is noticed.
  const auto image = PatchedImage(3, [](TState& s) {
    SetM2Dock(s, true);
    SetM6Dock(s, true);
    SetShieldType(s, ShieldKind::OrbitalLaser, 1);
    SetShieldNum(s, ShieldKind::OrbitalLaser, 7);
    SetShieldType(s, ShieldKind::Satellite, 3);
    SetShieldNum(s, ShieldKind::Satellite, 4);
    SetShieldType(s, ShieldKind::Station, 2);
    SetShieldNum(s, ShieldKind::Station, 20);
    SetMissileCount(s, 20);
    SetAsteroidRule(s, true);
    SetLaserCount(s, 27);
  });
  WindowHarness h;
  FormControls& f = *h.ui;
  h.Open(h.Write("mission.obj", image));

  QVERIFY2(h.script->errors.isEmpty(), qPrintable(h.script->errors.join('\n')));
  QCOMPARE(StatusPanel(f, 1), QStringLiteral("tarvmission11.obj (mod)"));
  const ControlValues expected = ByKey({{"M2", 1}, {"M6", 1}, {"OL_S_T", 1}, {"OL_S_N", 7}, {"SAT_S_T", 3},
                                        {"SAT_S_N", 4}, {"ST_S_T", 2}, {"ST_S_N", 20}, {"Missiles", 20},
                                        {"AstDestroy", 1}, {"Lasers", 27}});
  QCOMPARE(Describe(Shown(f)), Describe(expected));
  QCOMPARE(Describe(InImage(h.st)), Describe(expected));
  // Showing these values in the controls must not write to the image, which has to stay equal byte
  // for byte.
  QVERIFY(h.st.Image == image);
  // A file changed without a ship-line block has no line count of its own:
  // the window shows the smallest and the record takes it.
  QCOMPARE(f.edLines->value(), 114);
  QCOMPARE(h.st.Cur.Lines, 114);
  QCOMPARE(f.gvShips->RowCount(), 114);
}

void WindowTest::valuesOutsideTheRangesAreShownAndWrittenAtTheBound() {
  // The values lie on both sides of the ranges. Orbital shields 12 become 10, satellite shields 0
  // become 1, satellite type 9 becomes 3, station shields 40 become 30, missiles 0 become 1 and
  // lasers 40 become 31. The options not set here keep their unpatched values.
  const auto image = PatchedImage(0, [](TState& s) {
    SetShieldNum(s, ShieldKind::OrbitalLaser, 12);
    SetShieldNum(s, ShieldKind::Satellite, 0);
    SetShieldType(s, ShieldKind::Satellite, 9);
    SetShieldNum(s, ShieldKind::Station, 40);
    SetMissileCount(s, 0);
    SetLaserCount(s, 40);
  });
  WindowHarness h;
  FormControls& f = *h.ui;
  h.Open(h.Write("odd.obj", image));

  QVERIFY2(h.script->errors.isEmpty(), qPrintable(h.script->errors.join('\n')));
  const ControlValues expected = ByKey({{"M2", 0}, {"M6", 0}, {"OL_S_T", 2}, {"OL_S_N", 10}, {"SAT_S_T", 3},
                                        {"SAT_S_N", 1}, {"ST_S_T", 3}, {"ST_S_N", 30}, {"Missiles", 1},
                                        {"AstDestroy", 0}, {"Lasers", 31}});
  QCOMPARE(Describe(Shown(f)), Describe(expected));
  // The bound has to be in the image as well as in the controls, or a save would write a value
  // that no box shows.
  QCOMPARE(Describe(InImage(h.st)), Describe(expected));
}

void WindowTest::typedValuesAreBroughtIntoRange_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<int>("expected");
  QTest::newRow("orbital shields above") << "edNShOrb"
                                         << "12" << 10;
  QTest::newRow("orbital shields inside") << "edNShOrb"
                                          << "6" << 6;
  QTest::newRow("orbital shields zero") << "edNShOrb"
                                        << "0" << 1;
  QTest::newRow("orbital type above") << "edTShOrb"
                                      << "7" << 3;
  // A plain spin box turns down the key that would take it past its maximum, so 99 would end as 9.
  // These boxes take the whole number first and then bring it to 10.
  QTest::newRow("satellite shields above") << "edNShSat"
                                           << "99" << 10;
  QTest::newRow("satellite type") << "edTShSat"
                                  << "2" << 2;
  QTest::newRow("station shields above") << "edNShStt"
                                         << "45" << 30;
  QTest::newRow("station shields inside") << "edNShStt"
                                          << "17" << 17;
  QTest::newRow("missiles above") << "edNMissile"
                                  << "45" << 31;
  QTest::newRow("missiles inside") << "edNMissile"
                                   << "19" << 19;
  QTest::newRow("missiles zero") << "edNMissile"
                                 << "0" << 1;
  // 3 is below the 8 at which the arrows begin but above the accepted minimum of 1, so it is kept
  // as typed.
  QTest::newRow("missiles below the arrows") << "edNMissile"
                                             << "3" << 3;
  QTest::newRow("lasers above") << "edNLaser"
                                << "45" << 31;
  QTest::newRow("lasers below the arrows") << "edNLaser"
                                           << "3" << 3;
  // 0 is below even the accepted range and comes to 1, not to the 24 where the arrows begin.
  QTest::newRow("lasers zero") << "edNLaser"
                               << "0" << 1;
  QTest::newRow("lasers inside") << "edNLaser"
                                 << "26" << 26;
}

void WindowTest::typedValuesAreBroughtIntoRange() {
  QFETCH(QString, control);
  QFETCH(QString, typed);
  QFETCH(int, expected);
  WindowHarness h;
  h.Open(h.Write("f.obj", MakeKnownFile(2)));
  auto* box = h.form->findChild<QSpinBox*>(control);
  QVERIFY(box);
  // The box may be on a page that is not in front, and the window is not shown. That does not
  // matter, as the keys are sent straight to it.
  Type(box, typed);

  QCOMPARE(box->value(), expected);
  const std::map<QString, std::function<int()>> read = {
      {"edNShOrb", [&] { return GetShieldNum(h.st, ShieldKind::OrbitalLaser); }},
      {"edTShOrb", [&] { return GetShieldType(h.st, ShieldKind::OrbitalLaser); }},
      {"edNShSat", [&] { return GetShieldNum(h.st, ShieldKind::Satellite); }},
      {"edTShSat", [&] { return GetShieldType(h.st, ShieldKind::Satellite); }},
      {"edNShStt", [&] { return GetShieldNum(h.st, ShieldKind::Station); }},
      {"edNMissile", [&] { return GetMissileCount(h.st); }},
      {"edNLaser", [&] { return GetLaserCount(h.st); }},
  };
  QCOMPARE(read.at(control)(), expected);
  QVERIFY(h.script->errors.isEmpty());
}

void WindowTest::arrowsLeadBackIntoTheOfferedRange() {
  // A count typed below the range the arrows offer is kept; the arrows then
  // lead back into their own range.
  WindowHarness h;
  FormControls& f = *h.ui;
  h.Open(h.Write("f.obj", MakeKnownFile(4)));
  Type(f.edNLaser, "3");
  QCOMPARE(GetLaserCount(h.st), 3);
  // The value 3 is already below the offered range, so a step down changes nothing, while one step
  // up goes straight to 24 and not to 4.
  f.edNLaser->stepBy(-1);
  QCOMPARE(f.edNLaser->value(), 3);
  f.edNLaser->stepBy(1);
  QCOMPARE(f.edNLaser->value(), 24);
  QCOMPARE(GetLaserCount(h.st), 24);
  // Missiles stand at 8, the lowest value the arrows offer. Five steps down stay there, although 3
  // could be typed.
  f.edNMissile->stepBy(-5);
  QCOMPARE(f.edNMissile->value(), 8);
  QCOMPARE(GetMissileCount(h.st), 8);
  QVERIFY(h.script->errors.isEmpty());
}

void WindowTest::arrowKeyAfterTypingStartsFromWhatWasTyped_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("expected");
  // A number beyond the range comes to its bound, as with Enter, and the
  // arrow takes no step from there; one inside the range is stepped.
  QTest::newRow("lines above, Up") << "edLines" << "400" << int(Qt::Key_Up) << 314;
  QTest::newRow("lines above, Down") << "edLines" << "400" << int(Qt::Key_Down) << 314;
  QTest::newRow("missiles above, Down") << "edNMissile" << "50" << int(Qt::Key_Down) << 31;
  // 0 is brought to 1 and stays there. Without the typing, an arrow from such a low count would
  // lead to 24.
  QTest::newRow("lasers below, Up") << "edNLaser" << "0" << int(Qt::Key_Up) << 1;
  QTest::newRow("missiles inside, Up") << "edNMissile" << "20" << int(Qt::Key_Up) << 21;
  // Page Down takes ten steps: 200 is stored first and then becomes 190.
  QTest::newRow("lines inside, Page Down") << "edLines" << "200" << int(Qt::Key_PageDown) << 190;
}

void WindowTest::arrowKeyAfterTypingStartsFromWhatWasTyped() {
  QFETCH(QString, control);
  QFETCH(QString, typed);
  QFETCH(int, key);
  QFETCH(int, expected);
  WindowHarness h;
  QVERIFY(ShowActive(*h.form));
  h.Open(h.Write("f.obj", MakeKnownFile(0)));
  auto* box = h.form->findChild<TSpinEdit*>(control);
  QVERIFY(box);
  for (QWidget* page : {h.ui->tbShips, h.ui->tbWapon, h.ui->tbMisc}) {
    // A box on a page that is not in front cannot take the focus, so the page that contains it is
    // brought forward first.
    if (page->isAncestorOf(box)) h.ui->PgCtrl->setCurrentWidget(page);
  }
  TypeOnly(box, typed);
  QTest::keyClick(box, static_cast<Qt::Key>(key));
  QCOMPARE(box->value(), expected);
  QCOMPARE(box->text(), QString::number(expected));
  // The value, the text and the image are checked one by one, since a step could change one of
  // them and leave another with the typed number.
  QCOMPARE(ImageValue(h.st, control), expected);
  QVERIFY(h.script->errors.isEmpty());
}

void WindowTest::checkBoxesSwitchTheRules() {
  WindowHarness h;
  FormControls& f = *h.ui;
  h.Open(h.Write("f.obj", MakeKnownFile(5)));
  const std::vector<std::pair<QCheckBox*, std::function<bool()>>> boxes = {
      {f.cbxAllowM2, [&] { return GetM2Dock(h.st); }},
      {f.cbxAllowM6, [&] { return GetM6Dock(h.st); }},
      {f.cbAster, [&] { return GetAsteroidRule(h.st); }},
  };
  for (const auto& [box, rule] : boxes) {
    QVERIFY(!rule());
    // Each box is clicked twice, on and off again. The rule is read from the image after each
    // click, so a box that changes its mark without changing the file fails.
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    QVERIFY2(box->isChecked(), qPrintable(box->objectName()));
    QVERIFY2(rule(), qPrintable(box->objectName()));
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    QVERIFY(!rule());
  }
}

void WindowTest::restoreDefaultKeepsTheLineCount() {
  WindowHarness h;
  FormControls& f = *h.ui;
  const auto bytes = MakeKnownFile(6);
  h.Open(h.Write("f.obj", bytes));
  // Each option that has a visible control is moved away from its unpatched value, so the
  // comparison after the restore covers all of them.
  f.cbxAllowM2->setChecked(true);
  f.cbxAllowM6->setChecked(true);
  f.cbAster->setChecked(true);
  Type(f.edNShOrb, "9");
  Type(f.edTShOrb, "0");
  Type(f.edNShSat, "3");
  Type(f.edTShSat, "3");
  Type(f.edNShStt, "12");
  Type(f.edNMissile, "30");
  Type(f.edNLaser, "29");
  Type(f.edLines, "200");
  h.st.Ships.Line(0).CurClass = 2025;
  h.st.Ships.Line(150).CurClass = 2023;
  QVERIFY(Describe(InImage(h.st)) != Describe(kUnpatched));

  // Restoring puts the options and the classes back, but the number of lines is the user's choice
  // and stays at 200.
  f.btnClear->trigger();

  QCOMPARE(Describe(Shown(f)), Describe(kUnpatched));
  QCOMPARE(Describe(InImage(h.st)), Describe(kUnpatched));
  QVERIFY(!AnyClassChanged(h.st));
  QCOMPARE(f.edLines->value(), 200);
  QCOMPARE(h.st.Cur.Lines, 200);
  QCOMPARE(f.gvShips->RowCount(), 200);
  // Every rule is back at its unpatched bytes: the file counts as unpatched.
  const auto path = h.dir / "restored.obj";
  WriteBytes(path, h.st.Image);
  // The image is loaded into a fresh state, so the answer comes from its bytes and not from
  // anything the window remembers.
  TState again;
  QVERIFY(LoadObjectFile(again, path));
  QCOMPARE(int(again.Cur.Modded), 0);
}

void WindowTest::saveThenReloadKeepsEverySetting() {
  WindowHarness h;
  FormControls& f = *h.ui;
  h.Open(h.Write("f.obj", MakeKnownFile(1)));
  f.cbxAllowM6->setChecked(true);
  Type(f.edNShSat, "6");
  Type(f.edNMissile, "12");
  Type(f.edNLaser, "28");
  Type(f.edLines, "200");
  // The numbers are class codes. The reloaded window shows 2025 as M5, 2020 as M0 and 2023 as M3.
  h.st.Ships.Line(0).CurClass = 2025;
  h.st.Ships.Line(9).CurClass = 2020;
  h.st.Ships.Line(150).CurClass = 2023;
  // Classes set behind the grid's back: its open editor takes them up again,
  // as it does after every change the program makes.
  f.gvShips->CancelEdit();
  const QString saved = ToQString(h.dir / "saved.obj");
  h.Save(saved);
  QVERIFY2(h.script->errors.isEmpty(), qPrintable(h.script->errors.join('\n')));
  QVERIFY(QFile::exists(saved));
  // The window keeps its state after a save.
  QVERIFY(f.btnSave->isEnabled());
  QCOMPARE(f.edLines->value(), 200);

  // A second harness has a window and a state of its own, so whatever it shows can only have come
  // from the saved file.
  WindowHarness r;
  r.Open(saved);
  QVERIFY2(r.script->errors.isEmpty(), qPrintable(r.script->errors.join('\n')));
  QCOMPARE(StatusPanel(*r.ui, 1), QStringLiteral("tarvstory.obj (mod)"));
  // A save keeps the line count in the file. A file patched without a save has none and would show
  // 114.
  QCOMPARE(r.ui->edLines->value(), 200);
  QCOMPARE(r.ui->gvShips->RowCount(), 200);
  const ControlValues expected = ByKey({{"M2", 0}, {"M6", 1}, {"OL_S_T", 2}, {"OL_S_N", 1}, {"SAT_S_T", 0},
                                        {"SAT_S_N", 6}, {"ST_S_T", 3}, {"ST_S_N", 5}, {"Missiles", 12},
                                        {"AstDestroy", 0}, {"Lasers", 28}});
  QCOMPARE(Describe(Shown(*r.ui)), Describe(expected));
  QCOMPARE(Cell(*r.ui, 2, 0), QStringLiteral("M5"));
  QCOMPARE(Cell(*r.ui, 2, 9), QStringLiteral("M0"));
  QCOMPARE(Cell(*r.ui, 2, 150), QStringLiteral("M3"));
  QCOMPARE(Cell(*r.ui, 1, 150), QStringLiteral("SS_SH_036"));
}

void WindowTest::saveAppliesTheEditInProgress() {
  WindowHarness h;
  FormControls& f = *h.ui;
  h.Open(h.Write("f.obj", MakeKnownFile(0)));
  QVERIFY(f.gvShips->FocusCell(2, 9));
  auto* editor = qobject_cast<QComboBox*>(f.gvShips->Editor());
  QVERIFY(editor);
  editor->setEditText(QStringLiteral("m0"));  // typed, not yet applied
  // The class is still the old one while the text stands in the editor. That is what makes the
  // check after the save mean something.
  QCOMPARE(h.st.Ships.Line(9).CurClass, 0);

  h.Save(QString());  // the edit is applied even when the save is cancelled
  QCOMPARE(h.st.Ships.Line(9).CurClass, 2020);
  // The editor takes on the proper spelling of the class once it is stored: "m0" becomes "M0".
  QCOMPARE(editor->currentText(), QStringLiteral("M0"));
}

void WindowTest::cancelledDialogsChangeNothing() {
  WindowHarness h;
  FormControls& f = *h.ui;
  // An empty path is how the script cancels a dialog. This first one comes while nothing is
  // loaded, and the window has to stay that way.
  h.Open(QString());
  QCOMPARE(h.script->openDialogs, 1);
  QVERIFY(h.st.Image.empty());
  QVERIFY(!f.btnSave->isEnabled());
  QVERIFY(StatusPanel(f, 1).isEmpty());

  const auto bytes = MakeKnownFile(7);
  h.Open(h.Write("f.obj", bytes));
  Type(f.edNMissile, "22");
  // A copy taken with the edit already in it: cancelling must keep the 22 and not go back to the
  // file on the disk.
  const auto image = h.st.Image;
  const QString status = StatusPanel(f, 1);

  h.Open(QString());
  h.Save(QString());
  QCOMPARE(h.script->saveDialogs, 1);
  QVERIFY(h.st.Image == image);
  QCOMPARE(StatusPanel(f, 1), status);
  QCOMPARE(f.edNMissile->value(), 22);
  QVERIFY(f.btnSave->isEnabled());
  QVERIFY(h.script->messages.isEmpty());
  QVERIFY(h.script->errors.isEmpty());
  // Only the file that was opened is in the folder: nothing was saved.
  QCOMPARE(std::distance(std::filesystem::directory_iterator(h.dir.path()), {}), 1);
}

void WindowTest::unrecognisedFileIsReported() {
  WindowHarness h;
  auto wrongStamp = MakeKnownFile(0);
  wrongStamp[0] = 'X';  // no "STO3" tag
  // A file that does not exist and one whose tag is wrong get the same message, and neither counts
  // as an error.
  const std::vector<QString> paths = {ToQString(h.dir / "missing.obj"), h.Write("wrong.obj", wrongStamp)};
  for (const QString& path : paths) {
    // Cleared for each path, so the comparison below sees the message of this open alone.
    h.script->messages.clear();
    h.Open(path);
    QCOMPARE(h.script->messages, QStringList{QStringLiteral("Unrecognized input file.")});
    QVERIFY(h.script->errors.isEmpty());
    QVERIFY(!h.ui->btnSave->isEnabled());
    QVERIFY(QApplication::overrideCursor() == nullptr);
  }
}

void WindowTest::failedOpenDisablesEverythingUntilTheNextOpen() {
  WindowHarness h;
  FormControls& f = *h.ui;
  const QString good = h.Write("good.obj", MakeKnownFile(9));
  const QString empty = h.Write("empty.obj", {});
  const QString missing = ToQString(h.dir / "missing.obj");
  for (const QString& bad : {missing, empty}) {
    // The good file is opened again before each bad one, so there is something loaded that the
    // failure has to take away.
    h.Open(good);
    QVERIFY(f.btnSave->isEnabled());
    h.Open(bad);
    // The missing file gives a message and the empty one an error. The sum accepts either kind but
    // insists on a single report.
    QCOMPARE(h.script->messages.size() + h.script->errors.size(), 1);
    h.script->messages.clear();
    h.script->errors.clear();
    for (QAction* a : {f.btnSave, f.btnClear, f.btnGen}) QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
    for (QWidget* w : OptionControls(f)) QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    QVERIFY(!f.edLines->isEnabled());
    QVERIFY(!f.gvShips->isEnabled());
    QCOMPARE(Cell(f, 1, 0), QString());
    QCOMPARE(Cell(f, 2, 0), QStringLiteral("<empty>"));
    QVERIFY(StatusPanel(f, 1).isEmpty());
    QVERIFY(f.btnOpen->isEnabled());
    QVERIFY(QApplication::overrideCursor() == nullptr);
  }
  // A failed open is not final: the next good file turns everything on again.
  h.Open(good);
  QCOMPARE(StatusPanel(f, 1), QStringLiteral("tarvmission31.obj (original)"));
  QVERIFY(f.btnSave->isEnabled());
  QVERIFY(f.gvShips->isEnabled());
  for (QWidget* w : OptionControls(f)) QVERIFY(w->isEnabled());
}

void WindowTest::errorsAreShownAndTheWindowStaysUsable() {
  WindowHarness h;
  FormControls& f = *h.ui;
  // An empty file raises the range error while loading: the message names
  // the file, says what is wrong and keeps the error's own text.
  const QString empty = h.Write("empty.obj", {});
  h.Open(empty);
  QCOMPARE(h.script->errors, QStringList{QStringLiteral("Cannot open \"%1\": the file is damaged or cut short "
                                                        "(Range check error).")
                                             .arg(QDir::toNativeSeparators(QFileInfo(empty).absoluteFilePath()))});
  QVERIFY(QApplication::overrideCursor() == nullptr);
  QVERIFY(h.form->isEnabled());

  // A save target that cannot be created: the message names it.
  h.script->errors.clear();
  h.Open(h.Write("f.obj", MakeKnownFile(10)));
  const QString target = ToQString(h.dir / "no such folder" / "out.obj");
  h.Save(target);
  QCOMPARE(h.script->errors.size(), 1);
  QVERIFY2(h.script->errors.first().contains(QStringLiteral("out.obj")), qPrintable(h.script->errors.first()));
  QVERIFY(QApplication::overrideCursor() == nullptr);
  // After a failed save the file is still loaded, so the save can be tried again with another
  // target, as happens below.
  QVERIFY(f.btnSave->isEnabled());
  h.script->errors.clear();
  h.Save(ToQString(h.dir / "out.obj"));
  QVERIFY(h.script->errors.isEmpty());
  QVERIFY(std::filesystem::exists(h.dir / "out.obj"));
}

void WindowTest::generateWritesTheSettingsFile() {
  WindowHarness h;
  FormControls& f = *h.ui;
  h.Open(h.Write("f.obj", MakeKnownFile(11)));
  Type(f.edNMissile, "17");
  f.btnGen->trigger();
  QVERIFY(h.script->errors.isEmpty());
  QVERIFY(h.script->messages.isEmpty());
  std::ifstream in(h.dir / "dozor.ini", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // rfind with position 0 looks at the start of the text only, so this asks whether the file
  // begins with these two lines.
  QVERIFY(text.str().rfind("[PATCH]\r\nCount = 114\r\n", 0) == 0);
  QVERIFY(text.str().find("Missiles = 17\r\n") != std::string::npos);

  // The argument is where this harness writes its settings file. The folder in it does not exist,
  // so generating has to fail with one error and leave the button usable.
  WindowHarness blocked("no such folder/dozor.ini");
  blocked.Open(blocked.Write("f.obj", MakeKnownFile(11)));
  blocked.ui->btnGen->trigger();
  QCOMPARE(blocked.script->errors.size(), 1);
  QVERIFY(blocked.ui->btnGen->isEnabled());
}

void WindowTest::dialogsStartInTheFolderOfTheLoadedFile() {
  WindowHarness h;
  std::filesystem::create_directory(h.dir / "games");
  const auto path = h.dir / "games" / "f.obj";
  WriteBytes(path, MakeKnownFile(0));
  h.Open(ToQString(path));
  h.Open(QString());
  h.Save(QString());
  const QString folder = QFileInfo(ToQString(path)).absolutePath();
  // The first entry belongs to the open that loaded the file, before there was a folder to start
  // in. The cancelled open and the cancelled save after it both have to start in "games".
  QCOMPARE(h.script->startFolders.mid(1), (QStringList{folder, folder}));
}

void WindowTest::droppedFileIsOpened() {
  WindowHarness h;
  FormControls& f = *h.ui;
  const QString path = h.Write("dropped.obj", MakeKnownFile(2));
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(path)});
  // The two events are sent by hand in the order a real drag has them. A target that does not
  // accept the first one is never sent the drop.
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(h.form.get(), &enter);
  QVERIFY(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(h.form.get(), &drop);
  QCOMPARE(StatusPanel(f, 1), QStringLiteral("tarvmission00.obj (original)"));
  QCOMPARE(h.script->openDialogs, 0);

  QMimeData two;
  two.setUrls({QUrl::fromLocalFile(path), QUrl::fromLocalFile(path)});
  QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &two, Qt::LeftButton, Qt::NoModifier);
  // Cleared first, so the check below sees only what the window decided. Two files at once are
  // refused, even when both name the same good file.
  refused.setAccepted(false);
  QApplication::sendEvent(h.form.get(), &refused);
  QVERIFY(!refused.isAccepted());
}

void WindowTest::closingEmptiesTheImage() {
  WindowHarness h;
  h.Open(h.Write("f.obj", MakeKnownFile(0)));
  QVERIFY(!h.st.Image.empty());
  h.form->show();
  // Nothing was changed, so the close needs no answer. It has to release the loaded image as well.
  QVERIFY(h.form->close());
  QVERIFY(h.st.Image.empty());
}

void WindowTest::aboutOpensModallyAndClosesOnAClick() {
  WindowHarness h;
  h.form->show();
  TAboutBox* seen = nullptr;
  bool wasModal = false;
  // Set before the trigger, which returns only when the box is closed. The timer finds the box
  // while it is open, notes whether it is modal and then closes it with the click.
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* box = qobject_cast<TAboutBox*>(w); box && box->isVisible()) seen = box;
    }
    if (!seen) return;
    wasModal = QApplication::activeModalWidget() == seen;
    QTest::mouseClick(seen->Dst, Qt::LeftButton, {}, seen->Dst->rect().center());
  });
  h.ui->btnAbout->trigger();  // returns once the box has closed
  QVERIFY(seen != nullptr);
  QVERIFY(wasModal);
  // The box has to be gone from the application, not just hidden, once the action has returned.
  for (QWidget* w : QApplication::topLevelWidgets()) QVERIFY(qobject_cast<TAboutBox*>(w) == nullptr);
}

void WindowTest::typedNumberIsWhatTheFileGets_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<int>("expected");
  // "then" is what the person does next in place of pressing Enter: a toolbar button, a page
  // switch or an open that is cancelled.
  QTest::addColumn<QString>("then");
  QTest::newRow("missiles 50, generate") << "edNMissile"
                                         << "50" << 31 << "generate";
  QTest::newRow("missiles 45, generate") << "edNMissile"
                                         << "45" << 31 << "generate";
  QTest::newRow("missiles 3, generate") << "edNMissile"
                                        << "3" << 3 << "generate";
  QTest::newRow("line count 400, generate") << "edLines"
                                            << "400" << 314 << "generate";
  // 2 comes to 114. For the line count the lowest accepted number is the same as the lowest one
  // the arrows offer.
  QTest::newRow("line count 2, generate") << "edLines"
                                          << "2" << 114 << "generate";
  QTest::newRow("line count 200, save") << "edLines"
                                        << "200" << 200 << "save";
  QTest::newRow("orbital shields 12, save") << "edNShOrb"
                                            << "12" << 10 << "save";
  QTest::newRow("lasers 99, save") << "edNLaser"
                                   << "99" << 31 << "save";
  QTest::newRow("satellite type 7, page switch") << "edTShSat"
                                                 << "7" << 3 << "page";
  QTest::newRow("station shields 45, about") << "edNShStt"
                                             << "45" << 30 << "about";
  QTest::newRow("missiles 0, open cancelled") << "edNMissile"
                                              << "0" << 1 << "open";
  // The typed 20 is given up, because Restore default puts missiles back to 8. In the next row the
  // typed 250 stays, because the restore leaves the line count alone.
  QTest::newRow("missiles 20, restore default") << "edNMissile"
                                                << "20" << 8 << "restore";
  QTest::newRow("line count 250, restore default") << "edLines"
                                                   << "250" << 250 << "restore";
}

void WindowTest::typedNumberIsWhatTheFileGets() {
  // A person types a number and goes on with a toolbar button or another
  // page, without Enter: the image, the box and the written file agree.
  QFETCH(QString, control);
  QFETCH(QString, typed);
  QFETCH(int, expected);
  QFETCH(QString, then);
  WindowHarness h;
  FormControls& f = *h.ui;
  h.Open(h.Write("f.obj", MakeKnownFile(3)));
  QVERIFY(ShowActive(*h.form));
  auto* box = Find<TSpinEdit>(*h.form, qPrintable(control));
  // The line count sits in a panel of its own, pnLines, on the Ships page. The other boxes have
  // their page as direct parent.
  f.PgCtrl->setCurrentWidget(box->parentWidget()->objectName() == "pnLines" ? f.tbShips : box->parentWidget());
  TypeOnly(box, typed);
  // The text still reads as typed, say 50, while the image already holds the bound, 31. The box
  // changes its text only when the entry ends.
  QCOMPARE(box->text(), typed);
  // While the number is typed, the image already holds what the box will show.
  if (then != "restore") QCOMPARE(ImageValue(h.st, control), expected);

  const QString saved = ToQString(h.dir / "saved.obj");
  // The branch is empty because the call in the condition has already done the click. The rest of
  // the chain covers the actions that function does not know.
  if (ClickToolbarThen(h, then, saved)) {
  } else if (then == "page") {
    f.PgCtrl->setCurrentWidget(f.tbShips);
  } else if (then == "open") {
    h.script->openAnswers << QString();
    ClickButton(*h.form, f.btnOpen);
  } else if (then == "restore") {
    ClickButton(*h.form, f.btnClear);
  }
  QVERIFY2(h.script->errors.isEmpty(), qPrintable(h.script->errors.join('\n')));
  QCOMPARE(box->value(), expected);
  QCOMPARE(box->text(), QString::number(expected));
  QCOMPARE(ImageValue(h.st, control), expected);
  // Leaving the box later changes nothing any more.
  f.edNMissile->setFocus();
  f.edNShOrb->setFocus();
  QCOMPARE(ImageValue(h.st, control), expected);

  if (then == "generate") {
    const std::string ini = ReadText(h.dir / "dozor.ini");
    // The rows that generate use the line count or the missiles, so these two keys are enough. A
    // further control with "generate" needs its own key here.
    const std::string key = control == "edLines" ? "Count = " : "Missiles = ";
    QVERIFY2(ini.find(key + std::to_string(expected) + "\r\n") != std::string::npos, ini.c_str());
  }
  if (then == "save") {
    // The saved file is read back by a separate window, so its value cannot come from the first
    // window's memory.
    WindowHarness r;
    r.Open(saved);
    QVERIFY(r.script->errors.isEmpty());
    QCOMPARE(ImageValue(r.st, control), expected);
  }
}

void WindowTest::typedClassIsWhatTheFileGets_data() {
  QTest::addColumn<QString>("then");
  QTest::newRow("generate") << "generate";
  QTest::newRow("save") << "save";
  QTest::newRow("click on another row") << "row";
  QTest::newRow("page switch") << "page";
  QTest::newRow("click into the line count") << "lines";
  QTest::newRow("about") << "about";
}

void WindowTest::typedClassIsWhatTheFileGets() {
  // A class typed into a cell, not confirmed, then something else: the
  // class is stored, and the files written say so.
  QFETCH(QString, then);
  WindowHarness h;
  FormControls& f = *h.ui;
  h.Open(h.Write("f.obj", MakeKnownFile(0)));
  QVERIFY(ShowActive(*h.form));
  TGridView* grid = f.gvShips;
  QVERIFY(grid->FocusCell(2, 6));
  auto* editor = qobject_cast<QComboBox*>(grid->Editor());
  QVERIFY(editor);
  TypeOnly(editor, QStringLiteral("ufo"));
  QCOMPARE(editor->currentText(), QStringLiteral("ufo"));
  // A class works differently from a number: while it is typed the line keeps its old class, and
  // it is stored only when the person moves on.
  QCOMPARE(h.st.Ships.Line(6).CurClass, 2025);  // not applied yet

  const QString saved = ToQString(h.dir / "saved.obj");
  if (ClickToolbarThen(h, then, saved)) {
  } else if (then == "row") {
    // The click lands on the class cell of row 2. Changing rows has to store what was typed in row
    // 6.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(2, 2)).center());
    QCOMPARE(grid->currentIndex().row(), 2);
  } else if (then == "page") {
    f.PgCtrl->setCurrentWidget(f.tbMisc);
  } else if (then == "lines") {
    // Unlike a toolbar button, the line count box takes the focus from the editor, which is
    // another way for the entry to end.
    QTest::mouseClick(f.edLines, Qt::LeftButton);
    QVERIFY(f.edLines->hasFocus());
  }
  QVERIFY2(h.script->errors.isEmpty(), qPrintable(h.script->errors.join('\n')));
  QCOMPARE(h.st.Ships.Line(6).CurClass, 2068);
  // "ufo" was typed. The cell shows the class by its proper name, and the settings file uses the
  // same spelling.
  QCOMPARE(Cell(f, 2, 6), QStringLiteral("UFO"));
  if (then == "generate") {
    const std::string ini = ReadText(h.dir / "dozor.ini");
    QVERIFY2(ini.find("$0006 = UFO ; ") != std::string::npos, ini.c_str());
  }
  if (then == "save") {
    WindowHarness r;
    r.Open(saved);
    QCOMPARE(r.st.Ships.Line(6).CurClass, 2068);
  }
}

void WindowTest::anotherFileStartsAtTheTopRow() {
  WindowHarness h;
  FormControls& f = *h.ui;
  QVERIFY(ShowActive(*h.form));
  h.Open(h.Write("a.obj", MakeKnownFile(0)));
  TGridView* grid = f.gvShips;
  QVERIFY(grid->FocusCell(2, 105));
  grid->scrollTo(grid->model()->index(110, 2));
  // rowAt(0) is the row at the top edge of the grid. This makes sure the grid has really scrolled,
  // or the checks after the second open would hold without any work done.
  QVERIFY(grid->rowAt(0) > 50);
  h.Open(h.Write("b.obj", MakeKnownFile(1)));
  // The selection and the scroll position are checked separately, since either could stay behind
  // when the other goes back to the top.
  QCOMPARE(grid->currentIndex(), grid->model()->index(0, 2));
  QCOMPARE(grid->rowAt(0), 0);
}

void WindowTest::saveAndGenerateSayWhatWasWritten() {
  WindowHarness h;
  FormControls& f = *h.ui;
  auto* bar = Find<QStatusBar>(*h.form, "stBar");
  QVERIFY(ShowActive(*h.form));
  // Wide enough for the whole message, wider than the screen: only a window
  // that opens is kept on the screen.
  QCoreApplication::processEvents();
  h.form->resize(2000, h.form->height());
  h.Open(h.Write("f.obj", MakeKnownFile(2)));
  const QString saved = ToQString(h.dir / "out.obj");
  h.Save(saved);
  QCOMPARE(bar->currentMessage(),
           QStringLiteral("Saved \"%1\"").arg(QDir::toNativeSeparators(QFileInfo(saved).absoluteFilePath())));
  f.btnGen->trigger();
  QCOMPARE(bar->currentMessage(),
           QStringLiteral("Settings written to \"%1\"")
               .arg(QDir::toNativeSeparators(QFileInfo(ToQString(h.dir / "dozor.ini")).absoluteFilePath())));
  // Opening a file ends the message: the bar shows the file's name again.
  h.Open(h.Write("g.obj", MakeKnownFile(3)));
  QVERIFY(bar->currentMessage().isEmpty());
  QVERIFY(f.stPanel1->isVisible());
  // A failed save says nothing of the kind.
  h.Save(ToQString(h.dir / "no such folder" / "out.obj"));
  QCOMPARE(h.script->errors.size(), 1);
  QVERIFY(bar->currentMessage().isEmpty());
}

void WindowTest::longPathIsShortenedInTheMiddle() {
  // A narrow window shows the start of the message and the file name, with
  // the middle of the path left out; the tooltip holds all of it, and a
  // wider window shows it whole again.
  WindowHarness h;
  auto* bar = Find<QStatusBar>(*h.form, "stBar");
  QVERIFY(ShowActive(*h.form));
  // Three nested folders with names of 60 letters make the path longer than the window can show at
  // its normal width.
  const std::filesystem::path deep = h.dir / std::string(60, 'a') / std::string(60, 'b') / std::string(60, 'c');
  std::filesystem::create_directories(deep);
  h.Open(h.Write("f.obj", MakeKnownFile(2)));
  const QString saved = ToQString(deep / "saved-file.obj");
  h.Save(saved);
  QVERIFY(h.script->errors.isEmpty());
  const QString whole =
      QStringLiteral("Saved \"%1\"").arg(QDir::toNativeSeparators(QFileInfo(saved).absoluteFilePath()));
  const QString shown = bar->currentMessage();
  QVERIFY2(shown.startsWith(QStringLiteral("Saved \"")), qPrintable(shown));
  // The closing quote belongs to the part that is kept, so the shortened text still reads as a
  // complete message.
  QVERIFY2(shown.endsWith(QStringLiteral("saved-file.obj\"")), qPrintable(shown));
  // 0x2026 is the single ellipsis character that stands for the part left out.
  QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
  QVERIFY(bar->fontMetrics().horizontalAdvance(shown) < bar->width());
  QCOMPARE(bar->toolTip(), whole);
  h.form->resize(3000, h.form->height());
  // The resize may reach the status bar a little later, so the comparison is repeated while events
  // are handled, until it holds or the time runs out.
  QTRY_COMPARE(bar->currentMessage(), whole);
  QCOMPARE(bar->toolTip(), whole);
}

// A refused open unloads the window, which then shows nothing of the file it
// held: the game's values in every box, no check box the game has off
// checked, the game's number of ship lines without classes, and no mark on
// a box or a line, as before the first open.
void WindowTest::aFailedOpenShowsNothingOfTheFileBefore() {
  WindowHarness h;
  FormControls& f = *h.ui;
  QVERIFY(ShowActive(*h.form));
  h.Open(h.Write("f.obj", MakeKnownFile(2)));
  // One change of each kind is made: number boxes, the line count, a check box and a class. Each
  // of them leaves something on the screen that the failed open has to clear.
  Type(f.edNMissile, "30");
  Type(f.edNShOrb, "9");
  Type(f.edLines, "200");
  f.cbAster->setChecked(true);
  QVERIFY(f.gvShips->FocusCell(2, 0));
  TypeOnly(f.gvShips->Editor(), QStringLiteral("M5"));
  QTest::keyClick(f.gvShips->Editor(), Qt::Key_Return);
  // The colour and the tooltip are checked while the file is still loaded. Without that, their
  // absence later would prove nothing.
  QCOMPARE(f.gvShips->model()->index(0, 2).data(Qt::BackgroundRole), QVariant(TForm1::ChangedLineColor()));
  QVERIFY(f.edNMissile->toolTip().contains(QStringLiteral("The game's value")));

  // The edits are unsaved, so the open asks about them first. Discard lets it go on to the bad
  // file, whose three bytes are far too few to be recognised.
  h.script->saveAnswersToAsk.append(TSaveAnswer::Discard);
  h.Open(h.Write("bad.obj", {1, 2, 3}));
  QVERIFY(!h.st.Loaded);
  for (std::size_t i = 0; i < kOptionCount; ++i) {
    const TOption& o = kOptions[i];
    // The table gives the name of each option's control, so an option added to it is covered here
    // without a change to the test.
    QWidget* control = h.form->findChild<QWidget*>(QLatin1String(o.Control));
    QVERIFY(control);
    if (auto* box = qobject_cast<QSpinBox*>(control)) {
      QCOMPARE(box->value(), o.Game());
    } else {
      QCOMPARE(qobject_cast<QCheckBox*>(control)->isChecked(), o.Game() != 0);
    }
    // A tooltip on an option tells the game's value when the setting differs from it, so with
    // nothing loaded there must be none.
    QVERIFY2(control->toolTip().isEmpty(), o.Control);
  }
  QCOMPARE(f.edLines->value(), 114);
  QCOMPARE(f.gvShips->RowCount(), 114);
  // The line that had been changed, the one after it and the last of the 114.
  for (int row : {0, 1, 113}) {
    QCOMPARE(f.gvShips->model()->index(row, 2).data(Qt::BackgroundRole), QVariant());
    QCOMPARE(f.gvShips->model()->index(row, 2).data().toString(), QStringLiteral("<empty>"));
    QCOMPARE(f.gvShips->model()->index(row, 1).data().toString(), QString());
  }
  // The next open shows its own file whole.
  h.Open(h.Write("g.obj", MakeKnownFile(3)));
  QVERIFY(h.st.Loaded);
  QCOMPARE(f.edLines->value(), h.st.Cur.Lines);
  QCOMPARE(f.edNMissile->value(), 8);
}

void WindowTest::labelsFollowTheirBoxes() {
  WindowHarness h;
  QStringList labelled;  // every shown number box
  for (const TOption& o : kOptions) {
    if (o.IsNumber() && o.Shown) labelled << QLatin1String(o.Control);
  }
  const auto check = [&](bool enabled) {
    for (const QString& name : labelled) {
      auto* box = Find<TSpinEdit>(*h.form, qPrintable(name));
      QLabel* label = nullptr;
      for (QLabel* l : h.form->findChildren<QLabel*>()) {
        if (l->buddy() == box) label = l;
      }
      QVERIFY2(label != nullptr, qPrintable(name));
      QCOMPARE(box->isEnabled(), enabled);
      QCOMPARE(label->isEnabled(), enabled);
    }
  };
  check(false);
  h.Open(h.Write("f.obj", MakeKnownFile(2)));
  check(true);
  h.Open(h.Write("bad.obj", {1, 2, 3}));
  check(false);
}

// The open dialogs give a typed name their extension only when the name
// itself names no file: "rules" (which --settings accepts) is loaded as it
// is; "friend", which names nothing, becomes "friend.ini".
void WindowTest::aTypedNameThatExistsIsOpenedAsItIs() {
  const QTemporaryDir dir;
  const auto write = [&](const char* name) {
    QFile file(dir.filePath(QString::fromLatin1(name)));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[PATCH]\r\n");
  };
  write("rules");
  // "both" and "both.ini" both exist, so the case that types "both.ini" shows that the full name
  // is taken as it stands, with no second extension and no switch to its shorter neighbour.
  write("both");
  write("both.ini");
  write("game");
  // "settings" picks the dialog, and with it the extension that may be added: ".ini" for settings,
  // ".obj" for object files. "friend" and "other" have no file under either form.
  const struct {
    bool settings;
    const char* typed;
    const char* chosen;
  } cases[] = {
      {true, "rules", "rules"},
      {true, "friend", "friend.ini"},
      {true, "both.ini", "both.ini"},
      {false, "game", "game"},
      {false, "other", "other.obj"},
  };
  for (const auto& c : cases) {
    QString failure;
    QStringList filters;
    // Queued before the dialog opens, because the call that shows it blocks until it is closed.
    // The function then runs inside the dialog and does the typing.
    QTimer::singleShot(0, [&] {
      auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (chooser) filters = chooser->nameFilters();
      auto* field = chooser ? chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
      if (field == nullptr) {
        // The failure is noted and the dialog rejected, so that the blocked call returns. The
        // check itself waits until the test function is running again.
        failure = QStringLiteral("no file dialog with a name field");
        if (chooser) chooser->reject();
        return;
      }
      field->setFocus();
      QTest::keyClicks(field, QString::fromLatin1(c.typed));
      QTest::keyClick(field, Qt::Key_Return);
      // Return ought to have closed the dialog. One that is still open is rejected here, since the
      // test would otherwise wait for ever.
      if (chooser->isVisible()) {
        failure = QStringLiteral("the dialog stayed open");
        chooser->reject();
      }
    });
    TDesktopDialogs dialogs;
    const QString chosen = c.settings ? dialogs.ChooseSettingsFile(nullptr, dir.path())
                                      : dialogs.ChooseOpenFile(nullptr, dir.path());
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // Both sides are made absolute so that only the file counts, not the way its path is written.
    QCOMPARE(QFileInfo(chosen).absoluteFilePath(), QFileInfo(dir.filePath(QString::fromLatin1(c.chosen))).absoluteFilePath());
    // The settings dialogs name their file types in words; the object-file
    // dialogs keep their own two filters.
    const QStringList expected = c.settings ? QStringList{QStringLiteral("Settings files (*.ini)"), QStringLiteral("All files (*)")}
                                            : QStringList{QStringLiteral("*.obj (*.obj)"), QStringLiteral("*.* (*)")};
    QCOMPARE(filters, expected);
  }
}

// Save file starts in the loaded file's folder with its name proposed; after
// a save under another name, that name in its folder.
void WindowTest::theSaveDialogProposesTheLoadedFilesName() {
  WindowHarness h;
  std::filesystem::create_directory(h.dir / "games");
  std::filesystem::create_directory(h.dir / "saved");
  const QString loaded = ToQString(h.dir / "games" / "tarvstory.obj");
  WriteBytes(h.dir / "games" / "tarvstory.obj", MakeKnownFile(1));
  h.Open(loaded);
  h.Save(ToQString(h.dir / "saved" / "second.obj"));
  h.Save(QString());
  QCOMPARE(h.script->proposedNames, (QStringList{QStringLiteral("tarvstory.obj"), QStringLiteral("second.obj")}));
  QCOMPARE(h.script->startFolders.mid(1), (QStringList{QFileInfo(loaded).absolutePath(),
                                                       QFileInfo(ToQString(h.dir / "saved")).absoluteFilePath()}));
}

// The save dialog shows the proposed name selected: what is typed replaces
// it, a name, a path from the start folder or a whole path, and Enter alone
// takes the name.
void WindowTest::aPathTypedOverTheProposedNameIsWhereTheFileGoes() {
  const QTemporaryDir dir;
  const QTemporaryDir elsewhere;
  QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
  const QString proposed = QStringLiteral("tarvstory.obj");
  const struct {
    QString typed;
    QString chosen;
  } cases[] = {
      {QString(), dir.filePath(proposed)},
      {QStringLiteral("renamed"), dir.filePath(QStringLiteral("renamed.obj"))},
      {QStringLiteral("sub/out.obj"), dir.filePath(QStringLiteral("sub/out.obj"))},
      {QDir::toNativeSeparators(elsewhere.filePath(QStringLiteral("whole.obj"))),
       elsewhere.filePath(QStringLiteral("whole.obj"))},
  };
  for (const auto& c : cases) {
    QString failure;
    QString shown;
    QString selected;
    QTimer::singleShot(0, [&] {
      auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      auto* field = chooser ? chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
      if (field == nullptr) {
        failure = QStringLiteral("no file dialog with a name field");
        if (chooser) chooser->reject();
        return;
      }
      QApplication::setActiveWindow(chooser);
      if (!QTest::qWaitForWindowActive(chooser)) {
        failure = QStringLiteral("the file dialog did not become active");
        return chooser->reject();
      }
      shown = field->text();
      selected = field->selectedText();
      // Typed where the keyboard is, as a person types.
      QWidget* typing = QApplication::focusWidget();
      if (typing == nullptr) typing = field;
      QTest::keyClicks(typing, c.typed);
      QTest::keyClick(typing, Qt::Key_Return);
      if (chooser->isVisible()) {
        failure = QStringLiteral("the dialog stayed open with \"%1\"").arg(field->text());
        chooser->reject();
      }
    });
    TDesktopDialogs dialogs;
    const QString chosen = dialogs.ChooseSaveFile(nullptr, dir.path(), proposed);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(shown, proposed);
    QCOMPARE(selected, proposed);
    QCOMPARE(QFileInfo(chosen).absoluteFilePath(), QFileInfo(c.chosen).absoluteFilePath());
  }
}

// "Save changes to ...?" answers by Alt+S, Alt+D and Esc as by its buttons.
void WindowTest::theSaveChangesQuestionTakesItsAnswersByAltKeys() {
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    TSaveAnswer answer;
  } cases[] = {
      {Qt::Key_S, Qt::AltModifier, TSaveAnswer::Save},
      {Qt::Key_D, Qt::AltModifier, TSaveAnswer::Discard},
      {Qt::Key_Escape, Qt::NoModifier, TSaveAnswer::Cancel},
  };
  for (const auto& c : cases) {
    // Starts as false for each case, so a question that never appeared cannot pass just because
    // its default answer happens to fit.
    bool asked = false;
    QTimer::singleShot(0, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        asked = true;
        // Alt keys reach a button only in the active window, so the box is made active and waited
        // for. If that does not succeed it is rejected, which ends the blocked call below.
        QApplication::setActiveWindow(box);
        if (!QTest::qWaitForWindowActive(box)) return box->reject();
        QTest::keyClick(box, c.key, c.modifiers);
        // A button's key clicks it after a short flash.
        if (!QTest::qWaitFor([&] { return !box->isVisible(); }, 2000)) box->reject();
      }
    });
    TDesktopDialogs dialogs;
    QWidget parent;
    const TSaveAnswer answer = dialogs.AskSaveChanges(&parent, QStringLiteral("f.obj"));
    QVERIFY(asked);
    // Compared as numbers, so that a mismatch prints both values.
    QCOMPARE(static_cast<int>(answer), static_cast<int>(c.answer));
  }
}

void WindowTest::messageBoxesAreWideEnoughForTheirTitle() {
  TDesktopDialogs dialogs;
  QWidget parent;
  int width = 0;
  QTimer::singleShot(0, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      // The width has to be read while the box is open. It stays 0 when no box appears, and the
      // first check after the call catches that.
      width = box->width();
      box->accept();
    }
  });
  dialogs.ShowMessage(&parent, QStringLiteral("Unrecognized input file."));
  QVERIFY(width > 0);
  QVERIFY2(width >= TitleWidth(ApplicationTitle()), qPrintable(QString::number(width)));
  // TitleWidth has to be more than the bare text in the application's font, or a box as wide as
  // the text alone would count as wide enough.
  QVERIFY(TitleWidth(ApplicationTitle()) > QFontMetrics(QApplication::font()).horizontalAdvance(ApplicationTitle()));
}

namespace {
// A message handler is a plain function and can capture nothing, so it reaches the list of the
// running test through this pointer. While the pointer is null, messages are dropped.
QStringList* gMessages = nullptr;
// Keeps warnings and anything more serious. Debug and info output is left out, so it does not make
// the test fail.
void Collect(QtMsgType type, const QMessageLogContext&, const QString& text) {
  // The offscreen platform's own notice that it cannot size windows is no
  // warning of dozor's.
  if (type == QtDebugMsg || type == QtInfoMsg) return;
  if (text == QStringLiteral("This plugin does not support propagateSizeHints()")) return;
  if (gMessages) gMessages->append(text);
}
}  // namespace

void WindowTest::scriptedSessionPrintsNoWarnings() {
  // Open, edit every control and the grid as a person does, save, generate
  // and close: nothing may be printed.
  QStringList messages;
  gMessages = &messages;
  // The list is in place before the handler is installed, so the first message already has
  // somewhere to go. The earlier handler is kept so that it can be put back at the end.
  const QtMessageHandler previous = qInstallMessageHandler(Collect);
  {
    // The window lives in an inner block, so it is destroyed while messages are still being
    // collected, and a warning from its destruction counts too.
    WindowHarness h;
    FormControls& f = *h.ui;
    QVERIFY(ShowActive(*h.form));
    h.Open(h.Write("f.obj", MakeKnownFile(0)));
    TypeOnly(f.edLines, "130");
    TGridView* grid = f.gvShips;
    QVERIFY(grid->FocusCell(2, 0));
    grid->Editor()->setFocus();
    for (int row = 0; row < 12; ++row) {
      // The editor is fetched again for each row, because the Down key moves on to the next row
      // and the editor of the last one may no longer be the current one.
      auto* editor = qobject_cast<QComboBox*>(grid->Editor());
      QVERIFY(editor);
      QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(editor, row % 2 == 0 ? "m3" : "tl");
      QTest::keyClick(editor, Qt::Key_Down);
    }
    // The rows jump up and down the list, and each click comes while a class is typed but not
    // confirmed, so storing the entry and changing the row happen in one step.
    for (const int row : {3, 15, 2, 40}) {
      auto* editor = qobject_cast<QComboBox*>(grid->Editor());
      QTest::keyClicks(editor, "m6");
      // The cell has to be in view before the click, since the click goes to where the cell is
      // drawn.
      grid->scrollTo(grid->model()->index(row, 2));
      QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 2)).center());
    }
    f.PgCtrl->setCurrentWidget(f.tbWapon);
    TypeOnly(f.edNMissile, "20");
    TypeOnly(f.edNLaser, "26");
    QTest::mouseClick(f.cbAster, Qt::LeftButton, {}, f.cbAster->rect().center());
    f.PgCtrl->setCurrentWidget(f.tbMisc);
    // 2 lies within the range of all five boxes, so none of these entries needs to be brought to a
    // bound.
    for (TSpinEdit* box : {f.edNShOrb, f.edTShOrb, f.edNShSat, f.edTShSat, f.edNShStt}) TypeOnly(box, "2");
    for (QCheckBox* box : {f.cbxAllowM2, f.cbxAllowM6}) {
      QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    }
    f.PgCtrl->setCurrentWidget(f.tbShips);
    // Saving comes before the restore, so the file and the settings are written with all the edits
    // in place, including those typed without Enter.
    h.script->saveAnswers << ToQString(h.dir / "out.obj");
    ClickButton(*h.form, f.btnSave);
    ClickButton(*h.form, f.btnGen);
    ClickButton(*h.form, f.btnClear);
    QVERIFY(h.script->errors.isEmpty());
    h.form->close();
    QApplication::processEvents();
  }
  // Lets events that were queued while the window was being destroyed run before the collecting
  // ends.
  QApplication::processEvents();
  // The old handler goes back first and the pointer is cleared after it, as the list it points to
  // ends with this function.
  qInstallMessageHandler(previous);
  gMessages = nullptr;
  QVERIFY2(messages.isEmpty(), qPrintable(messages.join('\n')));
}

// Supplies main with a QApplication and runs the slots of WindowTest. The moc output included
// after it needs the full class declaration, so it cannot stand above the class.
QTEST_MAIN(WindowTest)
#include "window_test.moc"
