// SPDX-License-Identifier: GPL-3.0-or-later
// Unsaved changes and the undo history of the window: the marker in the
// caption, the question before changes would be lost, undo and redo of
// every kind of change, and what the window remembers between runs.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QSettings>
#include <QTest>
#include <QToolBar>
#include <QUrl>

#include "catalogue/ships.h"
#include "container/object_file.h"
#include "patches/rules.h"
#include "window_harness.h"

using namespace dozor;
using namespace dozor::test;

namespace {

// The caption of a window without unsaved changes. With unsaved changes the tests expect the same
// text followed by "*".
const QString kCaption = QStringLiteral("Hullforge Tarv, V0.15.10.661");

// Types into a box and confirms with Enter.
void Type(QWidget* box, const QString& text) {
  box->setFocus();
  // Ctrl+A selects the old text, so that the typed text replaces it. Without it "30" would be put
  // in among the digits already there.
  QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(box, text);
  QTest::keyClick(box, Qt::Key_Return);
}

// Types a class into the cell of a row and confirms with Enter.
void TypeClass(FormControls& f, int row, const QString& text) {
  // A failed QVERIFY returns from this helper only; the test that called it is marked as failed
  // but runs on. The editor is fetched after the cursor has moved, because the editor follows the
  // cursor from row to row.
  QVERIFY(f.gvShips->FocusCell(2, row));
  auto* editor = qobject_cast<QComboBox*>(f.gvShips->Editor());
  QVERIFY(editor);
  Type(editor, text);
}

// A mouse click goes the whole way a person's click does and emits clicked(), which a call of
// setChecked() would not.
void Click(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center()); }

// Everything the window shows and the state it stands for, as one text, so
// that a difference shows in the failure message.
QString Everything(WindowHarness& h) {
  FormControls& f = *h.ui;
  QStringList parts;
  for (TSpinEdit* box : NumberBoxes(f)) parts << box->objectName() + "=" + box->text();
  for (QCheckBox* box : CheckBoxes(f))
    parts << box->objectName() + "=" + (box->isChecked() ? "on" : "off");
  parts << QStringLiteral("rows=%1 lines=%2").arg(f.gvShips->RowCount()).arg(h.st.Cur.Lines);
  for (int row = 0; row < kShipLineCount; ++row) {
    const int cls = h.st.Ships.Line(row).CurClass;
    const bool marked =
        row < f.gvShips->RowCount() && f.gvShips->model()->index(row, 0).data(Qt::BackgroundRole).isValid();
    if (cls != h.st.Ships.Line(row).OrigClass || marked) {
      parts << QStringLiteral("%1:%2%3").arg(row).arg(cls).arg(marked ? "*" : "");
    }
  }
  for (const TOption& o : kOptions) parts << QStringLiteral("%1=%2").arg(QLatin1String(o.Key)).arg(o.Get(h.st));
  return parts.join(' ');
}

// A copy of the image together with the text from Everything(). Both are needed, as a change need
// not touch both: the ship-line block's jumps, for one, are written into the image only by a save.
struct Moment {
  std::vector<std::uint8_t> image;
  QString shown;
};

Moment Now(WindowHarness& h) { return {h.st.Image, Everything(h)}; }

}  // namespace

// Each test builds its own WindowHarness, so no window, file or history passes from one test to
// the next; only the settings are shared. The harness script plays the person: answers to the save
// question and to the file dialogs are queued before the action that needs them, and the
// questions, errors and dialogs that came are read from it afterwards. A slot ending in _data
// supplies the rows for the test of the same name.
class HistoryTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs this once before the first test, so that no window here reads or writes the
  // settings of the person running the tests.
  void initTestCase() { UseTestSettings(); }
  void toolbarHasUndoAndRedoAfterTheFiveButtons();
  void captionMarksUnsavedChanges();
  void closingAsksAboutUnsavedChanges_data();
  void closingAsksAboutUnsavedChanges();
  void typedValueCountsAsAChangeWhenClosing();
  void openingAnotherFileAsksFirst_data();
  void openingAnotherFileAsksFirst();
  void undoAndRedoEveryKindOfChange();
  void undoingEverythingSavesTheUnchangedFile();
  void oneStepPerCommittedValue();
  void keyboardUndoWhileTyping();
  void savingMarksTheCleanState();
  void openingClearsTheHistory();
  void windowRemembersItsPlaceAndFolder();
};

