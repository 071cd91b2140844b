// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/option_pages.h"

#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QTabWidget>
#include <algorithm>
#include <vector>

#include "container/document.h"
#include "ui/core_words.h"
#include "ui/mnemonics.h"
#include "ui/ships_model.h"
#include "ui/spin_edit.h"

namespace dozor {
namespace {

// The caption with a mnemonic (Alt+letter): the first letter of a word, or
// else any letter, that no other control of the page uses yet. Letters of
// the caption's own script come first (a Cyrillic caption takes a Cyrillic
// letter before the Latin one of a ship class), as a keyboard of that
// script types them.
QString WithMnemonic(const QString& caption, QString& used) {
  const QChar::Script own = caption.isEmpty() ? QChar::Script_Unknown : caption[0].script();
  std::vector<qsizetype> candidates;
  for (const bool ownScript : {true, false}) {
    for (const bool wordStart : {true, false}) {
      for (qsizetype i = 0; i < caption.size(); ++i) {
        const bool starts = i == 0 || !caption[i - 1].isLetterOrNumber();
        if (caption[i].isLetter() && (caption[i].script() == own) == ownScript && (!wordStart || starts)) {
          candidates.push_back(i);
        }
      }
    }
  }
  for (const qsizetype i : candidates) {
    const QChar key = caption[i].toUpper();
    if (used.contains(key)) continue;
    used += key;
    return QString(caption).insert(i, QLatin1Char('&'));
  }
  return caption;
}

QCheckBox* MakeCheck(QWidget* parent, const char* name, const QString& caption) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(QLatin1String(name));
  box->setEnabled(false);
  return box;
}

QGridLayout* PageGrid(QWidget* page) { return static_cast<QGridLayout*>(page->layout()); }

}  // namespace

TOptionPages::TOptionPages(QTabWidget* tabs, const QString& otherPageKeys) : QObject(tabs) {
  weapon_ = new QWidget(tabs);
  weapon_->setObjectName(QStringLiteral("tbWapon"));
  misc_ = new QWidget(tabs);
  misc_->setObjectName(QStringLiteral("tbMisc"));
  (new QGridLayout(weapon_))->setVerticalSpacing(10);
  (new QGridLayout(misc_))->setVerticalSpacing(8);

  // The keys of the pages themselves stay theirs on every page.
  QString pageKeys = otherPageKeys;
  for (const QString& name : {tr("&Weapon"), tr("&Misc")}) pageKeys += MnemonicKey(name);
  QString weaponKeys = pageKeys;
  QString miscKeys = pageKeys;
  QWidget* lastWeapon = nullptr;
  QWidget* lastMisc = nullptr;
  // Tab runs down each page from the top.
  std::array<std::size_t, kOptionCount> byRow{};
  for (std::size_t i = 0; i < kOptionCount; ++i) byRow[i] = i;
  std::stable_sort(byRow.begin(), byRow.end(),
                   [](std::size_t a, std::size_t b) { return kOptions[a].Row < kOptions[b].Row; });
  for (const std::size_t i : byRow) {
    const bool weapon = kOptions[i].Page == TOptionPage::Weapon;
    AddRow(i, weapon ? weapon_ : misc_, weapon ? weaponKeys : miscKeys);
    QWidget*& previous = weapon ? lastWeapon : lastMisc;
    if (previous != nullptr) QWidget::setTabOrder(previous, Control(i));
    previous = Control(i);
  }
  for (QWidget* page : {weapon_, misc_}) {
    PageGrid(page)->setColumnStretch(1, 1);
    PageGrid(page)->setRowStretch(PageGrid(page)->rowCount(), 1);
  }
  tabs->addTab(weapon_, tr("&Weapon"));
  tabs->addTab(misc_, tr("&Misc"));
}

void TOptionPages::AddRow(std::size_t i, QWidget* page, QString& keys) {
  const TOption& o = kOptions[i];
  const QString caption = OptionCaption(o);
  const QString shown = o.Shown ? WithMnemonic(caption, keys) : caption;
  QGridLayout* grid = PageGrid(page);
  QWidget* control = nullptr;
  if (!o.IsNumber()) {
    QCheckBox* box = MakeCheck(page, o.Control, shown);
    checks_[i] = box;
    grid->addWidget(box, o.Row, 0, 1, 2, Qt::AlignLeft);
    connect(box, &QCheckBox::toggled, this, [this, i](bool checked) {
      emit ValueChanged(i, checked ? 1 : 0);
      emit EditDone(i);
    });
    control = box;
  } else {
    // A box with its label to the right.
    TSpinEdit* edit = MakeRuleBox(page, o.Control, *o.Rule);
    boxes_[i] = edit;
    auto* label = new QLabel(shown, page);
    label->setObjectName(QStringLiteral("lb") + QLatin1String(o.Control).mid(2));
    label->setBuddy(edit);
    SelectOnMnemonic(label, edit);
    label->setEnabled(false);
    if (!o.Shown) label->hide();
    labels_[i] = label;
    grid->addWidget(edit, o.Row, 0);
    grid->addWidget(label, o.Row, 1);
    connect(edit, &TSpinEdit::Changed, this, [this, i](int value) { emit ValueChanged(i, value); });
    connect(edit, &TSpinEdit::EditDone, this, [this, i] { emit EditDone(i); });
    connect(edit, &TSpinEdit::UndoRedoKey, this, &TOptionPages::UndoRedoKey);
    control = edit;
  }
  if (!o.Shown) control->hide();  // the station's shield type
  // The context menu of the control (a right click, the menu key,
  // Shift+F10) offers the game's value back.
  auto* restore = new QAction(tr("Restore game value"), control);
  restore->setObjectName(QStringLiteral("acRestore_") + QLatin1String(o.Control));
  restore->setEnabled(false);
  connect(restore, &QAction::triggered, this, [this, i] { emit RestoreWanted(i); });
  restore_[i] = restore;
  control->installEventFilter(this);
  if (auto* edit = control->findChild<QLineEdit*>()) edit->installEventFilter(this);
  // A screen reader names each control by its caption.
  control->setAccessibleName(caption);
}

