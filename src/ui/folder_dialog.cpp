// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/folder_dialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <iterator>
#include <utility>

#include "app/folder_list.h"
#include "container/document.h"
#include "patches/options.h"
#include "settings/settings_file.h"
#include "ui/aside_work.h"
#include "ui/file_paths.h"
#include "ui/pt_main.h"
#include "ui/user_dialogs.h"

namespace dozor {
namespace {

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QString RelativeText(const std::filesystem::path& relative) {
  return QDir::toNativeSeparators(FromPath(relative));
}

QString FilesText(std::size_t n) {
  return n == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(static_cast<qulonglong>(n));
}

constexpr std::string_view kCountKey = "Count";

// The names of the two runs, as the buttons and the window's history say.
const QString kApplyName = QStringLiteral("Apply to all");
const QString kRestoreName = QStringLiteral("Restore originals");

QString ReasonWords(const TReason& reason) { return FromUtf8(ReasonText(reason)); }

// Two failures have the same reason when all of it but the system's whole
// message (which names each file) is the same.
bool SameReason(const TReason& a, const TReason& b) {
  return a.Kind == b.Kind && a.Sub == b.Sub && a.Detail == b.Detail && a.Game == b.Game && a.Other == b.Other &&
         a.Node == b.Node && a.Refused == b.Refused && a.Settings == b.Settings;
}

// What a plan says of a file, as the table's last column shows it.
// What a plan says a file will come to, without its details.
QString PlannedOutcomeText(TOutcome outcome) {
  switch (outcome) {
    case TOutcome::Written:
      return QStringLiteral("will be patched");
    case TOutcome::Unchanged:
      return QStringLiteral("holds it already, stays as it is");
    case TOutcome::Restored:
      return QStringLiteral("will be restored");
    case TOutcome::NoBackup:
      return QStringLiteral("nothing to restore");
    case TOutcome::NotKnown:
      return QStringLiteral("left alone");
    case TOutcome::Gone:
      return QStringLiteral("gone, original kept");
    case TOutcome::Failed:
      return QStringLiteral("will fail");
    case TOutcome::Cancelled:
      break;
  }
  return QStringLiteral("not in the plan");
}

// The same with its details: the changes of a file to patch, the reason of
// one left alone or failing.
QString PlanText(const TFilePlan& plan) {
  QString details;
  if (plan.Outcome == TOutcome::Written) details = FromUtf8(ChangesText(plan.Rules));
  if (plan.Outcome == TOutcome::NotKnown || plan.Outcome == TOutcome::Failed) details = ReasonWords(plan.Reason);
  const QString outcome = PlannedOutcomeText(plan.Outcome);
  return details.isEmpty() ? outcome : outcome + QStringLiteral(": ") + details;
}

// When the folder holds more than one known file of one game name (more
// than one copy of the game): the folders of the copies, named by the game
// file found most often; empty otherwise.
QString CopiesText(const std::vector<TGameFile>& files, const std::filesystem::path& folder) {
  std::map<std::string, std::vector<std::filesystem::path>> byName;
  for (const TGameFile& file : files) {
    if (file.Kind == TFileKind::Known) byName[file.GameName].push_back(file.Relative.parent_path());
  }
  const auto most = std::max_element(byName.begin(), byName.end(),
                                     [](const auto& a, const auto& b) { return a.second.size() < b.second.size(); });
  if (most == byName.end() || most->second.size() < 2) return {};
  constexpr std::size_t kShown = 10;
  QStringList folders;
  for (const std::filesystem::path& parent : most->second) {
    if (folders.size() == static_cast<qsizetype>(kShown)) break;
    folders << QStringLiteral("  ") + QDir::toNativeSeparators(FromPath(parent.empty() ? folder : folder / parent));
  }
  if (most->second.size() > kShown) folders << QStringLiteral("  and %1 more").arg(most->second.size() - kShown);
  return QStringLiteral("This folder holds %1 copies of the game: %2 is in each of these folders:\n%3")
      .arg(most->second.size())
      .arg(FromUtf8(most->first), folders.join(QLatin1Char('\n')));
}

// How many files of a run were done (written, restored, or holding what
// they should already), not done (cancelled) and failed.
struct TRunCounts {
  std::size_t Done = 0;
  std::size_t Written = 0;
  std::size_t Unchanged = 0;
  std::size_t NotDone = 0;
  std::size_t Failed = 0;
};

TRunCounts CountOutcomes(const std::vector<TFileResult>& results) {
  TRunCounts counts;
  for (const TFileResult& result : results) {
    switch (result.Outcome) {
      case TOutcome::Written:
      case TOutcome::Restored:
        ++counts.Done;
        ++counts.Written;
        break;
      case TOutcome::Unchanged:
        ++counts.Done;
        ++counts.Unchanged;
        break;
      case TOutcome::Cancelled:
        ++counts.NotDone;
        break;
      case TOutcome::Failed:
        ++counts.Failed;
        break;
      default:
        break;
    }
  }
  return counts;
}

// What a run that did every file came to: how many it changed, how many
// held what they should already, and where the originals are.
QString DoneSummary(const QString& what, const TRunCounts& counts) {
  const bool restore = what == kRestoreName;
  QStringList parts;
  if (counts.Written > 0 || counts.Unchanged == 0) {
    parts << QStringLiteral("%1 %2").arg(FilesText(counts.Written), restore ? QStringLiteral("restored")
                                                                            : QStringLiteral("patched"));
  }
  if (counts.Unchanged > 0) {
    parts << QStringLiteral("%1 already %2").arg(FilesText(counts.Unchanged), restore
                                                                                   ? QStringLiteral("held the original")
                                                                                   : QStringLiteral("held these settings"));
  }
  QString text = QStringLiteral("%1 is done: %2.").arg(what, parts.join(QStringLiteral(", ")));
  if (!restore && counts.Written > 0) {
    text += QStringLiteral(" The originals are kept in the folder \"%1\" beside each file.").arg(FromUtf8(kBackupFolderName));
  }
  return text;
}

// What a run that did not do every file came to, and how to finish: only
// the counts that are not naught.
QString RunSummary(const QString& what, const TRunCounts& counts) {
  const bool restore = what == kRestoreName;
  QStringList parts{QStringLiteral("%1 done").arg(FilesText(counts.Done))};
  if (counts.NotDone > 0) parts << QStringLiteral("%1 not done").arg(counts.NotDone);
  if (counts.Failed > 0) parts << QStringLiteral("%1 failed").arg(counts.Failed);
  return QStringLiteral("%1 %2: %3.\n\n%4")
      .arg(what, counts.NotDone > 0 ? QStringLiteral("was cancelled") : QStringLiteral("is not complete"),
           parts.join(QStringLiteral(", ")))
      .arg(QStringLiteral("%1 again %2%3")
               .arg(what,
                    counts.NotDone > 0 ? QStringLiteral("finishes the work")
                                       : QStringLiteral("does the failed files once their reasons are dealt with"),
                    restore ? QStringLiteral(".")
                            : QStringLiteral("; %1 gives every file its original back.").arg(kRestoreName)));
}

// The reasons of the failed files (of a run, or of its plan) in the order
// they first came, each with its number of files; the first few of them.
template <class T>
QString ReasonLines(const std::vector<T>& outcomes) {
  std::vector<std::pair<TReason, std::size_t>> reasons;
  for (const T& outcome : outcomes) {
    if (outcome.Outcome != TOutcome::Failed) continue;
    const auto found = std::find_if(reasons.begin(), reasons.end(),
                                    [&](const auto& r) { return SameReason(r.first, outcome.Reason); });
    if (found == reasons.end()) {
      reasons.emplace_back(outcome.Reason, 1);
    } else {
      ++found->second;
    }
  }
  constexpr std::size_t kReasonsShown = 8;
  QStringList lines;
  for (std::size_t i = 0; i < reasons.size() && i < kReasonsShown; ++i) {
    lines << QStringLiteral("%1: %2").arg(FilesText(reasons[i].second), ReasonWords(reasons[i].first));
  }
  if (reasons.size() > kReasonsShown) {
    lines << QStringLiteral("%1 other reasons (see the details)").arg(reasons.size() - kReasonsShown);
  }
  return lines.join(QLatin1Char('\n'));
}

// Every failed file with its whole message, one line each. Each line names
// the file first: not every message names it.
QString FailureDetails(const std::vector<TFileResult>& results) {
  QStringList failures;
  for (const TFileResult& result : results) {
    if (result.Outcome == TOutcome::Failed) {
      failures << RelativeText(result.Relative) + QStringLiteral(": ") + QString::fromUtf8(result.Error());
    }
  }
  return failures.join(QLatin1Char('\n'));
}

// Draws a marked cell of the selected row in its mark's colour with a
// frame in the selection's colour, so that the selection never hides a mark.
// A file's path cut short loses its middle, so that its name stays.
class TMarkDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.column() == TGameFolderModel::kFile) option->textElideMode = Qt::ElideMiddle;
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QVariant mark = index.data(Qt::BackgroundRole);
    if (!(option.state & QStyle::State_Selected) || !mark.isValid()) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    QStyleOptionViewItem plain(option);
    plain.state &= ~QStyle::State_Selected;
    painter->fillRect(option.rect, mark.value<QColor>());
    QStyledItemDelegate::paint(painter, plain, index);
    painter->save();
    QPen frame(option.palette.color(QPalette::Highlight));
    frame.setWidth(2);
    frame.setJoinStyle(Qt::MiterJoin);
    painter->setPen(frame);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRectF(option.rect).adjusted(1, 1, -1, -1));
    painter->restore();
  }
};

