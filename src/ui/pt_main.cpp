// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pt_main.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSignalBlocker>
#include <QScrollBar>
#include <QUndoStack>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "app/game_folder.h"
#include "app/rule_changes.h"
#include "catalogue/ships.h"
#include "base/errors.h"
#include "container/object_file.h"
#include "container/save.h"
#include "patches/options.h"
#include "settings/settings_file.h"
#include "ui/aside_work.h"
#include "ui/error_texts.h"
#include "ui/file_paths.h"
#include "ui/folder_dialog.h"
#include "ui/pictures.h"
#include "ui/pt_about.h"
#include "ui/theme.h"
#include "ui/user_settings.h"

namespace dozor {
namespace {

// The hourglass cursor for the lifetime of the object.
class TWaitCursor {
 public:
  TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QString LinesText(std::int32_t n) {
  return n == 1 ? QStringLiteral("1 ship line") : QStringLiteral("%1 ship lines").arg(n);
}

// The question before a settings file is taken: what it loses first (the
// classes of ship lines, lines), then every rule from its value to the
// file's, and the ship lines whose class changes.
QString LoadSettingsQuestion(const QString& path, const TRuleChanges& changes) {
  QStringList text;
  if (changes.LinesEmptied > 0) {
    text << QStringLiteral("These settings take the class of %1 that %2 one now (%3 <empty>), as a "
                           "settings file without ship lines does.")
                .arg(LinesText(changes.LinesEmptied),
                     changes.LinesEmptied == 1 ? QStringLiteral("has") : QStringLiteral("have"),
                     changes.LinesEmptied == 1 ? QStringLiteral("it becomes") : QStringLiteral("they become"));
  }
  if (changes.FewerLines()) {
    text << QStringLiteral("They lower the number of ship lines from %1 to %2.")
                .arg(changes.LineCount()->From)
                .arg(changes.LineCount()->To);
  }
  if (!text.isEmpty()) text << QString();
  text << QStringLiteral("Load the settings of \"%1\"? They change:").arg(QDir::toNativeSeparators(path));
  for (const TChange& change : changes.Changes) {
    const QString what = change.Key == kLineCountKey
                             ? QStringLiteral("Count (the number of ship lines)")
                             : QStringLiteral("%1 (%2)").arg(FromUtf8(change.Key),
                                                             QString::fromUtf8(OptionByKey(change.Key).Caption));
    text << QStringLiteral("  %1: %2 → %3").arg(what).arg(change.From).arg(change.To);
  }
  if (changes.LinesChanged > 0) {
    text << QStringLiteral("  the class of %1").arg(LinesText(changes.LinesChanged));
  }
  return text.join(QLatin1Char('\n'));
}

// Raises a counter for its lifetime.
class TRaise {
 public:
  explicit TRaise(int& counter) : c_(counter) { ++c_; }
  ~TRaise() { --c_; }
  TRaise(const TRaise&) = delete;
  TRaise& operator=(const TRaise&) = delete;

 private:
  int& c_;
};

// A hint holds the tooltip and the status-bar text, separated by "|".
void SetHint(QAction* action, const QString& hint) {
  const qsizetype bar = hint.indexOf(QLatin1Char('|'));
  action->setToolTip(bar < 0 ? hint : hint.left(bar));
  action->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

// The caption with a mnemonic (Alt+letter): the first letter of a word, or
// else any letter, that no other control of the page uses yet.
QString WithMnemonic(const QString& caption, QString& used) {
  std::vector<qsizetype> candidates;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i].isLetter() && (i == 0 || !caption[i - 1].isLetterOrNumber())) candidates.push_back(i);
  }
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i].isLetter()) candidates.push_back(i);
  }
  for (const qsizetype i : candidates) {
    const QChar key = caption[i].toUpper();
    if (used.contains(key)) continue;
    used += key;
    return QString(caption).insert(i, QLatin1Char('&'));
  }
  return caption;
}

TSpinEdit* MakeSpin(QWidget* parent, const char* name, const TNumberRule& rule) {
  auto* edit = new TSpinEdit(parent);
  edit->setObjectName(QLatin1String(name));
  edit->SetRanges(rule.AcceptedMin, rule.AcceptedMax, rule.OfferedMin, rule.OfferedMax);
  edit->setValue(rule.Game);
  edit->setEnabled(false);
  return edit;
}

// A dropped file whose name ends in ".ini" (in any letter case) is a
// settings file; any other is an object file.
bool IsSettingsFileName(const QString& path) {
  return QFileInfo(path).suffix().compare(QStringLiteral("ini"), Qt::CaseInsensitive) == 0;
}

QCheckBox* MakeCheck(QWidget* parent, const char* name, const QString& caption) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(QLatin1String(name));
  box->setEnabled(false);
  return box;
}

}  // namespace