void HistoryTest::toolbarHasUndoAndRedoAfterTheFiveButtons() {
  WindowHarness h;
  auto* bar = Find<QToolBar>(*h.form, "ToolBar");
  QStringList names;
  for (QAction* a : bar->actions()) {
    if (!a->isSeparator()) names << a->objectName();
  }
  // The list fixes the order as well as the names, so a new or moved button has to be entered here
  // too. Separators were skipped above.
  QCOMPARE(names, (QStringList{"btnOpen", "btnSave", "btnClear", "btnGen", "btnLoadIni", "btnSaveIniAs", "btnAbout",
                               "btnUndo", "btnRedo", "btnFolder"}));
  auto* undo = Find<QAction>(*h.form, "btnUndo");
  auto* redo = Find<QAction>(*h.form, "btnRedo");
  QCOMPARE(undo->toolTip(), ToolTipWithKey(QStringLiteral("Undo"), undo));
  QCOMPARE(undo->statusTip(), QStringLiteral("Undo"));
  QCOMPARE(redo->toolTip(), ToolTipWithKey(QStringLiteral("Redo"), redo));
  QCOMPARE(redo->statusTip(), QStringLiteral("Redo"));
  QCOMPARE(undo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
  // Redo may have several shortcuts, depending on the platform, so this one only has to be among
  // them.
  QVERIFY(redo->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)));
  QVERIFY(!undo->icon().isNull() && !redo->icon().isNull());
  QVERIFY(!undo->isEnabled());
  QVERIFY(!redo->isEnabled());
}

void HistoryTest::captionMarksUnsavedChanges() {
  WindowHarness h;
  FormControls& f = *h.ui;
  QCOMPARE(ShownCaption(*h.form), kCaption);
  h.Open(h.Write("f.obj", MakeKnownFile(0)));
  QCOMPARE(ShownCaption(*h.form), kCaption);
  QVERIFY(!h.form->isWindowModified());

  Click(f.cbxAllowM2);
  QVERIFY(h.form->isWindowModified());
  QCOMPARE(ShownCaption(*h.form), kCaption + "*");
  // Generate writes the settings file, not the object file: still unsaved.
  f.btnGen->trigger();
  QVERIFY(h.form->isWindowModified());
  h.Save(ToQString(h.dir / "out.obj"));
  QVERIFY(!h.form->isWindowModified());
  QCOMPARE(ShownCaption(*h.form), kCaption);
  // Taking the change back after the save is a change again; undoing to
  // the saved state is none.
  Find<QAction>(*h.form, "btnUndo")->trigger();
  QVERIFY(h.form->isWindowModified());
  // The save was made after step 1. Undo went to step 0, which differs from the saved file; redo
  // returns to step 1, which matches it again.
  Find<QAction>(*h.form, "btnRedo")->trigger();
  QVERIFY(!h.form->isWindowModified());
  QCOMPARE(ShownCaption(*h.form), kCaption);
}

void HistoryTest::closingAsksAboutUnsavedChanges_data() {
  QTest::addColumn<int>("answer");
  // Empty means that no path is queued for the dialog, which then counts as cancelled.
  QTest::addColumn<QString>("saveTo");  // the save dialog's answer
  QTest::addColumn<bool>("closes");
  QTest::addColumn<bool>("written");
  QTest::newRow("cancel") << int(TSaveAnswer::Cancel) << "" << false << false;
  QTest::newRow("discard") << int(TSaveAnswer::Discard) << "" << true << false;
  QTest::newRow("save") << int(TSaveAnswer::Save) << "out.obj" << true << true;
  QTest::newRow("save, dialog cancelled") << int(TSaveAnswer::Save) << "" << false << false;
  // The folder does not exist below the harness folder, so the file cannot be written. The window
  // must then stay open, or the change would be lost.
  QTest::newRow("save fails") << int(TSaveAnswer::Save) << "no such folder/out.obj" << false << false;
}

