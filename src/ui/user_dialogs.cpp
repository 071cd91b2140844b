// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/user_dialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

#ifdef _WIN32
#include <cwchar>

#include "base/win32.h"
#endif

namespace dozor {
namespace {

// The words of this file, for the translations.
class TWords {
  Q_DECLARE_TR_FUNCTIONS(Dialogs)
};

}  // namespace

QString ApplicationTitle() { return QStringLiteral("Zevi ") + QStringLiteral(DOZOR_VERSION); }

QString MainCaption() { return QStringLiteral("Hullforge Tarv, V") + QStringLiteral(DOZOR_VERSION); }

//: %1 is the loaded file's name
QString SaveChangesQuestion(const QString& fileName) { return TWords::tr("Save changes to %1?").arg(fileName); }

// A filter's name may be worded anew; its patterns in parentheses stay.
QStringList ObjectFileFilters() {
  //: the filter of object files in the file dialogs; the pattern in parentheses stays
  return {TWords::tr("*.obj (*.obj)"), TWords::tr("*.* (*)")};
}

QStringList SettingsFileFilters() {
  return {TWords::tr("Settings files (*.ini)"), TWords::tr("All files (*)")};
}

namespace {

#ifdef _WIN32
// While it lives, the name proposed in the platform's file dialog is
// selected as the dialog opens, so that what is typed replaces it. Windows
// does so itself; Wine's dialog puts the name into its name field with the
// caret in front of it, and a path typed went before the name ("C:\out.obj"
// became "C:\out.objstory.obj", a path that does not exist). The dialog has
// set the focus on its name field once it has been set up.
class TSelectProposedName {
 public:
  TSelectProposedName() : hook_(SetWindowsHookExW(WH_CALLWNDPROCRET, &AfterMessage, nullptr, GetCurrentThreadId())) {}
  ~TSelectProposedName() {
    if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
  }
  TSelectProposedName(const TSelectProposedName&) = delete;
  TSelectProposedName& operator=(const TSelectProposedName&) = delete;

 private:
  static LRESULT CALLBACK AfterMessage(int code, WPARAM wParam, LPARAM lParam) {
    const auto* sent = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && sent != nullptr && sent->message == WM_INITDIALOG) {
      HWND field = GetFocus();
      wchar_t kind[8] = {};
      if (field != nullptr && IsChild(sent->hwnd, field) && GetClassNameW(field, kind, 8) > 0 &&
          std::wcscmp(kind, L"Edit") == 0) {
        SendMessageW(field, EM_SETSEL, 0, -1);
      }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }

  HHOOK hook_;
};
#else
// Qt's own dialog selects the proposed name itself.
struct TSelectProposedName {};
#endif

// A file dialog that lists the files of its first filter first and gives a
// name without an extension the suffix; an empty title keeps the platform's.
// To open, a name typed that names an existing file is taken as it is,
// extension or not (the suffix goes only to a name that names nothing).
QString RunFileDialog(QWidget* parent, const QString& startFolder, QFileDialog::AcceptMode mode,
                      const QStringList& filters = ObjectFileFilters(), const QString& suffix = QStringLiteral("obj"),
                      const QString& title = {}, const QString& proposedName = {}) {
  QFileDialog dialog(parent);
  if (!title.isEmpty()) dialog.setWindowTitle(title);
  dialog.setAcceptMode(mode);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(filters);
  dialog.setDefaultSuffix(suffix);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  if (!startFolder.isEmpty()) dialog.setDirectory(startFolder);
  // The name proposed, selected: a name or a path typed takes its place.
  if (!proposedName.isEmpty()) dialog.selectFile(proposedName);
  {
    [[maybe_unused]] const TSelectProposedName select;
    if (dialog.exec() != QDialog::Accepted) return {};
  }
  if (mode == QFileDialog::AcceptOpen) {
    if (const auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
      const QString typed = field->text().trimmed();
      if (!typed.isEmpty()) {
        const QString exact =
            QDir::cleanPath(QDir(dialog.directory()).absoluteFilePath(QDir::fromNativeSeparators(typed)));
        if (QFileInfo(exact).isFile()) return exact;
      }
    }
  }
  const QStringList files = dialog.selectedFiles();
  return files.isEmpty() ? QString() : files.first();
}

}  // namespace

TFolderChooser::TFolderChooser(QWidget* parent) : QFileDialog(parent) {
  setObjectName(QStringLiteral("dlgChooseFolder"));
  setWindowTitle(FolderChooserTitle());
  setAcceptMode(QFileDialog::AcceptOpen);
  setFileMode(QFileDialog::Directory);
  setOption(QFileDialog::ShowDirsOnly, true);
  // The dialog's own name field and lists (the platform's dialog has none).
  if (auto* field = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
    // What the person typed, read against the folder shown then.
    connect(field, &QLineEdit::textEdited, this, [this](const QString& text) { typed_ = Resolved(text); });
  }
  for (auto* view : findChildren<QAbstractItemView*>()) {
    // A folder picked in a list, by the mouse or by the keys, is chosen over
    // what was typed before.
    connect(view, &QAbstractItemView::pressed, this, [this] { typed_.clear(); });
    connect(view, &QAbstractItemView::activated, this, [this] { typed_.clear(); });
    if (QItemSelectionModel* selection = view->selectionModel()) {
      connect(selection, &QItemSelectionModel::currentChanged, this, [this, view] {
        if (view->hasFocus()) typed_.clear();
      });
    }
  }
}

QString TFolderChooser::Resolved(const QString& text) const {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return {};
  return QDir::cleanPath(QDir(directory()).absoluteFilePath(QDir::fromNativeSeparators(trimmed)));
}

QString TFolderChooser::TypedFolder() const {
  if (!typed_.isEmpty() && QFileInfo(typed_).isDir()) return typed_;
  // A name written into the field otherwise (a folder picked in a list, or
  // from the completer's list).
  if (const auto* field = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
    const QString named = Resolved(field->text());
    if (!named.isEmpty() && QFileInfo(named).isDir()) return named;
  }
  return {};
}

void TFolderChooser::accept() {
  // The folder named in the name field is the one chosen. The dialog itself
  // would prefer what its list has selected, and the list selects each
  // folder the text names on the way (the folder above the one typed, say);
  // when the field loses the focus meanwhile (to its completer's list), the
  // list keeps that selection and writes its names into the field.
  const QString typed = TypedFolder();
  if (!typed.isEmpty()) {
    chosen_ = typed;
    QDialog::accept();
    return;
  }
  QFileDialog::accept();
}

QString TFolderChooser::Chosen() const {
  if (!chosen_.isEmpty()) return chosen_;
  const QStringList folders = selectedFiles();
  return folders.isEmpty() ? QString() : folders.first();
}

QString FolderChooserTitle() { return TWords::tr("Choose the game's folder"); }

int TitleWidth(const QString& title) {
  // The window manager draws the title in its own font, mostly bold and a
  // little larger, next to up to three buttons and the window icon.
  QFont font = QApplication::font();
  font.setBold(true);
  if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * 1.15);
  return QFontMetrics(font).horizontalAdvance(title) + 4 * 32 + 32;
}