TForm1::TForm1(TState& st, std::filesystem::path iniPath, std::unique_ptr<TUserDialogs> dialogs, QWidget* parent)
    : QMainWindow(parent), st_(st), iniPath_(std::move(iniPath)), dialogs_(std::move(dialogs)) {
  if (!dialogs_) dialogs_ = std::make_unique<TDesktopDialogs>();
  setObjectName(QStringLiteral("Form1"));
  history_ = new QUndoStack(this);
  history_->setObjectName(QStringLiteral("History"));
  recorder_ = std::make_unique<TEditRecorder>(st_, *history_, [this] { ShowDocument(); });
  setAcceptDrops(true);
  setWindowIcon(ApplicationIcon());

  BuildToolBar();

  PgCtrl = new QTabWidget(this);
  PgCtrl->setObjectName(QStringLiteral("PgCtrl"));
  PgCtrl->setDocumentMode(false);
  setCentralWidget(PgCtrl);
  WhenPaletteChanges(this, [this] { ShowNewPalette(); });
  BuildShipsPage();
  BuildOptionPages();
  // A page switch ends what is being typed on the page that is left.
  connect(PgCtrl, &QTabWidget::currentChanged, this, [this] { EndEdits(); });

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
  stPanel1->setMinimumWidth(150);
  stBar->addWidget(stPanel0, 0);
  stBar->addWidget(stPanel1, 1);
  setStatusBar(stBar);
  written_ = new TWrittenMessage(stBar);

  FormCreate();

  // Large enough for the content at any font size, never smaller than the
  // classic 312 x 412.
  const QSize hint = sizeHint().expandedTo(minimumSizeHint());
  resize(hint.expandedTo(QSize(312, 412)));
  // Where and how large the window was when it was last closed, whole on
  // the screen it opens on.
  TUserSettings::RestoreWindowGeometry(*this);

  connect(history_, &QUndoStack::cleanChanged, this, [this] { ShowUnsaved(); });
  recorder_->SetOnChange([this] { ShowUnsaved(); });
  connect(history_, &QUndoStack::canUndoChanged, this, [this] { ShowUnsaved(); });
  connect(history_, &QUndoStack::canRedoChanged, btnRedo, &QAction::setEnabled);
}

TForm1::~TForm1() {
  // The controls outlive this part of the window while the base class takes
  // down its children (hiding them moves the focus and ends their edits);
  // they must not call the handlers any more.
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
  btnOpen = add("btnOpen", TToolPicture::Open, QStringLiteral("Open file|Open file"), true, &TForm1::btnOpenClick);
  btnOpen->setShortcut(QKeySequence::Open);
  btnSave = add("btnSave", TToolPicture::Save, QStringLiteral("Save file|Save file"), false, &TForm1::btnSaveClick);
  btnSave->setShortcut(QKeySequence::Save);
  ToolBar->addSeparator();
  btnClear = add("btnClear", TToolPicture::Restore, QStringLiteral("Restore default|Restore default"), false,
                 &TForm1::btnDefaultClick);
  btnClear->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
  btnGen = add("btnGen", TToolPicture::Generate, QStringLiteral("Generate ini-file|Generate ini-file"), false,
               &TForm1::btnGenClick);
  btnGen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
  btnLoadIni = add("btnLoadIni", TToolPicture::LoadSettings, QStringLiteral("Load settings|Load settings"), false,
                   &TForm1::btnLoadIniClick);
  btnLoadIni->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
  btnSaveIniAs = add("btnSaveIniAs", TToolPicture::SaveSettings,
                     QStringLiteral("Save settings as…|Save settings as…"), false, &TForm1::btnSaveIniAsClick);
  btnSaveIniAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G));
  ToolBar->addSeparator();
  btnAbout = add("btnAbout", TToolPicture::About, QStringLiteral("About|About"), true, &TForm1::btnAboutClick);
  btnAbout->setShortcut(QKeySequence::HelpContents);
  ToolBar->addSeparator();
  btnUndo = add("btnUndo", TToolPicture::Undo, QStringLiteral("Undo|Undo"), false, &TForm1::btnUndoClick);
  btnUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  btnRedo = add("btnRedo", TToolPicture::Redo, QStringLiteral("Redo|Redo"), false, &TForm1::btnRedoClick);
  QList<QKeySequence> redoKeys = {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)};
#ifdef _WIN32
  redoKeys << QKeySequence(Qt::CTRL | Qt::Key_Y);
