// SPDX-License-Identifier: GPL-3.0-or-later
// The window as a person uses it from the keyboard: opening a file never
// changes it, the undo keys always mean the window's undo, a refused save
// keeps the file's name and folder, every action has its key, the Tab order
// follows the pages, and the caption marks a change while it is typed.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <fstream>
#include <map>
#include <set>

#include "catalogue/ships.h"
#include "container/object_file.h"
#include "patches/rules.h"
#include "window_harness.h"

using namespace dozor;
using namespace dozor::test;

namespace {

// Selects the text of a box and types over it, without confirming.
void TypeOver(QWidget* box, const QString& text) {
  box->setFocus();
  // Ctrl+A marks the old text, so the first key typed replaces it. Without it the digits would
  // join what is there, and "27" typed beside an 8 would not read as 27.
  QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(box, text);
}

// Return confirms the entry here. Tests that look at the window while a number or a class is still
// being typed call TypeOver instead.
void Type(QWidget* box, const QString& text) {
  TypeOver(box, text);
  QTest::keyClick(box, Qt::Key_Return);
}

// Gives the bytes a save puts on the disk, not those the window holds in memory. The three saves
// that use it go to three names, so bytes left by an earlier one cannot pass for the new ones.
std::vector<std::uint8_t> SavedBytes(WindowHarness& h, const char* name) {
  h.Save(ToQString(h.dir / name));
  return ReadBytes(h.dir / name);
}

QString RememberedFolder() {
  // The settings object is built anew on each call, so the folder is read as it is stored at that
  // moment. Format, scope and both names must match those the window stores under. A key that is
  // not there gives an empty string.
  return QSettings(QSettings::defaultFormat(), QSettings::UserScope, QStringLiteral("dozor"), QStringLiteral("dozor"))
      .value(QStringLiteral("files/lastFolder"))
      .toString();
}

// The named control that has the focus (a box's inner line edit counts as
// the box).
QString FocusedControl() {
  // Qt names the edit inside a spin box "qt_spinbox_lineedit". Such names and empty ones are
  // passed over, so the walk goes on to the parent and answers, say, "edNMissile".
  for (QWidget* w = QApplication::focusWidget(); w != nullptr; w = w->parentWidget()) {
    if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_"))) return w->objectName();
  }
  return {};
}

// The letter after "&" in a text with a mnemonic; 0 when it has none.
QChar Mnemonic(const QString& text) {
  // "A&bc" gives B. The letter is made upper case so that the sets of used keys treat "b" and "B"
  // as one key, and an "&" at the very end counts as no mnemonic.
  const qsizetype at = text.indexOf(QLatin1Char('&'));
  return at >= 0 && at + 1 < text.size() ? text.at(at + 1).toUpper() : QChar();
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, initTestCase first. A slot whose
// name ends in _data fills the table for the slot of the same name, which then runs once for each
// row. Each test builds its own harness, so the tests hand no window on to one another.
class WindowKeysTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { UseTestSettings(); }
  void reopeningAnUnchangedFileSavesTheSameBytes();
  void aValueBroughtIntoRangeOnOpenIsPartOfTheOpenedFile();
  void undoKeyWhileTypingTakesTheTypingBack_data();
  void undoKeyWhileTypingTakesTheTypingBack();
  void aRefusedSaveKeepsTheFileNameAndTheFolder();
  void everyToolbarActionHasAShortcutShownInItsTooltip();
  void toolbarShortcutsAct();
  void labelsAndPagesHaveMnemonicsThatMoveTheFocus();
  void everyControlHasAnAccessibleName();
  void tabRunsDownEachPage_data();
  void tabRunsDownEachPage();
  void ctrlTabInAClassCellStoresTheClassAndSwitchesThePage();
  void typingShowsTheUnsavedMarkerAtOnce();
  void typingOverANumberEnteredByKey_data();
  void typingOverANumberEnteredByKey();
};

void WindowKeysTest::reopeningAnUnchangedFileSavesTheSameBytes() {
  WindowHarness h;
  FormControls& f = *h.ui;
  const QString plain = h.Write("tarvmission00.obj", MakeKnownFile(0));
  h.Open(plain);
  // The reference is a save of the untouched file, not the input itself, so that one saved file is
  // compared with another.
  const auto fresh = SavedBytes(h, "fresh.obj");

  f.PgCtrl->setCurrentWidget(f.tbWapon);
  Type(f.edNMissile, QStringLiteral("17"));
  QCOMPARE(GetMissileCount(h.st), 17);
  SavedBytes(h, "patched.obj");

  // The box goes from 17 back to 8 on the open: that must write nothing.
  h.Open(plain);
  QVERIFY2(h.script->errors.isEmpty(), qPrintable(h.script->errors.join('\n')));
  QCOMPARE(f.edNMissile->value(), 8);
  // Had the box's way back from 17 to 8 been taken for an edit, the caption would carry the mark
  // here or the bytes below would differ from the first save.
  QVERIFY(!h.form->isWindowModified());
  QVERIFY(SavedBytes(h, "again.obj") == fresh);
}

void WindowKeysTest::aValueBroughtIntoRangeOnOpenIsPartOfTheOpenedFile() {
  WindowHarness h;
  FormControls& f = *h.ui;
  TempDir d;
  WriteBytes(d / "in.obj", MakeKnownFile(2));
  TState s;
  QVERIFY(LoadObjectFile(s, d / "in.obj"));
  // The setter puts 0 straight into the image, below the box's lowest value of 1. An entry in the
  // box could not produce such a file, so it is made here and written out by hand.
  SetMissileCount(s, 0);
  h.Open(h.Write("odd.obj", s.Image));

  // The box shows the bound and the loaded file holds it; the file on the
  // disk does not: unsaved, with nothing to undo.
  QCOMPARE(f.edNMissile->value(), 1);
  QCOMPARE(GetMissileCount(h.st), 1);
  QVERIFY(h.form->isWindowModified());
  auto* undo = Find<QAction>(*h.form, "btnUndo");
  QVERIFY(!undo->isEnabled());
  // Triggered although it is disabled: the count has to stay at 1 and must not fall back to the 0
  // the file came with.
  undo->trigger();
  QCOMPARE(GetMissileCount(h.st), 1);
  // A change undone goes back to the bound, never to the value no box shows.
  f.PgCtrl->setCurrentWidget(f.tbWapon);
  Type(f.edNMissile, QStringLiteral("5"));
  QCOMPARE(GetMissileCount(h.st), 5);
  undo->trigger();
  QCOMPARE(GetMissileCount(h.st), 1);
  QCOMPARE(f.edNMissile->value(), 1);
  // With every edit undone the mark still stands, because the image holds 1 while the file on the
  // disk holds 0. Undoing everything therefore does not always mean that nothing is unsaved.
  QVERIFY(h.form->isWindowModified());
  QVERIFY(!undo->isEnabled());
}

void WindowKeysTest::undoKeyWhileTypingTakesTheTypingBack_data() {
  // afterUndoingAll is read for the number box alone, so a class cell row with it set would run
  // just like the one without it.
  QTest::addColumn<bool>("inCell");
  QTest::addColumn<bool>("afterUndoingAll");
  QTest::newRow("box, nothing to undo yet") << false << false;
  QTest::newRow("box, after undoing everything") << false << true;
  QTest::newRow("class cell, nothing to undo yet") << true << false;
}

void WindowKeysTest::undoKeyWhileTypingTakesTheTypingBack() {
  QFETCH(bool, inCell);
  QFETCH(bool, afterUndoingAll);
  WindowHarness h;
  FormControls& f = *h.ui;
  // The window has to be shown and active, since keyboard focus and shortcuts work only in an
  // active window.
  QVERIFY(ShowActive(*h.form));
  h.Open(h.Write("f.obj", MakeKnownFile(0)));
  const auto opened = h.st.Image;
  const std::int32_t classBefore = h.st.Ships.Line(3).CurClass;
  auto* undo = Find<QAction>(*h.form, "btnUndo");

  QWidget* box = nullptr;
  if (inCell) {
    QVERIFY(f.gvShips->FocusCell(2, 3));
    box = f.gvShips->Editor();
    QVERIFY(box);
    // The typed class has to differ from the one in the line, or the checks at the end would hold
    // even if the undo key did nothing.
    QVERIFY(classBefore != kClassM0);
    TypeOver(box, QStringLiteral("M0"));
  } else {
    f.PgCtrl->setCurrentWidget(f.tbWapon);
    box = f.edNMissile;
    // Here the undo history has been used and emptied again: 12 is stored, then taken back. Ctrl+Z
    // after that has only the typing to deal with.
    if (afterUndoingAll) {
      Type(box, QStringLiteral("12"));
      undo->trigger();
      QVERIFY(!undo->isEnabled());
      QVERIFY(h.st.Image == opened);
    }
    TypeOver(box, QStringLiteral("27"));
  }
  // The key is sent to the box, not to the window. A line edit has its own text undo on Ctrl+Z,
  // which would leave the window's undo out of it.
  QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);