void HistoryTest::closingAsksAboutUnsavedChanges() {
  QFETCH(int, answer);
  QFETCH(QString, saveTo);
  QFETCH(bool, closes);
  QFETCH(bool, written);
  WindowHarness h;
  FormControls& f = *h.ui;
  h.Open(h.Write("My File.obj", MakeKnownFile(1)));
  QVERIFY(ShowActive(*h.form));
  Click(f.cbAster);
  const auto image = h.st.Image;

  h.script->saveAnswersToAsk << TSaveAnswer(answer);
  if (!saveTo.isEmpty()) h.script->saveAnswers << ToQString(h.dir / saveTo.toStdString());
  const bool closed = h.form->close();

  QCOMPARE(h.script->questions, QStringList{QStringLiteral("Save changes to My File.obj?")});
  QCOMPARE(closed, closes);
  QCOMPARE(h.form->isVisible(), !closes);
  QCOMPARE(std::filesystem::exists(h.dir / "out.obj"), written);
  QCOMPARE(h.script->errors.size(), saveTo.contains("no such folder") ? 1 : 0);
  if (!closes) {
    // Everything as it was: the image (a save that failed has written the
    // ship-line block's jumps into it, as every save does), the change, the
    // marker.
    if (saveTo.isEmpty()) QVERIFY(h.st.Image == image);
    QVERIFY(GetAsteroidRule(h.st));
    // One change, one step: nothing else was recorded on the way, not even
    // by the next button.
    QCOMPARE(StepCount(*h.form), 1);
    f.btnGen->trigger();
    QCOMPARE(StepCount(*h.form), 1);
    QVERIFY(f.cbAster->isChecked());
    QVERIFY(h.form->isWindowModified());
  } else {
    QVERIFY(h.st.Image.empty());
  }
  if (written) {
    TState again;
    QVERIFY(LoadObjectFile(again, h.dir / "out.obj"));
    QVERIFY(GetAsteroidRule(again));
  }
}

void HistoryTest::typedValueCountsAsAChangeWhenClosing() {
  // A number typed without Enter, then the window closed: the question
  // comes, and Cancel keeps the typed value in the image and the box.
  WindowHarness h;
  FormControls& f = *h.ui;
  h.Open(h.Write("f.obj", MakeKnownFile(2)));
  QVERIFY(ShowActive(*h.form));
  // A box on a hidden page cannot take the focus, so its page is brought to the front first.
  f.PgCtrl->setCurrentWidget(f.tbWapon);
  f.edNMissile->setFocus();
  QTest::keyClick(f.edNMissile, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(f.edNMissile, "17");
  // No answer is queued here, and the close is refused as it is after Cancel. The typed 17 must by
  // then be in the image although Enter was never pressed.
  QVERIFY(!h.form->close());
  QCOMPARE(h.script->questions.size(), 1);
  QCOMPARE(f.edNMissile->value(), 17);
  QCOMPARE(GetMissileCount(h.st), 17);

  // No change, no question.
  WindowHarness quiet;
  quiet.Open(quiet.Write("f.obj", MakeKnownFile(2)));
  quiet.form->show();
  QVERIFY(quiet.form->close());
  QVERIFY(quiet.script->questions.isEmpty());
}

void HistoryTest::openingAnotherFileAsksFirst_data() {
  QTest::addColumn<QString>("how");
  QTest::newRow("button") << "button";
  QTest::newRow("Ctrl+O") << "keys";
  QTest::newRow("dropped file") << "drop";
}

void HistoryTest::openingAnotherFileAsksFirst() {
  QFETCH(QString, how);
  WindowHarness h;
  FormControls& f = *h.ui;
  QVERIFY(ShowActive(*h.form));
  h.Open(h.Write("first.obj", MakeKnownFile(0)));
  const QString second = h.Write("second.obj", MakeKnownFile(1));
  Click(f.cbxAllowM6);
  const auto image = h.st.Image;

  // Opens the second file in the way the row names. It is called twice, once for Cancel and once
  // for Discard, so it queues its own dialog answer each time.
  const auto open = [&] {
    if (how == "drop") {
      QMimeData mime;
      mime.setUrls({QUrl::fromLocalFile(second)});
      // The drag enter has to come first: Qt passes a drop on to the widget that accepted the
      // drag, so a drop alone would reach nobody.
      QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(h.form.get(), &enter);
      QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(h.form.get(), &drop);
    } else {
      h.script->openAnswers << second;
      if (how == "keys") {
        // The key goes to the widget with the focus, as on a real keyboard, so the test also
        // notices a box that keeps Ctrl+O for itself. Without a focus it goes to the window.
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : h.form.get(), Qt::Key_O, Qt::ControlModifier);
      } else {
        f.btnOpen->trigger();
      }
    }
  };

  // Cancel: nothing happens, not even the open dialog.
  h.script->saveAnswersToAsk << TSaveAnswer::Cancel;
  open();
  QCOMPARE(h.script->questions, QStringList{QStringLiteral("Save changes to first.obj?")});
  QCOMPARE(h.script->openDialogs, 1);  // the first file's
  QVERIFY(h.st.Image == image);
  // The panel shows the name belonging to the known file's contents, not the name on disk: file 0
  // gives "tarvgaledit.obj", file 1 "tarvstory.obj".
  QVERIFY(f.stPanel1->text().startsWith("tarvgaledit.obj"));
  QVERIFY(h.form->isWindowModified());
  // The dialog did not come, so the path queued for it is still waiting and is removed before the
  // next round.
  h.script->openAnswers.clear();

  // Discard: the other file opens, with a clean history.
  h.script->saveAnswersToAsk << TSaveAnswer::Discard;
  open();
  QCOMPARE(h.script->questions.size(), 2);
  QVERIFY(f.stPanel1->text().startsWith("tarvstory.obj"));
  QVERIFY(!h.form->isWindowModified());
  QVERIFY(!Find<QAction>(*h.form, "btnUndo")->isEnabled());
}