// A label that never makes the dialog wider: its text wraps where it can
// and is cut where it cannot.
void NeverWider(QLabel* label) {
  QSizePolicy policy = label->sizePolicy();
  policy.setHorizontalPolicy(QSizePolicy::Ignored);
  label->setSizePolicy(policy);
}

// How wide, in average characters, the reason column is at least (when
// its texts need it): a typical reason, such as "left alone: the file is
// damaged or cut short (Range check error)", is read whole.
constexpr int kTypicalReasonChars = 64;
// How much of a long file name stays when the reason needs the room.
constexpr int kLeastFileChars = 16;
// The room left around the dialog for the window manager's frame.
constexpr int kFrameRoomWidth = 32;
constexpr int kFrameRoomHeight = 64;
constexpr int kLeastDialogWidth = 480;

}  // namespace

// --- The table ----------------------------------------------------------------

TGameFolderModel::TGameFolderModel(QObject* parent) : QAbstractTableModel(parent) {
  keys_.emplace_back(kCountKey);
  for (const TOption& option : kOptions) keys_.emplace_back(option.Key);
}

void TGameFolderModel::SetReference(const TDocument* loaded) {
  beginResetModel();
  reference_.reset();
  referenceLines_.reset();
  if (loaded != nullptr && loaded->Loaded) {
    std::vector<std::int32_t> values;
    for (const std::string& key : keys_) {
      values.push_back(key == kCountKey ? loaded->Cur.Lines : OptionByKey(key).Get(*loaded));
    }
    reference_ = std::move(values);
    referenceLines_ = ShipLineClasses(*loaded);
  }
  endResetModel();
}