#endif
  btnRedo->setShortcuts(redoKeys);
  ToolBar->addSeparator();
  btnFolder = add("btnFolder", TToolPicture::GameFolder, QStringLiteral("Game folder|Game folder"), true,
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
  edLines = MakeSpin(top, "edLines", kLineCountRule);
  edLines->setMinimumWidth(69);
  edLines->setAccessibleName(QStringLiteral("Number of ship lines"));
  topRow->addWidget(edLines);
  topRow->addStretch(1);
  page->addWidget(top);

  gvShips = new TGridView(tbShips);
  gvShips->setObjectName(QStringLiteral("gvShips"));
  gvShips->setAccessibleName(QStringLiteral("Ship lines"));
  const QFontMetrics fm = gvShips->fontMetrics();
  const int pad = 12;
  shipsModel_ = new TShipsModel(st_, this);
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
  // The grid's background is the menu colour of the system.
  QPalette pal = gvShips->palette();
  pal.setColor(QPalette::Base, pal.color(QPalette::Window));
  pal.setColor(QPalette::AlternateBase, pal.color(QPalette::Window));
  gvShips->setPalette(pal);
  gvShips->setFrameShape(QFrame::StyledPanel);
  QStringList names;
  for (const TShipType& type : kShipTypes) names << FromUtf8(type.Name);
  gvShips->SetPickList(TShipsModel::kClass, names);
  connect(shipsModel_, &TShipsModel::ClassStored, this, [this] { Commit(QStringLiteral("Ship class")); });
  gvShips->SetRowCount(kLineCountRule.Game);
  page->addWidget(gvShips, 1);

  connect(edLines, &TSpinEdit::Changed, this, &TForm1::edLinesChange);
  connect(edLines, &TSpinEdit::UndoRedoKey, this, &TForm1::UndoRedoKey);
  connect(gvShips, &TGridView::UndoRedoKey, this, &TForm1::UndoRedoKey);
  connect(gvShips, &TGridView::LineMenu, this, &TForm1::ShowLineMenu);
  connect(edLines, &TSpinEdit::EditDone, this, [this] { Commit(QStringLiteral("Number of ship lines")); });
  PgCtrl->addTab(tbShips, QStringLiteral("&Ships"));
}

void TForm1::BuildOptionPages() {
  tbWapon = new QWidget(PgCtrl);
  tbWapon->setObjectName(QStringLiteral("tbWapon"));
  tbMisc = new QWidget(PgCtrl);
  tbMisc->setObjectName(QStringLiteral("tbMisc"));
  auto* weaponGrid = new QGridLayout(tbWapon);
  weaponGrid->setVerticalSpacing(10);
  auto* miscGrid = new QGridLayout(tbMisc);
  miscGrid->setVerticalSpacing(8);

  // The keys of the pages themselves stay theirs on every page.
  const QString pageKeys = QStringLiteral("SWM");
  QString weaponKeys = pageKeys;
  QString miscKeys = pageKeys;
  QWidget* lastWeapon = nullptr;
  QWidget* lastMisc = nullptr;
  // Tab runs down each page from the top.
  std::array<std::size_t, kOptionCount> byRow{};
  for (std::size_t i = 0; i < kOptionCount; ++i) byRow[i] = i;
  std::stable_sort(byRow.begin(), byRow.end(),
                   [](std::size_t a, std::size_t b) { return kOptions[a].Row < kOptions[b].Row; });
  for (const std::size_t i : byRow) {
    const TOption& o = kOptions[i];
    const bool weapon = o.Page == TOptionPage::Weapon;
    QWidget* page = weapon ? tbWapon : tbMisc;
    QGridLayout* grid = weapon ? weaponGrid : miscGrid;
    const QString caption = QString::fromUtf8(o.Caption);
    QString& keys = weapon ? weaponKeys : miscKeys;
    const QString shown = o.Shown ? WithMnemonic(caption, keys) : caption;
    QWidget* control = AddOptionControl(i, page, grid, shown);
    if (!o.Shown) control->hide();  // the station's shield type
    // The context menu of the control (a right click, the menu key,
    // Shift+F10) offers the game's value back.
    auto* restore = new QAction(QStringLiteral("Restore game value"), control);
    restore->setObjectName(QStringLiteral("acRestore_") + QLatin1String(o.Control));
    restore->setEnabled(false);
    connect(restore, &QAction::triggered, this, [this, i] { RestoreGameValue(i); });
    restoreActions_[i] = restore;
    control->installEventFilter(this);
    if (auto* edit = control->findChild<QLineEdit*>()) edit->installEventFilter(this);
    // A screen reader names each control by its caption.
    control->setAccessibleName(caption);
    QWidget*& previous = weapon ? lastWeapon : lastMisc;
    if (previous != nullptr) setTabOrder(previous, control);
    previous = control;
  }
  for (QGridLayout* grid : {weaponGrid, miscGrid}) {
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(grid->rowCount(), 1);
  }
  PgCtrl->addTab(tbWapon, QStringLiteral("&Weapon"));
  PgCtrl->addTab(tbMisc, QStringLiteral("&Misc"));
}

