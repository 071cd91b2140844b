// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pt_main.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QSizeGrip>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "base/scoped_count.h"
#include "catalogue/ships.h"
#include "container/pt_const.h"
#include "patches/options.h"
#include "ui/core_words.h"
#include "ui/error_texts.h"
#include "ui/file_paths.h"
#include "ui/grid_view.h"
#include "ui/mnemonics.h"
#include "ui/option_pages.h"
#include "ui/pictures.h"
#include "ui/pt_about.h"
#include "ui/ships_model.h"
#include "ui/spin_edit.h"
#include "ui/theme.h"
#include "ui/user_dialogs.h"
#include "ui/user_settings.h"
#include "ui/written_message.h"

namespace dozor {
namespace {

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// A hint holds the tooltip and the status-bar text, separated by "|".
void SetHint(QAction* action, const QString& hint) {
  const qsizetype bar = hint.indexOf(QLatin1Char('|'));
  action->setToolTip(bar < 0 ? hint : hint.left(bar));
  action->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

}  // namespace

TForm1::TForm1(TState& st, std::filesystem::path iniPath, std::unique_ptr<TUserDialogs> dialogs, QWidget* parent)
    : QMainWindow(parent), session_(st), iniPath_(std::move(iniPath)), dialogs_(std::move(dialogs)) {
  if (!dialogs_) dialogs_ = std::make_unique<TDesktopDialogs>();
  setObjectName(QStringLiteral("Form1"));
  setAcceptDrops(true);
  setWindowIcon(ApplicationIcon());

  BuildToolBar();

  PgCtrl = new QTabWidget(this);
  PgCtrl->setObjectName(QStringLiteral("PgCtrl"));
  PgCtrl->setDocumentMode(false);
  setCentralWidget(PgCtrl);
  // A new application palette (the system's dark or light): the marks again
  // in its colours.
  WhenPaletteChanges(this, [this] {
    ShowGridColours();
    ShowMarks();
  });
  BuildShipsPage();
  BuildOptionPages();
  // A page switch ends what is being typed on the page that is left.
  connect(PgCtrl, &QTabWidget::currentChanged, this, [this] { EndEdits(); });
  BuildStatusBar();

  FormCreate();

  // Large enough for the content at any font size, never smaller than the
  // classic 312 x 412.
  const QSize hint = sizeHint().expandedTo(minimumSizeHint());
  resize(hint.expandedTo(QSize(312, 412)));
  stPanel1->setMinimumWidth(150);
  // Where and how large the window was when it was last closed, whole on
  // the screen it opens on.
  TUserSettings::RestoreWindowGeometry(*this);

  session_.Observe([this] { ShowDocument(); }, [this] { ShowUnsaved(); });
}

TForm1::~TForm1() {
  // The controls outlive this part of the window while the base class takes
  // down its children (hiding them moves the focus and ends their edits);
  // they must not call the handlers any more.
  session_.Observe(nullptr, nullptr);
  for (QObject* child : findChildren<QObject*>()) disconnect(child, nullptr, this, nullptr);
}

void TForm1::BuildToolBar() {
  ToolBar = new QToolBar(this);
  ToolBar->setObjectName(QStringLiteral("ToolBar"));
  ToolBar->setMovable(false);
  ToolBar->setFloatable(false);
  ToolBar->setIconSize(QSize(16, 16));
  ToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  ToolBar->setContextMenuPolicy(Qt::PreventContextMenu);
  addToolBar(Qt::TopToolBarArea, ToolBar);

  const auto add = [this](const char* name, TToolPicture picture, const QString& hint, bool enabled,
                          void (TForm1::*handler)()) {
    auto* action = new QAction(ToolPicture(picture), hint.left(hint.indexOf(QLatin1Char('|'))), this);
    action->setObjectName(QLatin1String(name));
    SetHint(action, hint);
    action->setEnabled(enabled);
    connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    ToolBar->addAction(action);
    return action;
  };
  //: a toolbar button: its name in the tooltip|its name in the status bar
  btnOpen = add("btnOpen", TToolPicture::Open, tr("Open file|Open file"), true, &TForm1::btnOpenClick);
  btnOpen->setShortcut(QKeySequence::Open);
  btnSave = add("btnSave", TToolPicture::Save, tr("Save file|Save file"), false, &TForm1::btnSaveClick);
  btnSave->setShortcut(QKeySequence::Save);
  ToolBar->addSeparator();
  btnClear = add("btnClear", TToolPicture::Restore, tr("Restore default|Restore default"), false,
                 &TForm1::btnDefaultClick);
  btnClear->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
  btnGen = add("btnGen", TToolPicture::Generate, tr("Generate ini-file|Generate ini-file"), false,
               &TForm1::btnGenClick);
  btnGen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
  btnLoadIni = add("btnLoadIni", TToolPicture::LoadSettings, tr("Load settings|Load settings"), false,
                   &TForm1::btnLoadIniClick);
  btnLoadIni->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
  btnSaveIniAs = add("btnSaveIniAs", TToolPicture::SaveSettings,
                     tr("Save settings as…|Save settings as…"), false, &TForm1::btnSaveIniAsClick);
  btnSaveIniAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G));
  ToolBar->addSeparator();
  btnAbout = add("btnAbout", TToolPicture::About, tr("About|About"), true, &TForm1::btnAboutClick);
  btnAbout->setShortcut(QKeySequence::HelpContents);
  ToolBar->addSeparator();
  btnUndo = add("btnUndo", TToolPicture::Undo, tr("Undo|Undo"), false, &TForm1::btnUndoClick);
  btnUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  btnRedo = add("btnRedo", TToolPicture::Redo, tr("Redo|Redo"), false, &TForm1::btnRedoClick);
  QList<QKeySequence> redoKeys = {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)};
