// SPDX-License-Identifier: GPL-3.0-or-later
// The ships grid: a view over the ship-line table whose class column is the
// only one that takes the cursor, with its editor always open there.

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTest>

#include "catalogue/ships.h"
#include "window_harness.h"

using namespace dozor;
using namespace dozor::test;

namespace {

QComboBox* EditorOf(FormControls& f) { return qobject_cast<QComboBox*>(f.gvShips->Editor()); }

// Types a class into the editor of a row and presses Enter.
void Choose(FormControls& f, int row, const QString& text) {
  QVERIFY(f.gvShips->FocusCell(2, row));
  QComboBox* editor = EditorOf(f);
  QVERIFY(editor);
  // The keys go to the editor, which has the focus, as they do for a person.
  editor->setFocus();
  QVERIFY(editor->hasFocus());
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(editor, text);
  QTest::keyClick(editor, Qt::Key_Return);
}

// The colour painted in the middle of a cell.
QColor Painted(FormControls& f, int col, int row) {
  const QRect cell = f.gvShips->visualRect(f.gvShips->model()->index(row, col));
  return f.gvShips->viewport()->grab().toImage().pixelColor(cell.left() + 2, cell.center().y());
}

QVariant Brush(FormControls& f, int col, int row) {
  return f.gvShips->model()->index(row, col).data(Qt::BackgroundRole);
}

bool Marked(FormControls& f, int row) {
  for (int col = 0; col < 3; ++col) {
    if (Brush(f, col, row) != QVariant(TForm1::ChangedLineColor())) return false;
  }
  return true;
}

bool Unmarked(FormControls& f, int row) {
  for (int col = 0; col < 3; ++col) {
    if (Brush(f, col, row).isValid()) return false;
  }
  return true;
}

QString Cell(FormControls& f, int col, int row) { return f.gvShips->model()->index(row, col).data().toString(); }

// A window with a file open, shown and active so that focus and keyboard
// work as for a person.
struct LoadedWindow : WindowHarness {
  LoadedWindow() {
    Open(Write("f.obj", MakeKnownFile(0)));
    if (!ShowActive(*form)) qFatal("the window does not become active");
  }
};

}  // namespace

class GridTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { UseTestSettings(); }
  void showsPlaceholdersUntilAFileIsOpen();
  void showsTheShipLines();
  void typedClassIsStoredAndShownAsTheTableWritesIt_data();
  void typedClassIsStoredAndShownAsTheTableWritesIt();
  void settingALineBackRemovesTheMark();
  void pickListHoldsTheClassesInTableOrder();
  void choosingFromTheListAppliesAtOnce();
  void keyboardPickMarksTheLine();
  void leavingACellAppliesItsEdit();
  void escapeAndLineCountChangesDropTheEdit();
  void cursorStaysInTheClassColumn();
  void tabLeavesTheGridAndAppliesTheEdit();
  void lineCountIsBroughtIntoRange_data();
  void lineCountIsBroughtIntoRange();
  void hiddenLinesKeepTheirClasses();
  void anotherFileKeepsItsOwnClasses();
  void wheelOverTheEditorScrollsTheGrid();
};

void GridTest::showsPlaceholdersUntilAFileIsOpen() {
  WindowHarness h;
  FormControls& f = *h.ui;
  QCOMPARE(f.gvShips->RowCount(), 114);
  QCOMPARE(f.gvShips->model()->columnCount(), 3);
  const QStringList captions = {"№", "Ident", "Type ship"};
  for (int col = 0; col < 3; ++col) {
    QCOMPARE(f.gvShips->model()->headerData(col, Qt::Horizontal).toString(), captions[col]);
  }
  QVERIFY(f.gvShips->horizontalHeader()->sectionSize(0) >= 40);
  QVERIFY(f.gvShips->horizontalHeader()->sectionSize(1) >= 150);
  QVERIFY(!f.gvShips->horizontalHeader()->sectionsClickable());
  for (const int row : {0, 57, 113}) {
    QCOMPARE(Cell(f, 0, row), QString::number(row));
    QCOMPARE(Cell(f, 1, row), QString());
    QCOMPARE(Cell(f, 2, row), QStringLiteral("<empty>"));
  }
  QVERIFY(f.gvShips->Editor() == nullptr);
}