  // Box, file and caption agree: nothing typed is left anywhere.
  QVERIFY(h.st.Image == opened);
  QCOMPARE(h.st.Ships.Line(3).CurClass, classBefore);
  if (inCell) {
    QCOMPARE(qobject_cast<QComboBox*>(f.gvShips->Editor())->currentText(),
             QString::fromStdString(ClassNameOf(classBefore)));
  } else {
    QCOMPARE(f.edNMissile->value(), 8);
    // The value and the text are checked apart, because the value could be 8 again while the typed
    // 27 still stood in the box.
    QCOMPARE(f.edNMissile->text(), QStringLiteral("8"));
  }
  QVERIFY(!h.form->isWindowModified());
  // No invisible step follows: a page switch and the close find nothing.
  f.PgCtrl->setCurrentWidget(f.tbMisc);
  QVERIFY(h.st.Image == opened);
  QVERIFY(!h.form->isWindowModified());
  // A close with unsaved changes would ask a question. That it goes through without one shows that
  // no change was left pending.
  QVERIFY(h.form->close());
  QVERIFY(h.script->questions.isEmpty());
}

void WindowKeysTest::aRefusedSaveKeepsTheFileNameAndTheFolder() {
  WindowHarness h;
  FormControls& f = *h.ui;
  const QString file = h.Write("f.obj", MakeKnownFile(0));
  h.Open(file);
  f.cbxAllowM2->click();
  QVERIFY(h.form->isWindowModified());

  // Save in the close prompt, to a target that cannot be written.
  const QString refused = ToQString(h.dir / "missing" / "imm.obj");
  // Two answers are queued, one for the question and one for the file dialog that follows it. The
  // folder "missing" does not exist, so the save itself has to fail.
  h.script->saveAnswersToAsk << TSaveAnswer::Save;
  h.script->saveAnswers << refused;
  // The failed save stops the close, so the window and its change are still there for the second
  // attempt.
  QVERIFY(!h.form->close());
  QCOMPARE(h.script->errors.size(), 1);

  h.script->saveAnswersToAsk << TSaveAnswer::Cancel;
  QVERIFY(!h.form->close());
  QCOMPARE(h.script->questions.size(), 2);
  // The second question still names f.obj: the refused target imm.obj has not taken its place.
  QCOMPARE(h.script->questions.last(), SaveChangesQuestion(QStringLiteral("f.obj")));
  QCOMPARE(RememberedFolder(), QFileInfo(file).absolutePath());
  f.btnSave->trigger();  // the dialog is cancelled
  QCOMPARE(h.script->startFolders.last(), QFileInfo(file).absolutePath());
}

