#include "ui/user_dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace dozor {

QString ApplicationTitle() { return QStringLiteral("Zevi ") + QStringLiteral(DOZOR_VERSION); }

QString MainCaption() { return QStringLiteral("Hullforge Tarv, V") + QStringLiteral(DOZOR_VERSION); }

QStringList ObjectFileFilters() { return {QStringLiteral("*.obj (*.obj)"), QStringLiteral("*.* (*)")}; }

namespace {

QString RunFileDialog(QWidget* parent, const QString& startFolder, QFileDialog::AcceptMode mode) {
  QFileDialog dialog(parent);
  dialog.setAcceptMode(mode);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(ObjectFileFilters());
  dialog.setDefaultSuffix(QStringLiteral("obj"));
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  if (!startFolder.isEmpty()) dialog.setDirectory(startFolder);
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList files = dialog.selectedFiles();
  return files.isEmpty() ? QString() : files.first();
}

}  // namespace

QString TDesktopDialogs::ChooseOpenFile(QWidget* parent, const QString& startFolder) {
  return RunFileDialog(parent, startFolder, QFileDialog::AcceptOpen);
}

QString TDesktopDialogs::ChooseSaveFile(QWidget* parent, const QString& startFolder) {
  return RunFileDialog(parent, startFolder, QFileDialog::AcceptSave);
}

void TDesktopDialogs::ShowMessage(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, ApplicationTitle(), text, QMessageBox::Ok, parent);
  box.exec();
}

void TDesktopDialogs::ShowError(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Critical, ApplicationTitle(), text, QMessageBox::Ok, parent);
  box.exec();
}

}  // namespace dozor