void GridTest::showsTheShipLines() {
  LoadedWindow h;
  FormControls& f = *h.ui;
  QCOMPARE(Cell(f, 0, 0), QStringLiteral("0"));
  QCOMPARE(Cell(f, 1, 0), QStringLiteral("SS_SH_A_TL"));
  QCOMPARE(Cell(f, 2, 0), QStringLiteral("TL"));
  QCOMPARE(Cell(f, 1, 9), QStringLiteral("SS_SH_X_M0"));
  QCOMPARE(Cell(f, 2, 9), QStringLiteral("<empty>"));
  QCOMPARE(Cell(f, 1, 113), QStringLiteral("SS_SH_REPAIRDRONE"));
  for (const int row : {0, 9, 113}) QVERIFY(Unmarked(f, row));
  // The editor is open in the focused class cell and shows its text.
  QComboBox* editor = EditorOf(f);
  QVERIFY(editor);
  QCOMPARE(f.gvShips->currentIndex().column(), 2);
  QCOMPARE(editor->currentText(), Cell(f, 2, f.gvShips->currentIndex().row()));
  // The grid starts at its first line, in view.
  QCOMPARE(f.gvShips->currentIndex().row(), 0);
  QCOMPARE(f.gvShips->rowAt(0), 0);
}

void GridTest::typedClassIsStoredAndShownAsTheTableWritesIt_data() {
  QTest::addColumn<int>("row");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<int>("stored");
  QTest::addColumn<QString>("shown");
  QTest::addColumn<bool>("marked");
  QTest::newRow("m5 on a TL line") << 0 << "m5" << 2025 << "M5" << true;
  QTest::newRow("no class on a line without class") << 9 << "xyz" << 0 << "<empty>" << false;
  QTest::newRow("no class on a line with class") << 1 << "xyz" << 0 << "<empty>" << true;
  QTest::newRow("M0 on a line without class") << 9 << "M0" << 2020 << "M0" << true;
  QTest::newRow("mixed case") << 103 << "Orbitallaser" << 2011 << "ORBITALLASER" << true;
  QTest::newRow("blank before the name") << 4 << " M3" << 0 << "<empty>" << true;
  QTest::newRow("the unpatched class again") << 4 << "m3" << 2023 << "M3" << false;
  // Nothing is completed into a class that was not typed.
  QTest::newRow("one letter") << 9 << "m" << 0 << "<empty>" << false;
  QTest::newRow("start of a name") << 1 << "or" << 0 << "<empty>" << true;
  QTest::newRow("start of a name, lower case") << 9 << "ufo" << 2068 << "UFO" << true;
}

void GridTest::typedClassIsStoredAndShownAsTheTableWritesIt() {
  QFETCH(int, row);
  QFETCH(QString, typed);
  QFETCH(int, stored);
  QFETCH(QString, shown);
  QFETCH(bool, marked);
  LoadedWindow h;
  FormControls& f = *h.ui;
  Choose(f, row, typed);
  QCOMPARE(h.st.Ships.Line(row).CurClass, stored);
  QCOMPARE(Cell(f, 2, row), shown);
  QCOMPARE(EditorOf(f)->currentText(), shown);
  QCOMPARE(marked ? Marked(f, row) : Unmarked(f, row), true);
  QVERIFY(Unmarked(f, row + 1));
}

void GridTest::settingALineBackRemovesTheMark() {
  LoadedWindow h;
  FormControls& f = *h.ui;
  Choose(f, 0, "m5");
  QVERIFY(Marked(f, 0));
  Choose(f, 5, "tl");
  QVERIFY(Marked(f, 5));
  Choose(f, 0, "TL");
  QVERIFY(Unmarked(f, 0));
  QVERIFY(Marked(f, 5));
  QCOMPARE(TForm1::ChangedLineColor(), QColor(0xF8, 0xA7, 0xA5));
}