void TGameFolderModel::SetFiles(std::vector<TGameFile> files) {
  beginResetModel();
  files_ = std::move(files);
  results_.clear();
  plans_.clear();
  endResetModel();
}

void TGameFolderModel::SetResults(const std::vector<TFileResult>& results) {
  beginResetModel();
  results_.clear();
  plans_.clear();
  for (const TFileResult& result : results) results_[result.Relative] = result;
  endResetModel();
}

void TGameFolderModel::SetPlans(const std::vector<TFilePlan>& plans) {
  beginResetModel();
  results_.clear();
  plans_.clear();
  for (const TFilePlan& plan : plans) plans_[plan.Relative] = plan;
  endResetModel();
}

QString TGameFolderModel::KeyOf(int column) const {
  const int i = column - kFirstValue;
  if (i < 0 || i >= static_cast<int>(keys_.size())) return {};
  return FromUtf8(keys_[static_cast<std::size_t>(i)]);
}

int TGameFolderModel::ChangedLinesColumn() const { return kFirstValue + static_cast<int>(keys_.size()); }

int TGameFolderModel::ResultColumn() const { return ChangedLinesColumn() + 1; }

int TGameFolderModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(files_.size());
}

int TGameFolderModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ResultColumn() + 1; }

std::optional<std::int32_t> TGameFolderModel::ValueOf(const TGameFile& file, int column) const {
  if (file.Kind != TFileKind::Known) return std::nullopt;
  if (column == ChangedLinesColumn()) return file.ChangedLines;
  const QString key = KeyOf(column);
  if (key.isEmpty()) return std::nullopt;
  const std::string wanted = key.toStdString();
  for (const TOptionValue& value : file.Options) {
    if (value.Key == wanted) return value.Value;
  }
  return std::nullopt;
}

bool TGameFolderModel::Marked(int row, int column) const {
  if (!reference_ || row < 0 || row >= rowCount() || column < kFirstValue || column > ChangedLinesColumn()) {
    return false;
  }
  const TGameFile& file = files_.at(static_cast<std::size_t>(row));
  if (file.Kind != TFileKind::Known) return false;
  // The ship lines differ when any line's class does, not only when their
  // number of changed lines does.
  if (column == ChangedLinesColumn()) return ShipLinesDiffer(file.LineClasses, *referenceLines_);
  const std::optional<std::int32_t> value = ValueOf(file, column);
  return value && *value != reference_->at(static_cast<std::size_t>(column - kFirstValue));
}

QString TGameFolderModel::ResultText(const TGameFile& file) const {
  const auto found = results_.find(file.Relative);
  if (found == results_.end()) {
    const auto plan = plans_.find(file.Relative);
    return plan == plans_.end() ? ReasonWords(file.Reason) : PlanText(plan->second);
  }
  const TFileResult& result = found->second;
  QString text = OutcomeText(result);
  // A file that came to something else than its plan said (the disk
  // changed in between) says what was planned.
  if (result.Planned) {
    text += QStringLiteral(" (not as planned: %1)").arg(PlannedOutcomeText(*result.Planned));
  }
  return text;
}

QString TGameFolderModel::OutcomeText(const TFileResult& result) const {
  switch (result.Outcome) {
    case TOutcome::Written:
      if (result.BackupWritten && result.BackupChanged) return QStringLiteral("written, kept as it was (already a mod)");
      return result.BackupWritten ? QStringLiteral("written, original kept") : QStringLiteral("written");
    case TOutcome::Unchanged:
      return QStringLiteral("unchanged");
    case TOutcome::Restored:
      return result.BackupChanged ? QStringLiteral("restored to the kept file, which is a mod") : QStringLiteral("restored");
    case TOutcome::NoBackup:
      return QStringLiteral("no original kept");
    case TOutcome::NotKnown:
      return QStringLiteral("not written: ") + ReasonWords(result.Reason);
    case TOutcome::Gone:
      return QStringLiteral("gone, original kept");
    case TOutcome::Failed:
      return QStringLiteral("failed: ") + ReasonWords(result.Reason);
    case TOutcome::Cancelled:
      return QStringLiteral("cancelled");
  }
  return {};
}

