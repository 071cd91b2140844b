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
#include <QLabel>
#include <QMimeData>
#include <QSignalBlocker>
#include <QSizeGrip>
#include <QScrollBar>
#include <QSettings>
#include <QUndoStack>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "app/game_folder.h"
#include "catalogue/ships.h"
#include "base/errors.h"
#include "container/object_file.h"
#include "patches/rules.h"
#include "settings/settings_file.h"
#include "ui/pictures.h"
#include "ui/pt_about.h"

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

std::filesystem::path ToPath(const QString& path) {
#ifdef _WIN32
  return std::filesystem::path(path.toStdWString());
#else
  return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

QString FromPath(const std::filesystem::path& path) {
#ifdef _WIN32
  return QString::fromStdWString(path.wstring());
#else
  return QFile::decodeName(path.string().c_str());
#endif
}

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The user's own platform settings of dozor (never the settings file beside
// the executable): the window's place and size, the folder of the last file.
// They take the application's default format: the platform's own store
// unless a test points them at files of its own.
class TUserSettings : public QSettings {
 public:
  TUserSettings() : QSettings(QSettings::defaultFormat(), QSettings::UserScope, "dozor", "dozor") {}
};
const QString kGeometryKey = QStringLiteral("window/geometry");
const QString kFolderKey = QStringLiteral("files/lastFolder");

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

TSpinEdit* MakeSpin(QWidget* parent, const char* name, const TNumberRule& rule) {
  auto* edit = new TSpinEdit(parent);
  edit->setObjectName(QLatin1String(name));
  edit->SetRanges(rule.AcceptedMin, rule.AcceptedMax, rule.OfferedMin, rule.OfferedMax);
  edit->setValue(rule.Game);
  edit->setEnabled(false);
  return edit;
}

QCheckBox* MakeCheck(QWidget* parent, const char* name, const QString& caption) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(QLatin1String(name));
  box->setEnabled(false);
  return box;
}

// The text of an error raised while a file was opened, in plain words and
// naming the file; the error's own text follows in parentheses.
QString OpenErrorText(const QString& path, const std::exception& e) {
  return QStringLiteral("Cannot open \"%1\": %2.")
      .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), QString::fromUtf8(OpenFailureText(e)));
}

}  // namespace

