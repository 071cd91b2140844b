// The ships grid: a view over the ship-line table whose class column is the
// only one that takes the cursor, with its editor always open there.

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

#include "catalogue/ships.h"
#include "window_harness.h"

using namespace dozor;
using namespace dozor::test;

namespace {

QComboBox* EditorOf(TForm1& f) { return qobject_cast<QComboBox*>(f.gvShips->Editor()); }

// Types a class into the editor of a row and presses Enter.
void Choose(TForm1& f, int row, const QString& text) {
  QVERIFY(f.gvShips->FocusCell(2, row));
  QComboBox* editor = EditorOf(f);
  QVERIFY(editor);
  editor->lineEdit()->selectAll();
  QTest::keyClicks(editor->lineEdit(), text);
  QTest::keyClick(editor->lineEdit(), Qt::Key_Return);
}

QVariant Brush(TForm1& f, int col, int row) {
  return f.gvShips->model()->index(row, col).data(Qt::BackgroundRole);
}

bool Marked(TForm1& f, int row) {
  for (int col = 0; col < 3; ++col) {
    if (Brush(f, col, row) != QVariant(TForm1::ChangedLineColor())) return false;
  }
  return true;
}

bool Unmarked(TForm1& f, int row) {
  for (int col = 0; col < 3; ++col) {
    if (Brush(f, col, row).isValid()) return false;
  }
  return true;
}

QString Cell(TForm1& f, int col, int row) { return f.gvShips->model()->index(row, col).data().toString(); }

struct LoadedWindow : WindowHarness {
  LoadedWindow() { Open(Write("f.obj", MakeKnownFile(0))); }
};

}  // namespace

class GridTest : public QObject {
  Q_OBJECT

 private slots:
  void showsPlaceholdersUntilAFileIsOpen();
  void showsTheShipLines();
  void typedClassIsStoredAndShownAsTheTableWritesIt_data();
  void typedClassIsStoredAndShownAsTheTableWritesIt();
  void settingALineBackRemovesTheMark();
  void pickListHoldsTheClassesInTableOrder();
  void choosingFromTheListAppliesAtOnce();
  void leavingACellAppliesItsEdit();
  void escapeAndLineCountChangesDropTheEdit();
  void cursorStaysInTheClassColumn();
  void tabLeavesTheGridAndAppliesTheEdit();
  void lineCountIsBroughtIntoRange_data();
  void lineCountIsBroughtIntoRange();
  void hiddenLinesKeepTheirClasses();
};

void GridTest::showsPlaceholdersUntilAFileIsOpen() {
  WindowHarness h;
  TForm1& f = *h.form;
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
  TForm1& f = *h.form;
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
}

void GridTest::typedClassIsStoredAndShownAsTheTableWritesIt() {
  QFETCH(int, row);
  QFETCH(QString, typed);
  QFETCH(int, stored);
  QFETCH(QString, shown);
  QFETCH(bool, marked);
  LoadedWindow h;
  TForm1& f = *h.form;
  Choose(f, row, typed);
  QCOMPARE(h.st.Ships.Line(row).CurClass, stored);
  QCOMPARE(Cell(f, 2, row), shown);
  QCOMPARE(EditorOf(f)->currentText(), shown);
  QCOMPARE(marked ? Marked(f, row) : Unmarked(f, row), true);
  QVERIFY(Unmarked(f, row + 1));
}

void GridTest::settingALineBackRemovesTheMark() {
  LoadedWindow h;
  TForm1& f = *h.form;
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
  QComboBox* editor = EditorOf(*h.form);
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
  TForm1& f = *h.form;
  QVERIFY(f.gvShips->FocusCell(2, 20));
  QComboBox* editor = EditorOf(f);
  const int thinker = editor->findText(QStringLiteral("THINKER"));
  QVERIFY(thinker >= 0);
  editor->setCurrentIndex(thinker);
  emit editor->activated(thinker);
  QCOMPARE(h.st.Ships.Line(20).CurClass, 2131);
  QVERIFY(Marked(f, 20));
}

void GridTest::leavingACellAppliesItsEdit() {
  LoadedWindow h;
  TForm1& f = *h.form;
  QVERIFY(f.gvShips->FocusCell(2, 3));
  EditorOf(f)->setEditText(QStringLiteral("m4"));
  QCOMPARE(h.st.Ships.Line(3).CurClass, 2022);  // typed, not applied
  // Down in the editor moves the cursor to the next line, applying the edit.
  QTest::keyClick(EditorOf(f)->lineEdit(), Qt::Key_Down);
  QCOMPARE(f.gvShips->currentIndex(), f.gvShips->model()->index(4, 2));
  QCOMPARE(h.st.Ships.Line(3).CurClass, 2024);
  QVERIFY(Marked(f, 3));
  // The editor moved with the cursor and shows the new line's class.
  QCOMPARE(EditorOf(f)->currentText(), QStringLiteral("M3"));
  QTest::keyClick(EditorOf(f)->lineEdit(), Qt::Key_Up);
  QCOMPARE(f.gvShips->currentIndex().row(), 3);
  QCOMPARE(EditorOf(f)->currentText(), QStringLiteral("M4"));
}

void GridTest::escapeAndLineCountChangesDropTheEdit() {
  LoadedWindow h;
  TForm1& f = *h.form;
  QVERIFY(f.gvShips->FocusCell(2, 2));
  QComboBox* editor = EditorOf(f);
  editor->setEditText(QStringLiteral("m6"));
  QTest::keyClick(editor->lineEdit(), Qt::Key_Escape);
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
  TForm1& f = *h.form;
  f.show();
  QVERIFY(QTest::qWaitForWindowExposed(&f));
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

  for (int col = 0; col < 3; ++col) {
    QCOMPARE(f.gvShipsCellAcceptCursor(col, 0), col == 2);
    QCOMPARE(f.gvShipsGetCellReadOnly(col, 0), col != 2);
    QCOMPARE(f.gvShipsGetEditStyle(col, 0) == TEditStyle::PickList, col == 2);
  }
}

void GridTest::tabLeavesTheGridAndAppliesTheEdit() {
  LoadedWindow h;
  TForm1& f = *h.form;
  f.show();
  QVERIFY(QTest::qWaitForWindowExposed(&f));
  f.activateWindow();
  QVERIFY(f.gvShips->FocusCell(2, 6));
  QComboBox* editor = EditorOf(f);
  editor->setFocus();
  editor->setEditText(QStringLiteral("ufo"));
  QTest::keyClick(editor->lineEdit(), Qt::Key_Tab);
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
  TForm1& f = *h.form;
  f.edLines->selectAll();
  QTest::keyClicks(f.edLines, typed);
  QTest::keyClick(f.edLines, Qt::Key_Return);
  QCOMPARE(f.edLines->value(), lines);
  QCOMPARE(h.st.Cur.Lines, lines);
  QCOMPARE(f.gvShips->RowCount(), lines);
}

void GridTest::hiddenLinesKeepTheirClasses() {
  LoadedWindow h;
  TForm1& f = *h.form;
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

QTEST_MAIN(GridTest)
#include "grid_test.moc"