QWidget* TOptionPages::Control(std::size_t option) const {
  if (TSpinEdit* box = boxes_.at(option)) return box;
  return checks_.at(option);
}

void TOptionPages::Show(const TDocument& doc) {
  for (std::size_t i = 0; i < kOptionCount; ++i) {
    const std::int32_t value = doc.Loaded ? kOptions[i].Get(doc) : kOptions[i].Game();
    if (TSpinEdit* box = boxes_[i]) {
      const QSignalBlocker blocked(box);
      box->setValue(value);
    } else {
      const QSignalBlocker blocked(checks_[i]);
      checks_[i]->setChecked(value != 0);
    }
  }
}

void TOptionPages::ShowTaken(std::size_t option, std::int32_t value) {
  TSpinEdit* box = boxes_.at(option);
  if (box == nullptr) return;
  // Written back without a second signal: the change goes on with the value
  // that the box shows.
  const QSignalBlocker quiet(box);
  box->setValue(value);
}

std::int32_t TOptionPages::Shown(std::size_t option) const {
  if (const TSpinEdit* box = boxes_.at(option)) return box->value();
  return checks_.at(option)->isChecked() ? 1 : 0;
}

void TOptionPages::ShowMarks(const TDocument& doc) {
  for (std::size_t i = 0; i < kOptionCount; ++i) {
    const TOption& o = kOptions[i];
    const std::int32_t game = o.Game();
    const bool changed = doc.Loaded && o.Get(doc) != game;
    QWidget* control = Control(i);
    if (changed) {
      // A box's field, or a check box with its caption, in the light red of
      // a changed ship line.
      QPalette marked = control->parentWidget()->palette();
      marked.setColor(o.IsNumber() ? QPalette::Base : control->backgroundRole(), TShipsModel::ChangedLineColor());
      control->setPalette(marked);
    } else {
      control->setPalette(QPalette());  // the page's own again
    }
    if (!o.IsNumber()) control->setAutoFillBackground(changed);
    // Besides its colour, a changed value is in bold, for a person who
    // cannot tell the colour.
    QFont font = control->parentWidget()->font();
    font.setBold(changed);
    control->setFont(font);
    const QString gameValue =
        //: the game's value of an on/off rule
        o.IsNumber() ? QString::number(game) : (game != 0 ? tr("on") : tr("off"));
    const QString tip = changed ? tr("The game's value: %1").arg(gameValue) : QString();
    control->setToolTip(tip);
    control->setAccessibleDescription(tip);
    restore_[i]->setEnabled(changed);
  }
}

void TOptionPages::SetEnabled(bool on) {
  for (std::size_t i = 0; i < kOptionCount; ++i) {
    if (boxes_[i] != nullptr) boxes_[i]->setEnabled(on);
    if (checks_[i] != nullptr) checks_[i]->setEnabled(on);
    if (labels_[i] != nullptr) labels_[i]->setEnabled(on);
  }
}

void TOptionPages::EndEdits() {
  for (TSpinEdit* box : boxes_) {
    if (box != nullptr) box->EndEdit();
  }
}

void TOptionPages::ShowMenu(std::size_t option, const QPoint& globalPos, bool byKey) {
  QMenu menu(Control(option)->window());
  menu.setObjectName(QStringLiteral("OptionMenu"));
  QAction* restore = restore_.at(option);
  menu.addAction(restore);
  // Opened by a key, the item is under the keyboard's cursor: Enter picks it.
  if (byKey && restore->isEnabled()) menu.setActiveAction(restore);
  menu.exec(globalPos);
}

bool TOptionPages::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::ContextMenu && event->type() != QEvent::KeyPress) return false;
  for (std::size_t i = 0; i < kOptionCount; ++i) {
    QWidget* control = Control(i);
    // The control, or the text field inside a box.
    if (watched != control && watched->parent() != control) continue;
    if (event->type() == QEvent::ContextMenu) {
      const auto* menuEvent = static_cast<QContextMenuEvent*>(event);
      ShowMenu(i, menuEvent->globalPos(), menuEvent->reason() == QContextMenuEvent::Keyboard);
      return true;
    }
    // The keyboard's ways to the context menu: the menu key and Shift+F10.
    const QKeyCombination key = static_cast<QKeyEvent*>(event)->keyCombination();
    if (key != QKeyCombination(Qt::Key_Menu) && key != QKeyCombination(Qt::ShiftModifier, Qt::Key_F10)) return false;
    ShowMenu(i, control->mapToGlobal(QPoint(0, control->height())), true);
    return true;
  }
  return false;
}

}  // namespace dozor
