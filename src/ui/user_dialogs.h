// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Everything the window asks of the person in front of it goes through this
// interface: choosing a file and reading a message. The desktop version shows
// dialogs; tests put in their own answers.

#include <QFileDialog>
#include <QString>

class QMessageBox;
class QWidget;

namespace dozor {

// What to do with unsaved changes.
enum class TSaveAnswer { Save, Discard, Cancel };

// The question asked before unsaved changes would be lost.
QString SaveChangesQuestion(const QString& fileName);

class TUserDialogs {
 public:
  virtual ~TUserDialogs() = default;
  // The file to open, or an empty text when the person cancelled. The name
  // of a file that does not exist is accepted.
  virtual QString ChooseOpenFile(QWidget* parent, const QString& startFolder) = 0;
  // The file to save to, or an empty text when cancelled. An existing file is
  // replaced without asking. The dialog starts in `startFolder` with
  // `proposedName` (the loaded file's name; none when empty) in its name
  // field, selected: a name or a path typed replaces it, and a relative path
  // is read from `startFolder`.
  virtual QString ChooseSaveFile(QWidget* parent, const QString& startFolder, const QString& proposedName = {}) = 0;
  // A plain message with an OK button.
  virtual void ShowMessage(QWidget* parent, const QString& text) = 0;
  // The text of an error raised while the window did something.
  virtual void ShowError(QWidget* parent, const QString& text) = 0;
  // Failures of many files: a short `text`, and `details` (one line a file)
  // that the person may open and scroll through.
  virtual void ShowFailures(QWidget* parent, const QString& text, const QString& details) = 0;
  // "Save changes to <file name>?" before unsaved changes would be lost.
  virtual TSaveAnswer AskSaveChanges(QWidget* parent, const QString& fileName) = 0;
  // The folder to work on, or an empty text when cancelled.
  virtual QString ChooseFolder(QWidget* parent, const QString& startFolder) = 0;
  // A question before files are written, with a button that says what it
  // does (`accept`) and Cancel: true for the first. With `cancelByDefault`
  // Enter takes Cancel, so that only the button itself writes.
  virtual bool Confirm(QWidget* parent, const QString& text, const QString& accept, bool cancelByDefault) = 0;
  // The settings file to load, or an empty text when cancelled. The name of
  // a file that does not exist is accepted (loading it then says so).
  virtual QString ChooseSettingsFile(QWidget* parent, const QString& startFolder) = 0;
  // The settings file to write, or an empty text when cancelled. An existing
  // file is replaced without asking.
  virtual QString ChooseSettingsSaveFile(QWidget* parent, const QString& startFolder) = 0;
};

// The object-file filter of both file dialogs: object files, then all files.
QStringList ObjectFileFilters();
// The filter of the settings-file dialogs: settings files, then all files.
QStringList SettingsFileFilters();

// The real dialogs and message boxes.
class TDesktopDialogs : public TUserDialogs {
 public:
  QString ChooseOpenFile(QWidget* parent, const QString& startFolder) override;
  QString ChooseSaveFile(QWidget* parent, const QString& startFolder, const QString& proposedName = {}) override;
  void ShowMessage(QWidget* parent, const QString& text) override;
  void ShowError(QWidget* parent, const QString& text) override;
  void ShowFailures(QWidget* parent, const QString& text, const QString& details) override;
  TSaveAnswer AskSaveChanges(QWidget* parent, const QString& fileName) override;
  QString ChooseFolder(QWidget* parent, const QString& startFolder) override;
  bool Confirm(QWidget* parent, const QString& text, const QString& accept, bool cancelByDefault) override;
  QString ChooseSettingsFile(QWidget* parent, const QString& startFolder) override;
  QString ChooseSettingsSaveFile(QWidget* parent, const QString& startFolder) override;
};

// The folder chooser of the game folder, titled "Choose the game's folder":
// a folder typed into its name field is always the one chosen, whatever the
// list beside it has selected meanwhile.
class TFolderChooser : public QFileDialog {
  Q_OBJECT

 public:
  explicit TFolderChooser(QWidget* parent = nullptr);
  // The folder chosen once the dialog was accepted.
  QString Chosen() const;
  // The existing folder the person typed into the name field (relative to
  // the folder shown then), else the one the field names now; an empty text
  // when neither is a folder.
  QString TypedFolder() const;

 public slots:
  void accept() override;

 private:
  QString Resolved(const QString& text) const;

  QString typed_;
  QString chosen_;
};
QString FolderChooserTitle();

// The width a window needs so that the window manager can show `title`
// whole; and a message box made at least that wide.
int TitleWidth(const QString& title);
void FitTitle(QMessageBox& box);

// "Zevi " and the version: the title of the application and of its message
// boxes.
QString ApplicationTitle();
// "Hullforge Tarv, V" and the version: the caption of the main window.
QString MainCaption();

}  // namespace dozor