#ifdef _WIN32
  redoKeys << QKeySequence(Qt::CTRL | Qt::Key_Y);
#endif
  btnRedo->setShortcuts(redoKeys);
  ToolBar->addSeparator();
  btnFolder = add("btnFolder", TToolPicture::GameFolder, tr("Game folder|Game folder"), true,
                  &TForm1::btnFolderClick);
  btnFolder->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  // The toolbar never takes the focus: every button has its key, which its
  // tooltip shows.
  for (QAction* action : ToolBar->actions()) {
    if (action->shortcut().isEmpty()) continue;
    action->setToolTip(QStringLiteral("%1 (%2)").arg(action->toolTip(),
                                                     action->shortcut().toString(QKeySequence::NativeText)));
  }
}

void TForm1::BuildStatusBar() {
  stBar = new QStatusBar(this);
  stBar->setObjectName(QStringLiteral("stBar"));
  stBar->setSizeGripEnabled(true);
  stPanel0 = new QLabel(stBar);
  stPanel0->setObjectName(QStringLiteral("stBarPanel0"));
  stPanel1 = new QLabel(stBar);
  stPanel1->setObjectName(QStringLiteral("stBarPanel1"));
  // Wide enough for the name of every toolbar button.
  int hintWidth = 0;
  for (const QAction* action : ToolBar->actions()) {
    hintWidth = std::max(hintWidth, fontMetrics().horizontalAdvance(action->text()) + 12);
  }
  stPanel0->setMinimumWidth(std::max(100, hintWidth));
  // At first as wide as the name of every known file with its state, in
  // the window's language, while the window takes its first size (with the
  // room of the size grip, which shows with the window); later it may be
  // narrower (see the constructor).
  int nameWidth = 0;
  for (const TRecStory& known : kKnownFiles) {
    for (const QString& state : {tr(" (mod)"), tr(" (original)")}) {
      nameWidth = std::max(nameWidth, fontMetrics().horizontalAdvance(FromUtf8(known.Name) + state) + 12);
    }
  }
  if (const auto* grip = stBar->findChild<QSizeGrip*>()) nameWidth += grip->sizeHint().width() + 6;
  stPanel1->setMinimumWidth(std::max(150, nameWidth));
  stBar->addWidget(stPanel0, 0);
  stBar->addWidget(stPanel1, 1);
  setStatusBar(stBar);
  written_ = new TWrittenMessage(stBar);
}