void FitTitle(QMessageBox& box) {
  // A message box sizes itself to its text; a short text would leave the
  // title cut short. A spacer across the bottom keeps it wide enough.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    grid->addItem(new QSpacerItem(TitleWidth(box.windowTitle()), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
}

QString TDesktopDialogs::ChooseOpenFile(QWidget* parent, const QString& startFolder) {
  return RunFileDialog(parent, startFolder, QFileDialog::AcceptOpen);
}

QString TDesktopDialogs::ChooseSaveFile(QWidget* parent, const QString& startFolder, const QString& proposedName) {
  return RunFileDialog(parent, startFolder, QFileDialog::AcceptSave, ObjectFileFilters(), QStringLiteral("obj"), {},
                       proposedName);
}

QString TDesktopDialogs::ChooseSettingsFile(QWidget* parent, const QString& startFolder) {
  return RunFileDialog(parent, startFolder, QFileDialog::AcceptOpen, SettingsFileFilters(), QStringLiteral("ini"),
                       TWords::tr("Load settings"));
}

QString TDesktopDialogs::ChooseSettingsSaveFile(QWidget* parent, const QString& startFolder) {
  return RunFileDialog(parent, startFolder, QFileDialog::AcceptSave, SettingsFileFilters(), QStringLiteral("ini"),
                       TWords::tr("Save settings as"));
}

void TDesktopDialogs::ShowMessage(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, ApplicationTitle(), text, QMessageBox::Ok, parent);
  FitTitle(box);
  box.exec();
}

void TDesktopDialogs::ShowError(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Critical, ApplicationTitle(), text, QMessageBox::Ok, parent);
  FitTitle(box);
  box.exec();
}

void TDesktopDialogs::ShowFailures(QWidget* parent, const QString& text, const QString& details) {
  // The list of files goes into the box's details, which scroll: the box
  // itself stays as small as its short text, whatever the number of files.
  QMessageBox box(QMessageBox::Critical, ApplicationTitle(), text, QMessageBox::Ok, parent);
  box.setObjectName(QStringLiteral("dlgFailures"));
  box.setDetailedText(details);
  FitTitle(box);
  box.exec();
}

}  // namespace dozor

namespace dozor {

TSaveAnswer TDesktopDialogs::AskSaveChanges(QWidget* parent, const QString& fileName) {
  QMessageBox box(QMessageBox::Warning, ApplicationTitle(), SaveChangesQuestion(fileName),
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
  box.setDefaultButton(QMessageBox::Save);
  box.setEscapeButton(QMessageBox::Cancel);
  // Each answer by its Alt key too (Esc cancels).
  box.button(QMessageBox::Save)->setText(TWords::tr("&Save"));
  box.button(QMessageBox::Discard)->setText(TWords::tr("&Discard"));
  box.button(QMessageBox::Cancel)->setText(TWords::tr("Cancel"));
  FitTitle(box);
  switch (box.exec()) {
    case QMessageBox::Save:
      return TSaveAnswer::Save;
    case QMessageBox::Discard:
      return TSaveAnswer::Discard;
    default:
      return TSaveAnswer::Cancel;
  }
}

QString TDesktopDialogs::ChooseFolder(QWidget* parent, const QString& startFolder) {
  TFolderChooser dialog(parent);
  if (!startFolder.isEmpty()) dialog.setDirectory(startFolder);
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.Chosen();
}

bool TDesktopDialogs::Confirm(QWidget* parent, const QString& text, const QString& accept, bool cancelByDefault) {
  QMessageBox box(QMessageBox::Question, ApplicationTitle(), text, QMessageBox::NoButton, parent);
  QPushButton* yes = box.addButton(accept, QMessageBox::AcceptRole);
  yes->setObjectName(QStringLiteral("btnConfirm"));
  QPushButton* no = box.addButton(QMessageBox::Cancel);
  box.setDefaultButton(cancelByDefault ? no : yes);
  box.setEscapeButton(no);
  FitTitle(box);
  box.exec();
  return box.clickedButton() == yes;
}

}  // namespace dozor