void GridTest::pickListHoldsTheClassesInTableOrder() {
  LoadedWindow h;
  QComboBox* editor = EditorOf(*h.ui);
  QVERIFY(editor);
  QCOMPARE(editor->count(), kShipTypeCount);
  for (int i = 0; i < kShipTypeCount; ++i) {
    QCOMPARE(editor->itemText(i), QString::fromUtf8(kShipTypes[static_cast<std::size_t>(i)].Name.data()));
  }
  QCOMPARE(editor->itemText(0), QStringLiteral("TL"));
  QCOMPARE(editor->itemText(22), QStringLiteral("<empty>"));
}

void GridTest::choosingFromTheListAppliesAtOnce() {
  LoadedWindow h;
  FormControls& f = *h.ui;
  QVERIFY(f.gvShips->FocusCell(2, 20));
  QComboBox* editor = EditorOf(f);
  const int thinker = editor->findText(QStringLiteral("THINKER"));
  QVERIFY(thinker >= 0);
  editor->setCurrentIndex(thinker);
  emit editor->activated(thinker);
  QCOMPARE(h.st.Ships.Line(20).CurClass, 2131);
  QVERIFY(Marked(f, 20));
}

void GridTest::keyboardPickMarksTheLine() {
  // Alt+Down opens the list on the cell's class; Down, Down, Enter picks the
  // class two below it. Every pick is stored and marked, on screen too.
  LoadedWindow h;
  FormControls& f = *h.ui;
  for (const int row : {0, 4, 1, 20, 33, 5}) {
    QVERIFY(f.gvShips->FocusCell(2, row));
    QComboBox* editor = EditorOf(f);
    QVERIFY(editor);
    editor->setFocus();
    const QString before = Cell(f, 2, row);
    const int at = editor->findText(before);
    QVERIFY(at >= 0);
    QTest::keyClick(editor, Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(editor->view()->isVisible());
    QCOMPARE(editor->view()->currentIndex().row(), at);
    QTest::keyClick(editor->view(), Qt::Key_Down);
    QTest::keyClick(editor->view(), Qt::Key_Down);
    QTest::keyClick(editor->view(), Qt::Key_Return);
    QTRY_VERIFY(!editor->view()->isVisible());
    const QString picked = editor->itemText(at + 2);
    QCOMPARE(Cell(f, 2, row), picked);
    QCOMPARE(h.st.Ships.Line(row).CurClass, ClassIdOf(picked.toStdString()));
    QVERIFY2(Marked(f, row), qPrintable(QString::number(row)));
    QCOMPARE(Painted(f, 0, row), TForm1::ChangedLineColor());
    // The mark stays when the cursor moves on.
    QTest::keyClick(EditorOf(f), Qt::Key_Down);
    QCOMPARE(f.gvShips->currentIndex().row(), row + 1);
    QVERIFY(Marked(f, row));
    QCOMPARE(Painted(f, 1, row), TForm1::ChangedLineColor());
  }
}

void GridTest::leavingACellAppliesItsEdit() {
  LoadedWindow h;
  FormControls& f = *h.ui;
  QVERIFY(f.gvShips->FocusCell(2, 3));
  EditorOf(f)->setEditText(QStringLiteral("m4"));
  QCOMPARE(h.st.Ships.Line(3).CurClass, 2022);  // typed, not applied
  // Down in the editor moves the cursor to the next line, applying the edit.
  QTest::keyClick(EditorOf(f), Qt::Key_Down);
  QCOMPARE(f.gvShips->currentIndex(), f.gvShips->model()->index(4, 2));
  QCOMPARE(h.st.Ships.Line(3).CurClass, 2024);
  QVERIFY(Marked(f, 3));
  // The editor moved with the cursor and shows the new line's class.
  QCOMPARE(EditorOf(f)->currentText(), QStringLiteral("M3"));
  QTest::keyClick(EditorOf(f), Qt::Key_Up);
  QCOMPARE(f.gvShips->currentIndex().row(), 3);
  QCOMPARE(EditorOf(f)->currentText(), QStringLiteral("M4"));
}

void GridTest::escapeAndLineCountChangesDropTheEdit() {
  LoadedWindow h;
  FormControls& f = *h.ui;
  QVERIFY(f.gvShips->FocusCell(2, 2));
  QComboBox* editor = EditorOf(f);
  editor->setEditText(QStringLiteral("m6"));
  QTest::keyClick(editor, Qt::Key_Escape);
  QCOMPARE(editor->currentText(), QStringLiteral("M1"));
  QCOMPARE(h.st.Ships.Line(2).CurClass, 2021);

  editor->setEditText(QStringLiteral("m6"));
  f.edLines->setValue(150);
  QCOMPARE(h.st.Ships.Line(2).CurClass, 2021);
  QCOMPARE(EditorOf(f)->currentText(), QStringLiteral("M1"));
  // Moving on afterwards applies nothing of the dropped text.
  QVERIFY(f.gvShips->FocusCell(2, 7));
  QCOMPARE(h.st.Ships.Line(2).CurClass, 2021);
}

void GridTest::cursorStaysInTheClassColumn() {
  LoadedWindow h;
  FormControls& f = *h.ui;
  h.form->show();
  QVERIFY(QTest::qWaitForWindowExposed(h.form.get()));
  TGridView* grid = f.gvShips;
  QVERIFY(grid->FocusCell(2, 5));
  QVERIFY(!grid->FocusCell(0, 6));
  QVERIFY(!grid->FocusCell(1, 6));
  QCOMPARE(grid->currentIndex(), grid->model()->index(5, 2));

  // A click on the number or the name of another line leaves the cursor.
  for (const int col : {0, 1}) {
    const QRect cell = grid->visualRect(grid->model()->index(2, col));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(grid->currentIndex(), grid->model()->index(5, 2));
  }
  // Setting it there directly is turned back as well.
  grid->setCurrentIndex(grid->model()->index(7, 0));
  QCOMPARE(grid->currentIndex().column(), 2);
  // A click on a class cell moves it.
  const QRect target = grid->visualRect(grid->model()->index(3, 2));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, target.center());
  QCOMPARE(grid->currentIndex(), grid->model()->index(3, 2));
  QVERIFY(grid->Editor() != nullptr);

  // Only the class cells take the cursor and can be edited.
  for (int col = 0; col < 3; ++col) {
    const Qt::ItemFlags flags = grid->model()->flags(grid->model()->index(0, col));
    QCOMPARE(bool(flags & Qt::ItemIsSelectable), col == 2);
    QCOMPARE(bool(flags & Qt::ItemIsEditable), col == 2);
  }
}