void TForm1::BuildShipsPage() {
  tbShips = new QWidget(PgCtrl);
  tbShips->setObjectName(QStringLiteral("tbShips"));
  auto* page = new QVBoxLayout(tbShips);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);

  auto* top = new QWidget(tbShips);
  top->setObjectName(QStringLiteral("pnLines"));
  auto* topRow = new QHBoxLayout(top);
  topRow->setContentsMargins(4, 4, 4, 4);
  edLines = MakeRuleBox(top, "edLines", kLineCountRule);
  edLines->setMinimumWidth(69);
  edLines->setAccessibleName(tr("Number of ship lines"));
  topRow->addWidget(edLines);
  topRow->addStretch(1);
  page->addWidget(top);

  gvShips = new TGridView(tbShips);
  gvShips->setObjectName(QStringLiteral("gvShips"));
  gvShips->setAccessibleName(tr("Ship lines"));
  const QFontMetrics fm = gvShips->fontMetrics();
  const int pad = 12;
  shipsModel_ = new TShipsModel(session_, this);
  shipsModel_->setObjectName(QStringLiteral("shipsModel"));
  gvShips->SetShipsModel(shipsModel_);
  const std::vector<int> widths = {std::max(40, fm.horizontalAdvance(QStringLiteral("000")) + pad),
                                   std::max(150, fm.horizontalAdvance(QStringLiteral("SS_SH_E_SPACESHUTTLE")) + pad),
                                   std::max(80, fm.horizontalAdvance(QStringLiteral("ORBITALLASER")) + 3 * pad)};
  gvShips->SetColumnWidths(widths);
  // Wide enough for all three columns next to the vertical scroll bar.
  int columnsWidth = 0;
  for (const int width : widths) columnsWidth += width;
  gvShips->setMinimumWidth(columnsWidth + gvShips->verticalScrollBar()->sizeHint().width() + 2 * gvShips->frameWidth() +
                           2);
  gvShips->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ShowGridColours();
  gvShips->setFrameShape(QFrame::StyledPanel);
  QStringList names;
  for (const TShipType& type : kShipTypes) names << FromUtf8(type.Name);
  gvShips->SetPickList(TShipsModel::kClass, names);
  connect(shipsModel_, &TShipsModel::ClassStored, this, [this] { Commit(tr("Ship class")); });
  gvShips->SetRowCount(kLineCountRule.Game);
  page->addWidget(gvShips, 1);

  connect(edLines, &TSpinEdit::Changed, this, &TForm1::edLinesChange);
  connect(edLines, &TSpinEdit::UndoRedoKey, this, &TForm1::UndoRedoKey);
  connect(gvShips, &TGridView::UndoRedoKey, this, &TForm1::UndoRedoKey);
  connect(gvShips, &TGridView::LineMenu, this, &TForm1::ShowLineMenu);
  connect(edLines, &TSpinEdit::EditDone, this, [this] { Commit(tr("Number of ship lines")); });
  PgCtrl->addTab(tbShips, tr("&Ships"));
}

void TForm1::BuildOptionPages() {
  options_ = new TOptionPages(PgCtrl, QString(MnemonicKey(tr("&Ships"))));
  options_->setObjectName(QStringLiteral("optionPages"));
  connect(options_, &TOptionPages::ValueChanged, this, &TForm1::OptionChange);
  connect(options_, &TOptionPages::EditDone, this,
          [this](std::size_t option) { Commit(OptionCaption(kOptions.at(option))); });
  connect(options_, &TOptionPages::RestoreWanted, this, &TForm1::RestoreGameValue);
  connect(options_, &TOptionPages::UndoRedoKey, this, &TForm1::UndoRedoKey);
}

void TForm1::FormCreate() {
  gvShips->setEnabled(false);
  PgCtrl->setCurrentIndex(0);
  // The caption carries the platform's marker of unsaved changes.
  setWindowTitle(MainCaption() + QStringLiteral("[*]"));
}

void TForm1::Guard(const std::function<void()>& body) {
  if (handlerDepth_ > 0) {
    body();  // the handler that called this one reports the error
    return;
  }
  QString error;
  try {
    const TScopedCount depth(handlerDepth_);
    body();
    return;
  } catch (...) {
    error = ErrorText(std::current_exception());
  }
  dialogs_->ShowError(this, error);
}

void TForm1::OptionChange(std::size_t option, std::int32_t value) {
  Guard([&] {
    // A value out of range is written back as the one the session took;
    // one in range is left as it is being typed.
    const std::int32_t taken = session_.SetOption(option, value);
    if (taken != value) options_->ShowTaken(option, taken);
  });
  ShowMarks();
  ShowUnsaved();
}

void TForm1::edLinesChange(int value) {
  Guard([&] {
    const std::int32_t v = session_.SetLines(value);
    if (v != value) {
      const QSignalBlocker quiet(edLines);
      edLines->setValue(v);
    }
    gvShips->SetRowCount(v);
    gvShips->CancelEdit();
    gvShips->Repaint();
  });
  ShowUnsaved();
}

void TForm1::EndEdits() {
  Guard([&] {
    {
      const auto quiet = session_.Quiet();
      edLines->EndEdit();
      options_->EndEdits();
      gvShips->ApplyEdit();
    }
    Commit(tr("Edit"));
  });
}

void TForm1::Commit(const QString& what) { session_.Commit(what.toStdString()); }

