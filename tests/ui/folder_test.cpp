// SPDX-License-Identifier: GPL-3.0-or-later
// The game folder in the window: the table of the files of a folder, the
// marks of values that differ from the loaded file, "Apply to all" compared
// with batch mode's output, "Restore originals", the errors, and the dialog
// driven by the keyboard alone from the toolbar button on.

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFont>
#include <QLineEdit>
#include <QLabel>
#include <QHeaderView>
#include <QListView>
#include <QTreeView>
#include <QProgressDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QMessageBox>
#include <QScreen>
#include <QMimeData>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QElapsedTimer>
#include <QTimer>
#include <QToolBar>
#include <functional>
#include <memory>
#include <optional>
#include <set>

#include "app/game_folder.h"
#include "app/program_entry.h"
#include "container/object_file.h"
#include "container/pt_const.h"
#include "container/save.h"
#include "patches/rules.h"
#include "support/game_folder.h"
#include "ui/folder_dialog.h"
#include "window_harness.h"

using namespace dozor;
using namespace dozor::test;

namespace fs = std::filesystem;

namespace {

void Type(QSpinBox* box, const QString& text) {
  box->selectAll();
  QTest::keyClicks(box, text);
  QTest::keyClick(box, Qt::Key_Return);
}

QString Native(const fs::path& p) { return QDir::toNativeSeparators(ToQString(p)); }

// The row of a file by its path below the folder; -1 when not listed.
int RowOf(const TGameFolderModel& model, const fs::path& relative) {
  for (int row = 0; row < model.rowCount(); ++row) {
    if (model.Files()[static_cast<std::size_t>(row)].Relative == relative) return row;
  }
  return -1;
}

int ColumnOf(const TGameFolderModel& model, const QString& header) {
  for (int c = 0; c < model.columnCount(); ++c) {
    if (model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == header) return c;
  }
  return -1;
}

QString Cell(const TGameFolderModel& model, int row, int column) {
  return model.data(model.index(row, column), Qt::DisplayRole).toString();
}

// The value columns marked in a row: in the mark's colour and, for a
// person who cannot tell it, in bold and described.
std::set<int> MarkedColumns(const TGameFolderModel& model, int row) {
  std::set<int> marked;
  for (int c = 0; c < model.columnCount(); ++c) {
    const QModelIndex cell = model.index(row, c);
    const QVariant brush = model.data(cell, Qt::BackgroundRole);
    const bool bold = model.data(cell, Qt::FontRole).value<QFont>().bold();
    const bool described = !model.data(cell, Qt::AccessibleDescriptionRole).toString().isEmpty();
    if (model.Marked(row, c)) {
      if (brush.value<QColor>() != TForm1::ChangedLineColor()) return {-1};  // marked in another colour
      if (!bold || !described) return {-3};                               // by its colour alone
      marked.insert(c);
    } else if (brush.isValid() || bold || described) {
      return {-2};  // marked without a mark
    }
  }
  return marked;
}

// What batch mode writes for one original with the settings file beside
// `executable`.
std::vector<std::uint8_t> BatchOutput(const fs::path& executable, const std::vector<std::uint8_t>& original) {
  TempDir d;
  WriteBytes(d / "in.obj", original);
  TState st;
  const int code = RunProgram(st, executable, {(d / "in.obj").string(), (d / "out.obj").string()}, {});
  if (code != kExitOk) throw std::runtime_error("batch mode ended with " + std::to_string(code));
  return ReadBytes(d / "out.obj");
}

// A window with one known file loaded (from outside the game folder) and a
// game folder beside it with every kind of file.
struct FolderHarness : WindowHarness {
  GameFolder game;
  TScriptedDialogs dialogs{script};

  explicit FolderHarness(bool extras = true) : game(MakeGameFolder(dir / "game", extras)) {
    Open(Write("loaded.obj", MakeKnownFile(0)));
  }

  std::unique_ptr<TGameFolderDialog> Dialog() {
    auto dialog = std::make_unique<TGameFolderDialog>(dialogs, &st, dir / "dozor.ini", form.get());
    if (!dialog->ShowFolder(ToQString(game.root))) return nullptr;
    return dialog;
  }
  void Press(TGameFolderDialog& dialog, const char* button) { Find<QPushButton>(dialog, button)->click(); }
  std::vector<std::uint8_t> Bytes(const fs::path& relative) const { return ReadBytes(game / relative); }
};

// Runs `body` once the game-folder dialog is the active modal window, its
// own event loop running (the look at the folder before it may have run
// one of its own meanwhile); after 30 s without one, runs it anyway.
void WhenFolderDialog(std::function<void()> body) {
  auto* poll = new QTimer;
  poll->setInterval(10);
  auto waited = std::make_shared<QElapsedTimer>();
  waited->start();
  QObject::connect(poll, &QTimer::timeout, [poll, body = std::move(body), waited] {
    if (qobject_cast<TGameFolderDialog*>(QApplication::activeModalWidget()) == nullptr && waited->elapsed() < 30000) {
      return;
    }
    poll->stop();
    poll->deleteLater();
    body();
  });
  poll->start();
}

// Opens the game-folder dialog through the window's button on `folder` and
// runs `body` in it; the dialog is closed afterwards if still open. False
// when no dialog came.
bool InFolderDialog(WindowHarness& h, const fs::path& folder, const std::function<void(TGameFolderDialog&)>& body) {
  h.script->folderAnswers << ToQString(folder);
  bool reached = false;
  WhenFolderDialog([&] {
    auto* dialog = qobject_cast<TGameFolderDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    reached = true;
    body(*dialog);
    if (dialog->isVisible()) dialog->reject();
  });
  Find<QAction>(*h.form, "btnFolder")->trigger();
  return reached;
}

// The list of the folder chooser that is shown (the detailed one or the
// plain one).
QAbstractItemView* ShownList(QFileDialog& chooser) {
  for (auto* view : {static_cast<QAbstractItemView*>(chooser.findChild<QTreeView*>(QStringLiteral("treeView"))),
                     static_cast<QAbstractItemView*>(chooser.findChild<QListView*>(QStringLiteral("listView")))}) {
    if (view != nullptr && view->isVisible()) return view;
  }
  return nullptr;
}

// The folder chooser that is open now, made the active window, with its name
// field and the list it shows; what is missing is added to `failures`, and
// then the chooser is closed and nothing is returned.
struct TChooserParts {
  QFileDialog* Chooser = nullptr;
  QLineEdit* Field = nullptr;
  QAbstractItemView* List = nullptr;
};
std::optional<TChooserParts> OpenChooser(QStringList& failures) {
  TChooserParts parts;
  parts.Chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
  if (parts.Chooser == nullptr) {
    failures << "no folder chooser";
    return std::nullopt;
  }
  parts.Field = parts.Chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  parts.List = ShownList(*parts.Chooser);
  if (parts.Field == nullptr || parts.List == nullptr) {
    failures << "no name field or no list";
    parts.Chooser->reject();
    return std::nullopt;
  }
  QApplication::setActiveWindow(parts.Chooser);
  if (!QTest::qWaitForWindowActive(parts.Chooser)) failures << "the chooser is not active";
  return parts;
}

// The folder the desktop chooser returns when it starts in `start` and the
// person does `act` in it; `act` ends by accepting it. A chooser still open
// then is a failure, and is closed.
QString ChooseFolderBy(const std::filesystem::path& start, QStringList& failures,
                       const std::function<void(const TChooserParts&)>& act) {
  QTimer::singleShot(0, [&] {
    const std::optional<TChooserParts> parts = OpenChooser(failures);
    if (!parts) return;
    act(*parts);
    if (parts->Chooser->isVisible()) {
      failures << "the chooser stayed open";
      parts->Chooser->reject();
    }
  });
  TDesktopDialogs dialogs;
  return dialogs.ChooseFolder(nullptr, ToQString(start));
}

// Lets the widgets lay themselves out: the view shows or hides its scroll
// bars only a few rounds of events after its columns change.
void Settle() {
  for (int round = 0; round < 5; ++round) QApplication::processEvents();
}

// Sends a drag of one local path and its drop to the window.
void Drop(QWidget& form, const QString& path) {
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(path)});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&form, &enter);
  if (!enter.isAccepted()) return;
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&form, &drop);
}

}  // namespace

class FolderTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { UseTestSettings(); }

  // Every file the search finds is a row, with its state in words; what is
  // not known says why.
  void listsEveryFileWithItsState() {
    FolderHarness h;
    auto dialog = h.Dialog();
    QVERIFY(dialog);
    const TGameFolderModel& model = dialog->Model();
    const std::vector<TGameFile> found = FindGameFiles(h.game.root);
    QCOMPARE(model.rowCount(), static_cast<int>(found.size()));
    for (int row = 0; row < model.rowCount(); ++row) {
      QCOMPARE(Cell(model, row, TGameFolderModel::kFile), Native(found[static_cast<std::size_t>(row)].Relative));
    }
    const int state = TGameFolderModel::kState;
    const int result = model.ResultColumn();
    for (std::size_t i = 0; i < h.game.known.size(); ++i) {
      const int row = RowOf(model, h.game.known[i]);
      QVERIFY2(row >= 0, h.game.known[i].string().c_str());
      QCOMPARE(Cell(model, row, state), QStringLiteral("original"));
      QCOMPARE(Cell(model, row, TGameFolderModel::kGameFile), QString::fromUtf8(kKnownFiles[i].Name.data(),
                                                                               kKnownFiles[i].Name.size()));
      QCOMPARE(Cell(model, row, TGameFolderModel::kBackup), QStringLiteral("no"));
      QCOMPARE(Cell(model, row, ColumnOf(model, "Missiles")), QStringLiteral("8"));
    }
    const struct {
      fs::path file;
      QString state;
      QString reason;
    } odd[] = {
        {h.game.unknown, "unknown", "Unrecognized input file."},
        {h.game.damaged, "damaged", "the file is damaged or cut short"},
    };
    for (const auto& c : odd) {
      const int row = RowOf(model, c.file);
      QVERIFY2(row >= 0, c.file.string().c_str());
      QCOMPARE(Cell(model, row, state), c.state);
      QVERIFY2(Cell(model, row, result).contains(c.reason), qPrintable(Cell(model, row, result)));
      QCOMPARE(Cell(model, row, ColumnOf(model, "Missiles")), QString());
    }
    for (const fs::path& never : {h.game.tooDeep, h.game.inBackup}) QCOMPARE(RowOf(model, never), -1);
  }

  // A value differing from the loaded file's present setting is marked in
  // every known file, in its own column alone.
  void marksValuesThatDiffer_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<std::function<void(FormControls&)>>("change");
    QTest::newRow("missiles") << "Missiles"
                              << std::function<void(FormControls&)>([](FormControls& f) { Type(f.edNMissile, "20"); });
    QTest::newRow("lasers") << "Lasers"
                            << std::function<void(FormControls&)>([](FormControls& f) { Type(f.edNLaser, "3"); });
    QTest::newRow("shields") << "OL_S_N"
                             << std::function<void(FormControls&)>([](FormControls& f) { Type(f.edNShOrb, "5"); });
    QTest::newRow("docking") << "M2" << std::function<void(FormControls&)>([](FormControls& f) {
      f.cbxAllowM2->setChecked(true);
    });
    QTest::newRow("line count") << "Count"
                                << std::function<void(FormControls&)>([](FormControls& f) { Type(f.edLines, "200"); });
  }
  void marksValuesThatDiffer() {
    QFETCH(QString, column);
    QFETCH(std::function<void(FormControls&)>, change);
    FolderHarness h;
    std::map<int, std::set<int>> before;
    {
      auto dialog = h.Dialog();
      QVERIFY(dialog);
      const int c = ColumnOf(dialog->Model(), column);
      QVERIFY(c >= 0);
      for (const fs::path& file : h.game.known) {
        const int row = RowOf(dialog->Model(), file);
        before[row] = MarkedColumns(dialog->Model(), row);
        QVERIFY(!before[row].contains(c));
      }
    }
    change(*h.ui);
    auto dialog = h.Dialog();
    QVERIFY(dialog);
    const TGameFolderModel& model = dialog->Model();
    const int c = ColumnOf(model, column);
    for (auto [row, marked] : before) {
      marked.insert(c);
      QCOMPARE(MarkedColumns(model, row), marked);
    }
    for (const fs::path& file : {h.game.unknown, h.game.damaged}) {
      QCOMPARE(MarkedColumns(model, RowOf(model, file)), std::set<int>{});
    }
  }

  // A changed ship class is counted and marked in the changed-lines column.
  void marksChangedShipLines() {
    FolderHarness h;
    SetLineClass(h.st, 3, "M5");
    auto dialog = h.Dialog();
    QVERIFY(dialog);
    const TGameFolderModel& model = dialog->Model();
    const int row = RowOf(model, h.game.known[2]);
    QVERIFY(MarkedColumns(model, row).contains(model.ChangedLinesColumn()));
    QCOMPARE(Cell(model, row, model.ChangedLinesColumn()), QStringLiteral("0"));
  }

  // The changed-lines mark compares the lines themselves: with line 3 of
  // the loaded file set to M5, a file is marked unless its lines hold
  // exactly the same classes, also when it has as many changed lines.
  void marksShipLinesByTheirClasses_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("shipClass");
    QTest::addColumn<bool>("marked");
    QTest::newRow("the same class on the same line") << 3 << "M5" << false;
    QTest::newRow("another class on the same line") << 3 << "M3" << true;
    QTest::newRow("the same class on another line") << 4 << "M5" << true;
  }
  void marksShipLinesByTheirClasses() {
    QFETCH(int, line);
    QFETCH(QString, shipClass);
    QFETCH(bool, marked);
    FolderHarness h;
    SetLineClass(h.st, 3, "M5");
    // A file of the folder with one line changed, as a save writes it.
    const fs::path file = h.game.known[2];
    TState other;
    QVERIFY(LoadObjectFile(other, h.game / file));
    SetLineClass(other, line, shipClass.toStdString());
    QVERIFY(SaveObjectFile(other, h.game / file));

    auto dialog = h.Dialog();
    QVERIFY(dialog);
    const TGameFolderModel& model = dialog->Model();
    const int row = RowOf(model, file);
    QCOMPARE(Cell(model, row, model.ChangedLinesColumn()), QStringLiteral("1"));
    QCOMPARE(MarkedColumns(model, row).count(model.ChangedLinesColumn()) == 1, marked);
    // The untouched files differ from the loaded file in line 3.
    QVERIFY(MarkedColumns(model, RowOf(model, h.game.known[4])).contains(model.ChangedLinesColumn()));
  }

  // "Apply to all" asks first, naming the number of files; then every known
  // file holds what batch mode writes with the settings file the window
  // generates, its original is kept, and the unknown and damaged files are
  // left alone, the damaged one reported with its reason.
  void applyWritesWhatBatchModeWrites() {
    FolderHarness h;
    // Whether a read-only file is replaced depends on who runs the test (root
    // may, as with cp) and on the system (Windows never): the core's tests
    // hold that. Here every known file is to be written.
    fs::permissions(h.game / h.game.readOnly, fs::perms::owner_write, fs::perm_options::add);
    Type(h.ui->edNMissile, "20");
    h.ui->cbxAllowM6->setChecked(true);
    SetLineClass(h.st, 5, "TL");
    auto dialog = h.Dialog();
    QVERIFY(dialog);

    h.script->confirmAnswers << false;
    h.Press(*dialog, "btnApplyAll");
    QCOMPARE(h.script->confirmations.size(), 1);
    // The question sums up the plan, with the reason of the file that will
    // fail; the table shows the plan of each file before anything is
    // written, and stays so when the question is cancelled.
    const QString question = h.script->confirmations[0];
    QVERIFY2(question.contains(QStringLiteral("12 files will be patched, 1 file cannot be changed.\n"
                                              "1 file: the file is damaged or cut short (Range check error)")),
             qPrintable(question));
    {
      const TGameFolderModel& model = dialog->Model();
      QCOMPARE(model.headerData(model.ResultColumn(), Qt::Horizontal, Qt::DisplayRole).toString(),
               QStringLiteral("Plan"));
      for (const fs::path& file : h.game.known) {
        const QString plan = Cell(model, RowOf(model, file), model.ResultColumn());
        QVERIFY2(plan.startsWith(QStringLiteral("will be patched: ")) && plan.contains(QStringLiteral("Missiles 8>20")) &&
                     plan.contains(QStringLiteral("M6 0>1")) && plan.contains(QStringLiteral("ship lines 1")),
                 qPrintable(plan));
      }
      QCOMPARE(Cell(model, RowOf(model, h.game.damaged), model.ResultColumn()),
               QStringLiteral("will fail: the file is damaged or cut short (Range check error)"));
      QCOMPARE(Cell(model, RowOf(model, h.game.unknown), model.ResultColumn()),
               QStringLiteral("left alone: Unrecognized input file."));
    }
    for (const auto& [relative, bytes] : h.game.originals) QVERIFY(h.Bytes(relative) == bytes);
    QVERIFY(!fs::exists(h.dir / "dozor.ini"));

    h.script->confirmAnswers << true;
    h.Press(*dialog, "btnApplyAll");
    QVERIFY(!fs::exists(h.dir / "dozor.ini"));  // the settings file is not written
    const std::vector<std::uint8_t> image = h.st.Image;
    h.ui->btnGen->trigger();  // the same settings, for batch mode
    QVERIFY(h.st.Image == image);
    const TGameFolderModel& model = dialog->Model();
    for (const fs::path& file : h.game.known) {
      const std::vector<std::uint8_t>& original = h.game.originals.at(file);
      QVERIFY2(h.Bytes(file) == BatchOutput(h.dir / "dozor", original), file.string().c_str());
      QVERIFY(ReadBytes(BackupPathOf(h.game / file)) == original);
      const int row = RowOf(model, file);
      QCOMPARE(Cell(model, row, model.ResultColumn()), QStringLiteral("written, original kept"));
      QCOMPARE(Cell(model, row, TGameFolderModel::kState), QStringLiteral("changed"));
      QCOMPARE(Cell(model, row, TGameFolderModel::kBackup), QStringLiteral("yes"));
      QCOMPARE(MarkedColumns(model, row), std::set<int>{});
    }
    for (const fs::path& file : {h.game.unknown, h.game.damaged}) {
      QVERIFY(h.Bytes(file) == h.game.originals.at(file));
      QVERIFY(!fs::exists(BackupPathOf(h.game / file)));
    }
    QVERIFY(Cell(model, RowOf(model, h.game.unknown), model.ResultColumn()).startsWith("not written"));
    QVERIFY(Cell(model, RowOf(model, h.game.damaged), model.ResultColumn()).startsWith("failed"));
    QCOMPARE(h.script->errors.size(), 1);
    QVERIFY2(h.script->errors[0].contains(QStringLiteral("1 file: the file is damaged or cut short")),
             qPrintable(h.script->errors[0]));
    QVERIFY2(h.script->errorDetails[0].startsWith(Native(h.game.damaged) + QStringLiteral(": ")) &&
                 h.script->errorDetails[0].contains(QStringLiteral("damaged or cut short")),
             qPrintable(h.script->errorDetails[0]));
  }

  // Every confirmation names the folder and says on its button what it
  // does. Over more than one copy of the game it names the copies' folders,
  // and Enter takes Cancel: only the button itself writes.
  void confirmationsNameTheFolderAndTheCopies_data() {
    QTest::addColumn<bool>("secondCopy");
    QTest::newRow("one copy") << false;
    QTest::newRow("two copies") << true;
  }
  void confirmationsNameTheFolderAndTheCopies() {
    QFETCH(bool, secondCopy);
    FolderHarness h(false);
    if (secondCopy) MakeGameFolder(h.game / "second", false);
    Type(h.ui->edNMissile, "20");
    auto dialog = h.Dialog();
    QVERIFY(dialog);
    const auto& found = dialog->Model().Files();
    const auto files =
        std::count_if(found.begin(), found.end(), [](const TGameFile& f) { return f.Kind == TFileKind::Known; });
    QCOMPARE(files > 12, secondCopy);  // the second copy is listed
    h.script->confirmAnswers << false;
    h.Press(*dialog, "btnApplyAll");
    QCOMPARE(h.script->confirmations.size(), 1);
    const QString apply = h.script->confirmations[0];
    QVERIFY2(apply.contains(QStringLiteral("\"%1\"").arg(Native(h.game.root))), qPrintable(apply));
    QCOMPARE(WithoutMnemonic(h.script->confirmButtons[0]), QStringLiteral("Apply to %1 files").arg(files));
    QCOMPARE(h.script->confirmCancelByDefault[0], secondCopy);
    QCOMPARE(apply.contains(QStringLiteral("2 copies of the game")), secondCopy);
    QCOMPARE(apply.contains(QLatin1Char('\n') + QStringLiteral("  ") + Native(h.game / "second")), secondCopy);
    for (const auto& [relative, bytes] : h.game.originals) QVERIFY(h.Bytes(relative) == bytes);

    h.script->confirmAnswers << true << false;
    h.Press(*dialog, "btnApplyAll");
    h.Press(*dialog, "btnRestoreOriginals");
    QCOMPARE(h.script->confirmations.size(), 3);
    QVERIFY2(h.script->confirmations[2].contains(QStringLiteral("\"%1\"").arg(Native(h.game.root))),
             qPrintable(h.script->confirmations[2]));
    QCOMPARE(WithoutMnemonic(h.script->confirmButtons[2]), QStringLiteral("Restore %1 files").arg(files));
    QCOMPARE(h.script->confirmCancelByDefault[2], false);
  }

  // When a run writes the loaded file, the window takes the file as written
  // as its saved state, one step of the history: undone, the window is
  // unsaved again (and asks before closing); redone, saved.
  void runThatWritesTheLoadedFileLeavesItSaved() {
    FolderHarness h(false);
    const fs::path relative = h.game.known[11];
    h.Open(ToQString(h.game / relative));
    const auto saved = [&h] { return !ShownCaption(*h.form).contains(QLatin1Char('*')); };
    // The dialog of the window, with the window's own link to it.
    h.script->folderAnswers << ToQString(h.game.root);
    h.script->confirmAnswers << true << true;
    Type(h.ui->edNMissile, "25");
    QVERIFY(!saved());
    WhenFolderDialog([&h] {
      auto* folder = qobject_cast<TGameFolderDialog*>(QApplication::activeModalWidget());
      if (folder == nullptr) return;
      Find<QPushButton>(*folder, "btnApplyAll")->click();
      folder->reject();
    });
    Find<QAction>(*h.form, "btnFolder")->trigger();
    QCOMPARE(h.script->confirmations.size(), 1);
    TState disk;
    QVERIFY(LoadObjectFile(disk, h.game / relative));
    QCOMPARE(GetMissileCount(disk), 25);
    QVERIFY(h.st.Image == disk.Image);
    QVERIFY(saved());
    QCOMPARE(h.ui->edNMissile->value(), 25);

    auto* undo = Find<QAction>(*h.form, "btnUndo");
    auto* redo = Find<QAction>(*h.form, "btnRedo");
    undo->trigger();  // back to the window before the run: 25, not on the disk
    QVERIFY(!saved());
    QCOMPARE(GetMissileCount(h.st), 25);
    undo->trigger();
    QVERIFY(!saved());
    QCOMPARE(h.ui->edNMissile->value(), 8);
    h.form->close();
    QCOMPARE(h.script->questions.size(), 1);  // cancelled: the window stays
    redo->trigger();
    redo->trigger();
    QVERIFY(saved());
    QVERIFY(h.st.Image == disk.Image);

    // Restore originals writes it too: saved, as the original.
    WhenFolderDialog([&h] {
      auto* folder = qobject_cast<TGameFolderDialog*>(QApplication::activeModalWidget());
      if (folder == nullptr) return;
      Find<QPushButton>(*folder, "btnRestoreOriginals")->click();
      folder->reject();
    });
    h.script->folderAnswers << ToQString(h.game.root);
    Find<QAction>(*h.form, "btnFolder")->trigger();
    QCOMPARE(h.script->confirmations.size(), 2);
    QVERIFY(h.Bytes(relative) == h.game.originals.at(relative));
    QVERIFY(saved());
    QCOMPARE(h.ui->edNMissile->value(), 8);
    QCOMPARE(GetMissileCount(h.st), 8);
  }

  // "Restore originals" asks first; then every file with a kept original
  // holds it again, byte for byte.
  void restoreGivesTheOriginalsBack() {
    FolderHarness h(false);
    auto dialog = h.Dialog();
    QVERIFY(dialog);
    // Nothing kept yet: nothing to ask.
    h.Press(*dialog, "btnRestoreOriginals");
    QVERIFY(h.script->confirmations.isEmpty());
    QCOMPARE(h.script->messages.size(), 1);

    Type(h.ui->edNLaser, "2");
    h.script->confirmAnswers << true;
    h.Press(*dialog, "btnApplyAll");
    const fs::path first = h.game.known[0];
    QVERIFY(h.Bytes(first) != h.game.originals.at(first));
    QCOMPARE(Find<QLabel>(*dialog, "lbStatus")->text(),
             QStringLiteral("Apply to all is done: 12 files patched. The originals are kept in the folder "
                            "\"dozor-backup\" beside each file."));
    // Once more: the plan finds nothing to write, says so and asks nothing.
    const int asked = h.script->confirmations.size();
    h.Press(*dialog, "btnApplyAll");
    QCOMPARE(h.script->confirmations.size(), asked);
    QCOMPARE(h.script->messages.size(), 2);
    QCOMPARE(h.script->messages.last(), QStringLiteral("Nothing to apply in \"%1\": 12 files already hold these settings.")
                                             .arg(Native(h.game.root)));
    QCOMPARE(Cell(dialog->Model(), RowOf(dialog->Model(), first), dialog->Model().ResultColumn()),
             QStringLiteral("holds it already, stays as it is"));

    h.script->confirmAnswers << false << true;
    h.Press(*dialog, "btnRestoreOriginals");
    QVERIFY(h.Bytes(first) != h.game.originals.at(first));
    QVERIFY2(h.script->confirmations.last().contains(QStringLiteral("12 files")),
             qPrintable(h.script->confirmations.last()));
    h.Press(*dialog, "btnRestoreOriginals");
    // A run that did everything says so below the table.
    QCOMPARE(Find<QLabel>(*dialog, "lbStatus")->text(), QStringLiteral("Restore originals is done: 12 files restored."));
    QCOMPARE(h.script->messages.size(), 2);
    const TGameFolderModel& model = dialog->Model();
    for (const auto& [relative, bytes] : h.game.originals) {
      QVERIFY2(h.Bytes(relative) == bytes, relative.string().c_str());
      QVERIFY(fs::exists(BackupPathOf(h.game / relative)));  // the backup stays
      const int row = RowOf(model, relative);
      QCOMPARE(Cell(model, row, model.ResultColumn()), QStringLiteral("restored"));
      QCOMPARE(Cell(model, row, TGameFolderModel::kState), QStringLiteral("original"));
    }
    QVERIFY(h.script->errors.isEmpty());
  }

  // A file that cannot be done stops no other; the errors are shown once,
  // each naming its file and the reason. A folder that cannot be read says
  // so and shows no table.
  void errorsNameFileAndReason() {
    FolderHarness h(false);
    // A file where the folder of the originals would go.
    WriteBytes(h.game / "missions" / std::string(kBackupFolderName), {'x'});
    Type(h.ui->edNMissile, "12");
    auto dialog = h.Dialog();
    QVERIFY(dialog);
    h.script->confirmAnswers << true;
    h.Press(*dialog, "btnApplyAll");
    // The box counts the files by their reason; its details name each file
    // with its reason, one a line.
    QCOMPARE(h.script->errors.size(), 1);
    const QString error = h.script->errors[0];
    QVERIFY2(error.startsWith(QStringLiteral("4 files were not changed:\n\n4 files: dozor-backup is no folder")),
             qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("Apply to all is not complete: 8 files done, 4 failed.")), qPrintable(error));
    QVERIFY2(!error.contains(QStringLiteral("not done")), qPrintable(error));
    QVERIFY2(!error.contains(Native(h.game.root)), qPrintable(error));
    const QStringList details = h.script->errorDetails[0].split(QLatin1Char('\n'));
    int failed = 0;
    for (const fs::path& file : h.game.known) {
      const bool blocked = file.parent_path() == "missions";
      const auto named = std::count_if(details.begin(), details.end(), [&](const QString& line) {
        return line.startsWith(Native(file) + QStringLiteral(": ")) && line.contains("dozor-backup is no folder");
      });
      QCOMPARE(named, blocked ? 1 : 0);
      QCOMPARE(h.Bytes(file) == h.game.originals.at(file), blocked);
      failed += blocked ? 1 : 0;
    }
    QCOMPARE(failed, 4);
    QCOMPARE(details.size(), 4);
    // The row that has the cursor gives its result in the line below the
    // table, without a scroll to the last column; the keys move it.
    auto* table = Find<QTableView>(*dialog, "tvFiles");
    const TGameFolderModel& model = dialog->Model();
    const fs::path blocked = *std::find_if(h.game.known.begin(), h.game.known.end(),
                                           [](const fs::path& f) { return f.parent_path() == "missions"; });
    const int row = RowOf(model, blocked);
    table->setFocus();
    table->setCurrentIndex(model.index(row, TGameFolderModel::kFile));
    const QString shown = Find<QLabel>(*dialog, "lbRowDetails")->text();
    // The file as the table names it (with the system's separators).
    QVERIFY2(shown.startsWith(Cell(model, row, TGameFolderModel::kFile) + QStringLiteral(" (original): failed: ")),
             qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("dozor-backup is no folder")), qPrintable(shown));
    QTest::keyClick(table, row > 0 ? Qt::Key_Up : Qt::Key_Down);
    QVERIFY(Find<QLabel>(*dialog, "lbRowDetails")->text() != shown);

    TGameFolderDialog missing(h.dialogs, &h.st, h.dir / "dozor.ini");
    QVERIFY(!missing.ShowFolder(ToQString(h.dir / "no such folder")));
    QCOMPARE(h.script->errors.size(), 2);
    QVERIFY2(h.script->errors[1].contains(QStringLiteral("no such folder")), qPrintable(h.script->errors[1]));
  }

  // Hundreds of failures: the box that tells of them stays within the
  // screen, its details open or not, and its OK button can be reached.
  void manyFailuresFitTheScreen() {
    WindowHarness h;
    h.Open(h.Write("loaded.obj", MakeKnownFile(0)));
    Type(h.ui->edNMissile, "20");
    const fs::path game = h.dir / "game";
    fs::create_directories(game);
    WriteBytes(game / "tarvgaledit.obj", MakeKnownFile(0));
    // Empty files, each one damaged, in folders with long names.
    for (int f = 0; f < 12; ++f) {
      const fs::path folder = game / ("a folder with a rather long name for the game's files, number " +
                                      std::to_string(f));
      fs::create_directories(folder);
      for (int i = 0; i < 30; ++i) WriteBytes(folder / ("file " + std::to_string(i) + ".obj"), {});
    }
    TDesktopDialogs desktop;
    TGameFolderDialog dialog(desktop, &h.st, h.dir / "dozor.ini");
    QVERIFY(dialog.ShowFolder(ToQString(game)));
    QStringList failures;
    bool shown = false;
    QTimer poll;
    // The confirmation first, then the box of failures.
    connect(&poll, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      if (auto* confirm = box->findChild<QPushButton*>(QStringLiteral("btnConfirm"))) {
        confirm->click();
        return;
      }
      poll.stop();
      shown = true;
      const QRect screen = box->screen()->availableGeometry();
      const auto fits = [&](const char* when) {
        QApplication::processEvents();
        const QSize size = box->frameGeometry().size();
        if (size.width() > screen.width() || size.height() > screen.height()) {
          failures << QStringLiteral("%1: %2 x %3 on a screen of %4 x %5")
                          .arg(when)
                          .arg(size.width())
                          .arg(size.height())
                          .arg(screen.width())
                          .arg(screen.height());
        }
      };
      fits("closed details");
      if (!box->text().contains(QStringLiteral("360 files: the file is damaged or cut short"))) {
        failures << QStringLiteral("the text reads: %1").arg(box->text().left(300));
      }
      if (box->detailedText().count(QLatin1Char('\n')) != 359) failures << "the details do not list every file";
      for (QAbstractButton* button : box->buttons()) {
        if (box->buttonRole(button) == QMessageBox::ActionRole) button->click();  // "Show Details..."
      }
      fits("open details");
      box->button(QMessageBox::Ok)->click();
    });
    poll.start(20);
    dialog.ApplyToAll();
    poll.stop();
    QVERIFY(shown);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join("; ")));
  }

  // A run cancelled halfway says how many files were done, not done and
  // failed, as the disk has them, and how to finish; the table shows the
  // first file not done.
  void cancelledRunSaysWhatWasDone() {
    FolderHarness h(false);
    Type(h.ui->edNMissile, "20");
    auto dialog = h.Dialog();
    QVERIFY(dialog);
    dialog->SetProgressDelay(0);
    h.script->confirmAnswers << true;
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
      auto* progress = dialog->findChild<QProgressDialog*>(QStringLiteral("dlgProgress"));
      if (progress != nullptr && progress->value() >= 4) {
        progress->cancel();
        poll.stop();
      }
    });
    poll.start(0);
    h.Press(*dialog, "btnApplyAll");
    poll.stop();
    int written = 0;
    for (const fs::path& file : h.game.known) written += h.Bytes(file) != h.game.originals.at(file) ? 1 : 0;
    QVERIFY2(written > 0 && written < 12, qPrintable(QString::number(written)));
    QCOMPARE(h.script->messages.size(), 1);
    const QString said = h.script->messages[0];
    QVERIFY2(said.contains(QStringLiteral("was cancelled")), qPrintable(said));
    // Only the counts that are not naught.
    QVERIFY2(said.contains(QStringLiteral("%1 done, %2 not done.")
                               .arg(written == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(written))
                               .arg(12 - written)),
             qPrintable(said));
    QVERIFY2(!said.contains(QStringLiteral("failed")), qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("Apply to all again")) && said.contains(QStringLiteral("Restore originals")),
             qPrintable(said));
    auto* table = Find<QTableView>(*dialog, "tvFiles");
    const QString current = Cell(dialog->Model(), table->currentIndex().row(), dialog->Model().ResultColumn());
    QCOMPARE(current, QStringLiteral("cancelled"));
  }

  // A folder without object files says so, in place of the hint about
  // opening files.
  void emptyFolderSaysSo() {
    FolderHarness h(false);
    const fs::path empty = h.dir / "no objects";
    fs::create_directories(empty / "sub");
    WriteBytes(empty / "readme.txt", {'x'});
    TGameFolderDialog dialog(h.dialogs, &h.st, h.dir / "dozor.ini");
    QVERIFY(dialog.ShowFolder(ToQString(empty)));
    QCOMPARE(dialog.Model().rowCount(), 0);
    QCOMPARE(Find<QLabel>(dialog, "lbHint")->text(), QStringLiteral("No object files in %1").arg(Native(empty)));
    QVERIFY(!Find<QPushButton>(dialog, "btnApplyAll")->isEnabled());
    QVERIFY(!Find<QPushButton>(dialog, "btnRestoreOriginals")->isEnabled());
    // The same dialog on a folder with files gives the hint back.
    QVERIFY(dialog.ShowFolder(ToQString(h.game.root)));
    QVERIFY(Find<QLabel>(dialog, "lbHint")->text().contains(QStringLiteral("opens a file")));
  }

  // The columns fit their contents after the listing and after each run:
  // no cell is cut but the last column's (its whole text is the cell's
  // tooltip); each value column's header
  // tooltip names its key and the caption of its control.
  void columnsFitTheirContents() {
    FolderHarness h(false);
    Type(h.ui->edNMissile, "20");
    auto dialog = h.Dialog();
    QVERIFY(dialog);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    auto* table = Find<QTableView>(*dialog, "tvFiles");
    const TGameFolderModel& model = dialog->Model();
    const int last = model.ResultColumn();
    const auto check = [&](const char* when) {
      for (int c = 0; c < last; ++c) {
        const int needed = std::max(static_cast<QAbstractItemView*>(table)->sizeHintForColumn(c),
                                   table->horizontalHeader()->sectionSizeHint(c));
        QVERIFY2(table->columnWidth(c) >= needed,
                 qPrintable(QStringLiteral("%1: column %2 is %3 wide, needs %4")
                                .arg(when, model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString())
                                .arg(table->columnWidth(c))
                                .arg(needed)));
      }
      for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex cell = model.index(row, last);
        QCOMPARE(model.data(cell, Qt::ToolTipRole).toString(), model.data(cell, Qt::DisplayRole).toString());
      }
    };
    check("listed");
    h.script->confirmAnswers << true;
    h.Press(*dialog, "btnApplyAll");
    check("applied");
    h.script->confirmAnswers << true;
    h.Press(*dialog, "btnRestoreOriginals");
    check("restored");

    for (const TOption& option : kOptions) {
      const int c = ColumnOf(model, QString::fromUtf8(option.Key));
      QCOMPARE(model.headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString(),
               QStringLiteral("%1 — %2").arg(QString::fromUtf8(option.Key), QString::fromUtf8(option.Caption)));
    }
    for (const QString& header : {QStringLiteral("Count"), QStringLiteral("Changed lines")}) {
      QVERIFY(!model.headerData(ColumnOf(model, header), Qt::Horizontal, Qt::ToolTipRole).toString().isEmpty());
    }
  }

  // On the screen it runs on (in fitsSmallAndLargeScreens: 1024 x 600,
  // 800 x 600, 1024 x 600 at twice the pixels, 1920 x 1080), the dialog
  // lies whole within the screen's free area, with its buttons and the
  // lines below the table in view, before and after a run; the reason or
  // result of every row is read without scrolling sideways: its column
  // lies within the view and shows each cell's whole text. With 720 files
  // (a long folder name, long file names) the row that has the cursor far
  // down shows its reason in view. On a screen with room for all of it,
  // nothing scrolls and the dialog is no larger than its table needs.
  void dialogFitsItsScreen_data() {
    QTest::addColumn<int>("extra");  // empty files in folders with long names, beside the 12 known ones
    QTest::addColumn<QString>("folderName");
    QTest::newRow("12 files") << 0 << "game";
    // Windows' paths end at 260 characters: there the name is only wider than
    // the small screens.
#ifdef _WIN32
    const int wide = 40;
#else
    const int wide = 120;
#endif
    QTest::newRow("720 files") << 708
                               << QStringLiteral("game ").repeated(4) + QString(wide, QLatin1Char('x')) +
                                      QStringLiteral(" (a folder whose name is wider than any of these screens)");
  }
  void dialogFitsItsScreen() {
    QFETCH(int, extra);
    QFETCH(QString, folderName);
    WindowHarness h;
    h.Open(h.Write("loaded.obj", MakeKnownFile(0)));
    Type(h.ui->edNMissile, "20");
    const fs::path game = h.dir / folderName.toStdString();
    MakeGameFolder(game, false);
    for (int i = 0; i < extra; ++i) {
#ifdef _WIN32
      const fs::path folder = game / ("part " + std::to_string(i / 30));
#else
      const fs::path folder =
          game / ("a folder with a rather long name for the game's files, number " + std::to_string(i / 30));
#endif
      fs::create_directories(folder);
      WriteBytes(folder / ("file " + std::to_string(i % 30) + ".obj"), {});
    }
    TScriptedDialogs dialogs(h.script);
    TGameFolderDialog dialog(dialogs, &h.st, h.dir / "dozor.ini", h.form.get());
    QVERIFY(dialog.ShowFolder(ToQString(game)));
    const TGameFolderModel& model = dialog.Model();
    QCOMPARE(model.rowCount(), 12 + extra);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QRect screen = dialog.screen()->availableGeometry();
    // The screen that fitsSmallAndLargeScreens asked for.
    if (const QByteArray asked = qgetenv("DOZOR_TEST_SCREEN"); !asked.isEmpty()) {
      const QSize size = dialog.screen()->geometry().size();
      QCOMPARE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), QString::fromLatin1(asked));
    }
    const bool roomy = extra == 0 && screen.width() >= 1600 && screen.height() >= 900;
    auto* table = Find<QTableView>(dialog, "tvFiles");
    const int result = model.ResultColumn();
    const auto check = [&](const QString& when) {
      Settle();
      QStringList failures;
      const auto place = [](const QRect& r) {
        return QStringLiteral("%1 x %2 at %3, %4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
      };
      if (!screen.contains(dialog.frameGeometry())) {
        failures << QStringLiteral("the dialog (%1) is past the screen's free area (%2)")
                        .arg(place(dialog.frameGeometry()), place(screen));
      }
      for (const char* name : {"lbFolder", "lbRowDetails", "lbHint", "lbStatus", "btnApplyAll", "btnRestoreOriginals",
                               "btnClose"}) {
        auto* widget = Find<QWidget>(dialog, name);
        if (auto* label = qobject_cast<QLabel*>(widget); label != nullptr && label->text().isEmpty()) continue;
        const int needs =
            widget->hasHeightForWidth() ? widget->heightForWidth(widget->width()) : widget->sizeHint().height();
        if (!widget->isVisible() || !dialog.rect().contains(widget->geometry()) || widget->height() < needs) {
          failures << QStringLiteral("%1 (%2, needs %3 high) is not whole in the dialog (%4)")
                          .arg(QLatin1String(name), place(widget->geometry()))
                          .arg(needs)
                          .arg(place(dialog.rect()));
        }
      }
      const int left = table->columnViewportPosition(result);
      const int right = left + table->columnWidth(result);
      if (left < 0 || right > table->viewport()->width()) {
        failures << QStringLiteral("the result column lies from %1 to %2 in a view %3 wide")
                        .arg(left)
                        .arg(right)
                        .arg(table->viewport()->width());
      }
      // A reason is cut only where its column reaches the view's edge (the
      // view is too narrow for it whole: the line below tells it).
      const bool toTheEdge = right >= table->viewport()->width();
      for (int row = 0; row < model.rowCount() && !toTheEdge; ++row) {
        const QModelIndex cell = model.index(row, result);
        if (static_cast<QAbstractItemView*>(table)->sizeHintForIndex(cell).width() > table->columnWidth(result)) {
          failures << QStringLiteral("the result column (%1 wide) cuts \"%2\"")
                          .arg(table->columnWidth(result))
                          .arg(Cell(model, row, result));
          break;
        }
      }
      // The cursor far down: its row scrolls into view, its reason with it.
      const int far = model.rowCount() * 2 / 3;
      table->setCurrentIndex(model.index(far, TGameFolderModel::kFile));
      table->scrollTo(table->currentIndex());
      Settle();
      if (!table->viewport()->rect().contains(table->visualRect(model.index(far, result)))) {
        failures << QStringLiteral("row %1's result (%2) is not in the view (%3)")
                        .arg(far)
                        .arg(place(table->visualRect(model.index(far, result))), place(table->viewport()->rect()));
      }
      if (!Find<QLabel>(dialog, "lbRowDetails")->text().contains(Cell(model, far, result))) {
        failures << QStringLiteral("the line below the table reads: %1").arg(Find<QLabel>(dialog, "lbRowDetails")->text());
      }
      // Not a screenful for a dozen rows: no column wider than its
      // contents, but the reason as wide as a typical one.
      int needed = table->fontMetrics().horizontalAdvance(
          QStringLiteral("left alone: the file is damaged or cut short (Range check error)"));
      for (int c = 0; c < model.columnCount(); ++c) {
        const int column = std::max(static_cast<QAbstractItemView*>(table)->sizeHintForColumn(c),
                                    table->horizontalHeader()->sectionSizeHint(c));
        needed = c == result ? std::max(needed, column) : needed + column;
      }
      // Roomy: the screen holds all of it (a wide font may need more).
      if (roomy && needed + 100 <= screen.width()) {
        const int rows = table->rowViewportPosition(model.rowCount() - 1) + table->rowHeight(model.rowCount() - 1);
        const int columns = table->horizontalHeader()->length();
        if (columns > table->viewport()->width() || rows > table->viewport()->height()) {
          failures << QStringLiteral("the table (%1 x %2) scrolls in a view of %3 x %4")
                          .arg(columns)
                          .arg(rows)
                          .arg(table->viewport()->width())
                          .arg(table->viewport()->height());
        }
        if (dialog.width() > needed + 100 || table->viewport()->height() > rows + 4 * table->rowHeight(0)) {
          failures << QStringLiteral("the dialog (%1) with a view %2 high is larger than %3 rows %4 wide need")
                          .arg(place(dialog.geometry()))
                          .arg(table->viewport()->height())
                          .arg(model.rowCount())
                          .arg(needed);
        }
      }
      QVERIFY2(failures.isEmpty(), qPrintable(when + QStringLiteral(": ") + failures.join(QStringLiteral("; "))));
    };
    check(QStringLiteral("listed"));
    h.script->confirmAnswers << true;
    Find<QPushButton>(dialog, "btnApplyAll")->click();
    // Every known file written; what every file came to is in the table,
    // and a run without failures says so below it.
    QVERIFY(model.ShowsPlan() == false);
    if (extra == 0) QVERIFY(Find<QLabel>(dialog, "lbStatus")->text().contains(QStringLiteral("is done")));
    check(QStringLiteral("applied"));
  }

  // dialogFitsItsScreen on the screens of small laptops, at twice the
  // pixels, and on a large screen: the same test program on Qt's offscreen
  // platform with a screen of that size.
  void fitsSmallAndLargeScreens_data() {
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<int>("scale");
    QTest::newRow("1024 x 600") << QSize(1024, 600) << 1;
    QTest::newRow("800 x 600") << QSize(800, 600) << 1;
    QTest::newRow("2048 x 1200 at twice the size") << QSize(2048, 1200) << 2;
    QTest::newRow("1920 x 1080") << QSize(1920, 1080) << 1;
  }
  void fitsSmallAndLargeScreens() {
    QFETCH(QSize, pixels);
    QFETCH(int, scale);
    TempDir d;
    const QString screen =
        QStringLiteral(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": %1, "height": %2, "logicalDpi": 96,)"
                       R"( "logicalBaseDpi": 96, "dpr": 1}]})")
            .arg(pixels.width())
            .arg(pixels.height());
    const QByteArray json = screen.toUtf8();
    WriteBytes(d / "screen.json", std::vector<std::uint8_t>(json.begin(), json.end()));
    QProcess child;
    // Named from the working folder: the platform's options are split at
    // colons, which a Windows path holds.
    child.setWorkingDirectory(ToQString(d.path()));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=screen.json"));
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
    env.insert(QStringLiteral("DOZOR_TEST_SCREEN"),
               QStringLiteral("%1x%2").arg(pixels.width() / scale).arg(pixels.height() / scale));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("-o"), QStringLiteral("-,tap"),
                                                          QStringLiteral("dialogFitsItsScreen")});
    QVERIFY(child.waitForStarted());
    QVERIFY(child.waitForFinished(240000));
    // Lines end in CR LF on Windows.
    const QString report =
        QString::fromUtf8(child.readAllStandardOutput() + child.readAllStandardError()).remove(QLatin1Char('\r'));
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(report.right(3000)));
    for (const char* row : {"12 files", "720 files"}) {
      const QRegularExpression passed(
          QStringLiteral(R"(^ok \d+ - dialogFitsItsScreen\(%1\)$)").arg(QRegularExpression::escape(QLatin1String(row))),
          QRegularExpression::MultilineOption);
      QVERIFY2(passed.match(report).hasMatch(), qPrintable(report.right(3000)));
    }
  }

  // The progress of a run is wide enough for its whole title.
  void progressShowsItsWholeTitle() {
    FolderHarness h(false);
    Type(h.ui->edNMissile, "20");
    auto dialog = h.Dialog();
    QVERIFY(dialog);
    dialog->SetProgressDelay(0);
    h.script->confirmAnswers << true;
    QString title;
    int width = 0;
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
      auto* progress = dialog->findChild<QProgressDialog*>(QStringLiteral("dlgProgress"));
      if (progress == nullptr || !progress->isVisible()) return;
      title = progress->windowTitle();
      width = progress->width();
      poll.stop();
    });
    poll.start(0);
    h.Press(*dialog, "btnApplyAll");
    poll.stop();
    QVERIFY(!title.isEmpty());
    QVERIFY2(width >= TitleWidth(title), qPrintable(QStringLiteral("%1 < %2").arg(width).arg(TitleWidth(title))));
  }

  // The marks stay visible on the selected row.
  void selectedRowKeepsItsMarks() {
    FolderHarness h(false);
    Type(h.ui->edNMissile, "20");
    auto dialog = h.Dialog();
    QVERIFY(dialog);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    auto* table = Find<QTableView>(*dialog, "tvFiles");
    const TGameFolderModel& model = dialog->Model();
    const int missiles = ColumnOf(model, "Missiles");
    table->setFocus();
    table->selectRow(0);
    QVERIFY(table->selectionModel()->isRowSelected(0, {}));
    QVERIFY(model.Marked(0, missiles));
    table->scrollTo(model.index(0, missiles));
    const QImage shot = table->viewport()->grab().toImage();
    for (int row : {0, 1}) {
      const QRect cell = table->visualRect(model.index(row, missiles));
      // Left of the number, which is set to the right.
      const QColor seen = shot.pixelColor(cell.left() + 4 * shot.devicePixelRatio(), cell.center().y());
      QVERIFY2(seen == TForm1::ChangedLineColor(),
               qPrintable(QStringLiteral("row %1: %2").arg(row).arg(seen.name())));
    }
  }

  // Without a loaded file there is nothing to apply and nothing to compare.
  void nothingLoadedNothingToApply() {
    WindowHarness h;
    MakeGameFolder(h.dir / "game", false);
    TScriptedDialogs dialogs(h.script);
    TGameFolderDialog dialog(dialogs, &h.st, h.dir / "dozor.ini");
    QVERIFY(dialog.ShowFolder(ToQString(h.dir / "game")));
    QVERIFY(!Find<QPushButton>(dialog, "btnApplyAll")->isEnabled());
    QVERIFY(Find<QPushButton>(dialog, "btnRestoreOriginals")->isEnabled());
    for (int row = 0; row < dialog.Model().rowCount(); ++row) {
      QCOMPARE(MarkedColumns(dialog.Model(), row), std::set<int>{});
    }
  }

  // The folder chooser takes the folder typed into its name field, also
  // when its list selected another one while the name was typed: the list
  // selects each folder the text names on the way, and keeps it (writing
  // the names of what it selected into the field) when the field has lost
  // the focus meanwhile, to its completer's list, say.
  void chooserTakesTheTypedFolder_data() {
    QTest::addColumn<bool>("byButton");
    QTest::newRow("Return") << false;
    QTest::newRow("Choose") << true;
  }
  void chooserTakesTheTypedFolder() {
    QFETCH(bool, byButton);
    TempDir dir;
    const fs::path parent = dir / "n";
    fs::create_directories(parent / "loaded");
    fs::create_directories(parent / "copy");
    QStringList failures;
    QString title;
    const QString chosen = ChooseFolderBy(parent, failures, [&](const TChooserParts& parts) {
      auto [chooser, field, list] = parts;
      title = chooser->windowTitle();
      // The folder above is typed with the name field in the focus; the rest
      // after the field has lost it.
      field->setFocus();
      QTest::keyClicks(field, ToQString(parent));
      list->setFocus();
      if (field->hasFocus()) failures << "the name field kept the focus";
      QTest::keyClicks(field, QStringLiteral("/loaded"));
      if (list->selectionModel()->selectedRows().isEmpty()) failures << "the list selected nothing on the way";
      if (!byButton) {
        QTest::keyClick(field, Qt::Key_Return);
        return;
      }
      auto* box = chooser->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
      if (box == nullptr || box->button(QDialogButtonBox::Open) == nullptr) {
        failures << "no Choose button";
        chooser->reject();
        return;
      }
      box->button(QDialogButtonBox::Open)->click();
    });
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join("; ")));
    QCOMPARE(QDir::cleanPath(chosen), QDir::cleanPath(ToQString(parent / "loaded")));
    QCOMPARE(title, QStringLiteral("Choose the game's folder"));
  }

  // A folder picked in the list by the keys after a name was typed is the
  // one chosen.
  void chooserTakesAFolderPickedAfterTyping() {
    TempDir dir;
    const fs::path parent = dir / "n";
    fs::create_directories(parent / "loaded");
    fs::create_directories(parent / "copy");
    QStringList failures;
    const QString chosen = ChooseFolderBy(parent, failures, [&](const TChooserParts& parts) {
      auto [chooser, field, list] = parts;
      auto* files = qobject_cast<QFileSystemModel*>(list->model());
      if (files == nullptr) {
        failures << "the list shows no folders of the file system";
        chooser->reject();
        return;
      }
      field->setFocus();
      QTest::keyClicks(field, ToQString(parent / "loaded"));
      list->setFocus();
      if (!list->hasFocus()) failures << "the list did not take the focus";
      list->setCurrentIndex(files->index(ToQString(parent / "copy")));
      QTest::keyClick(field, Qt::Key_Return);
    });
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join("; ")));
    QCOMPARE(QDir::cleanPath(chosen), QDir::cleanPath(ToQString(parent / "copy")));
  }

  // A row that cannot be opened (unknown, damaged) does not open on Enter
  // or a double click: the dialog says why and the loaded file stays.
  void rowThatCannotOpenSaysWhy_data() {
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<bool>("byEnter");
    QTest::newRow("unknown, Enter") << false << true;
    QTest::newRow("unknown, double click") << false << false;
    QTest::newRow("damaged, Enter") << true << true;
    QTest::newRow("damaged, double click") << true << false;
  }
  void rowThatCannotOpenSaysWhy() {
    QFETCH(bool, damaged);
    QFETCH(bool, byEnter);
    FolderHarness h;
    QVERIFY(ShowActive(*h.form));
    const QString loadedName = h.ui->stPanel1->text();
    const fs::path file = damaged ? h.game.damaged : h.game.unknown;
    QString status;
    bool stayed = false;
    QVERIFY(InFolderDialog(h, h.game.root, [&](TGameFolderDialog& dialog) {
      auto* table = Find<QTableView>(dialog, "tvFiles");
      const QModelIndex index = dialog.Model().index(RowOf(dialog.Model(), file), TGameFolderModel::kFile);
      table->setCurrentIndex(index);
      if (byEnter) {
        QTest::keyClick(table, Qt::Key_Return);
      } else {
        emit table->doubleClicked(index);
      }
      stayed = dialog.isVisible();
      status = Find<QLabel>(dialog, "lbStatus")->text();
    }));
    QVERIFY(stayed);
    QVERIFY2(status.contains(Native(file)) &&
                 status.contains(damaged ? QStringLiteral("damaged") : QStringLiteral("Unrecognized input file")),
             qPrintable(status));
    QVERIFY(h.st.Loaded);
    QCOMPARE(h.ui->stPanel1->text(), loadedName);
    QVERIFY(h.ui->edNMissile->isEnabled());
    QVERIFY(h.script->messages.isEmpty() && h.script->errors.isEmpty());
  }

  // A folder dropped on the window opens in the game-folder dialog; a file
  // that cannot be opened leaves the loaded file as it is and is named.
  void droppedFolderOrUnopenableFile() {
    FolderHarness h;
    const QString loadedName = h.ui->stPanel1->text();
    QString shownFolder;
    WhenFolderDialog([&] {
      auto* dialog = qobject_cast<TGameFolderDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      shownFolder = Find<QLabel>(*dialog, "lbFolder")->text();
      dialog->reject();
    });
    Drop(*h.form, ToQString(h.game.root));
    QCOMPARE(shownFolder, QStringLiteral("Folder: %1").arg(Native(h.game.root)));
    QCOMPARE(h.ui->stPanel1->text(), loadedName);

    for (const fs::path& file : {h.game.unknown, h.game.damaged}) {
      h.script->messages.clear();
      h.script->errors.clear();
      Drop(*h.form, ToQString(h.game / file));
      const QStringList said = h.script->messages + h.script->errors;
      QCOMPARE(said.size(), 1);
      QVERIFY2(said[0].contains(Native(h.game / file)), qPrintable(said[0]));
      QVERIFY(h.st.Loaded);
      QCOMPARE(h.ui->stPanel1->text(), loadedName);
      QVERIFY(h.ui->edNMissile->isEnabled());
    }
  }

  // Enter on a focused button presses it, as a space does; Enter in the
  // table never reaches a button.
  void enterPressesTheFocusedButton_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::newRow("Apply to all, Return") << "btnApplyAll" << int(Qt::Key_Return);
    QTest::newRow("Apply to all, Enter") << "btnApplyAll" << int(Qt::Key_Enter);
    QTest::newRow("Restore originals, Return") << "btnRestoreOriginals" << int(Qt::Key_Return);
    QTest::newRow("Close, Return") << "btnClose" << int(Qt::Key_Return);
  }
  void enterPressesTheFocusedButton() {
    QFETCH(QString, button);
    QFETCH(int, key);
    FolderHarness h(false);
    Type(h.ui->edNMissile, "20");
    auto dialog = h.Dialog();
    QVERIFY(dialog);
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    auto* pressed = Find<QPushButton>(*dialog, button.toLatin1().constData());
    pressed->setFocus(Qt::TabFocusReason);
    QTest::keyClick(pressed, static_cast<Qt::Key>(key));
    if (button == "btnClose") {
      QVERIFY(!dialog->isVisible());
    } else if (button == "btnApplyAll") {
      QCOMPARE(h.script->confirmations.size(), 1);
    } else {
      QCOMPARE(h.script->messages.size(), 1);  // nothing kept yet: it says so
    }
  }

  // The toolbar button after Redo, its hint and shortcut; the dialog used by
  // the keyboard alone: the rows, Tab to the buttons, Enter on a row opens
  // its file after the usual question (and never applies anything).
  void keyboardAlone() {
    FolderHarness h(false);
    QVERIFY(ShowActive(*h.form));
    auto* bar = Find<QToolBar>(*h.form, "ToolBar");
    auto* folder = Find<QAction>(*h.form, "btnFolder");
    const QList<QAction*> actions = bar->actions();
    const auto redo = actions.indexOf(Find<QAction>(*h.form, "btnRedo"));
    QVERIFY(actions.indexOf(folder) > redo);
    for (auto i = redo + 1; i < actions.indexOf(folder); ++i) QVERIFY(actions[i]->isSeparator());
    QCOMPARE(folder->statusTip(), QStringLiteral("Game folder"));
    QVERIFY(!folder->shortcut().isEmpty());
    QCOMPARE(folder->toolTip(), QStringLiteral("Game folder (%1)").arg(folder->shortcut().toString(QKeySequence::NativeText)));

    // The folder dialog starts in the loaded file's folder; cancelled, no
    // table shows.
    QTest::keySequence(h.form.get(), folder->shortcut());
    QCOMPARE(h.script->folderStarts, QStringList{QFileInfo(ToQString(h.dir / "loaded.obj")).absolutePath()});
    QVERIFY(QApplication::activeModalWidget() == nullptr);

    Type(h.ui->edNMissile, "17");  // unsaved
    const fs::path target = h.game.known[4];
    h.script->folderAnswers << ToQString(h.game.root);
    h.script->saveAnswersToAsk << TSaveAnswer::Cancel << TSaveAnswer::Discard;
    h.script->confirmAnswers << false;
    QStringList failures;
    bool reached = false;
    WhenFolderDialog([&] {
      auto* dialog = qobject_cast<TGameFolderDialog*>(QApplication::activeModalWidget());
      if (dialog != nullptr) QApplication::setActiveWindow(dialog);
      if (dialog == nullptr || !QTest::qWaitForWindowActive(dialog)) {
        failures << "no active game-folder dialog";
        if (dialog) dialog->reject();
        return;
      }
      reached = true;
      const auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), k, m);
      };
      auto* table = Find<QTableView>(*dialog, "tvFiles");
      if (QApplication::focusWidget() != table) {
        failures << QStringLiteral("the table has not the focus but %1")
                        .arg(QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                                         : "nothing");
      }
      // Tab reaches "Apply to all"; Space presses it (the question is
      // declined); Shift+Tab goes back to the table.
      key(Qt::Key_Tab);
      if (QApplication::focusWidget() != Find<QPushButton>(*dialog, "btnApplyAll")) failures << "Tab missed Apply";
      key(Qt::Key_Space);
      if (h.script->confirmations.size() != 1) failures << "Space did not press Apply";
      key(Qt::Key_Tab, Qt::ShiftModifier);
      if (QApplication::focusWidget() != table) failures << "Shift+Tab missed the table";
      const int row = RowOf(dialog->Model(), target);
      for (int i = table->currentIndex().row(); i < row; ++i) key(Qt::Key_Down);
      // Enter asks about the unsaved change; Cancel keeps the dialog.
      key(Qt::Key_Return);
      if (!dialog->isVisible()) failures << "the dialog closed although the question was cancelled";
      key(Qt::Key_Return);
      if (dialog->isVisible()) {
        failures << "the dialog stayed after the file was opened";
        dialog->reject();
      }
    });
    folder->trigger();
    QVERIFY(reached);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join("; ")));
    QCOMPARE(h.script->confirmations.size(), 1);  // Enter never applied
    QCOMPARE(h.script->questions.size(), 2);
    QCOMPARE(h.ui->stPanel1->text(), QString::fromUtf8(kKnownFiles[4].Name.data(), kKnownFiles[4].Name.size()) +
                                         QStringLiteral(" (original)"));
    for (const auto& [relative, bytes] : h.game.originals) QVERIFY(h.Bytes(relative) == bytes);
  }
};

QTEST_MAIN(FolderTest)
#include "folder_test.moc"