void GridTest::tabLeavesTheGridAndAppliesTheEdit() {
  LoadedWindow h;
  FormControls& f = *h.ui;
  h.form->show();
  QVERIFY(QTest::qWaitForWindowExposed(h.form.get()));
  h.form->activateWindow();
  QVERIFY(f.gvShips->FocusCell(2, 6));
  QComboBox* editor = EditorOf(f);
  editor->setFocus();
  editor->setEditText(QStringLiteral("ufo"));
  QTest::keyClick(editor, Qt::Key_Tab);
  QCOMPARE(h.st.Ships.Line(6).CurClass, 2068);
  QWidget* focus = QApplication::focusWidget();
  QVERIFY(focus != nullptr);
  QVERIFY2(!f.gvShips->isAncestorOf(focus) && focus != f.gvShips, qPrintable(focus->objectName()));
  QCOMPARE(f.gvShips->currentIndex().row(), 6);
}

void GridTest::lineCountIsBroughtIntoRange_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<int>("lines");
  QTest::newRow("above") << "400" << 314;
  QTest::newRow("below") << "50" << 114;
  QTest::newRow("inside") << "200" << 200;
  QTest::newRow("top") << "314" << 314;
}

void GridTest::lineCountIsBroughtIntoRange() {
  QFETCH(QString, typed);
  QFETCH(int, lines);
  LoadedWindow h;
  FormControls& f = *h.ui;
  f.edLines->selectAll();
  QTest::keyClicks(f.edLines, typed);
  QTest::keyClick(f.edLines, Qt::Key_Return);
  QCOMPARE(f.edLines->value(), lines);
  QCOMPARE(h.st.Cur.Lines, lines);
  QCOMPARE(f.gvShips->RowCount(), lines);
}

