#include "ui/pt_main.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMimeData>
#include <QSignalBlocker>
#include <QScrollBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "catalogue/ships.h"
#include "container/object_file.h"
#include "patches/rules.h"
#include "settings/settings_file.h"
#include "ui/pictures.h"
#include "ui/pt_about.h"

namespace dozor {
namespace {

constexpr int kMinLines = 114;
constexpr int kMaxLines = 314;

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

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// A hint holds the tooltip and the status-bar text, separated by "|".
void SetHint(QAction* action, const QString& hint) {
  const qsizetype bar = hint.indexOf(QLatin1Char('|'));
  action->setToolTip(bar < 0 ? hint : hint.left(bar));
  action->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

TSpinEdit* MakeSpin(QWidget* parent, const char* name, int lo, int hi, int initial) {
  auto* edit = new TSpinEdit(parent);
  edit->setObjectName(QLatin1String(name));
  edit->SetRanges(lo, hi);
  edit->setValue(initial);
  edit->setEnabled(false);
  return edit;
}

QCheckBox* MakeCheck(QWidget* parent, const char* name, const QString& caption) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(QLatin1String(name));
  box->setEnabled(false);
  return box;
}

// A spin edit with its label to the right, on one row of a page grid.
QLabel* AddSpinRow(QGridLayout* grid, int row, TSpinEdit* edit, const QString& caption) {
  auto* label = new QLabel(caption);
  label->setBuddy(edit);
  grid->addWidget(edit, row, 0);
  grid->addWidget(label, row, 1);
  return label;
}

}  // namespace

TForm1::TForm1(TState& st, std::filesystem::path iniPath, std::unique_ptr<TUserDialogs> dialogs, QWidget* parent)
    : QMainWindow(parent), st_(st), iniPath_(std::move(iniPath)), dialogs_(std::move(dialogs)) {
  if (!dialogs_) dialogs_ = std::make_unique<TDesktopDialogs>();
  setObjectName(QStringLiteral("Form1"));
  setAcceptDrops(true);
  setWindowIcon(ApplicationIcon());

  BuildToolBar();

  PgCtrl = new QTabWidget(this);
  PgCtrl->setObjectName(QStringLiteral("PgCtrl"));
  PgCtrl->setDocumentMode(false);
  setCentralWidget(PgCtrl);
  BuildShipsPage();
  BuildWeaponPage();
  BuildMiscPage();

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

  FormCreate();

  // Large enough for the content at any font size, never smaller than the
  // classic 312 x 412.
  const QSize hint = sizeHint().expandedTo(minimumSizeHint());
  resize(hint.expandedTo(QSize(312, 412)));
}

TForm1::~TForm1() {
  // The grid outlives this part of the window while the base class takes
  // down its children; it must not call the handlers any more.
  gvShips->DetachEvents();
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
  edLines = MakeSpin(top, "edLines", kMinLines, kMaxLines, kMinLines);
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
  gvShips->setMinimumWidth(columnsWidth + gvShips->verticalScrollBar()->sizeHint().width() +
                           2 * gvShips->frameWidth() + 2);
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
  gvShips->SetRowCount(kMinLines);
  page->addWidget(gvShips, 1);

  connect(edLines, &QSpinBox::valueChanged, this, &TForm1::edLinesChange);
  PgCtrl->addTab(tbShips, QStringLiteral("Ships"));
}

void TForm1::BuildWeaponPage() {
  tbWapon = new QWidget(PgCtrl);
  tbWapon->setObjectName(QStringLiteral("tbWapon"));
  auto* grid = new QGridLayout(tbWapon);
  grid->setColumnStretch(1, 1);
  grid->setVerticalSpacing(10);

  // The counts offer the game's own range on the arrows; their handlers take
  // any count from 1 to 31, and so does the box when one is typed.
  edNMissile = MakeSpin(tbWapon, "edNMissile", 8, 31, 8);
  edNMissile->SetRanges(1, 31, 8, 31);
  AddSpinRow(grid, 0, edNMissile, QStringLiteral("Num missiles in TRockets"));
  cbAster = MakeCheck(tbWapon, "cbAster", QStringLiteral("Allow destroy asteroids for Hornet and above"));
  grid->addWidget(cbAster, 1, 0, 1, 2);
  edNLaser = MakeSpin(tbWapon, "edNLaser", 24, 31, 24);
  edNLaser->SetRanges(1, 31, 24, 31);
  AddSpinRow(grid, 2, edNLaser, QStringLiteral("Num lasers in TLasers"));
  grid->setRowStretch(3, 1);

  connect(edNMissile, &QSpinBox::valueChanged, this, &TForm1::edNMissileChange);
  connect(cbAster, &QCheckBox::toggled, this, &TForm1::cbAsterClick);
  connect(edNLaser, &QSpinBox::valueChanged, this, &TForm1::edNLaserChange);
  PgCtrl->addTab(tbWapon, QStringLiteral("Weapon"));
}

void TForm1::BuildMiscPage() {
  tbMisc = new QWidget(PgCtrl);
  tbMisc->setObjectName(QStringLiteral("tbMisc"));
  auto* grid = new QGridLayout(tbMisc);
  grid->setColumnStretch(1, 1);
  grid->setVerticalSpacing(8);

  edNShOrb = MakeSpin(tbMisc, "edNShOrb", 1, 10, 1);
  AddSpinRow(grid, 0, edNShOrb, QStringLiteral("Num shields orbitallaser"));
  edTShOrb = MakeSpin(tbMisc, "edTShOrb", 0, 3, 2);
  AddSpinRow(grid, 1, edTShOrb, QStringLiteral("Type shield orbitallaser"));
  edNShSat = MakeSpin(tbMisc, "edNShSat", 1, 10, 1);
  AddSpinRow(grid, 2, edNShSat, QStringLiteral("Num shields satellite"));
  edTShSat = MakeSpin(tbMisc, "edTShSat", 0, 3, 0);
  AddSpinRow(grid, 3, edTShSat, QStringLiteral("Type shield satellite"));
  edNShStt = MakeSpin(tbMisc, "edNShStt", 1, 30, 5);
  AddSpinRow(grid, 4, edNShStt, QStringLiteral("Num shields station"));
  // The station's shield type stays hidden, with its label.
  edTShStt = MakeSpin(tbMisc, "edTShStt", 0, 3, 3);
  lbTShStt = AddSpinRow(grid, 5, edTShStt, QStringLiteral("Type shield station"));
  lbTShStt->setObjectName(QStringLiteral("lbTShStt"));
  edTShStt->hide();
  lbTShStt->hide();
  cbxAllowM6 = MakeCheck(tbMisc, "cbxAllowM6", QStringLiteral("Allow M5,M4,M3 dock to M6"));
  grid->addWidget(cbxAllowM6, 6, 0, 1, 2);
  cbxAllowM2 = MakeCheck(tbMisc, "cbxAllowM2", QStringLiteral("Allow TS,TP dock to M2"));
  grid->addWidget(cbxAllowM2, 7, 0, 1, 2);
  grid->setRowStretch(8, 1);

  connect(edTShOrb, &QSpinBox::valueChanged, this, &TForm1::edTShOrbChange);
  connect(edNShOrb, &QSpinBox::valueChanged, this, &TForm1::edNShOrbChange);
  connect(edTShSat, &QSpinBox::valueChanged, this, &TForm1::edTShSatChange);
  connect(edNShSat, &QSpinBox::valueChanged, this, &TForm1::edNShSatChange);
  connect(edTShStt, &QSpinBox::valueChanged, this, &TForm1::edTShSttChange);
  connect(edNShStt, &QSpinBox::valueChanged, this, &TForm1::edNShSttChange);
  connect(cbxAllowM6, &QCheckBox::toggled, this, &TForm1::cbxAllowM6Click);
  connect(cbxAllowM2, &QCheckBox::toggled, this, &TForm1::cbxAllowM2Click);
  PgCtrl->addTab(tbMisc, QStringLiteral("Misc"));
}

void TForm1::FormCreate() {
  gvShips->setEnabled(false);
  PgCtrl->setCurrentIndex(0);
  setWindowTitle(MainCaption());
}

template <typename F>
void TForm1::Guard(F&& body) {
  if (handlerDepth_ > 0) {
    body();  // the handler that called this one reports the error
    return;
  }
  struct Depth {
    int& d;
    explicit Depth(int& depth) : d(depth) { ++d; }
    ~Depth() { --d; }
  };
  QString error;
  try {
    Depth depth(handlerDepth_);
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
  const int before = edit->value();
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

void TForm1::SetOptionControlsEnabled(bool on) {
  for (QWidget* w : std::initializer_list<QWidget*>{edNMissile, cbAster, edNLaser, edNShOrb, edTShOrb, edNShSat,
                                                    edTShSat, edNShStt, edTShStt, cbxAllowM6, cbxAllowM2}) {
    w->setEnabled(on);
  }
}

QString TForm1::StartFolder() const {
  return lastFile_.isEmpty() ? QString() : QFileInfo(lastFile_).absolutePath();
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
  Guard([&] { OpenChosenFile(path); });
}

void TForm1::btnOpenClick() {
  Guard([&] {
    const QString path = dialogs_->ChooseOpenFile(this, StartFolder());
    if (path.isEmpty()) return;
    OpenChosenFile(path);
  });
}

void TForm1::OpenChosenFile(const QString& path) {
  lastFile_ = path;
  {
    TWaitCursor wait;
    bool loaded = false;
    try {
      loaded = LoadObjectFile(st_, ToPath(path));
    } catch (...) {
      DropLoadedState();
      throw;
    }
    if (loaded) {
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
        SetControl(edLines, kMinLines, &TForm1::edLinesChange);
      }

      QStringList names;
      for (const TShipType& type : kShipTypes) names << FromUtf8(type.Name);
      gvShips->SetPickList(2, names);
      gvShips->setEnabled(true);
      gvShips->CancelEdit();
      gvShips->Repaint();

      btnSave->setEnabled(true);
      btnClear->setEnabled(true);
      btnGen->setEnabled(true);

      SetOptionControlsEnabled(true);
      SetControl(cbxAllowM2, GetM2Dock(st_), &TForm1::cbxAllowM2Click);
      SetControl(cbxAllowM6, GetM6Dock(st_), &TForm1::cbxAllowM6Click);
      SetControl(edTShOrb, GetShieldType(st_, ShieldKind::OrbitalLaser), &TForm1::edTShOrbChange);
      SetControl(edNShOrb, GetShieldNum(st_, ShieldKind::OrbitalLaser), &TForm1::edNShOrbChange);
      SetControl(edTShSat, GetShieldType(st_, ShieldKind::Satellite), &TForm1::edTShSatChange);
      SetControl(edNShSat, GetShieldNum(st_, ShieldKind::Satellite), &TForm1::edNShSatChange);
      SetControl(edTShStt, GetShieldType(st_, ShieldKind::Station), &TForm1::edTShSttChange);
      SetControl(edNShStt, GetShieldNum(st_, ShieldKind::Station), &TForm1::edNShSttChange);
      SetControl(edNMissile, GetMissileCount(st_), &TForm1::edNMissileChange);
      SetControl(cbAster, GetAsteroidRule(st_), &TForm1::cbAsterClick);
      SetControl(edNLaser, GetLaserCount(st_), &TForm1::edNLaserChange);
      return;
    }
  }
  DropLoadedState();
  dialogs_->ShowMessage(this, QStringLiteral("Unrecognized input file."));
}

void TForm1::btnDefaultClick() {
  Guard([&] {
    SetControl(cbxAllowM2, false, &TForm1::cbxAllowM2Click);
    SetControl(cbxAllowM6, false, &TForm1::cbxAllowM6Click);
    SetControl(edTShOrb, 2, &TForm1::edTShOrbChange);
    SetControl(edNShOrb, 1, &TForm1::edNShOrbChange);
    SetControl(edTShSat, 0, &TForm1::edTShSatChange);
    SetControl(edNShSat, 1, &TForm1::edNShSatChange);
    SetControl(edTShStt, 3, &TForm1::edTShSttChange);
    SetControl(edNShStt, 5, &TForm1::edNShSttChange);
    SetControl(edNMissile, 8, &TForm1::edNMissileChange);
    SetControl(edNLaser, 24, &TForm1::edNLaserChange);
    SetControl(cbAster, false, &TForm1::cbAsterClick);
    st_.Ships.ResetClasses();
    gvShips->CancelEdit();
    gvShips->Repaint();
  });
}

void TForm1::btnSaveClick() {
  Guard([&] {
    gvShips->ApplyEdit();
    gvShips->Repaint();
    const QString path = dialogs_->ChooseSaveFile(this, StartFolder());
    if (path.isEmpty()) return;
    lastFile_ = path;
    TWaitCursor wait;
    SaveObjectFile(st_, ToPath(path));
  });
}

void TForm1::btnGenClick() {
  Guard([&] { GenerateIni(st_, iniPath_); });
}

void TForm1::btnAboutClick() {
  try {
    TAboutBox box(this);
    box.exec();
  } catch (...) {
    // The about box is a courtesy; a failure to show it is not reported.
  }
}

void TForm1::cbxAllowM2Click(bool checked) {
  Guard([&] { SetM2Dock(st_, checked); });
}

void TForm1::cbxAllowM6Click(bool checked) {
  Guard([&] { SetM6Dock(st_, checked); });
}

void TForm1::cbAsterClick(bool checked) {
  Guard([&] { SetAsteroidRule(st_, checked); });
}

void TForm1::edTShOrbChange(int value) {
  Guard([&] { SetShieldType(st_, ShieldKind::OrbitalLaser, Bounded(edTShOrb, value, 0, 3)); });
}

void TForm1::edNShOrbChange(int value) {
  Guard([&] { SetShieldNum(st_, ShieldKind::OrbitalLaser, Bounded(edNShOrb, value, 1, 10)); });
}

void TForm1::edTShSatChange(int value) {
  Guard([&] { SetShieldType(st_, ShieldKind::Satellite, Bounded(edTShSat, value, 0, 3)); });
}

void TForm1::edNShSatChange(int value) {
  Guard([&] { SetShieldNum(st_, ShieldKind::Satellite, Bounded(edNShSat, value, 1, 10)); });
}

void TForm1::edTShSttChange(int value) {
  Guard([&] { SetShieldType(st_, ShieldKind::Station, Bounded(edTShStt, value, 0, 3)); });
}

void TForm1::edNShSttChange(int value) {
  Guard([&] { SetShieldNum(st_, ShieldKind::Station, Bounded(edNShStt, value, 1, 30)); });
}

void TForm1::edNMissileChange(int value) {
  Guard([&] { SetMissileCount(st_, Bounded(edNMissile, value, 1, 31)); });
}

void TForm1::edNLaserChange(int value) {
  Guard([&] { SetLaserCount(st_, Bounded(edNLaser, value, 1, 31)); });
}

void TForm1::edLinesChange(int value) {
  Guard([&] {
    const int v = Bounded(edLines, value, kMinLines, kMaxLines);
    st_.Cur.Lines = v;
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
    std::int32_t id = ClassIdOf(text.toStdString());
    if (!IsKnownClass(id)) id = 0;
    st_.Ships.Line(row).CurClass = id;
    text = QString::fromStdString(ClassNameOf(id));
  });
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