QString TGameFolderModel::RowDetails(int row) const {
  if (row < 0 || row >= rowCount()) return {};
  const TGameFile& file = files_.at(static_cast<std::size_t>(row));
  QString text = RelativeText(file.Relative) + QStringLiteral(" (") + FromUtf8(StateWord(file)) + QStringLiteral(")");
  const QString why = ResultText(file);
  if (!why.isEmpty()) text += QStringLiteral(": ") + why;
  return text;
}

QVariant TGameFolderModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
  const TGameFile& file = files_.at(static_cast<std::size_t>(index.row()));
  const int column = index.column();
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
    switch (column) {
      case kFile:
        return role == Qt::ToolTipRole ? QDir::toNativeSeparators(FromPath(file.Path)) : RelativeText(file.Relative);
      case kGameFile:
        return FromUtf8(file.GameName);
      case kState:
        return FromUtf8(StateWord(file));
      case kBackup:
        if (role == Qt::ToolTipRole && file.BackupKept) return QDir::toNativeSeparators(FromPath(BackupPathOf(file.Path)));
        if (role == Qt::ToolTipRole && file.BackupReason.Kind != TReasonKind::None) {
          return ReasonWords(file.BackupReason);
        }
        return FromUtf8(BackupWord(file));
      default:
        break;
    }
    if (column == ResultColumn()) return ResultText(file);
    if (const std::optional<std::int32_t> value = ValueOf(file, column)) return QString::number(*value);
    return {};
  }
  if (role == Qt::BackgroundRole && Marked(index.row(), column)) return TForm1::ChangedLineColor();
  // Besides its colour, a mark is in bold and said, for a person who cannot
  // tell the colour.
  if (role == Qt::FontRole && Marked(index.row(), column)) {
    QFont bold;
    bold.setBold(true);
    return bold;
  }
  if (role == Qt::AccessibleDescriptionRole && Marked(index.row(), column)) {
    if (column == ChangedLinesColumn()) return QStringLiteral("Ship lines differ from the loaded file's");
    return QStringLiteral("The loaded file's value: %1")
        .arg(reference_->at(static_cast<std::size_t>(column - kFirstValue)));
  }
  if (role == Qt::TextAlignmentRole && column >= kFirstValue && column <= ChangedLinesColumn()) {
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  }
  return {};
}

QVariant TGameFolderModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::ToolTipRole) {
    // A value column's key with the caption of its control on its page.
    if (section == ChangedLinesColumn()) return QStringLiteral("Ship lines whose class differs from the game's");
    const QString key = KeyOf(section);
    if (key.isEmpty()) return {};
    if (key == FromUtf8(kCountKey)) return QStringLiteral("Count — the number of ship lines");
    return QStringLiteral("%1 — %2").arg(key, QString::fromUtf8(OptionByKey(key.toStdString()).Caption));
  }
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  switch (section) {
    case kFile:
      return QStringLiteral("File");
    case kGameFile:
      return QStringLiteral("Game file");
    case kState:
      return QStringLiteral("State");
    case kBackup:
      return QStringLiteral("Backup");
    default:
      break;
  }
  if (section == ChangedLinesColumn()) return QStringLiteral("Changed lines");
  if (section == ResultColumn()) return ShowsPlan() ? QStringLiteral("Plan") : QStringLiteral("Result");
  return KeyOf(section);
}

void TGameFolderView::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
    event->accept();
    emit OpenRequested(currentIndex().row());
    return;
  }
  QTableView::keyPressEvent(event);
}

// --- The dialog ---------------------------------------------------------------