void HistoryTest::undoAndRedoEveryKindOfChange() {
  WindowHarness h;
  FormControls& f = *h.ui;
  QVERIFY(ShowActive(*h.form));
  h.Open(h.Write("f.obj", MakeKnownFile(3)));
  auto* undo = Find<QAction>(*h.form, "btnUndo");
  auto* redo = Find<QAction>(*h.form, "btnRedo");

  // The first moment is the state before any change, so ten changes make eleven moments, and
  // moment i is the state after change i.
  std::vector<Moment> moments{Now(h)};
  // The order matters: row 150 can take a class only once the line count is 200, and restoring the
  // defaults comes late so that there is something to restore.
  const std::vector<std::function<void()>> changes = {
      [&] { Type(f.edNMissile, "20"); }, [&] { Click(f.cbAster); },
      [&] { TypeClass(f, 0, "m5"); },    [&] { Type(f.edLines, "200"); },
      [&] { TypeClass(f, 150, "m3"); },  [&] { f.edNLaser->stepBy(1); },
      [&] { Type(f.edNShStt, "12"); },   [&] { Click(f.cbxAllowM2); },
      [&] { f.btnClear->trigger(); },  // restore default: one step
      [&] { Type(f.edLines, "120"); },
  };
  for (const auto& change : changes) {
    change();
    moments.push_back(Now(h));
    // Makes sure that each change had an effect. A change without one would leave no step, and the
    // undo loop below would be out by one.
    QVERIFY(moments.back().image != moments[moments.size() - 2].image ||
            moments.back().shown != moments[moments.size() - 2].shown);
  }
  QVERIFY(h.script->errors.isEmpty());

  // Goes back from the last moment: the first undo must give moment 9, the tenth moment 0. Undo
  // being disabled after that shows that each change made exactly one step.
  for (std::size_t i = moments.size() - 1; i > 0; --i) {
    QVERIFY(undo->isEnabled());
    undo->trigger();
    QCOMPARE(Everything(h), moments[i - 1].shown);
    QVERIFY2(h.st.Image == moments[i - 1].image, qPrintable(QString::number(i)));
  }
  QVERIFY(!undo->isEnabled());
  QVERIFY(!h.form->isWindowModified());
  for (std::size_t i = 1; i < moments.size(); ++i) {
    QVERIFY(redo->isEnabled());
    redo->trigger();
    QCOMPARE(Everything(h), moments[i].shown);
    QVERIFY2(h.st.Image == moments[i].image, qPrintable(QString::number(i)));
  }
  QVERIFY(!redo->isEnabled());
}