QWidget* TForm1::AddOptionControl(std::size_t i, QWidget* page, QGridLayout* grid, const QString& shown) {
  const TOption& o = kOptions[i];
  const QString caption = QString::fromUtf8(o.Caption);
  if (!o.IsNumber()) {
    QCheckBox* box = MakeCheck(page, o.Control, shown);
    optionChecks_[i] = box;
    grid->addWidget(box, o.Row, 0, 1, 2, Qt::AlignLeft);
    connect(box, &QCheckBox::toggled, this, [this, i](bool checked) { OnOffChange(i, checked); });
    connect(box, &QCheckBox::toggled, this, [this, caption] { Commit(caption); });
    return box;
  }
  // A box with its label to the right.
  TSpinEdit* edit = MakeSpin(page, o.Control, *o.Rule);
  optionBoxes_[i] = edit;
  auto* label = new QLabel(shown, page);
  label->setObjectName(QStringLiteral("lb") + QLatin1String(o.Control).mid(2));
  label->setBuddy(edit);
  SelectOnMnemonic(label, edit);
  label->setEnabled(false);
  if (!o.Shown) label->hide();
  optionLabels_[i] = label;
  grid->addWidget(edit, o.Row, 0);
  grid->addWidget(label, o.Row, 1);
  connect(edit, &TSpinEdit::Changed, this, [this, i](int value) { NumberChange(i, value); });
  connect(edit, &TSpinEdit::EditDone, this, [this, caption] { Commit(caption); });
  connect(edit, &TSpinEdit::UndoRedoKey, this, &TForm1::UndoRedoKey);
  return edit;
}

void TForm1::FormCreate() {
  gvShips->setEnabled(false);
  PgCtrl->setCurrentIndex(0);
  // The caption carries the platform's marker of unsaved changes.
  setWindowTitle(MainCaption() + QStringLiteral("[*]"));
}

template <typename F>
void TForm1::Guard(F&& body) {
  if (handlerDepth_ > 0) {
    body();  // the handler that called this one reports the error
    return;
  }
  QString error;
  try {
    const TRaise depth(handlerDepth_);
    body();
    return;
  } catch (...) {
    error = ErrorText(std::current_exception());
  }
  dialogs_->ShowError(this, error);
}

int TForm1::Bounded(TSpinEdit* edit, int value, int lo, int hi) {
  const int v = std::clamp(value, lo, hi);
  if (v == value) return v;
  // Written back without a second run of the handler: this run goes on with
  // the value that the control shows.
  const QSignalBlocker quiet(edit);
  edit->setValue(v);
  return edit->value();
}

void TForm1::NumberChange(std::size_t option, int value) {
  Guard([&] {
    const TOption& o = kOptions.at(option);
    o.Set(st_, Bounded(optionBoxes_.at(option), value, o.Rule->AcceptedMin, o.Rule->AcceptedMax));
  });
  ShowChangedOptions();
  ShowUnsaved();
}

void TForm1::OnOffChange(std::size_t option, bool checked) {
  Guard([&] { kOptions.at(option).Set(st_, checked ? 1 : 0); });
  ShowChangedOptions();
}

void TForm1::EndEdits() {
  Guard([&] {
    {
      const auto quiet = recorder_->Quiet();
      edLines->EndEdit();
      for (TSpinEdit* box : optionBoxes_) {
        if (box != nullptr) box->EndEdit();
      }
      gvShips->ApplyEdit();
    }
    Commit(QStringLiteral("Edit"));
  });
}

void TForm1::Commit(const QString& what) { recorder_->Commit(what); }

void TForm1::ShowDocument() {
  const auto quiet = recorder_->Quiet();
  for (std::size_t i = 0; i < kOptionCount; ++i) {
    const std::int32_t value = kOptions[i].Get(st_);
    if (TSpinEdit* box = optionBoxes_[i]) {
      const QSignalBlocker blocked(box);
      box->setValue(value);
    } else {
      QCheckBox* check = optionChecks_[i];
      const QSignalBlocker blocked(check);
      check->setChecked(value != 0);
    }
  }
  {
    const QSignalBlocker blocked(edLines);
    edLines->setValue(st_.Cur.Lines);
  }
  gvShips->SetRowCount(st_.Cur.Lines);
  gvShips->CancelEdit();
  gvShips->Repaint();
  ShowChangedOptions();
  ShowFileName();
}

QWidget* TForm1::OptionControl(std::size_t option) const {
  if (TSpinEdit* box = optionBoxes_.at(option)) return box;
  return optionChecks_.at(option);
}

void TForm1::ShowChangedOptions() {
  for (std::size_t i = 0; i < kOptionCount; ++i) {
    const TOption& o = kOptions[i];
    const std::int32_t game = o.Game();
    const bool changed = st_.Loaded && o.Get(st_) != game;
    QWidget* control = OptionControl(i);
    if (changed) {
      // A box's field, or a check box with its caption, in the light red of
      // a changed ship line.
      QPalette marked = control->parentWidget()->palette();
      marked.setColor(o.IsNumber() ? QPalette::Base : control->backgroundRole(), ChangedLineColor());
      control->setPalette(marked);
    } else {
      control->setPalette(QPalette());  // the page's own again
    }
    if (!o.IsNumber()) control->setAutoFillBackground(changed);
    // Besides its colour, a changed value is in bold, for a person who
    // cannot tell the colour.
    QFont font = control->parentWidget()->font();
    font.setBold(changed);
    control->setFont(font);
    const QString gameValue =
        o.IsNumber() ? QString::number(game) : (game != 0 ? QStringLiteral("on") : QStringLiteral("off"));
    const QString tip = changed ? QStringLiteral("The game's value: %1").arg(gameValue) : QString();
    control->setToolTip(tip);
    control->setAccessibleDescription(tip);
    restoreActions_[i]->setEnabled(changed);
  }
}

