// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The ships grid: a view of the ship-line model (ui/ships_model.h), whose
// class cells take the cursor and are edited in place. The focused cell
// always has its editor open (always-edit mode): a drop-down list of the
// classes that takes typing, or a plain line edit for a column without a
// pick list. Cells that are not editable refuse the cursor.

#include <QColor>
#include <QStringList>
#include <QTableView>
#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace dozor {

class TShipsModel;

class TGridView : public QTableView {
  Q_OBJECT

 public:
  explicit TGridView(QWidget* parent = nullptr);
  ~TGridView() override;

  // The lines it shows; the grid does not own the model.
  void SetShipsModel(TShipsModel* model);
  TShipsModel* ShipsModel() const { return model_; }

  // The width of each column, from the left.
  void SetColumnWidths(const std::vector<int>& widths);
  int RowCount() const;
  void SetRowCount(int rows);
  void SetPickList(int col, const QStringList& items);
  QStringList PickList(int col) const;

  // Ends the edit in progress and applies its text.
  void ApplyEdit();
  // Drops the edit in progress; the editor shows the cell's current text.
  void CancelEdit();
  // Asks for every visible cell again.
  void Repaint();
  // The editor of the focused cell, or nullptr.
  QWidget* Editor() const;
  // Moves the cursor to a cell when that cell takes it; false otherwise.
  bool FocusCell(int col, int row);

 signals:
  // An undo or redo key reached the editor (the window's undo had nothing
  // to take back yet): the window's undo or redo, never the text's own.
  void UndoRedoKey(bool redo);
  // The context menu of a line was asked for (a right click on it, the menu
  // key or Shift+F10 in its cell); `byKey` when by a key.
  void LineMenu(int row, const QPoint& globalPos, bool byKey);

 protected:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  void mousePressEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  friend class TGridDelegate;
  friend class TShipsModel;
  bool AcceptsCursor(const QModelIndex& index) const;
  QModelIndex NearestAccepted(const QModelIndex& index) const;
  void OpenEditor();
  void CommitEditor(const QModelIndex& index);
  void StepRow(int delta);
  int PageRows() const;
  void LeaveGrid(bool forward);
  // Ctrl+Tab: the page of the tab widget that holds the grid switches.
  void SwitchPage(bool forward);

  TShipsModel* model_ = nullptr;
  std::vector<int> widths_;
  std::map<int, QStringList> pickLists_;
  QPersistentModelIndex editing_;
  bool settingCurrent_ = false;
};

}  // namespace dozor
