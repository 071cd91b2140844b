// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ships_model.h"

#include <QApplication>
#include <QFont>

#include "catalogue/ships.h"
#include "app/session.h"
#include "container/document.h"
#include "ui/theme.h"

namespace dozor {

TShipsModel::TShipsModel(TSession& session, QObject* parent)
    : QAbstractTableModel(parent), session_(session), doc_(session.Doc()) {}

QColor TShipsModel::ChangedLineColor() { return MarkColor(QApplication::palette()); }

// A valid parent is a cell, and cells of a flat table have no children, hence 0.
int TShipsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int TShipsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QVariant TShipsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_) return {};
  const int row = index.row();
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
      if (index.column() == kNumber) return QString::number(row);
      // With nothing loaded the lines have no names and no classes.
      if (!doc_.Loaded) return index.column() == kIdent ? QString() : QStringLiteral("<empty>");
      const TShipLine& line = doc_.Ships.Line(row);
      if (index.column() == kIdent) return QString::fromStdString(line.Ident);
      return QString::fromStdString(ClassNameOf(line.CurClass));
    }
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(index.column() == kNumber ? Qt::Alignment(Qt::AlignCenter)
                                                           : Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    case Qt::BackgroundRole: {
      if (!doc_.Loaded) return {};  // no file, no marks
      const TShipLine& line = doc_.Ships.Line(row);
      return line.CurClass != line.OrigClass ? QVariant(ChangedLineColor()) : QVariant();
    }
    // Besides its colour, a changed line is in bold and said, for a person
    // who cannot tell the colour.
    case Qt::FontRole: {
      if (!doc_.Loaded) return {};
      const TShipLine& line = doc_.Ships.Line(row);
      if (line.CurClass == line.OrigClass) return {};
      QFont bold;
      bold.setBold(true);
      return bold;
    }
    case Qt::AccessibleDescriptionRole: {
      if (!doc_.Loaded || index.column() != kClass) return {};
      const TShipLine& line = doc_.Ships.Line(row);
      if (line.CurClass == line.OrigClass) return {};
      return tr("The game's class: %1").arg(QString::fromStdString(ClassNameOf(line.OrigClass)));
    }
    default:
      return {};
  }
}

QVariant TShipsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount) return {};
  if (role == Qt::DisplayRole) {
    switch (section) {
      case kNumber: return QStringLiteral("№");
      //: the column of the ship lines' symbol names
      case kIdent: return tr("Ident");
      //: the column of the ship lines' classes
      default: return tr("Type ship");
    }
  }
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
  return {};
}

Qt::ItemFlags TShipsModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // Only the class takes the cursor and can be edited.
  if (index.column() == kClass) return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
  return Qt::ItemIsEnabled;
}

bool TShipsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || index.column() != kClass || role != Qt::EditRole) return false;
  session_.SetLineClass(index.row(), value.toString().toStdString());
  // The single-cell notice refreshes the open editor; the row notice repaints
  // the other cells, whose colour follows the new class.
  emit dataChanged(index, index);
  emit dataChanged(this->index(index.row(), 0), this->index(index.row(), kColumnCount - 1));
  emit ClassStored(index.row());
  return true;
}

void TShipsModel::SetRows(int rows) {
  if (rows == rows_) return;
  if (rows > rows_) {
    // Qt wants the inclusive range of new rows before the count changes: going from 5 to 8
    // announces 5 to 7.
    beginInsertRows({}, rows_, rows - 1);
    rows_ = rows;
    endInsertRows();
  } else {
    // Rows leave from the end: going from 8 to 5 removes 5 to 7.
    beginRemoveRows({}, rows, rows_ - 1);
    rows_ = rows;
    endRemoveRows();
  }
}

void TShipsModel::Refresh() {
  // With no rows, index(0, 0) would be invalid, so nothing is emitted.
  if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, kColumnCount - 1));
}

}  // namespace dozor