const std::array<TForm1::TOption, TForm1::kOptionCount>& TForm1::Options() {
  using S = const TState&;
  static const std::array<TOption, kOptionCount> options = {{
      {"cbxAllowM2", "Allow TS,TP dock to M2", 2, 7, nullptr, kGameM2Dock, nullptr, &TForm1::cbxAllowM2, nullptr,
       &TForm1::cbxAllowM2Click, [](S s) -> std::int32_t { return GetM2Dock(s); },
       [](TState& s, std::int32_t v) { SetM2Dock(s, v != 0); }},
      {"cbxAllowM6", "Allow M5,M4,M3 dock to M6", 2, 6, nullptr, kGameM6Dock, nullptr, &TForm1::cbxAllowM6, nullptr,
       &TForm1::cbxAllowM6Click, [](S s) -> std::int32_t { return GetM6Dock(s); },
       [](TState& s, std::int32_t v) { SetM6Dock(s, v != 0); }},
      {"edTShOrb", "Type shield orbitallaser", 2, 1, &kOrbitalShieldTypeRule, false, &TForm1::edTShOrb, nullptr,
       &TForm1::edTShOrbChange, nullptr, [](S s) { return GetShieldType(s, ShieldKind::OrbitalLaser); },
       [](TState& s, std::int32_t v) { SetShieldType(s, ShieldKind::OrbitalLaser, v); }},
      {"edNShOrb", "Num shields orbitallaser", 2, 0, &kOrbitalShieldNumRule, false, &TForm1::edNShOrb, nullptr,
       &TForm1::edNShOrbChange, nullptr, [](S s) { return GetShieldNum(s, ShieldKind::OrbitalLaser); },
       [](TState& s, std::int32_t v) { SetShieldNum(s, ShieldKind::OrbitalLaser, v); }},
      {"edTShSat", "Type shield satellite", 2, 3, &kSatelliteShieldTypeRule, false, &TForm1::edTShSat, nullptr,
       &TForm1::edTShSatChange, nullptr, [](S s) { return GetShieldType(s, ShieldKind::Satellite); },
       [](TState& s, std::int32_t v) { SetShieldType(s, ShieldKind::Satellite, v); }},
      {"edNShSat", "Num shields satellite", 2, 2, &kSatelliteShieldNumRule, false, &TForm1::edNShSat, nullptr,
       &TForm1::edNShSatChange, nullptr, [](S s) { return GetShieldNum(s, ShieldKind::Satellite); },
       [](TState& s, std::int32_t v) { SetShieldNum(s, ShieldKind::Satellite, v); }},
      {"edTShStt", "Type shield station", 2, 5, &kStationShieldTypeRule, false, &TForm1::edTShStt, nullptr,
       &TForm1::edTShSttChange, nullptr, [](S s) { return GetShieldType(s, ShieldKind::Station); },
       [](TState& s, std::int32_t v) { SetShieldType(s, ShieldKind::Station, v); }},
      {"edNShStt", "Num shields station", 2, 4, &kStationShieldNumRule, false, &TForm1::edNShStt, nullptr,
       &TForm1::edNShSttChange, nullptr, [](S s) { return GetShieldNum(s, ShieldKind::Station); },
       [](TState& s, std::int32_t v) { SetShieldNum(s, ShieldKind::Station, v); }},
      {"edNMissile", "Num missiles in TRockets", 1, 0, &kMissileCountRule, false, &TForm1::edNMissile, nullptr,
       &TForm1::edNMissileChange, nullptr, [](S s) { return GetMissileCount(s); },
       [](TState& s, std::int32_t v) { SetMissileCount(s, v); }},
      {"cbAster", "Allow destroy asteroids for Hornet and above", 1, 1, nullptr, kGameAsteroidRule, nullptr,
       &TForm1::cbAster, nullptr, &TForm1::cbAsterClick, [](S s) -> std::int32_t { return GetAsteroidRule(s); },
       [](TState& s, std::int32_t v) { SetAsteroidRule(s, v != 0); }},
      {"edNLaser", "Num lasers in TLasers", 1, 2, &kLaserCountRule, false, &TForm1::edNLaser, nullptr,
       &TForm1::edNLaserChange, nullptr, [](S s) { return GetLaserCount(s); },
       [](TState& s, std::int32_t v) { SetLaserCount(s, v); }},
  }};
  return options;
}

TForm1::TForm1(TState& st, std::filesystem::path iniPath, std::unique_ptr<TUserDialogs> dialogs, QWidget* parent)
    : QMainWindow(parent), st_(st), iniPath_(std::move(iniPath)), dialogs_(std::move(dialogs)) {
  if (!dialogs_) dialogs_ = std::make_unique<TDesktopDialogs>();
  setObjectName(QStringLiteral("Form1"));
  history_ = new QUndoStack(this);
  history_->setObjectName(QStringLiteral("History"));
  setAcceptDrops(true);
  setWindowIcon(ApplicationIcon());

  BuildToolBar();

  PgCtrl = new QTabWidget(this);
  PgCtrl->setObjectName(QStringLiteral("PgCtrl"));
  PgCtrl->setDocumentMode(false);
  setCentralWidget(PgCtrl);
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
  const int hintWidth = fontMetrics().horizontalAdvance(QStringLiteral("Generate ini-file")) + 12;
  stPanel0->setMinimumWidth(std::max(100, hintWidth));
  stPanel1->setMinimumWidth(150);
  stBar->addWidget(stPanel0, 0);
  stBar->addWidget(stPanel1, 1);
  setStatusBar(stBar);
  // A message with a long path is shortened in the middle to the width of
  // the bar, keeping the file name; the whole of it shows as the status
  // bar's tooltip.
  writtenTimer_ = new QTimer(this);
  writtenTimer_->setSingleShot(true);
  connect(writtenTimer_, &QTimer::timeout, stBar, [this] { stBar->clearMessage(); });
  connect(stBar, &QStatusBar::messageChanged, stBar, [this](const QString& text) {
    if (text.isEmpty()) written_.clear();
    stBar->setToolTip(written_);
  });

  FormCreate();

  // Large enough for the content at any font size, never smaller than the
  // classic 312 x 412.
  const QSize hint = sizeHint().expandedTo(minimumSizeHint());
  resize(hint.expandedTo(QSize(312, 412)));
  // Where and how large the window was when it was last closed.
  const TUserSettings settings;
  const QByteArray geometry = settings.value(kGeometryKey).toByteArray();
  if (!geometry.isEmpty()) restoreGeometry(geometry);

  connect(history_, &QUndoStack::cleanChanged, this, [this](bool clean) { setWindowModified(!clean); });
  connect(history_, &QUndoStack::canUndoChanged, btnUndo, &QAction::setEnabled);
  connect(history_, &QUndoStack::canRedoChanged, btnRedo, &QAction::setEnabled);
}