void WindowKeysTest::everyToolbarActionHasAShortcutShownInItsTooltip() {
  WindowHarness h;
  const QList<QAction*> actions = Find<QToolBar>(*h.form, "ToolBar")->actions();
  std::set<QString> keys;
  for (QAction* action : actions) {
    if (action->isSeparator()) continue;
    const QString key = action->shortcut().toString(QKeySequence::NativeText);
    QVERIFY2(!key.isEmpty(), qPrintable(action->objectName()));
    // insert reports false for a key already in the set, which is how two actions with the same
    // shortcut are found.
    QVERIFY2(keys.insert(key).second, qPrintable(action->objectName() + " shares " + key));
    QVERIFY2(action->toolTip().contains(key), qPrintable(action->objectName() + ": " + action->toolTip()));
  }
  // The number of toolbar actions without the separators. It has to be raised when an action is
  // added.
  QCOMPARE(keys.size(), std::size_t{10});
}

void WindowKeysTest::toolbarShortcutsAct() {
  WindowHarness h;
  FormControls& f = *h.ui;
  QVERIFY(ShowActive(*h.form));
  h.Open(h.Write("f.obj", MakeKnownFile(0)));
  const auto opened = h.st.Image;
  f.cbxAllowM2->click();
  QVERIFY(h.st.Image != opened);

  // The shortcut is read from the action, so this checks that the key works and not which key it
  // is. The two settings shortcuts further down are written out instead.
  QTest::keySequence(h.form.get(), f.btnClear->shortcut());
  QVERIFY(!f.cbxAllowM2->isChecked());
  QVERIFY(h.st.Image == opened);

  QTest::keySequence(h.form.get(), f.btnGen->shortcut());
  QVERIFY(QFileInfo::exists(ToQString(h.dir / "dozor.ini")));

  // Load settings and Save settings as, each through its dialog.
  h.script->settingsSaveAnswers << ToQString(h.dir / "kept.ini");
  QTest::keySequence(h.form.get(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G));
  QVERIFY(QFileInfo::exists(ToQString(h.dir / "kept.ini")));
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before the shortcut below loads it.
  std::ofstream(h.dir / "friend.ini", std::ios::binary) << "[PATCH]\r\nM2 = 1\r\n";
  h.script->settingsOpenAnswers << ToQString(h.dir / "friend.ini");
  h.script->confirmAnswers << true;  // it takes the ship lines' classes: the window asks first
  QTest::keySequence(h.form.get(), QKeySequence(Qt::CTRL | Qt::Key_L));
  QVERIFY(f.cbxAllowM2->isChecked());
  // One start folder each for saving and loading the settings. Generating the settings file above
  // opened no dialog.
  QCOMPARE(h.script->settingsStartFolders.size(), 2);

  bool aboutShown = false;
  // The timer is set before the key is pressed, because the about box runs its own event loop and
  // keySequence does not return until it is closed. If no box appears, aboutShown stays false and
  // the test fails.
  QTimer::singleShot(0, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      aboutShown = modal->inherits("dozor::TAboutBox");
      modal->close();
    }
  });
  QTest::keySequence(h.form.get(), f.btnAbout->shortcut());
  QVERIFY(aboutShown);
}