void HistoryTest::undoingEverythingSavesTheUnchangedFile() {
  // Change everything, save, undo everything and save again: the file is
  // byte for byte the one saved without any change.
  const auto input = MakeKnownFile(0);
  // The reference is a file this window saved unchanged, not the input itself, because every save
  // writes the ship-line block's jumps into the image.
  WindowHarness plain;
  plain.Open(plain.Write("f.obj", input));
  plain.Save(ToQString(plain.dir / "plain.obj"));

  WindowHarness h;
  FormControls& f = *h.ui;
  QVERIFY(ShowActive(*h.form));
  h.Open(h.Write("f.obj", input));
  Type(f.edLines, "220");
  TypeClass(f, 9, "m0");
  TypeClass(f, 160, "tl");
  Type(f.edNMissile, "25");
  Type(f.edNLaser, "30");
  Click(f.cbAster);
  Click(f.cbxAllowM2);
  Click(f.cbxAllowM6);
  Type(f.edNShOrb, "7");
  Type(f.edTShSat, "3");
  h.Save(ToQString(h.dir / "changed.obj"));
  // One more change after the save, so that the undo below starts beyond the saved state and has
  // to pass through it.
  Type(f.edNShSat, "4");
  auto* undo = Find<QAction>(*h.form, "btnUndo");
  while (undo->isEnabled()) undo->trigger();
  h.Save(ToQString(h.dir / "undone.obj"));
  QVERIFY(h.script->errors.isEmpty());
  // Without this the comparison below would prove nothing if the changes had never reached the
  // file.
  QVERIFY(ReadBytes(h.dir / "changed.obj") != ReadBytes(plain.dir / "plain.obj"));
  QVERIFY(ReadBytes(h.dir / "undone.obj") == ReadBytes(plain.dir / "plain.obj"));
}

void HistoryTest::oneStepPerCommittedValue() {
  WindowHarness h;
  FormControls& f = *h.ui;
  QVERIFY(ShowActive(*h.form));
  h.Open(h.Write("f.obj", MakeKnownFile(4)));
  Type(f.edNMissile, "29");  // two keystrokes, one value
  QCOMPARE(StepCount(*h.form), 1);
  Type(f.edLines, "250");
  QCOMPARE(StepCount(*h.form), 2);
  f.btnClear->trigger();
  QCOMPARE(StepCount(*h.form), 3);
  // Leaving a box without a change records nothing.
  f.edNLaser->setFocus();
  f.edNShOrb->setFocus();
  f.btnGen->trigger();
  QCOMPARE(StepCount(*h.form), 3);
  Find<QAction>(*h.form, "btnUndo")->trigger();
  QCOMPARE(f.edNMissile->value(), 29);
  QCOMPARE(GetMissileCount(h.st), 29);
}

