// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The view of the game folder's table (ui/folder_model.h) and the delegate
// that draws its cells.

#include <QStyledItemDelegate>
#include <QTableView>

class QKeyEvent;

namespace dozor {

// The table of files: Enter opens the current row's file as a double click
// does (and never reaches the dialog's buttons).
class TGameFolderView : public QTableView {
  Q_OBJECT

 public:
  using QTableView::QTableView;

 signals:
  void OpenRequested(int row);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// Draws a marked cell of the selected row in its mark's colour with a
// frame in the selection's colour, so that the selection never hides a mark.
// A file's path cut short loses its middle, so that its name stays.
class TMarkDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace dozor
