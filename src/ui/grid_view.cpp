// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/grid_view.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QSignalBlocker>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <cstdlib>

#include "ui/ships_model.h"
#include "ui/spin_edit.h"

namespace dozor {

// Builds the editor of the focused cell: a plain line edit, or an editable
// drop-down list filled from the grid's pick list of the column.
class TGridDelegate : public QStyledItemDelegate {
 public:
  explicit TGridDelegate(TGridView& view) : QStyledItemDelegate(&view), view_(view) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
    const int col = index.column();
    const bool canModify = index.flags().testFlag(Qt::ItemIsEditable);
    if (!view_.PickList(col).isEmpty()) {
      auto* box = new QComboBox(parent);
      box->setEditable(true);
      box->setInsertPolicy(QComboBox::NoInsert);
      // No completion into another class: what is typed is what is stored,
      // unless the user picks an entry from the list.
      box->setCompleter(nullptr);
      box->setFrame(false);
      box->addItems(view_.PickList(col));
      box->setMaxVisibleItems(24);
      box->lineEdit()->setReadOnly(!canModify);
      // Its text field's context menu is the line's, not the text's own.
      box->lineEdit()->installEventFilter(const_cast<TGridDelegate*>(this));
      // A choice from the list is a complete edit: apply it at once, as long
      // as the box is still the grid's editor.
      connect(box, &QComboBox::activated, box, [this, box](int) {
        if (view_.Editor() == box) view_.ApplyEdit();
      });
      return box;
    }
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    edit->setReadOnly(!canModify);
    return edit;
  }

  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    const QString text = index.data(Qt::EditRole).toString();
    // A changed line's class is in bold in its editor too.
    QFont font = view_.font();
    font.setBold(index.data(Qt::FontRole).value<QFont>().bold());
    editor->setFont(font);
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
      // The list opens on the cell's class.
      const QSignalBlocker quiet(box);
      box->setCurrentIndex(box->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive));
      box->setEditText(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
      edit->setText(text);
    }
  }

  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    QString text;
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
      text = box->currentText();
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
      text = edit->text();
    }
    model->setData(index, text, Qt::EditRole);
  }

  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override {
    editor->setGeometry(option.rect);
  }

  // The context menu asked for in the open editor (a right click, the menu
  // key, Shift+F10): the line's menu, not the text field's.
  bool LineMenuAsked(QObject* object, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(object);
    QWidget* editor = view_.Editor();
    if (widget == nullptr || editor == nullptr || (widget != editor && !editor->isAncestorOf(widget))) return false;
    if (event->type() == QEvent::ContextMenu) {
      const auto* menu = static_cast<QContextMenuEvent*>(event);
      emit view_.LineMenu(view_.currentIndex().row(), menu->globalPos(), menu->reason() == QContextMenuEvent::Keyboard);
      return true;
    }
    if (event->type() != QEvent::KeyPress) return false;
    const QKeyCombination key = static_cast<QKeyEvent*>(event)->keyCombination();
    if (key != QKeyCombination(Qt::Key_Menu) && key != QKeyCombination(Qt::ShiftModifier, Qt::Key_F10)) return false;
    emit view_.LineMenu(view_.currentIndex().row(), editor->mapToGlobal(QPoint(0, editor->height())), true);
    return true;
  }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (LineMenuAsked(object, event)) return true;
    auto* editor = qobject_cast<QWidget*>(object);
    // Only the grid's own editor talks to it; an editor on its way out
    // (closed, waiting to be deleted) is left alone.
    if (editor == nullptr || editor != view_.Editor()) return false;
    if (event->type() == QEvent::Wheel) {
      // The wheel scrolls the lines, as over any other cell; it never steps
      // the class of the line (a class is typed or picked from the list).
      view_.wheelEvent(static_cast<QWheelEvent*>(event));
      return true;
    }
    if (event->type() == QEvent::ShortcutOverride) {
      // Undo and redo belong to the window: it applies the edit first.
      return IsUndoOrRedoKey(static_cast<QKeyEvent*>(event));
    }
    if (event->type() == QEvent::FocusOut) {
      // The focus leaves the cell for another control: the edit is applied.
      // Its own drop-down list and the grid itself do not count.
      const auto* focus = static_cast<QFocusEvent*>(event);
      QWidget* now = QApplication::focusWidget();
      if (focus->reason() != Qt::PopupFocusReason && (now == nullptr || !editor->isAncestorOf(now))) {
        view_.ApplyEdit();
      }
      return false;
    }
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      if (IsUndoOrRedoKey(key)) {
        emit view_.UndoRedoKey(IsRedoKey(key));
        return true;
      }
      const bool alt = key->modifiers() & Qt::AltModifier;
      switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
          view_.ApplyEdit();
          return true;
        case Qt::Key_Escape:
          view_.CancelEdit();
          return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
          view_.ApplyEdit();
          if (key->modifiers() & Qt::ControlModifier) {
            // Ctrl+Tab switches the page at once, the class stored.
            view_.SwitchPage(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            return true;
          }
          // Tab leaves the grid, as from any other control.
          view_.LeaveGrid(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
          return true;
        case Qt::Key_Up:
          if (alt) break;
          view_.StepRow(-1);
          return true;
        case Qt::Key_Down:
          if (alt) break;
          view_.StepRow(1);
          return true;
        case Qt::Key_PageUp:
          view_.StepRow(-view_.PageRows());
          return true;
        case Qt::Key_PageDown:
          view_.StepRow(view_.PageRows());
          return true;
        default:
          break;
      }
    }
    return false;
  }

 private:
  TGridView& view_;
};

