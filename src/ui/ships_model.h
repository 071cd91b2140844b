// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The ship lines of the loaded file as a table: number, symbol name and
// class, one row per shown line. Only the class is editable; a line whose
// class differs from the game's has the light-red background.

#include <QAbstractTableModel>
#include <QColor>

namespace dozor {

struct TDocument;
class TSession;

class TShipsModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum TColumn { kNumber, kIdent, kClass, kColumnCount };

  // The ship lines of the session's document; a class typed is the
  // session's change.
  explicit TShipsModel(TSession& session, QObject* parent = nullptr);

  // The mark of a changed ship line in the application's palette: light
  // red, or a dark red in a dark palette (ui/theme.h).
  static QColor ChangedLineColor();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // A class typed or picked: the line takes the class the text names
  // ("<empty>" when it names none).
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  // The number of lines shown.
  void SetRows(int rows);
  // Every shown cell may have changed (an open, an undo, "Restore default").
  void Refresh();

 signals:
  // The class of a line was stored from the grid.
  void ClassStored(int row);

 private:
  TSession& session_;
  const TDocument& doc_;
  int rows_ = 0;
};

}  // namespace dozor
