// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The object files of a game folder as a table: one row a file and the
// settings as columns, with what the last run did to each or what a run
// would do.

#include <QAbstractTableModel>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/game_folder.h"

namespace dozor {

struct TDocument;

// The files found, as the core describes them, and what the last run did
// to each. Cells whose value differs from the loaded file's present one are
// marked with the light red of a changed ship line.
class TGameFolderModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // The columns, as the command line lists them: the file, its game file
  // name, its state, whether its original is kept, the number of ship lines
  // (kLineCountKey) and every option by its settings key, the changed ship
  // lines, and the reason why a file is not known or the result of the last
  // run.
  enum TColumn : int { kFile, kGameFile, kState, kBackup, kFirstValue };

  explicit TGameFolderModel(QObject* parent = nullptr);

  // The present values of the loaded file (nullptr: nothing loaded, no
  // marks).
  void SetReference(const TDocument* loaded);
  void SetFiles(std::vector<TGameFile> files);
  // The results are matched to the rows by their relative paths.
  void SetResults(const std::vector<TFileResult>& results);
  // What a run would do with each file, shown in the last column until the
  // run's results (or the files listed again) take its place.
  void SetPlans(const std::vector<TFilePlan>& plans);
  bool ShowsPlan() const { return !plans_.empty() && results_.empty(); }

  const std::vector<TGameFile>& Files() const { return files_; }
  // The settings key of a value column; empty for the other columns.
  QString KeyOf(int column) const;
  int ChangedLinesColumn() const;
  int ResultColumn() const;
  // Whether a cell is marked as differing from the loaded file; the
  // changed-lines cell when the classes of the ship lines differ.
  bool Marked(int row, int column) const;
  // A row in one line of words: its file, its state and the reason or the
  // result of the last run, as the last column shows them.
  QString RowDetails(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  std::optional<std::int32_t> ValueOf(const TGameFile& file, int column) const;
  QString ResultText(const TGameFile& file) const;

  std::vector<std::string> keys_;  // kLineCountKey, then the settings keys
  std::vector<TGameFile> files_;
  std::optional<std::vector<std::int32_t>> reference_;  // per value column before the changed lines
  std::optional<std::vector<std::int32_t>> referenceLines_;  // the class of each ship line
  std::map<std::filesystem::path, TFileResult> results_;
  std::map<std::filesystem::path, TFilePlan> plans_;
};

}  // namespace dozor