void TForm1::RestoreGameValue(std::size_t option) {
  EndEdits();
  Guard([&] {
    const TOption& o = kOptions.at(option);
    if (o.Get(st_) != o.Game()) o.Set(st_, o.Game());
    ShowDocument();
    Commit(QStringLiteral("Restore game value"));
  });
}

void TForm1::ShowOptionMenu(std::size_t option, const QPoint& globalPos, bool byKey) {
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("OptionMenu"));
  QAction* restore = restoreActions_.at(option);
  menu.addAction(restore);
  // Opened by a key, the item is under the keyboard's cursor: Enter picks it.
  if (byKey && restore->isEnabled()) menu.setActiveAction(restore);
  menu.exec(globalPos);
}

void TForm1::ShowLineMenu(int row, const QPoint& globalPos, bool byKey) {
  // What is typed in the cell is stored first, as before any other action.
  EndEdits();
  if (!st_.Loaded || row < 0 || row >= st_.Cur.Lines) return;
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("LineMenu"));
  QAction* restore = menu.addAction(QStringLiteral("Restore game value"));
  restore->setObjectName(QStringLiteral("acRestoreLine"));
  const TShipLine& line = st_.Ships.Line(row);
  restore->setEnabled(line.CurClass != line.OrigClass);
  if (byKey && restore->isEnabled()) menu.setActiveAction(restore);
  if (menu.exec(globalPos) != restore) return;
  Guard([&] {
    TShipLine& shown = st_.Ships.Line(row);
    shown.CurClass = shown.OrigClass;
    ShowDocument();
    Commit(QStringLiteral("Restore game value"));
  });
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::ContextMenu && event->type() != QEvent::KeyPress) {
    return QMainWindow::eventFilter(watched, event);
  }
  for (std::size_t i = 0; i < kOptionCount; ++i) {
    QWidget* control = OptionControl(i);
    // The control, or the text field inside a box.
    if (watched != control && watched->parent() != control) continue;
    if (event->type() == QEvent::ContextMenu) {
      const auto* menuEvent = static_cast<QContextMenuEvent*>(event);
      ShowOptionMenu(i, menuEvent->globalPos(), menuEvent->reason() == QContextMenuEvent::Keyboard);
      return true;
    }
    // The keyboard's ways to the context menu: the menu key and Shift+F10.
    const QKeyCombination key = static_cast<QKeyEvent*>(event)->keyCombination();
    if (key != QKeyCombination(Qt::Key_Menu) && key != QKeyCombination(Qt::ShiftModifier, Qt::Key_F10)) return false;
    ShowOptionMenu(i, control->mapToGlobal(QPoint(0, control->height())), true);
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void TForm1::ShowUnsaved() {
  setWindowModified(recorder_->Unsaved());
  // A value being typed is in the file already: the undo takes it back.
  btnUndo->setEnabled(history_->canUndo() || recorder_->Pending());
}

bool TForm1::MaybeSave() {
  if (!st_.Loaded || history_->isClean()) return true;
  switch (dialogs_->AskSaveChanges(this, QFileInfo(lastFile_).fileName())) {
    case TSaveAnswer::Save:
      return SaveWithDialog();
    case TSaveAnswer::Discard:
      return true;
    case TSaveAnswer::Cancel:
      break;
  }
  return false;
}

void TForm1::RememberFolder(const QString& path) {
  lastFile_ = path;
  TUserSettings::SetLastFolderOf(path);
}

void TForm1::SetOptionControlsEnabled(bool on) {
  for (std::size_t i = 0; i < kOptionCount; ++i) {
    if (optionBoxes_[i] != nullptr) optionBoxes_[i]->setEnabled(on);
    if (optionChecks_[i] != nullptr) optionChecks_[i]->setEnabled(on);
    if (optionLabels_[i] != nullptr) optionLabels_[i]->setEnabled(on);
  }
}

QString TForm1::StartFolder() const {
  if (!lastFile_.isEmpty()) return QFileInfo(lastFile_).absolutePath();
  return TUserSettings::LastFolder();
}

QString TForm1::SettingsStartFolder() const {
  const QString remembered = TUserSettings::LastSettingsFolder();
  if (!remembered.isEmpty()) return remembered;
  return QFileInfo(FromPath(iniPath_)).absolutePath();
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  written_->Refit();
}

// After a failed open nothing is loaded any more: nothing may be saved,
// patched or written until the next successful open, and the window shows
// nothing of the file it held, as before the first open: the game's values,
// its number of ship lines, no classes and no marks.
void TForm1::DropLoadedState() {
  {
    const auto quiet = recorder_->Quiet();
    gvShips->CancelEdit();
    for (std::size_t i = 0; i < kOptionCount; ++i) {
      if (TSpinEdit* box = optionBoxes_[i]) {
        const QSignalBlocker blocked(box);
        box->setValue(kOptions[i].Game());
      } else if (QCheckBox* check = optionChecks_[i]) {
        const QSignalBlocker blocked(check);
        check->setChecked(kOptions[i].Game() != 0);
      }
    }
    const QSignalBlocker blocked(edLines);
    edLines->setValue(kLineCountRule.Game);
    gvShips->SetRowCount(kLineCountRule.Game);
  }
  btnSave->setEnabled(false);
  btnClear->setEnabled(false);
  btnGen->setEnabled(false);
  btnLoadIni->setEnabled(false);
  btnSaveIniAs->setEnabled(false);
  SetOptionControlsEnabled(false);
  ShowChangedOptions();
  edLines->setEnabled(false);
  gvShips->setEnabled(false);
  gvShips->Repaint();
  stPanel1->clear();
}

void TForm1::OpenFile(const QString& path) {
  EndEdits();
  if (!MaybeSave()) return;
  Guard([&] { OpenChosenFile(path); });
}

void TForm1::btnOpenClick() {
  EndEdits();
  if (!MaybeSave()) return;
  Guard([&] {
    const QString path = dialogs_->ChooseOpenFile(this, StartFolder());
    if (path.isEmpty()) return;
    OpenChosenFile(path);
  });
}

void TForm1::OpenChosenFile(const QString& path) {
  std::optional<TOpenedFile> opened = ReadToOpen(path);
  // A cancelled read changes nothing: the loaded file stays as it is.
  if (!opened) return;
  TakeOpenedFile(path, std::move(*opened));
}

std::optional<TForm1::TOpenedFile> TForm1::ReadToOpen(const QString& path) {
  const QString shown = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
  return RunAside(this, QStringLiteral("Opening \"%1\"…").arg(shown), [file = ToPath(path)] {
    TOpenedFile opened;
    try {
      opened.Known = LoadObjectFile(opened.Doc, file);
    } catch (...) {
      opened.Error = std::current_exception();
    }
    return opened;
  });
}

QString TForm1::OpenRefusal(const QString& path, const TOpenedFile& opened) {
  if (opened.Error) {
    try {
      std::rethrow_exception(opened.Error);
    } catch (const std::exception& e) {
      return OpenErrorText(path, e);
    } catch (...) {
      return ErrorText(opened.Error);
    }
  }
  if (opened.Known) return QString();
  return QStringLiteral("Cannot open \"%1\": %2")
      .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), FromUtf8(kUnrecognizedText));
}