TGridView::TGridView(QWidget* parent) : QTableView(parent) {
  setItemDelegate(new TGridDelegate(*this));
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setTabKeyNavigation(false);
  setShowGrid(true);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  verticalHeader()->hide();
  horizontalHeader()->setSectionsClickable(false);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setSectionsMovable(false);
  horizontalHeader()->setStretchLastSection(true);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
}

TGridView::~TGridView() {
  // The editor goes only with the viewport, after this part of the view; its
  // events must not reach the delegate any more, which asks the view.
  QAbstractItemDelegate* delegate = itemDelegate();
  setItemDelegate(nullptr);
  delete delegate;
}

void TGridView::SetShipsModel(TShipsModel* model) {
  model_ = model;
  setModel(model_);
  SetColumnWidths(widths_);
}

void TGridView::SetColumnWidths(const std::vector<int>& widths) {
  widths_ = widths;
  for (std::size_t i = 0; i < widths_.size(); ++i) {
    horizontalHeader()->resizeSection(static_cast<int>(i), widths_[i]);
  }
}

int TGridView::RowCount() const { return model_ != nullptr ? model_->rowCount() : 0; }

void TGridView::SetRowCount(int rows) {
  if (rows < 0) rows = 0;
  if (editing_.isValid() && editing_.row() >= rows) {
    // The editor's row disappears: its text is dropped, not applied.
    closePersistentEditor(editing_);
    editing_ = QPersistentModelIndex();
  }
  if (model_ == nullptr) return;
  model_->SetRows(rows);
  if (!currentIndex().isValid() && rows > 0) FocusCell(-1, 0);
}

void TGridView::SetPickList(int col, const QStringList& items) {
  pickLists_[col] = items;
  if (auto* box = qobject_cast<QComboBox*>(Editor()); box && editing_.column() == col) {
    const QString text = box->currentText();
    box->clear();
    box->addItems(items);
    box->setEditText(text);
  }
}

QStringList TGridView::PickList(int col) const {
  const auto it = pickLists_.find(col);
  return it == pickLists_.end() ? QStringList() : it->second;
}

QWidget* TGridView::Editor() const { return editing_.isValid() ? indexWidget(editing_) : nullptr; }

void TGridView::ApplyEdit() {
  if (QWidget* editor = Editor()) commitData(editor);
}

void TGridView::CancelEdit() {
  if (QWidget* editor = Editor()) itemDelegate()->setEditorData(editor, editing_);
}

void TGridView::Repaint() {
  if (model_ != nullptr) model_->Refresh();
  viewport()->update();
}

int TGridView::PageRows() const {
  const int rowHeight = std::max(1, verticalHeader()->defaultSectionSize());
  return std::max(1, viewport()->height() / rowHeight - 1);
}

void TGridView::LeaveGrid(bool forward) {
  QWidget* w = this;
  for (int guard = 0; guard < 1000; ++guard) {
    w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
    if (w == nullptr || w == this) return;
    if (isAncestorOf(w)) continue;
    if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible()) {
      w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return;
    }
  }
}

void TGridView::SwitchPage(bool forward) {
  for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget()) {
    if (auto* pages = qobject_cast<QTabWidget*>(w)) {
      const int count = pages->count();
      if (count > 0) pages->setCurrentIndex((pages->currentIndex() + (forward ? 1 : count - 1)) % count);
      return;
    }
  }
}

bool TGridView::AcceptsCursor(const QModelIndex& index) const {
  // Only an editable cell takes the cursor.
  return index.isValid() && index.flags().testFlag(Qt::ItemIsEditable);
}