void HistoryTest::keyboardUndoWhileTyping() {
  // Ctrl+Z in a box being typed in takes the whole value back, as the
  // window's undo does; Ctrl+Shift+Z brings it again.
  WindowHarness h;
  FormControls& f = *h.ui;
  QVERIFY(ShowActive(*h.form));
  h.Open(h.Write("f.obj", MakeKnownFile(5)));
  f.PgCtrl->setCurrentWidget(f.tbWapon);
  f.edNLaser->setFocus();
  QTest::keyClick(f.edNLaser, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(f.edNLaser, "28");
  // The value is in the image while it is being typed, before Enter or leaving the box.
  QCOMPARE(GetLaserCount(h.st), 28);
  // One undo takes back both digits and gives the file's 24, not the 2 that stood there after the
  // first key.
  QTest::keyClick(f.edNLaser, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(f.edNLaser->value(), 24);
  QCOMPARE(GetLaserCount(h.st), 24);
  QTest::keyClick(f.edNLaser, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(f.edNLaser->value(), 28);
  QCOMPARE(GetLaserCount(h.st), 28);
  // In the class cell too.
  f.PgCtrl->setCurrentWidget(f.tbShips);
  TypeClass(f, 3, "ufo");
  QCOMPARE(h.st.Ships.Line(3).CurClass, 2068);
  QTest::keyClick(f.gvShips->Editor(), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(h.st.Ships.Line(3).CurClass, 2022);
  QCOMPARE(qobject_cast<QComboBox*>(f.gvShips->Editor())->currentText(), QStringLiteral("M2"));
}

void HistoryTest::savingMarksTheCleanState() {
  WindowHarness h;
  FormControls& f = *h.ui;
  QVERIFY(ShowActive(*h.form));
  h.Open(h.Write("f.obj", MakeKnownFile(6)));
  auto* undo = Find<QAction>(*h.form, "btnUndo");
  Type(f.edNShOrb, "4");
  h.Save(ToQString(h.dir / "a.obj"));
  QVERIFY(!h.form->isWindowModified());
  Type(f.edNShOrb, "6");
  QVERIFY(h.form->isWindowModified());
  undo->trigger();
  QVERIFY(!h.form->isWindowModified());
  QCOMPARE(f.edNShOrb->value(), 4);
  // The saved file is the one the history goes on from.
  undo->trigger();
  QVERIFY(h.form->isWindowModified());
  // The undo went past the save: the file's 1 became 4 and was saved, then 6. Back at 1 the window
  // differs from the saved file, so it is modified although no step is left to undo.
  QCOMPARE(f.edNShOrb->value(), 1);
  h.script->saveAnswersToAsk << TSaveAnswer::Cancel;
  QVERIFY(!h.form->close());
  // The question names the file last saved, not the one that was opened.
  QCOMPARE(h.script->questions, QStringList{QStringLiteral("Save changes to a.obj?")});
}

void HistoryTest::openingClearsTheHistory() {
  WindowHarness h;
  FormControls& f = *h.ui;
  h.Open(h.Write("f.obj", MakeKnownFile(7)));
  Click(f.cbxAllowM2);
  h.Save(ToQString(h.dir / "saved.obj"));
  QVERIFY(Find<QAction>(*h.form, "btnUndo")->isEnabled());
  h.Open(ToQString(h.dir / "saved.obj"));
  QVERIFY(!Find<QAction>(*h.form, "btnUndo")->isEnabled());
  QVERIFY(!Find<QAction>(*h.form, "btnRedo")->isEnabled());
  QCOMPARE(StepCount(*h.form), 0);
  // A failed open clears it as well: the file it belonged to is gone.
  Click(f.cbxAllowM2);
  h.script->saveAnswersToAsk << TSaveAnswer::Discard;
  h.Open(h.Write("bad.obj", {1, 2, 3}));
  QCOMPARE(StepCount(*h.form), 0);
  QVERIFY(!h.form->isWindowModified());
}

void HistoryTest::windowRemembersItsPlaceAndFolder() {
  UseTestSettings();
  WindowHarness first;
  std::filesystem::create_directory(first.dir / "games");
  first.Open(first.Write("games/f.obj", MakeKnownFile(8)));
  first.form->show();
  // Larger than the window's least size on any platform and its fonts.
  first.form->resize(700, 650);
  const QSize size = first.form->size();
  // Confirms that the window took the size asked for; a size forced by its minimum could match in
  // the second window without anything having been remembered.
  QCOMPARE(size, QSize(700, 650));
  QVERIFY(first.form->close());

  // Kept in the user's settings, not beside the executable.
  const QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("dozor"), QStringLiteral("dozor"));
  // The slash at the end of the folder keeps a neighbouring folder whose name merely begins the
  // same from matching.
  QVERIFY2(settings.fileName().startsWith(TestSettingsFolder() + QLatin1Char('/')), qPrintable(settings.fileName()));
  QVERIFY(!settings.value("window/geometry").toByteArray().isEmpty());

  WindowHarness second;
  QCOMPARE(second.form->size(), size);
  // No file is chosen here; the call is made only for the folder in which the open dialog starts.
  second.Open(QString());
  QCOMPARE(second.script->startFolders,
           QStringList{QFileInfo(ToQString(first.dir / "games" / "f.obj")).absolutePath()});
  UseTestSettings();
}

// Supplies main() with a QApplication. The moc include after it is needed because the Q_OBJECT
// class is defined in a source file and not in a header.
QTEST_MAIN(HistoryTest)
#include "history_test.moc"
