// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A virtual grid: it keeps no cell texts and asks its owner for every text,
// colour and permission through its event callbacks; the row count is the
// only number it holds. The focused cell always has its editor open
// (always-edit mode), and a cell may refuse the cursor.

#include <QColor>
#include <QStringList>
#include <QTableView>
#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace dozor {

enum class TEditStyle { Simple, PickList };

struct TGridColumn {
  QString Caption;
  int Width = 64;
  Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

class TGridModel;

class TGridView : public QTableView {
  Q_OBJECT

 public:
  explicit TGridView(QWidget* parent = nullptr);
  ~TGridView() override;

  // Events, asked with the column and the row of a cell.
  std::function<QString(int col, int row)> OnGetCellText;
  std::function<bool(int col, int row)> OnGetCellReadOnly;
  std::function<TEditStyle(int col, int row)> OnGetEditStyle;
  std::function<bool(int col, int row)> OnEditCanModify;
  std::function<bool(int col, int row)> OnCellAcceptCursor;
  // An edit is applied; the handler may replace the text.
  std::function<void(int col, int row, QString& text)> OnSetEditText;
  // May change the brush colour of a cell.
  std::function<void(int col, int row, QColor& brush)> OnGetCellColors;
  // The focused cell changed.
  std::function<void()> OnChange;

  // Forgets every event callback; for an owner that goes away before the
  // grid does.
  void DetachEvents();

  void SetColumns(const std::vector<TGridColumn>& columns);
  const std::vector<TGridColumn>& Columns() const { return columns_; }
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

 protected:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  void mousePressEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  friend class TGridDelegate;
  friend class TGridModel;
  bool AcceptsCursor(const QModelIndex& index) const;
  QModelIndex NearestAccepted(const QModelIndex& index) const;
  void OpenEditor();
  void CommitEditor(const QModelIndex& index);
  void StepRow(int delta);
  int PageRows() const;
  void LeaveGrid(bool forward);
  // Ctrl+Tab: the page of the tab widget that holds the grid switches.
  void SwitchPage(bool forward);

  TGridModel* model_;
  std::vector<TGridColumn> columns_;
  std::map<int, QStringList> pickLists_;
  QPersistentModelIndex editing_;
  bool settingCurrent_ = false;
};

}  // namespace dozor