void TForm1::ShowDocument() {
  const TDocument& doc = session_.Doc();
  const auto quiet = session_.Quiet();
  options_->Show(doc);
  {
    const QSignalBlocker blocked(edLines);
    edLines->setValue(doc.Loaded ? doc.Cur.Lines : kLineCountRule.Game);
  }
  gvShips->SetRowCount(doc.Loaded ? doc.Cur.Lines : kLineCountRule.Game);
  gvShips->CancelEdit();
  gvShips->Repaint();
  ShowMarks();
  ShowFileName();
}

void TForm1::ShowMarks() {
  options_->ShowMarks(session_.Doc());
  gvShips->viewport()->update();
}

void TForm1::ShowGridColours() {
  // The grid's background is the window colour of the system, in the
  // application's palette of the moment (light or dark).
  QPalette pal = QApplication::palette(gvShips);
  pal.setColor(QPalette::Base, pal.color(QPalette::Window));
  pal.setColor(QPalette::AlternateBase, pal.color(QPalette::Window));
  gvShips->setPalette(pal);
}

void TForm1::EnableForFile(bool loaded) {
  for (QAction* action : {btnSave, btnClear, btnGen, btnLoadIni, btnSaveIniAs}) action->setEnabled(loaded);
  options_->SetEnabled(loaded);
  edLines->setEnabled(loaded);
  gvShips->setEnabled(loaded);
}

void TForm1::ShowFileName() {
  const TDocument& doc = session_.Doc();
  if (!doc.Loaded) {
    stPanel1->clear();
    return;
  }
  const TRecStory& known = kKnownFiles.at(static_cast<std::size_t>(doc.Cur.KnownIndex));
  stPanel1->setText(FromUtf8(known.Name) +
                    //: after the loaded file's name: it carries changes, or it does not
                    (doc.Cur.Modded != 0 ? tr(" (mod)") : tr(" (original)")));
}

void TForm1::ShowUnsaved() {
  setWindowModified(session_.Unsaved());
  // A value being typed is in the file already: the undo takes it back.
  btnUndo->setEnabled(session_.CanUndo() || session_.Pending());
  btnRedo->setEnabled(session_.CanRedo());
}

void TForm1::RestoreGameValue(std::size_t option) {
  EndEdits();
  Guard([&] { session_.RestoreOption(option, tr("Restore game value").toStdString()); });
}

void TForm1::ShowLineMenu(int row, const QPoint& globalPos, bool byKey) {
  // What is typed in the cell is stored first, as before any other action.
  EndEdits();
  const TDocument& doc = session_.Doc();
  if (!doc.Loaded || row < 0 || row >= doc.Cur.Lines) return;
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("LineMenu"));
  QAction* restore = menu.addAction(tr("Restore game value"));
  restore->setObjectName(QStringLiteral("acRestoreLine"));
  const TShipLine& line = doc.Ships.Line(row);
  restore->setEnabled(line.CurClass != line.OrigClass);
  if (byKey && restore->isEnabled()) menu.setActiveAction(restore);
  if (menu.exec(globalPos) != restore) return;
  Guard([&] { session_.RestoreLine(row, tr("Restore game value").toStdString()); });
}

void TForm1::btnDefaultClick() {
  EndEdits();
  Guard([&] { session_.RestoreAll(tr("Restore default").toStdString()); });
}

void TForm1::btnUndoClick() {
  EndEdits();
  Guard([&] { session_.Undo(); });
}

void TForm1::btnRedoClick() {
  EndEdits();
  Guard([&] { session_.Redo(); });
}

void TForm1::UndoRedoKey(bool redo) {
  if (redo) {
    btnRedoClick();
  } else {
    btnUndoClick();
  }
}

void TForm1::btnAboutClick() {
  EndEdits();
  try {
    TAboutBox box(this);
    box.exec();
  } catch (...) {
    // The about box is a courtesy; a failure to show it is not reported.
  }
}

QColor TForm1::ChangedLineColor() { return TShipsModel::ChangedLineColor(); }

void TForm1::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  written_->Refit();
}

bool TForm1::event(QEvent* event) {
  if (event->type() == QEvent::StatusTip) {
    // The long part of a hint goes to panel 0 and leaves panel 1 alone.
    stPanel0->setText(static_cast<QStatusTipEvent*>(event)->tip());
    return true;
  }
  return QMainWindow::event(event);
}

void TForm1::FormClose() { session_.Close(); }

void TForm1::closeEvent(QCloseEvent* event) {
  EndEdits();
  if (!MaybeSave()) {
    event->ignore();
    return;
  }
  TUserSettings::SetWindowGeometry(saveGeometry());
  FormClose();
  QMainWindow::closeEvent(event);
}

}  // namespace dozor