void TForm1::TakeOpenedFile(const QString& path, TOpenedFile opened) {
  RememberFolder(path);
  // What was written before belongs to the file before; the bar shows the
  // name of the file being opened again.
  written_->Clear();
  {
    // Whatever happens, the history of the file that was loaded is gone.
    struct Reset {
      TEditRecorder& r;
      ~Reset() { r.Reset(); }
    } reset{*recorder_};
    const auto quiet = recorder_->Quiet();
    // The file before is gone too: after a failed open nothing is loaded.
    static_cast<TDocument&>(st_) = std::move(opened.Doc);
    if (opened.Error) {
      DropLoadedState();
      try {
        std::rethrow_exception(opened.Error);
      } catch (const std::exception& e) {
        throw DozorError(OpenErrorText(path, e).toStdString());
      }
    }
    if (opened.Known) {
      ShowLoadedFile();
    } else {
      DropLoadedState();
    }
  }
  if (!opened.Known) {
    dialogs_->ShowMessage(this, FromUtf8(kUnrecognizedText));
    return;
  }
  BringIntoRange();
}

void TForm1::ShowFileName() {
  if (!st_.Loaded) return;
  const TRecStory& known = kKnownFiles.at(static_cast<std::size_t>(st_.Cur.KnownIndex));
  stPanel1->setText(FromUtf8(known.Name) +
                    (st_.Cur.Modded != 0 ? QStringLiteral(" (mod)") : QStringLiteral(" (original)")));
}

void TForm1::ShowLoadedFile() {
  // The cell editor still holds the class of the file before; moving the
  // cursor to the first line would apply it to this file.
  gvShips->CancelEdit();
  // The controls show the file as it is: an open writes nothing.
  ShowDocument();

  gvShips->setEnabled(true);
  // Another file starts at its first line, in view.
  gvShips->FocusCell(2, 0);
  gvShips->scrollToTop();
  gvShips->CancelEdit();
  gvShips->Repaint();

  btnSave->setEnabled(true);
  btnClear->setEnabled(true);
  btnGen->setEnabled(true);
  btnLoadIni->setEnabled(true);
  btnSaveIniAs->setEnabled(true);
  edLines->setEnabled(true);
  SetOptionControlsEnabled(true);
}