TGameFolderDialog::TGameFolderDialog(TUserDialogs& dialogs, const TDocument* loaded,
                                     std::filesystem::path settingsSource, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), loaded_(loaded), settingsSource_(std::move(settingsSource)) {
  setObjectName(QStringLiteral("dlgGameFolder"));
  setWindowTitle(QStringLiteral("Game folder"));
  auto* layout = new QVBoxLayout(this);

  folderLabel_ = new QLabel(this);
  folderLabel_->setObjectName(QStringLiteral("lbFolder"));
  folderLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  NeverWider(folderLabel_);
  folderLabel_->installEventFilter(this);
  layout->addWidget(folderLabel_);

  model_ = new TGameFolderModel(this);
  model_->SetReference(loaded_);
  table_ = new TGameFolderView(this);
  table_->setObjectName(QStringLiteral("tvFiles"));
  table_->setModel(model_);
  table_->setItemDelegate(new TMarkDelegate(table_));
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setTabKeyNavigation(false);  // Tab goes on to the buttons
  table_->setWordWrap(false);
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 8);
  // The reason column is sized to the view (ShareWidth), and again when
  // the view changes its width.
  table_->horizontalHeader()->setStretchLastSection(false);
  table_->viewport()->installEventFilter(this);
  ArrangeColumns();
  connect(model_, &QAbstractItemModel::modelReset, this, [this] { ArrangeColumns(); });
  table_->setToolTip(QString());
  connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) { OpenRow(index.row()); });
  connect(table_, &TGameFolderView::OpenRequested, this, &TGameFolderDialog::OpenRow);
  layout->addWidget(table_, 1);
  // The row that has the cursor in words, so that its reason is read
  // without scrolling to the last column.
  details_ = new QLabel(this);
  details_->setObjectName(QStringLiteral("lbRowDetails"));
  details_->setWordWrap(true);
  details_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  NeverWider(details_);
  // Two lines always: the table keeps its height as the cursor moves from
  // a row told in one line to one told in two.
  details_->setMinimumHeight(2 * details_->fontMetrics().lineSpacing());
  layout->addWidget(details_);
  connect(table_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { ShowRowDetails(); });
  connect(model_, &QAbstractItemModel::modelReset, this, [this] { ShowRowDetails(); });
  connect(model_, &QAbstractItemModel::dataChanged, this, [this] { ShowRowDetails(); });

  hint_ = new QLabel(this);
  hint_->setObjectName(QStringLiteral("lbHint"));
  hint_->setWordWrap(true);
  NeverWider(hint_);
  layout->addWidget(hint_);
  // What the last thing asked of the dialog came to (a file that cannot be
  // opened, say).
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("lbStatus"));
  status_->setWordWrap(true);
  status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  NeverWider(status_);
  layout->addWidget(status_);

  // No button is the default: Enter in the table opens a file and never
  // writes anything; Enter on a focused button presses that button.
  auto* buttons = new QHBoxLayout;
  const auto add = [this, buttons](const char* name, const QString& text) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    button->setDefault(false);
    buttons->addWidget(button);
    return button;
  };
  btnApply_ = add("btnApplyAll", QStringLiteral("&Apply to all"));
  btnRestore_ = add("btnRestoreOriginals", QStringLiteral("&Restore originals"));
  buttons->addStretch(1);
  btnClose_ = add("btnClose", QStringLiteral("Close"));
  // Enter on a focused button presses it, as anywhere on the desktop.
  for (QPushButton* button : {btnApply_, btnRestore_, btnClose_}) button->installEventFilter(this);
  connect(btnApply_, &QPushButton::clicked, this, &TGameFolderDialog::ApplyToAll);
  connect(btnRestore_, &QPushButton::clicked, this, &TGameFolderDialog::RestoreOriginals);
  connect(btnClose_, &QPushButton::clicked, this, &QDialog::reject);
  layout->addLayout(buttons);
  setTabOrder(table_, btnApply_);
  setTabOrder(btnApply_, btnRestore_);
  setTabOrder(btnRestore_, btnClose_);
  table_->setFocus();
}