void WindowKeysTest::labelsAndPagesHaveMnemonicsThatMoveTheFocus() {
  WindowHarness h;
  FormControls& f = *h.ui;
  QVERIFY(ShowActive(*h.form));
  h.Open(h.Write("f.obj", MakeKnownFile(0)));

  std::set<QChar> pageKeys;
  for (int i = 0; i < f.PgCtrl->count(); ++i) {
    const QChar key = Mnemonic(f.PgCtrl->tabText(i));
    QVERIFY2(!key.isNull(), qPrintable(f.PgCtrl->tabText(i)));
    QVERIFY(pageKeys.insert(key).second);
  }
  for (QWidget* page : {f.tbWapon, f.tbMisc}) {
    QTest::keyClick(h.form.get(), Mnemonic(f.PgCtrl->tabText(f.PgCtrl->indexOf(page))).toLatin1(), Qt::AltModifier);
    QCOMPARE(f.PgCtrl->currentWidget(), page);
    // Each page starts from the keys of the tabs, which work whichever page is shown. Labels on
    // two different pages may share a letter, as they are never visible together.
    std::set<QChar> used = pageKeys;
    for (QLabel* label : page->findChildren<QLabel*>()) {
      // A label without a buddy has no control to send the focus to, and the key of a hidden label
      // does nothing. isVisible gives a useful answer because the page was made current above.
      if (label->buddy() == nullptr || !label->isVisible()) continue;
      const QChar key = Mnemonic(label->text());
      QVERIFY2(!key.isNull(), qPrintable(label->text()));
      QVERIFY2(used.insert(key).second, qPrintable(label->text()));
      // The focus is put outside the boxes first, so that the key has to move it and a box that
      // already had it cannot pass.
      f.PgCtrl->setFocus();
      QTest::keyClick(h.form.get(), key.toLatin1(), Qt::AltModifier);
      QCOMPARE(FocusedControl(), label->buddy()->objectName());
    }
    // Check box letters are compared but not pressed, since the key of a check box also switches
    // it.
    for (QCheckBox* box : page->findChildren<QCheckBox*>()) {
      const QChar key = Mnemonic(box->text());
      QVERIFY2(!key.isNull(), qPrintable(box->text()));
      QVERIFY2(used.insert(key).second, qPrintable(box->text()));
    }
  }
}