TForm1::~TForm1() {
  // The controls outlive this part of the window while the base class takes
  // down its children (hiding them moves the focus and ends their edits);
  // they must not call the handlers any more.
  gvShips->DetachEvents();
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
  btnGen = add("btnGen", TToolPicture::Generate, QStringLiteral("Generate ini-file|Generate ini-file"), false,
               &TForm1::btnGenClick);
  ToolBar->addSeparator();
  btnAbout = add("btnAbout", TToolPicture::About, QStringLiteral("About|About"), true, &TForm1::btnAboutClick);
  ToolBar->addSeparator();
  btnUndo = add("btnUndo", TToolPicture::Undo, QStringLiteral("Undo|Undo"), false, &TForm1::btnUndoClick);
  btnUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  btnRedo = add("btnRedo", TToolPicture::Redo, QStringLiteral("Redo|Redo"), false, &TForm1::btnRedoClick);
  QList<QKeySequence> redoKeys = {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)};
#ifdef _WIN32
  redoKeys << QKeySequence(Qt::CTRL | Qt::Key_Y);
#endif
  btnRedo->setShortcuts(redoKeys);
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
  topRow->addWidget(edLines);
  topRow->addStretch(1);
  page->addWidget(top);

  gvShips = new TGridView(tbShips);
  gvShips->setObjectName(QStringLiteral("gvShips"));
  const QFontMetrics fm = gvShips->fontMetrics();
  const int pad = 12;
  gvShips->SetColumns({
      {QStringLiteral("№"), std::max(40, fm.horizontalAdvance(QStringLiteral("000")) + pad), Qt::AlignCenter},
      {QStringLiteral("Ident"), std::max(150, fm.horizontalAdvance(QStringLiteral("SS_SH_E_SPACESHUTTLE")) + pad),
       Qt::AlignLeft | Qt::AlignVCenter},
      {QStringLiteral("Type ship"), std::max(80, fm.horizontalAdvance(QStringLiteral("ORBITALLASER")) + 3 * pad),
       Qt::AlignLeft | Qt::AlignVCenter},
  });
  // Wide enough for all three columns next to the vertical scroll bar.
  int columnsWidth = 0;
  for (const TGridColumn& column : gvShips->Columns()) columnsWidth += column.Width;
  gvShips->setMinimumWidth(columnsWidth + gvShips->verticalScrollBar()->sizeHint().width() + 2 * gvShips->frameWidth() +
                           2);
  gvShips->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The grid's background is the menu colour of the system.
  QPalette pal = gvShips->palette();
  pal.setColor(QPalette::Base, pal.color(QPalette::Window));
  pal.setColor(QPalette::AlternateBase, pal.color(QPalette::Window));
  gvShips->setPalette(pal);
  gvShips->setFrameShape(QFrame::StyledPanel);
  gvShips->OnGetCellText = [this](int c, int r) { return gvShipsGetCellText(c, r); };
  gvShips->OnGetCellReadOnly = [this](int c, int r) { return gvShipsGetCellReadOnly(c, r); };
  gvShips->OnGetEditStyle = [this](int c, int r) { return gvShipsGetEditStyle(c, r); };
  gvShips->OnEditCanModify = [this](int c, int r) { return gvShipsEditCanModify(c, r); };
  gvShips->OnCellAcceptCursor = [this](int c, int r) { return gvShipsCellAcceptCursor(c, r); };
  gvShips->OnSetEditText = [this](int c, int r, QString& t) { gvShipsSetEditText(c, r, t); };
  gvShips->OnGetCellColors = [this](int c, int r, QColor& b) { gvShipsGetCellColors(c, r, b); };
  gvShips->OnChange = [this] { gvShipsChange(); };
  gvShips->SetRowCount(kLineCountRule.Game);
  page->addWidget(gvShips, 1);

  connect(edLines, &TSpinEdit::Changed, this, &TForm1::edLinesChange);
  connect(edLines, &TSpinEdit::EditDone, this, [this] { Commit(QStringLiteral("Number of ship lines")); });
  PgCtrl->addTab(tbShips, QStringLiteral("Ships"));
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

  for (std::size_t i = 0; i < kOptionCount; ++i) {
    const TOption& o = Options()[i];
    QWidget* page = o.Page == 1 ? tbWapon : tbMisc;
    QGridLayout* grid = o.Page == 1 ? weaponGrid : miscGrid;
    const QString caption = QString::fromUtf8(o.Caption);
    if (o.Rule != nullptr) {
      // A box with its label to the right.
      TSpinEdit* edit = MakeSpin(page, o.Name, *o.Rule);
      this->*o.Spin = edit;
      auto* label = new QLabel(caption, page);
      label->setObjectName(QStringLiteral("lb") + QLatin1String(o.Name).mid(2));
      label->setBuddy(edit);
      label->setEnabled(false);
      optionLabels_[i] = label;
      grid->addWidget(edit, o.GridRow, 0);
      grid->addWidget(label, o.GridRow, 1);
      connect(edit, &TSpinEdit::Changed, this, o.OnNumber);
      connect(edit, &TSpinEdit::EditDone, this, [this, caption] { Commit(caption); });
    } else {
      QCheckBox* box = MakeCheck(page, o.Name, caption);
      this->*o.Check = box;
      grid->addWidget(box, o.GridRow, 0, 1, 2);
      connect(box, &QCheckBox::toggled, this, o.OnCheck);
      connect(box, &QCheckBox::toggled, this, [this, caption] { Commit(caption); });
    }
  }
  // The station's shield type stays hidden, with its label.
  edTShStt->hide();
  optionLabels_[kOptTShStt]->hide();
  for (QGridLayout* grid : {weaponGrid, miscGrid}) {
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(grid->rowCount(), 1);
  }
  PgCtrl->addTab(tbWapon, QStringLiteral("Weapon"));
  PgCtrl->addTab(tbMisc, QStringLiteral("Misc"));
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
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());  // messages name paths in UTF-8
  } catch (...) {
    error = QStringLiteral("Unknown error");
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

void TForm1::SetControl(TSpinEdit* edit, int value, void (TForm1::*handler)(int)) {
  const int before = edit->PendingValue();
  {
    const QSignalBlocker quiet(edit);
    edit->setValue(value);
  }
  const int shown = edit->value();
  if (shown != before || shown != value) (this->*handler)(shown);
}

void TForm1::SetControl(QCheckBox* box, bool value, void (TForm1::*handler)(bool)) {
  const bool before = box->isChecked();
  {
    const QSignalBlocker quiet(box);
    box->setChecked(value);
  }
  if (before != value) (this->*handler)(value);
}

void TForm1::NumberChange(std::size_t option, int value) {
  Guard([&] {
    const TOption& o = Options().at(option);
    o.Set(st_, Bounded(this->*o.Spin, value, o.Rule->AcceptedMin, o.Rule->AcceptedMax));
  });
}

void TForm1::OnOffChange(std::size_t option, bool checked) {
  Guard([&] { Options().at(option).Set(st_, checked ? 1 : 0); });
}

void TForm1::SetOption(std::size_t option, std::int32_t value) {
  const TOption& o = Options().at(option);
  if (o.Rule != nullptr) {
    SetControl(this->*o.Spin, value, o.OnNumber);
  } else {
    SetControl(this->*o.Check, value != 0, o.OnCheck);
  }
}

void TForm1::EndEdits() {
  Guard([&] {
    {
      const TRaise quiet(quiet_);
      edLines->EndEdit();
      for (const TOption& o : Options()) {
        if (o.Rule != nullptr) (this->*o.Spin)->EndEdit();
      }
      gvShips->ApplyEdit();
    }
    Commit(QStringLiteral("Edit"));
  });
}

void TForm1::Commit(const QString& what) {
  if (quiet_ > 0 || !st_.Loaded) return;
  TEditState now = TEditState::Of(st_);
  if (now == committed_) return;
  history_->push(new TEditStep(st_, committed_, now, what, [this] { ShowState(); }));
  committed_ = std::move(now);
}

void TForm1::ShowState() {
  {
    const TRaise quiet(quiet_);
    for (const TOption& o : Options()) {
      if (o.Rule != nullptr) {
        TSpinEdit* edit = this->*o.Spin;
        const QSignalBlocker quiet(edit);
        edit->setValue(o.Get(st_));
      } else {
        QCheckBox* box = this->*o.Check;
        const QSignalBlocker quiet(box);
        box->setChecked(o.Get(st_) != 0);
      }
    }
    {
      const QSignalBlocker quiet(edLines);
      edLines->setValue(st_.Cur.Lines);
    }
    gvShips->SetRowCount(st_.Cur.Lines);
    gvShips->CancelEdit();
    gvShips->Repaint();
  }
  committed_ = TEditState::Of(st_);
}

void TForm1::ResetHistory() {
  history_->clear();
  committed_ = TEditState::Of(st_);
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
  TUserSettings settings;
  settings.setValue(kFolderKey, QFileInfo(path).absolutePath());
}

void TForm1::SetOptionControlsEnabled(bool on) {
  for (std::size_t i = 0; i < kOptionCount; ++i) {
    const TOption& o = Options()[i];
    if (o.Rule != nullptr) {
      (this->*o.Spin)->setEnabled(on);
      optionLabels_[i]->setEnabled(on);
    } else {
      (this->*o.Check)->setEnabled(on);
    }
  }
}

QString TForm1::StartFolder() const {
  if (!lastFile_.isEmpty()) return QFileInfo(lastFile_).absolutePath();
  const TUserSettings settings;
  return settings.value(kFolderKey).toString();
}

void TForm1::ShowWritten(const QString& what, const QString& path) {
  written_ = QStringLiteral("%1 \"%2\"").arg(what, QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
  ShowWrittenFitted();
  writtenTimer_->start(6000);
}

void TForm1::ShowWrittenFitted() {
  // The message is drawn between the left edge and the size grip.
  int right = stBar->width() - 12;
  if (const auto* grip = stBar->findChild<QSizeGrip*>(); grip != nullptr && grip->isVisible()) right = grip->x();
  const int width = std::max(0, right - 6);
  stBar->showMessage(stBar->fontMetrics().elidedText(written_, Qt::ElideMiddle, width));
  stBar->setToolTip(written_);
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (!written_.isEmpty() && writtenTimer_->isActive()) ShowWrittenFitted();
}

// After a failed open nothing is loaded any more: nothing may be saved,
// patched or written until the next successful open.
void TForm1::DropLoadedState() {
  btnSave->setEnabled(false);
  btnClear->setEnabled(false);
  btnGen->setEnabled(false);
  SetOptionControlsEnabled(false);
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
  RememberFolder(path);
  // What was written before belongs to the file before; the bar shows the
  // name of the file being opened again.
  stBar->clearMessage();
  // Whatever happens, the history of the file that was loaded is gone.
  struct Reset {
    TForm1& f;
    ~Reset() { f.ResetHistory(); }
  } reset{*this};
  const TRaise quiet(quiet_);
  {
    TWaitCursor wait;
    bool loaded = false;
    try {
      loaded = LoadObjectFile(st_, ToPath(path));
    } catch (const std::exception& e) {
      DropLoadedState();
      throw DozorError(OpenErrorText(path, e).toStdString());
    } catch (...) {
      DropLoadedState();
      throw;
    }
    if (loaded) {
      // The cell editor still holds the class of the file before; moving
      // the cursor to the first line would apply it to this file.
      gvShips->CancelEdit();
      const TRecStory& known = kKnownFiles.at(static_cast<std::size_t>(st_.Cur.KnownIndex));
      const QString name = FromUtf8(known.Name);
      if (st_.Cur.Modded != 0) {
        stPanel1->setText(name + QStringLiteral(" (mod)"));
        edLines->setEnabled(true);
        SetControl(edLines, st_.Cur.Lines, &TForm1::edLinesChange);
      } else {
        stPanel1->setText(name + QStringLiteral(" (original)"));
        btnDefaultClick();
        edLines->setEnabled(true);
        SetControl(edLines, kLineCountRule.Game, &TForm1::edLinesChange);
      }

      QStringList names;
      for (const TShipType& type : kShipTypes) names << FromUtf8(type.Name);
      gvShips->SetPickList(2, names);
      gvShips->setEnabled(true);
      // Another file starts at its first line, in view.
      gvShips->FocusCell(2, 0);
      gvShips->scrollToTop();
      gvShips->CancelEdit();
      gvShips->Repaint();

      btnSave->setEnabled(true);
      btnClear->setEnabled(true);
      btnGen->setEnabled(true);

      SetOptionControlsEnabled(true);
      for (std::size_t i = 0; i < kOptionCount; ++i) SetOption(i, Options()[i].Get(st_));
      return;
    }
  }
  DropLoadedState();
  dialogs_->ShowMessage(this, QString::fromUtf8(kUnrecognizedText.data(), static_cast<qsizetype>(kUnrecognizedText.size())));
}

void TForm1::btnDefaultClick() {
  EndEdits();
  Guard([&] {
    {
      const TRaise quiet(quiet_);
      // The rules in their fixed order: the asteroid rule after the lasers.
      static constexpr std::array<std::size_t, kOptionCount> kRestoreOrder = {
          kOptM2,     kOptM6,     kOptTShOrb,   kOptNShOrb, kOptTShSat, kOptNShSat,
          kOptTShStt, kOptNShStt, kOptNMissile, kOptNLaser, kOptAster};
      for (const std::size_t i : kRestoreOrder) {
        const TOption& o = Options()[i];
        SetOption(i, o.Rule != nullptr ? o.Rule->Game : (o.GameOn ? 1 : 0));
      }
      st_.Ships.ResetClasses();
      gvShips->CancelEdit();
      gvShips->Repaint();
    }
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
    const QString path = dialogs_->ChooseSaveFile(this, StartFolder());
    if (path.isEmpty()) return;
    RememberFolder(path);
    // The save writes the line-block jumps into the image, also when the
    // file cannot be written: the state it leaves is the one later steps
    // start from, and after a successful save the clean one.
    struct Rebase {
      TForm1& f;
      ~Rebase() { f.committed_ = TEditState::Of(f.st_); }
    } rebase{*this};
    TWaitCursor wait;
    SaveObjectFile(st_, ToPath(path));
    saved = true;
    history_->setClean();
    ShowWritten(QStringLiteral("Saved"), path);
  });
  return saved;
}

void TForm1::btnUndoClick() {
  EndEdits();
  Guard([&] { history_->undo(); });
}

void TForm1::btnRedoClick() {
  EndEdits();
  Guard([&] { history_->redo(); });
}

void TForm1::btnGenClick() {
  // Like a save, the settings file takes the class being typed in the grid.
  EndEdits();
  Guard([&] {
    GenerateIni(st_, iniPath_);
    ShowWritten(QStringLiteral("Settings written to"), FromPath(iniPath_));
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
}

QString TForm1::gvShipsGetCellText(int col, int row) const {
  if (col == 0) return QString::number(row);
  if (!gvShips->isEnabled()) return col == 1 ? QString() : QStringLiteral("<empty>");
  const TShipLine& line = st_.Ships.Line(row);
  if (col == 1) return QString::fromStdString(line.Ident);
  return QString::fromStdString(ClassNameOf(line.CurClass));
}

bool TForm1::gvShipsGetCellReadOnly(int col, int) const { return col != 2; }

TEditStyle TForm1::gvShipsGetEditStyle(int col, int) const {
  return col == 2 ? TEditStyle::PickList : TEditStyle::Simple;
}

bool TForm1::gvShipsEditCanModify(int col, int row) const { return !gvShipsGetCellReadOnly(col, row); }

bool TForm1::gvShipsCellAcceptCursor(int col, int) const { return col == 2; }

void TForm1::gvShipsSetEditText(int col, int row, QString& text) {
  if (col != 2) return;
  Guard([&] {
    const std::int32_t id = SetLineClass(st_, row, text.toStdString());
    text = QString::fromStdString(ClassNameOf(id));
  });
  Commit(QStringLiteral("Ship class"));
}

QColor TForm1::ChangedLineColor() { return QColor(0xF8, 0xA7, 0xA5); }

void TForm1::gvShipsGetCellColors(int, int row, QColor& brush) const {
  const TShipLine& line = st_.Ships.Line(row);
  if (line.CurClass != line.OrigClass) brush = ChangedLineColor();
}

void TForm1::gvShipsChange() {
  gvShips->CancelEdit();
  gvShips->Repaint();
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
  TUserSettings settings;
  settings.setValue(kGeometryKey, saveGeometry());
  FormClose();
  QMainWindow::closeEvent(event);
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.size() == 1 && urls.first().isLocalFile()) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.size() != 1 || !urls.first().isLocalFile()) return;
  event->acceptProposedAction();
  OpenFile(urls.first().toLocalFile());
}

}  // namespace dozor