void TForm1::BringIntoRange() {
  TakeShownValues();
  // The bound belongs to the file as opened: no step leads back to a value
  // that no box shows. The window holds what the file does not: unsaved.
  if (!recorder_->Pending()) return;
  history_->resetClean();
  recorder_->Rebase();
}

void TForm1::TakeShownValues() {
  for (std::size_t i = 0; i < kOptionCount; ++i) {
    const TOption& o = kOptions[i];
    const std::int32_t shown = optionBoxes_[i] != nullptr ? optionBoxes_[i]->value() : optionChecks_[i]->isChecked();
    if (o.Get(st_) != shown) o.Set(st_, shown);
  }
  if (st_.Cur.Lines != edLines->value()) SetLineCount(st_, edLines->value());
  ShowChangedOptions();
}

void TForm1::btnDefaultClick() {
  EndEdits();
  Guard([&] {
    RestoreDefaults(st_);
    ShowDocument();
    // Everything it changed is one step.
    Commit(QStringLiteral("Restore default"));
  });
}

void TForm1::btnSaveClick() { SaveWithDialog(); }

bool TForm1::SaveWithDialog() {
  EndEdits();
  bool saved = false;
  Guard([&] {
    gvShips->Repaint();
    const QString path = dialogs_->ChooseSaveFile(this, StartFolder(), QFileInfo(lastFile_).fileName());
    if (path.isEmpty()) return;
    TWaitCursor wait;
    SaveObjectFile(st_, ToPath(path));
    // Only a successful save takes the name and the folder.
    RememberFolder(path);
    saved = true;
    history_->setClean();
    written_->Show(QStringLiteral("Saved"), path);
  });
  return saved;
}

void TForm1::btnUndoClick() {
  EndEdits();
  Guard([&] { history_->undo(); });
}

void TForm1::UndoRedoKey(bool redo) {
  if (redo) {
    btnRedoClick();
  } else {
    btnUndoClick();
  }
}

void TForm1::btnRedoClick() {
  EndEdits();
  Guard([&] { history_->redo(); });
}

void TForm1::btnFolderClick() {
  // What is being typed belongs to the settings that may be applied.
  EndEdits();
  const QString folder = dialogs_->ChooseFolder(this, StartFolder());
  if (folder.isEmpty()) return;
  ShowGameFolder(folder);
}

void TForm1::ShowGameFolder(const QString& folder) {
  EndEdits();
  TGameFolderDialog dialog(*dialogs_, st_.Loaded ? &st_ : nullptr, iniPath_, this);
  dialog.OnOpenFile = [this](const QString& path) { return OpenFromFolder(path); };
  dialog.OnFilesWritten = [this](const std::vector<TFileResult>& results, const QString& what) {
    TakeWrittenFile(results, what);
  };
  if (!dialog.ShowFolder(folder)) return;
  dialog.exec();
}

void TForm1::TakeWrittenFile(const std::vector<TFileResult>& results, const QString& what) {
  if (!st_.Loaded || lastFile_.isEmpty()) return;
  const std::filesystem::path loaded = ToPath(lastFile_);
  const bool unsaved = recorder_->Unsaved();
  const bool written = std::any_of(results.begin(), results.end(), [&](const TFileResult& result) {
    // A file that held the wanted bytes already agrees with an unsaved
    // window as well.
    const bool changed = result.Outcome == TOutcome::Written || result.Outcome == TOutcome::Restored ||
                         (unsaved && result.Outcome == TOutcome::Unchanged);
    std::error_code error;
    return changed && std::filesystem::equivalent(result.Path, loaded, error);
  });
  if (!written) return;
  Guard([&] {
    std::optional<TOpenedFile> disk = ReadToOpen(lastFile_);
    // Cancelled: the window keeps what it holds, as if the file had not
    // been among those written.
    if (!disk) return;
    if (disk->Error) std::rethrow_exception(disk->Error);
    if (!disk->Known) {
      throw DozorError(
          (QDir::toNativeSeparators(lastFile_) + QStringLiteral(": ") + FromUtf8(kUnrecognizedText)).toStdString());
    }
    recorder_->Replace(std::move(disk->Doc), what);
    history_->setClean();
    BringIntoRange();
  });
}

bool TForm1::OpenFromFolder(const QString& path) {
  EndEdits();
  if (!MaybeSave()) return false;
  Guard([&] { OpenChosenFile(path); });
  return true;
}

void TForm1::btnGenClick() {
  // Like a save, the settings file takes the class being typed in the grid.
  EndEdits();
  Guard([&] {
    GenerateIni(st_, iniPath_);
    written_->Show(QStringLiteral("Settings written to"), FromPath(iniPath_));
  });
}