void WindowKeysTest::everyControlHasAnAccessibleName() {
  WindowHarness h;
  FormControls& f = *h.ui;
  for (QWidget* w : {static_cast<QWidget*>(f.edLines), static_cast<QWidget*>(f.gvShips)}) {
    QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
  }
  for (QWidget* page : {f.tbWapon, f.tbMisc}) {
    for (QLabel* label : page->findChildren<QLabel*>()) {
      // The window is not shown in this test, so hidden labels take part as well, and their boxes
      // need a name too.
      if (label->buddy() == nullptr) continue;
      QCOMPARE(label->buddy()->accessibleName(), QString(label->text()).remove(QLatin1Char('&')));
    }
    for (QCheckBox* box : page->findChildren<QCheckBox*>()) {
      QCOMPARE(box->accessibleName(), QString(box->text()).remove(QLatin1Char('&')));
    }
  }
}

void WindowKeysTest::tabRunsDownEachPage_data() {
  QTest::addColumn<QString>("page");
  QTest::addColumn<QStringList>("order");
  // Each page's shown controls from the top down.
  auto order = [](TOptionPage page) {
    QStringList names;
    for (const TOption* o : OptionsByPlace()) {
      if (o->Page == page && o->Shown) names << QLatin1String(o->Control);
    }
    return names;
  };
  QTest::newRow("Weapon") << "tbWapon" << order(TOptionPage::Weapon);
  QTest::newRow("Misc") << "tbMisc" << order(TOptionPage::Misc);
}

void WindowKeysTest::tabRunsDownEachPage() {
  QFETCH(QString, page);
  QFETCH(QStringList, order);
  WindowHarness h;
  FormControls& f = *h.ui;
  QVERIFY(ShowActive(*h.form));
  h.Open(h.Write("f.obj", MakeKnownFile(0)));
  f.PgCtrl->setCurrentWidget(Find<QWidget>(*h.form, page.toLatin1().constData()));
  // The first control gets the focus directly. The loop then presses Tab one time fewer than there
  // are names, twice for the three on the Weapon page, each time on whatever has the focus by
  // then.
  Find<QWidget>(*h.form, order.first().toLatin1().constData())->setFocus(Qt::TabFocusReason);
  QStringList seen{FocusedControl()};
  for (qsizetype i = 1; i < order.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    seen << FocusedControl();
  }
  QCOMPARE(seen, order);
}

void WindowKeysTest::ctrlTabInAClassCellStoresTheClassAndSwitchesThePage() {
  WindowHarness h;
  FormControls& f = *h.ui;
  QVERIFY(ShowActive(*h.form));
  h.Open(h.Write("f.obj", MakeKnownFile(0)));
  QVERIFY(f.gvShips->FocusCell(2, 4));
  QWidget* editor = f.gvShips->Editor();
  QVERIFY(editor);
  TypeOver(editor, QStringLiteral("m0"));
  // Both things are expected of one key: the class typed in small letters is stored as M0, and the
  // next page, Weapon, comes to the front.
  QTest::keyClick(editor, Qt::Key_Tab, Qt::ControlModifier);
  QCOMPARE(f.PgCtrl->currentWidget(), f.tbWapon);
  QCOMPARE(h.st.Ships.Line(4).CurClass, kClassM0);
  QVERIFY(h.form->isWindowModified());
}

void WindowKeysTest::typingShowsTheUnsavedMarkerAtOnce() {
  WindowHarness h;
  FormControls& f = *h.ui;
  QVERIFY(ShowActive(*h.form));
  h.Open(h.Write("f.obj", MakeKnownFile(0)));
  f.PgCtrl->setCurrentWidget(f.tbWapon);
  TypeOver(f.edNLaser, QStringLiteral("27"));
  // No Return was pressed, yet the image already holds the 27. The mark in the caption rests on
  // that.
  QCOMPARE(GetLaserCount(h.st), 27);
  QVERIFY(h.form->isWindowModified());
}

// The macro and the moc include need the class declaration alone, so the bodies of the last test
// can follow them.
QTEST_MAIN(WindowKeysTest)
#include "window_keys_test.moc"

