// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/folder_dialog.h"

#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <iterator>
#include <utility>

#include "container/document.h"
#include "settings/settings_file.h"
#include "ui/aside_work.h"
#include "ui/error_texts.h"
#include "ui/file_paths.h"
#include "ui/run_report.h"
#include "ui/user_dialogs.h"

namespace dozor {
namespace {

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

TGameFolderDialog::TGameFolderDialog(TUserDialogs& dialogs, const TDocument* loaded,
                                     std::filesystem::path settingsSource, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), loaded_(loaded), settingsSource_(std::move(settingsSource)) {
  setObjectName(QStringLiteral("dlgGameFolder"));
  setWindowTitle(tr("Game folder"));
  auto* layout = new QVBoxLayout(this);

  folderLabel_ = new QLabel(this);
  folderLabel_->setObjectName(QStringLiteral("lbFolder"));
  folderLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  NeverWider(folderLabel_);
  folderLabel_->installEventFilter(this);
  layout->addWidget(folderLabel_);
  AddTable(layout);
  AddLines(layout);
  AddButtons(layout);
  setTabOrder(table_, btnApply_);
  setTabOrder(btnApply_, btnRestore_);
  setTabOrder(btnRestore_, btnClose_);
  table_->setFocus();
}

void TGameFolderDialog::AddTable(QVBoxLayout* layout) {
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
}

void TGameFolderDialog::AddLines(QVBoxLayout* layout) {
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
}

void TGameFolderDialog::AddButtons(QVBoxLayout* layout) {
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
  //: the button of the run named "Apply to all"
  btnApply_ = add("btnApplyAll", tr("&Apply to all"));
  //: the button of the run named "Restore originals"
  btnRestore_ = add("btnRestoreOriginals", tr("&Restore originals"));
  buttons->addStretch(1);
  btnClose_ = add("btnClose", tr("Close"));
  // Enter on a focused button presses it, as anywhere on the desktop.
  for (QPushButton* button : {btnApply_, btnRestore_, btnClose_}) button->installEventFilter(this);
  connect(btnApply_, &QPushButton::clicked, this, &TGameFolderDialog::ApplyToAll);
  connect(btnRestore_, &QPushButton::clicked, this, &TGameFolderDialog::RestoreOriginals);
  connect(btnClose_, &QPushButton::clicked, this, &QDialog::reject);
  layout->addLayout(buttons);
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
  folderText_ = tr("Folder: %1").arg(QDir::toNativeSeparators(folder));
  ShowFolderName();
  try {
    // Every file is read: on a slow disk that takes a while, which the
    // window spends drawing itself; Cancel there shows no dialog.
    std::optional<std::vector<TGameFile>> found = FindAside();
    if (!found) return false;
    model_->SetFiles(std::move(*found));
  } catch (const std::exception&) {
    dialogs_.ShowError(this, ErrorText(std::current_exception()));
    return false;
  }
  status_->clear();
  if (model_->rowCount() == 0) {
    hint_->setText(tr("No object files in %1").arg(QDir::toNativeSeparators(folder)));
  } else if (loaded_ != nullptr && loaded_->Loaded) {
    hint_->setText(
        tr("Values that differ from the loaded file's present settings are marked. Enter or a double click opens a "
           "file."));
  } else {
    hint_->setText(tr("No file is loaded: there are no settings to apply. Enter or a double click opens a file."));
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
  // Any listed file enables restoring, kept original or not; RestoreOriginals itself looks for
  // backups and says when there are none.
  btnRestore_->setEnabled(!files.empty());
}

std::optional<std::vector<TGameFile>> TGameFolderDialog::FindAside() {
  return RunAside(parentWidget() != nullptr && !isVisible() ? parentWidget() : this,
                  tr("Reading the files of \"%1\"…").arg(QDir::toNativeSeparators(FromPath(folder_))),
                  [folder = folder_] { return FindGameFiles(folder); });
}

void TGameFolderDialog::Relist() {
  try {
    // Cancelled: the table keeps the files as they were listed before.
    if (std::optional<std::vector<TGameFile>> found = FindAside()) model_->SetFiles(std::move(*found));
  } catch (const std::exception&) {
    dialogs_.ShowError(this, ErrorText(std::current_exception()));
  }
}

bool TGameFolderDialog::ShowPlan(const std::function<std::vector<TFilePlan>()>& plan, std::vector<TFilePlan>& plans) {
  try {
    // The plan reads every file again, aside; Cancel asks nothing.
    std::optional<std::vector<TFilePlan>> made =
        RunAside(this, tr("Looking at the files of \"%1\"…").arg(QDir::toNativeSeparators(FromPath(folder_))), plan);
    if (!made) return false;
    plans = std::move(*made);
  } catch (const std::exception&) {
    dialogs_.ShowError(this, ErrorText(std::current_exception()));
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

void TGameFolderDialog::Run(TRunKind kind, const QString& label, const std::vector<TFilePlan>& plans,
                            const std::function<std::vector<TFileResult>(const TFolderProgress&)>& run) {
  const auto count = static_cast<int>(model_->Files().size());
  std::vector<TFileResult> results;
  // Each file's failure is its result; an error out of the run itself (no
  // memory, say) is shown, and the folder is listed again as it is now.
  try {
    // One run at a time in a game folder, this window's or another dozor's.
    const TFolderLock lock = LockGameFolder(folder_);
    // Qt's progress dialog shows itself only when the run takes a while.
    QProgressDialog progress(label, tr("Cancel"), 0, count, this);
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
  } catch (const std::exception&) {
    dialogs_.ShowError(this, ErrorText(std::current_exception()));
  }
  const std::size_t unplanned = CompareWithPlan(results, plans);
  if (OnFilesWritten) OnFilesWritten(results, RunName(kind));
  Relist();
  model_->SetReference(loaded_);
  model_->SetResults(results);
  FitColumns();
  UpdateButtons();

  const TRunCounts counts = CountOutcomes(results);
  if (counts.NotDone > 0) ShowFirstNotDone(results);
  // Files that came to something else than the plan said: the disk changed
  // since the plan was made.
  const QString otherwise = UnplannedText(unplanned);
  if (counts.Failed == 0) {
    if (counts.NotDone > 0) {
      dialogs_.ShowMessage(this, RunSummary(kind, counts) + otherwise);
    } else {
      // A run that did everything says so below the table.
      status_->setText(DoneSummary(kind, counts) + otherwise);
    }
    return;
  }
  dialogs_.ShowFailures(this, FailuresText(kind, counts, results, otherwise), FailureDetails(results));
}

// Rows and results are matched by relative path, because the folder has been listed again and a
// row need not stand at the same place as its result. The first in the table's order is taken.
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
  } catch (const std::exception&) {
    dialogs_.ShowError(this, ErrorText(std::current_exception()));
    return;
  }
  // What the run would do with each file, in the table before the question.
  std::vector<TFilePlan> plans;
  // The plan runs aside, on its own copies.
  if (!ShowPlan([files = model_->Files(), settings, source = settingsSource_] { return PlanApply(files, settings, source); },
                plans)) {
    return;
  }
  const TPlanSummary summary = SummarisePlan(plans, TRunKind::Apply);
  const QString folder = QDir::toNativeSeparators(FromPath(folder_));
  if (summary.Changing == 0) {
    dialogs_.ShowMessage(this, NothingToDoText(TRunKind::Apply, folder, summary));
    return;
  }
  const QString copies = CopiesText(files, folder_);
  const QString question = ApplyQuestion(folder, summary, copies);
  if (!dialogs_.Confirm(this, question, ApplyButtonText(summary.Changing), !copies.isEmpty())) {
    return;
  }
  Run(TRunKind::Apply, tr("Applying the settings…"), plans, [&](const TFolderProgress& progress) {
    return ApplyToGameFiles(model_->Files(), settings, settingsSource_, progress);
  });
}

void TGameFolderDialog::RestoreOriginals() {
  const auto& files = model_->Files();
  const auto kept = static_cast<std::size_t>(
      std::count_if(files.begin(), files.end(), [](const TGameFile& f) { return f.Backup != TBackupState::None; }));
  if (kept == 0) {
    dialogs_.ShowMessage(this, NothingKeptText(QDir::toNativeSeparators(FromPath(folder_))));
    return;
  }
  std::vector<TFilePlan> plans;
  if (!ShowPlan([files = model_->Files()] { return PlanRestore(files); }, plans)) return;
  const TPlanSummary summary = SummarisePlan(plans, TRunKind::Restore);
  const QString folder = QDir::toNativeSeparators(FromPath(folder_));
  if (summary.Changing == 0) {
    dialogs_.ShowMessage(this, NothingToDoText(TRunKind::Restore, folder, summary));
    return;
  }
  const QString question = RestoreQuestion(folder, summary);
  if (!dialogs_.Confirm(this, question, RestoreButtonText(summary.Changing), false)) return;
  Run(TRunKind::Restore, tr("Restoring the originals…"), plans,
      [&](const TFolderProgress& progress) { return RestoreGameFiles(model_->Files(), progress); });
}

void TGameFolderDialog::OpenRow(int row) {
  const auto& files = model_->Files();
  if (row < 0 || row >= static_cast<int>(files.size()) || !OnOpenFile) return;
  const TGameFile& file = files[static_cast<std::size_t>(row)];
  // The table says already that such a file cannot be opened: the loaded
  // file stays, and the dialog says why.
  if (file.Kind != TFileKind::Known) {
    const QString why = file.Reason.Kind == TReasonKind::None ? StateWords(file) : ReasonWords(file.Reason);
    //: a file within the folder, then why it cannot be opened
    status_->setText(tr("%1 cannot be opened: %2").arg(RelativeText(file.Relative), why));
    return;
  }
  status_->clear();
  if (OnOpenFile(FromPath(file.Path))) accept();
}

}  // namespace dozor