void TForm1::btnLoadIniClick() {
  EndEdits();
  Guard([&] {
    const QString path = dialogs_->ChooseSettingsFile(this, SettingsStartFolder());
    if (path.isEmpty()) return;
    LoadSettings(path);
  });
}

void TForm1::LoadSettings(const QString& path) {
  EndEdits();
  Guard([&] {
    if (!st_.Loaded) return;  // there is nothing to apply it to
    TUserSettings::SetLastSettingsFolderOf(path);
    // The file is read once; what it would change is shown before it is
    // taken.
    std::string bytes;
    TRuleChanges changes;
    try {
      // Read aside: a slow disk leaves the window drawn, and Cancel there
      // changes nothing.
      std::optional<std::string> read =
          RunAside(this,
                   QStringLiteral("Reading the settings file \"%1\"…")
                       .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())),
                   [file = ToPath(path)] { return ReadChosenSettingsFile(file); });
      if (!read) return;
      bytes = std::move(*read);
      TWaitCursor wait;
      changes = PreviewSettings(st_, bytes, ToPath(path));
    } catch (const std::exception& e) {
      throw DozorError(SettingsErrorText(path, e).toStdString());
    }
    if (changes.Any()) {
      // Settings that take ship lines' classes or lines away say so first,
      // and Enter keeps the loaded file as it is.
      const bool losing = changes.LinesEmptied > 0 || changes.FewerLines();
      if (!dialogs_->Confirm(this, LoadSettingsQuestion(path, changes), QStringLiteral("&Load settings"),
                             losing)) {
        return;
      }
    }
    {
      const auto quiet = recorder_->Quiet();
      TWaitCursor wait;
      try {
        // Batch mode's rules, all or nothing: a refused file changes nothing.
        LoadSettingsText(st_, bytes, ToPath(path));
      } catch (const std::exception& e) {
        throw DozorError(SettingsErrorText(path, e).toStdString());
      }
      ShowDocument();
      // A value that a box cannot show takes the bound it shows, within the
      // same step: an undo never leads to a value that no box shows.
      TakeShownValues();
    }
    Commit(QStringLiteral("Load settings"));
    written_->Show(QStringLiteral("Settings loaded from"), path);
  });
}

void TForm1::btnSaveIniAsClick() {
  // Like Generate ini-file, the settings take what is being typed.
  EndEdits();
  Guard([&] {
    const QString path = dialogs_->ChooseSettingsSaveFile(this, SettingsStartFolder());
    if (path.isEmpty()) return;
    TWaitCursor wait;
    GenerateIni(st_, ToPath(path));
    TUserSettings::SetLastSettingsFolderOf(path);
    written_->Show(QStringLiteral("Settings written to"), path);
  });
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

void TForm1::edLinesChange(int value) {
  Guard([&] {
    const int v = SetLineCount(st_, Bounded(edLines, value, kLineCountRule.AcceptedMin, kLineCountRule.AcceptedMax));
    gvShips->SetRowCount(v);
    gvShips->CancelEdit();
    gvShips->Repaint();
  });
  ShowUnsaved();
}

QColor TForm1::ChangedLineColor() { return TShipsModel::ChangedLineColor(); }

void TForm1::ShowNewPalette() {
  ShowChangedOptions();
  gvShips->viewport()->update();
}

bool TForm1::event(QEvent* event) {
  if (event->type() == QEvent::StatusTip) {
    // The long part of a hint goes to panel 0 and leaves panel 1 alone.
    stPanel0->setText(static_cast<QStatusTipEvent*>(event)->tip());
    return true;
  }
  return QMainWindow::event(event);
}

void TForm1::FormClose() {
  st_.Image.clear();
  st_.Image.shrink_to_fit();
  st_.Loaded = false;
}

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

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.size() != 1 || !urls.first().isLocalFile()) return;
  // A settings file needs a loaded file to go into.
  if (IsSettingsFileName(urls.first().toLocalFile()) && !btnLoadIni->isEnabled()) return;
  event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.size() != 1 || !urls.first().isLocalFile()) return;
  const QString path = urls.first().toLocalFile();
  if (IsSettingsFileName(path)) {
    if (!btnLoadIni->isEnabled()) return;
    event->acceptProposedAction();
    LoadSettings(path);
    return;
  }
  event->acceptProposedAction();
  // A folder is a game folder.
  if (QFileInfo(path).isDir()) {
    ShowGameFolder(path);
    return;
  }
  // The file is read once; one that cannot be opened leaves the loaded file
  // as it is.
  EndEdits();
  std::optional<TOpenedFile> opened = ReadToOpen(path);
  if (!opened) return;
  const QString why = OpenRefusal(path, *opened);
  if (!why.isEmpty()) {
    dialogs_->ShowError(this, why);
    return;
  }
  if (!MaybeSave()) return;
  Guard([&] { TakeOpenedFile(path, std::move(*opened)); });
}

}  // namespace dozor