QModelIndex TGridView::NearestAccepted(const QModelIndex& index) const {
  if (!index.isValid() || model_ == nullptr) return {};
  const int cols = model_->columnCount();
  for (int distance = 0; distance < cols; ++distance) {
    for (const int col : {index.column() + distance, index.column() - distance}) {
      if (col < 0 || col >= cols) continue;
      const QModelIndex candidate = model_->index(index.row(), col);
      if (AcceptsCursor(candidate)) return candidate;
    }
  }
  return {};
}

bool TGridView::FocusCell(int col, int row) {
  if (row < 0 || row >= RowCount()) return false;
  QModelIndex target;
  if (col < 0) {
    target = NearestAccepted(model_->index(row, 0));
  } else {
    target = model_->index(row, col);
    if (!AcceptsCursor(target)) return false;
  }
  if (!target.isValid()) return false;
  setCurrentIndex(target);
  return currentIndex() == target;
}

void TGridView::StepRow(int delta) {
  const QModelIndex current = currentIndex();
  if (!current.isValid() || RowCount() == 0) return;
  const int row = std::clamp(current.row() + delta, 0, RowCount() - 1);
  if (row == current.row()) return;
  const bool hadFocus = Editor() && Editor()->hasFocus();
  FocusCell(current.column(), row);
  if (hadFocus && Editor()) Editor()->setFocus();
}

void TGridView::CommitEditor(const QModelIndex& index) {
  if (!editing_.isValid() || editing_ != index) return;
  if (QWidget* editor = Editor()) commitData(editor);
}

void TGridView::OpenEditor() {
  const QModelIndex current = currentIndex();
  if (!isEnabled() || !AcceptsCursor(current)) return;
  if (editing_.isValid() && editing_ == current && Editor()) return;
  if (editing_.isValid()) closePersistentEditor(editing_);
  openPersistentEditor(current);
  editing_ = current;
}

void TGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  if (current.isValid() && !AcceptsCursor(current)) {
    // The cell refuses the cursor: stay where it was, or go to a cell of the
    // same row that takes it.
    const QModelIndex back = AcceptsCursor(previous) ? previous : NearestAccepted(current);
    if (back.isValid()) {
      selectionModel()->setCurrentIndex(back, QItemSelectionModel::NoUpdate);
      return;
    }
  }
  const bool hadFocus = hasFocus() || (Editor() && Editor()->hasFocus());
  // The edit of the cell that is left is applied before the cursor moves on.
  QPersistentModelIndex left;
  if (editing_.isValid() && editing_ == previous) {
    CommitEditor(previous);
    left = editing_;
    editing_ = QPersistentModelIndex();
  }
  QTableView::currentChanged(current, previous);
  // The new editor takes the focus before the old one goes, so that the
  // focus never wanders off the grid in between.
  OpenEditor();
  if (hadFocus && Editor()) Editor()->setFocus();
  if (left.isValid() && left != editing_) closePersistentEditor(left);
  // The editor shows the class the line holds; the marks are drawn again.
  CancelEdit();
  Repaint();
}

QModelIndex TGridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  const QModelIndex next = QTableView::moveCursor(action, modifiers);
  if (!next.isValid() || AcceptsCursor(next)) return next;
  const QModelIndex accepted = NearestAccepted(next);
  return accepted.isValid() ? accepted : currentIndex();
}

void TGridView::mousePressEvent(QMouseEvent* event) {
  const QModelIndex hit = indexAt(event->position().toPoint());
  if (hit.isValid() && !AcceptsCursor(hit)) {
    // A cell that refuses the cursor keeps it where it is.
    setFocus(Qt::MouseFocusReason);
    event->accept();
    return;
  }
  QTableView::mousePressEvent(event);
}

void TGridView::changeEvent(QEvent* event) {
  QTableView::changeEvent(event);
  if (event->type() != QEvent::EnabledChange) return;
  if (!isEnabled()) {
    if (editing_.isValid()) closePersistentEditor(editing_);
    editing_ = QPersistentModelIndex();
  } else if (!currentIndex().isValid()) {
    if (RowCount() > 0) FocusCell(-1, 0);
  } else {
    OpenEditor();
  }
}

void TGridView::contextMenuEvent(QContextMenuEvent* event) {
  // A right click on a line, or the menu key on the grid: that line's menu.
  QModelIndex at = event->reason() == QContextMenuEvent::Mouse ? indexAt(event->pos()) : currentIndex();
  if (!at.isValid()) at = currentIndex();
  if (!at.isValid()) return;
  emit LineMenu(at.row(), event->globalPos(), event->reason() == QContextMenuEvent::Keyboard);
}

void TGridView::focusInEvent(QFocusEvent* event) {
  QTableView::focusInEvent(event);
  if (QWidget* editor = Editor()) editor->setFocus(event->reason());
}

}  // namespace dozor
