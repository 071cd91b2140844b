// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/folder_model.h"

#include <QDir>
#include <QFont>
#include <utility>

#include "container/document.h"
#include "patches/options.h"
#include "settings/settings_file.h"
#include "ui/core_words.h"
#include "ui/file_paths.h"
#include "ui/run_report.h"
#include "ui/ships_model.h"

namespace dozor {

TGameFolderModel::TGameFolderModel(QObject* parent) : QAbstractTableModel(parent) {
  keys_.emplace_back(kLineCountKey);
  for (const TOption& option : kOptions) keys_.emplace_back(option.Key);
}

void TGameFolderModel::SetReference(const TDocument* loaded) {
  beginResetModel();
  reference_.reset();
  referenceLines_.reset();
  if (loaded != nullptr && loaded->Loaded) {
    std::vector<std::int32_t> values;
    for (const std::string& key : keys_) {
      values.push_back(key == kLineCountKey ? loaded->Cur.Lines : OptionByKey(key).Get(*loaded));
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
  return Utf8Text(keys_[static_cast<std::size_t>(i)]);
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
    //: what a file came to, then what its plan said it would
    text = tr("%1 (not as planned: %2)").arg(text, PlannedOutcomeText(*result.Planned));
  }
  return text;
}

QString TGameFolderModel::RowDetails(int row) const {
  if (row < 0 || row >= rowCount()) return {};
  const TGameFile& file = files_.at(static_cast<std::size_t>(row));
  //: a file within the folder and its state
  const QString text = tr("%1 (%2)").arg(RelativeText(file.Relative), StateWords(file));
  const QString why = ResultText(file);
  //: a file with its state, then its reason, plan or result
  return why.isEmpty() ? text : tr("%1: %2").arg(text, why);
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
        return Utf8Text(file.GameName);
      case kState:
        return StateWords(file);
      case kBackup:
        if (role == Qt::ToolTipRole && file.BackupKept) return QDir::toNativeSeparators(FromPath(BackupPathOf(file.Path)));
        if (role == Qt::ToolTipRole && file.BackupReason.Kind != TReasonKind::None) {
          return ReasonWords(file.BackupReason);
        }
        return BackupWords(file);
      default:
        break;
    }
    if (column == ResultColumn()) return ResultText(file);
    if (const std::optional<std::int32_t> value = ValueOf(file, column)) return QString::number(*value);
    return {};
  }
  if (role == Qt::BackgroundRole && Marked(index.row(), column)) return TShipsModel::ChangedLineColor();
  // Besides its colour, a mark is in bold and said, for a person who cannot
  // tell the colour.
  if (role == Qt::FontRole && Marked(index.row(), column)) {
    QFont bold;
    bold.setBold(true);
    return bold;
  }
  if (role == Qt::AccessibleDescriptionRole && Marked(index.row(), column)) {
    if (column == ChangedLinesColumn()) return tr("Ship lines differ from the loaded file's");
    return tr("The loaded file's value: %1")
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
    if (section == ChangedLinesColumn()) return tr("Ship lines whose class differs from the game's");
    const QString key = KeyOf(section);
    if (key.isEmpty()) return {};
    //: %1 is the settings key "Count"
    if (key == Utf8Text(kLineCountKey)) return tr("%1 — the number of ship lines").arg(key);
    //: a settings key, then the caption of its control
    return tr("%1 — %2").arg(key, OptionCaption(OptionByKey(key.toStdString())));
  }
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  switch (section) {
    case kFile:
      return tr("File");
    case kGameFile:
      return tr("Game file");
    case kState:
      return tr("State");
    case kBackup:
      return tr("Backup");
    default:
      break;
  }
  if (section == ChangedLinesColumn()) return tr("Changed lines");
  if (section == ResultColumn()) return ShowsPlan() ? tr("Plan") : tr("Result");
  return KeyOf(section);
}

}  // namespace dozor