void WindowKeysTest::typingOverANumberEnteredByKey_data() {
  // "how" names the way in. "page " followed by a page's object name stands for that page's own
  // key, and "box" is the control that must have the focus afterwards.
  QTest::addColumn<QString>("how");
  QTest::addColumn<QString>("box");
  QTest::newRow("Tab") << "Tab" << "edNLaser";
  QTest::newRow("Shift+Tab") << "Shift+Tab" << "edNMissile";
  QTest::newRow("mnemonic") << "mnemonic" << "edNMissile";
  QTest::newRow("its mnemonic while it has the focus") << "own mnemonic" << "edNMissile";
  QTest::newRow("Alt+W from the Misc page") << "page tbWapon" << "edNMissile";
  QTest::newRow("Alt+M from the Weapon page") << "page tbMisc" << "edNShOrb";
  QTest::newRow("Alt+S from the Misc page") << "page tbShips" << "edLines";
}

// A number box entered by Tab, Shift+Tab, its label's mnemonic (also while
// it has the focus with the caret in it) or its page's mnemonic has its text
// selected: a digit typed replaces the number (7 over 31 gives 7), and Enter
// stores that number.
void WindowKeysTest::typingOverANumberEnteredByKey() {
  QFETCH(QString, how);
  QFETCH(QString, box);
  WindowHarness h;
  FormControls& f = *h.ui;
  QVERIFY(ShowActive(*h.form));
  h.Open(h.Write("f.obj", MakeKnownFile(0)));
  f.PgCtrl->setCurrentWidget(f.tbWapon);
  // The search covers the whole window, as the target may lie on any of the three pages. labelOf
  // below looks on the Weapon page only, where edNMissile, the box of both mnemonic rows, is
  // found.
  auto* target = Find<TSpinEdit>(*h.form, box.toLatin1().constData());
  const auto labelOf = [&](QWidget* buddy) -> QLabel* {
    for (QLabel* l : f.tbWapon->findChildren<QLabel*>()) {
      if (l->buddy() == buddy) return l;
    }
    return nullptr;
  };
  if (how.startsWith(QLatin1String("page "))) {
    // From a box of another page, clicked into: the focus goes to the
    // page's first box.
    QWidget* page = h.form->findChild<QWidget*>(how.mid(5));
    QVERIFY(page);
    QWidget* from = page == f.tbMisc ? f.tbWapon : f.tbMisc;
    f.PgCtrl->setCurrentWidget(from);
    from->findChild<TSpinEdit*>()->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Mnemonic(f.PgCtrl->tabText(f.PgCtrl->indexOf(page))).toLatin1(),
                    Qt::AltModifier);
    QCOMPARE(f.PgCtrl->currentWidget(), page);
  } else if (how == "own mnemonic") {
    Type(target, QStringLiteral("31"));
    // The caret put at the end by a click, nothing selected.
    target->setFocus(Qt::MouseFocusReason);
    target->findChild<QLineEdit*>()->deselect();
    target->findChild<QLineEdit*>()->end(false);
    QLabel* label = labelOf(target);
    QVERIFY(label != nullptr);
    QTest::keyClick(QApplication::focusWidget(), Mnemonic(label->text()).toLatin1(), Qt::AltModifier);
  } else if (how == "mnemonic") {
    Type(target, QStringLiteral("31"));
    QCOMPARE(target->value(), 31);
    f.PgCtrl->setFocus();
    QLabel* label = labelOf(target);
    QVERIFY(label != nullptr);
    QTest::keyClick(h.form.get(), Mnemonic(label->text()).toLatin1(), Qt::AltModifier);
  } else {
    Type(target, QStringLiteral("31"));
    QCOMPARE(target->value(), 31);
    // cbAster lies between the two number boxes, so Tab from it reaches edNLaser and Shift+Tab
    // goes back to edNMissile.
    f.cbAster->setFocus();
    QTest::keyClick(f.cbAster, Qt::Key_Tab, how == "Tab" ? Qt::NoModifier : Qt::ShiftModifier);
  }
  QCOMPARE(FocusedControl(), box);
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));
  QCOMPARE(target->text(), QStringLiteral("7"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  // 7 lies inside the range of the missile, laser and orbital shield boxes and stays 7. The line
  // count starts at 114, so the same entry ends as 114 there.
  QCOMPARE(target->value(), std::clamp(7, target->minimum(), target->maximum()));
}