void GridTest::hiddenLinesKeepTheirClasses() {
  LoadedWindow h;
  FormControls& f = *h.ui;
  f.edLines->setValue(200);
  QCOMPARE(Cell(f, 1, 114), QStringLiteral("SS_SH_000"));
  QCOMPARE(Cell(f, 1, 199), QStringLiteral("SS_SH_085"));
  QCOMPARE(Cell(f, 2, 150), QStringLiteral("<empty>"));
  QVERIFY(Unmarked(f, 150));
  Choose(f, 150, "m3");
  QVERIFY(Marked(f, 150));

  f.edLines->setValue(120);
  QCOMPARE(f.gvShips->RowCount(), 120);
  QCOMPARE(h.st.Ships.Line(150).CurClass, 2023);
  f.edLines->setValue(200);
  QCOMPARE(Cell(f, 2, 150), QStringLiteral("M3"));
  QVERIFY(Marked(f, 150));
}

void GridTest::anotherFileKeepsItsOwnClasses() {
  // The cell editor of the file that was loaded holds that file's class of
  // its line; opening another file with the same number of lines must not
  // write it into the new file.
  LoadedWindow h;
  FormControls& f = *h.ui;
  const std::int32_t tl = ClassIdOf("TL");
  Choose(f, 5, "tl");
  const QString saved = ToQString(h.dir / "line5.obj");
  h.Save(saved);
  QCOMPARE(h.st.Ships.Line(5).CurClass, tl);

  h.Open(h.Write("plain.obj", MakeKnownFile(0)));
  QVERIFY(f.gvShips->FocusCell(2, 5));
  QCOMPARE(EditorOf(f)->currentText(), QStringLiteral("M4"));
  h.Open(saved);
  QVERIFY(h.script->errors.isEmpty());
  QCOMPARE(h.st.Ships.Line(5).CurClass, tl);
  QCOMPARE(Cell(f, 2, 5), QStringLiteral("TL"));
  QVERIFY(Marked(f, 5));
  QVERIFY(!h.form->isWindowModified());
  // Moving on from the first line applies the new file's class, not another.
  QTest::keyClick(EditorOf(f), Qt::Key_Down);
  QCOMPARE(h.st.Ships.Line(0).CurClass, ClassIdOf("TL"));
  QCOMPARE(h.st.Ships.Line(5).CurClass, tl);
}

void GridTest::wheelOverTheEditorScrollsTheGrid() {
  // A person scrolls the long list with the wheel wherever the pointer is;
  // over the open class editor that must scroll the lines, never step the
  // class of the current line.
  LoadedWindow h;
  FormControls& f = *h.ui;
  QVERIFY(f.gvShips->FocusCell(2, 3));
  QComboBox* editor = EditorOf(f);
  QVERIFY(editor);
  const int scrolled = f.gvShips->verticalScrollBar()->value();
  for (int notch = 0; notch < 3; ++notch) {
    // The wheel goes to the widget under the pointer: the editor's text.
    QWidget* under = editor->lineEdit();
    const QPointF at = QRectF(under->rect()).center();
    QWheelEvent wheel(at, under->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(under, &wheel);
    // Not taken there, it goes on to the parent, as it does on a screen.
    if (!wheel.isAccepted()) QApplication::sendEvent(editor, &wheel);
  }
  QCOMPARE(h.st.Ships.Line(3).CurClass, 2022);
  QCOMPARE(Cell(f, 2, 3), QStringLiteral("M2"));
  QCOMPARE(editor->currentText(), QStringLiteral("M2"));
  QVERIFY(Unmarked(f, 3));
  QVERIFY(!h.form->isWindowModified());
  QVERIFY(f.gvShips->verticalScrollBar()->value() > scrolled);
}

QTEST_MAIN(GridTest)
#include "grid_test.moc"
