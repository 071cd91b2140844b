// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Weapon and Misc pages: a control for each row of the option table (a
// number box with its label, or a check box), in the rows' order on their
// pages, each with its Alt key and its context menu ("Restore game value").
// The pages show a document and mark every value that differs from the
// game's; what the person does is told by signals, never written into a
// document here.

#include <QObject>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>

#include "patches/options.h"

class QCheckBox;
class QLabel;
class QAction;
class QPoint;
class QTabWidget;
class QWidget;

namespace dozor {

struct TDocument;
class TSpinEdit;

class TOptionPages : public QObject {
  Q_OBJECT

 public:
  // Adds the two pages to `tabs`; `otherPageKeys` are the Alt keys of the
  // other pages, which no control takes (nor the keys of these two pages).
  TOptionPages(QTabWidget* tabs, const QString& otherPageKeys);

  QWidget* WeaponPage() const { return weapon_; }
  QWidget* MiscPage() const { return misc_; }

  // Every control shows the document's value, without a signal; with no
  // file loaded, the game's value.
  void Show(const TDocument& doc);
  // Marks every value that differs from the game's (its colour, bold, its
  // tooltip and accessible description give the game's value).
  void ShowMarks(const TDocument& doc);
  void SetEnabled(bool on);
  // Ends the number being typed in every box as Enter would.
  void EndEdits();
  // The value each control shows, by row of the option table.
  std::int32_t Shown(std::size_t option) const;
  // A box corrected to the value an operation took (a value typed out of
  // range), without a signal.
  void ShowTaken(std::size_t option, std::int32_t value);

 signals:
  // A control's value changed (typed, stepped, set, checked).
  void ValueChanged(std::size_t option, std::int32_t value);
  // An edit ended: a box's Enter or focus loss, a check box set.
  void EditDone(std::size_t option);
  // "Restore game value" of the option.
  void RestoreWanted(std::size_t option);
  // An undo or redo key reached a box.
  void UndoRedoKey(bool redo);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void AddRow(std::size_t option, QWidget* page, QString& keys);
  QWidget* Control(std::size_t option) const;
  // The context menu of a control, at a place on the screen; opened by a
  // key, its item is under the keyboard's cursor.
  void ShowMenu(std::size_t option, const QPoint& globalPos, bool byKey);

  QWidget* weapon_ = nullptr;
  QWidget* misc_ = nullptr;
  // By row of the option table: a box for a number rule (nullptr for an
  // on/off rule), a check box for an on/off rule, the label beside a box,
  // and "Restore game value" in the control's context menu.
  std::array<TSpinEdit*, kOptionCount> boxes_{};
  std::array<QCheckBox*, kOptionCount> checks_{};
  std::array<QLabel*, kOptionCount> labels_{};
  std::array<QAction*, kOptionCount> restore_{};
};

}  // namespace dozor