bool TGameFolderDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize) {
    if (watched == table_->viewport()) ShareWidth();
    if (watched == folderLabel_) ShowFolderName();
  }
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    auto* button = qobject_cast<QPushButton*>(watched);
    if (button != nullptr && key->modifiers() == Qt::NoModifier &&
        (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
      if (button->isEnabled()) button->click();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

bool TGameFolderDialog::ShowFolder(const QString& folder) {
  folder_ = ToPath(folder);
  folderText_ = QStringLiteral("Folder: %1").arg(QDir::toNativeSeparators(folder));
  ShowFolderName();
  try {
    // Every file is read: on a slow disk that takes a while, which the
    // window spends drawing itself; Cancel there shows no dialog.
    std::optional<std::vector<TGameFile>> found = FindAside();
    if (!found) return false;
    model_->SetFiles(std::move(*found));
  } catch (const std::exception& e) {
    dialogs_.ShowError(this, QString::fromUtf8(e.what()));
    return false;
  }
  status_->clear();
  if (model_->rowCount() == 0) {
    hint_->setText(QStringLiteral("No object files in %1").arg(QDir::toNativeSeparators(folder)));
  } else if (loaded_ != nullptr && loaded_->Loaded) {
    hint_->setText(QStringLiteral("Values that differ from the loaded file's present settings are marked. "
                                  "Enter or a double click opens a file."));
  } else {
    hint_->setText(
        QStringLiteral("No file is loaded: there are no settings to apply. Enter or a double click opens a file."));
  }
  FitColumns();
  if (model_->rowCount() > 0) table_->setCurrentIndex(model_->index(0, TGameFolderModel::kFile));
  FitToScreen();
  UpdateButtons();
  return true;
}

void TGameFolderDialog::ShowFolderName() {
  const QString shown =
      folderLabel_->fontMetrics().elidedText(folderText_, Qt::ElideMiddle, folderLabel_->contentsRect().width());
  folderLabel_->setText(shown);
  folderLabel_->setToolTip(shown == folderText_ ? QString() : folderText_);
}

void TGameFolderDialog::ArrangeColumns() {
  QHeaderView* header = table_->horizontalHeader();
  const int first[] = {TGameFolderModel::kFile, TGameFolderModel::kState, model_->ResultColumn()};
  for (int place = 0; place < static_cast<int>(std::size(first)); ++place) {
    header->moveSection(header->visualIndex(first[place]), place);
  }
}

void TGameFolderDialog::FitColumns() {
  table_->resizeColumnsToContents();
  fileNeeds_ = table_->columnWidth(TGameFolderModel::kFile);
  resultNeeds_ = table_->columnWidth(model_->ResultColumn());
  ShareWidth();
}

void TGameFolderDialog::ShareWidth() {
  QHeaderView* header = table_->horizontalHeader();
  const int result = model_->ResultColumn();
  const int view = table_->viewport()->width();
  const int state = header->sectionSize(TGameFolderModel::kState);
  int values = 0;  // the columns after the reason
  for (int c = 0; c < model_->columnCount(); ++c) {
    if (c != TGameFolderModel::kFile && c != TGameFolderModel::kState && c != result) values += header->sectionSize(c);
  }
  const int chars = table_->fontMetrics().averageCharWidth();
  const int reasonLeast = std::min(resultNeeds_, kTypicalReasonChars * chars);
  const int file = std::max(std::min(fileNeeds_, kLeastFileChars * chars), std::min(fileNeeds_, view - state - reasonLeast));
  // Everything in view: the reason takes what the others leave. Otherwise
  // it takes what it needs up to the view's edge, and the values scroll.
  // Never past the view's edge: where even that is too narrow (a narrow
  // screen, a wide font), the line below the table tells the whole reason.
  const int reason = file + state + resultNeeds_ + values <= view
                         ? view - file - state - values
                         : std::min(std::max(reasonLeast, std::min(resultNeeds_, view - file - state)),
                                    std::max(view - file - state, 0));
  header->resizeSection(TGameFolderModel::kFile, file);
  header->resizeSection(result, reason);
}

void TGameFolderDialog::FitToScreen() {
  // The table with every column and every row as they need, and the
  // reason as wide as a typical one: a run's results may be longer than
  // the reasons before it.
  const QHeaderView* header = table_->horizontalHeader();
  int columns = fileNeeds_ + std::max(resultNeeds_, kTypicalReasonChars * table_->fontMetrics().averageCharWidth());
  for (int c = 0; c < model_->columnCount(); ++c) {
    if (c != TGameFolderModel::kFile && c != model_->ResultColumn()) columns += header->sectionSize(c);
  }
  const int frame = 2 * table_->frameWidth();
  const QMargins margins = layout()->contentsMargins();
  int width = std::max(kLeastDialogWidth, columns + frame + table_->verticalScrollBar()->sizeHint().width() +
                                              margins.left() + margins.right());
  const int rows = table_->verticalHeader()->defaultSectionSize() * model_->rowCount();
  const int tableHeight = header->sizeHint().height() + rows + frame + table_->horizontalScrollBar()->sizeHint().height();
  // The rest of the dialog at that width, with room for a two-line summary
  // of a run below the table.
  const int whole = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width)
                                                  : layout()->totalSizeHint().height();
  int height = whole - table_->sizeHint().height() + tableHeight + 2 * fontMetrics().lineSpacing();
  if (const QScreen* screen = this->screen()) {
    const QRect free = screen->availableGeometry();
    width = std::min(width, free.width() - kFrameRoomWidth);
    height = std::min(height, free.height() - kFrameRoomHeight);
  }
  resize(width, height);
}

void TGameFolderDialog::ShowRowDetails() {
  details_->setText(model_->RowDetails(table_->currentIndex().row()));
}

void TGameFolderDialog::UpdateButtons() {
  const auto& files = model_->Files();
  const bool anyKnown =
      std::any_of(files.begin(), files.end(), [](const TGameFile& f) { return f.Kind == TFileKind::Known; });
  btnApply_->setEnabled(loaded_ != nullptr && loaded_->Loaded && anyKnown);
  btnRestore_->setEnabled(!files.empty());
}

std::optional<std::vector<TGameFile>> TGameFolderDialog::FindAside() {
  return RunAside(parentWidget() != nullptr && !isVisible() ? parentWidget() : this,
                  QStringLiteral("Reading the files of \"%1\"…").arg(QDir::toNativeSeparators(FromPath(folder_))),
                  [folder = folder_] { return FindGameFiles(folder); });
}

void TGameFolderDialog::Relist() {
  try {
    // Cancelled: the table keeps the files as they were listed before.
    if (std::optional<std::vector<TGameFile>> found = FindAside()) model_->SetFiles(std::move(*found));
  } catch (const std::exception& e) {
    dialogs_.ShowError(this, QString::fromUtf8(e.what()));
  }
}

bool TGameFolderDialog::ShowPlan(const std::function<std::vector<TFilePlan>()>& plan, std::vector<TFilePlan>& plans) {
  try {
    // The plan reads every file again, aside; Cancel asks nothing.
    std::optional<std::vector<TFilePlan>> made =
        RunAside(this, QStringLiteral("Looking at the files of \"%1\"…").arg(QDir::toNativeSeparators(FromPath(folder_))),
                 plan);
    if (!made) return false;
    plans = std::move(*made);
  } catch (const std::exception& e) {
    dialogs_.ShowError(this, QString::fromUtf8(e.what()));
    return false;
  }
  // The cursor stays on its row, whose plan the line below the table tells.
  const int row = table_->currentIndex().row();
  model_->SetPlans(plans);
  FitColumns();
  if (row >= 0 && row < model_->rowCount()) table_->setCurrentIndex(model_->index(row, TGameFolderModel::kFile));
  status_->clear();
  return true;
}

void TGameFolderDialog::Run(const QString& what, const QString& label, const std::vector<TFilePlan>& plans,
                            const std::function<std::vector<TFileResult>(const TFolderProgress&)>& run) {
  const auto count = static_cast<int>(model_->Files().size());
  std::vector<TFileResult> results;
  // Each file's failure is its result; an error out of the run itself (no
  // memory, say) is shown, and the folder is listed again as it is now.
  try {
    // One run at a time in a game folder, this window's or another dozor's.
    const TFolderLock lock = LockGameFolder(folder_);
    // Qt's progress dialog shows itself only when the run takes a while.
    QProgressDialog progress(label, QStringLiteral("Cancel"), 0, count, this);
    progress.setObjectName(QStringLiteral("dlgProgress"));
    progress.setWindowTitle(ApplicationTitle());
    // As wide as the window manager needs for the whole title.
    progress.setMinimumWidth(TitleWidth(progress.windowTitle()));
    progress.setWindowModality(Qt::WindowModal);
    progress.setAutoClose(true);
    progress.setAutoReset(true);
    progress.setMinimumDuration(progressDelay_);
    results = run([&](std::size_t index, std::size_t, const TGameFile& file) {
      progress.setLabelText(label + QLatin1Char('\n') + RelativeText(file.Relative));
      progress.setValue(static_cast<int>(index));
      return !progress.wasCanceled();
    });
    progress.setValue(count);
  } catch (const std::exception& e) {
    dialogs_.ShowError(this, QString::fromUtf8(e.what()));
  }
  const std::size_t unplanned = CompareWithPlan(results, plans);
  if (OnFilesWritten) OnFilesWritten(results, what);
  Relist();
  model_->SetReference(loaded_);
  model_->SetResults(results);
  FitColumns();
  UpdateButtons();

  const TRunCounts counts = CountOutcomes(results);
  if (counts.NotDone > 0) ShowFirstNotDone(results);
  // Files that came to something else than the plan said: the disk changed
  // since the plan was made.
  const QString otherwise =
      unplanned == 0 ? QString()
                     : QStringLiteral(" %1 went otherwise than planned, as the folder changed meanwhile (see the table).")
                           .arg(FilesText(unplanned));
  if (counts.Failed == 0) {
    if (counts.NotDone > 0) {
      dialogs_.ShowMessage(this, RunSummary(what, counts) + otherwise);
    } else {
      // A run that did everything says so below the table.
      status_->setText(DoneSummary(what, counts) + otherwise);
    }
    return;
  }
  const QString verb = counts.Failed == 1 ? QStringLiteral("was") : QStringLiteral("were");
  dialogs_.ShowFailures(this,
                        QStringLiteral("%1 %2 not changed:\n\n%3\n\n%4")
                            .arg(FilesText(counts.Failed), verb, ReasonLines(results), RunSummary(what, counts) + otherwise),
                        FailureDetails(results));
}

void TGameFolderDialog::ShowFirstNotDone(const std::vector<TFileResult>& results) {
  for (int row = 0; row < model_->rowCount(); ++row) {
    const auto found = std::find_if(results.begin(), results.end(), [&](const TFileResult& r) {
      return r.Relative == model_->Files()[static_cast<std::size_t>(row)].Relative;
    });
    if (found != results.end() && found->Outcome == TOutcome::Cancelled) {
      table_->setCurrentIndex(model_->index(row, TGameFolderModel::kFile));
      table_->scrollTo(table_->currentIndex(), QAbstractItemView::PositionAtTop);
      return;
    }
  }
}

namespace {

// How a plan sums up: the files that will change, those that hold what
// they should already, and those that will fail, with their reasons.
QString PlanSummary(const std::vector<TFilePlan>& plans, bool restore, std::size_t& changing) {
  std::size_t holds = 0;
  std::size_t failing = 0;
  changing = 0;
  for (const TFilePlan& plan : plans) {
    if (plan.Outcome == TOutcome::Written || plan.Outcome == TOutcome::Restored) ++changing;
    if (plan.Outcome == TOutcome::Unchanged) ++holds;
    if (plan.Outcome == TOutcome::Failed) ++failing;
  }
  QStringList parts;
  if (changing > 0) {
    parts << QStringLiteral("%1 will be %2").arg(FilesText(changing), restore ? QStringLiteral("restored")
                                                                              : QStringLiteral("patched"));
  }
  if (holds > 0) {
    parts << QStringLiteral("%1 already %2").arg(FilesText(holds), restore ? QStringLiteral("hold their originals")
                                                                           : QStringLiteral("hold these settings"));
  }
  if (failing > 0) parts << QStringLiteral("%1 cannot be changed").arg(FilesText(failing));
  if (parts.isEmpty()) return {};
  QString text = parts.join(QStringLiteral(", ")) + QLatin1Char('.');
  if (failing > 0) text += QLatin1Char('\n') + ReasonLines(plans);
  return text;
}

}  // namespace

void TGameFolderDialog::ApplyToAll() {
  if (loaded_ == nullptr || !loaded_->Loaded) return;
  const auto& files = model_->Files();
  const auto known = static_cast<std::size_t>(
      std::count_if(files.begin(), files.end(), [](const TGameFile& f) { return f.Kind == TFileKind::Known; }));
  if (known == 0) return;
  // Exactly what "Generate ini-file" would write, kept in memory.
  std::string settings;
  try {
    settings = GenerateIniText(*loaded_);
  } catch (const std::exception& e) {
    dialogs_.ShowError(this, QString::fromUtf8(e.what()));
    return;
  }
  // What the run would do with each file, in the table before the question.
  std::vector<TFilePlan> plans;
  // The plan runs aside, on its own copies.
  if (!ShowPlan([files = model_->Files(), settings, source = settingsSource_] { return PlanApply(files, settings, source); },
                plans)) {
    return;
  }
  std::size_t patching = 0;
  const QString summary = PlanSummary(plans, false, patching);
  const QString folder = QDir::toNativeSeparators(FromPath(folder_));
  if (patching == 0) {
    dialogs_.ShowMessage(this, QStringLiteral("Nothing to apply in \"%1\": %2").arg(folder, summary));
    return;
  }
  const QString kept = QStringLiteral("Before a file is changed for the first time, its original is kept in the folder "
                                      "\"%1\" beside it.")
                           .arg(FromUtf8(kBackupFolderName));
  const QString copies = CopiesText(files, folder_);
  const QString question =
      copies.isEmpty()
          ? QStringLiteral("Apply the loaded file's present settings to %1 in \"%2\"?\n\n%3\n\n%4")
                .arg(FilesText(patching), folder, summary, kept)
          : QStringLiteral("%1\n\nApply the loaded file's present settings to all %2 of every copy in \"%3\"? To "
                           "change one copy alone, choose its own folder instead.\n\n%4\n\n%5")
                .arg(copies, FilesText(patching), folder, summary, kept);
  if (!dialogs_.Confirm(this, question, QStringLiteral("&Apply to %1").arg(FilesText(patching)), !copies.isEmpty())) {
    return;
  }
  Run(kApplyName, QStringLiteral("Applying the settings…"), plans, [&](const TFolderProgress& progress) {
    return ApplyToGameFiles(model_->Files(), settings, settingsSource_, progress);
  });
}

void TGameFolderDialog::RestoreOriginals() {
  const auto& files = model_->Files();
  const auto kept = static_cast<std::size_t>(
      std::count_if(files.begin(), files.end(), [](const TGameFile& f) { return f.Backup != TBackupState::None; }));
  if (kept == 0) {
    dialogs_.ShowMessage(this, QStringLiteral("No file in \"%1\" has its original kept.")
                                   .arg(QDir::toNativeSeparators(FromPath(folder_))));
    return;
  }
  std::vector<TFilePlan> plans;
  if (!ShowPlan([files = model_->Files()] { return PlanRestore(files); }, plans)) return;
  std::size_t restoring = 0;
  const QString summary = PlanSummary(plans, true, restoring);
  const QString folder = QDir::toNativeSeparators(FromPath(folder_));
  if (restoring == 0) {
    dialogs_.ShowMessage(this, QStringLiteral("Nothing to restore in \"%1\": %2").arg(folder, summary));
    return;
  }
  const QString question =
      QStringLiteral("Restore the originals of %1 in \"%2\"?\n\n%3\n\nThe present contents of those files are replaced "
                     "by the originals kept in \"%4\".")
          .arg(FilesText(restoring), folder, summary, FromUtf8(kBackupFolderName));
  if (!dialogs_.Confirm(this, question, QStringLiteral("&Restore %1").arg(FilesText(restoring)), false)) return;
  Run(kRestoreName, QStringLiteral("Restoring the originals…"), plans,
      [&](const TFolderProgress& progress) { return RestoreGameFiles(model_->Files(), progress); });
}

void TGameFolderDialog::OpenRow(int row) {
  const auto& files = model_->Files();
  if (row < 0 || row >= static_cast<int>(files.size()) || !OnOpenFile) return;
  const TGameFile& file = files[static_cast<std::size_t>(row)];
  // The table says already that such a file cannot be opened: the loaded
  // file stays, and the dialog says why.
  if (file.Kind != TFileKind::Known) {
    const QString why = file.Reason.Kind == TReasonKind::None ? FromUtf8(StateWord(file)) : ReasonWords(file.Reason);
    status_->setText(QStringLiteral("%1 cannot be opened: %2").arg(RelativeText(file.Relative), why));
    return;
  }
  status_->clear();
  if (OnOpenFile(FromPath(file.Path))) accept();
}

}  // namespace dozor
