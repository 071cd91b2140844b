// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/folder_view.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPen>

#include "ui/folder_model.h"

namespace dozor {

void TGameFolderView::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
    event->accept();
    emit OpenRequested(currentIndex().row());
    return;
  }
  QTableView::keyPressEvent(event);
}

void TMarkDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  if (index.column() == TGameFolderModel::kFile) option->textElideMode = Qt::ElideMiddle;
}

void TMarkDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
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

}  // namespace dozor
