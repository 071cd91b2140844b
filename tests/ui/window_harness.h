#pragma once
// Drives the real main window without any dialog: the answers a person would
// give in the file dialogs are queued beforehand, and every message the
// window shows is recorded.

#include <QString>
#include <QStringList>
#include <filesystem>
#include <memory>
#include <vector>

#include "container/state.h"
#include "support/synth_obj.h"
#include "ui/pt_main.h"
#include "ui/user_dialogs.h"

namespace dozor::test {

struct DialogScript {
  QStringList openAnswers;  // taken one per open dialog; empty text = cancel
  QStringList saveAnswers;
  QStringList startFolders;  // the folder each file dialog started in
  QStringList messages;
  QStringList errors;
  int openDialogs = 0;
  int saveDialogs = 0;
};

class TScriptedDialogs : public TUserDialogs {
 public:
  explicit TScriptedDialogs(std::shared_ptr<DialogScript> script) : script_(std::move(script)) {}

  QString ChooseOpenFile(QWidget*, const QString& startFolder) override {
    ++script_->openDialogs;
    script_->startFolders << startFolder;
    return script_->openAnswers.isEmpty() ? QString() : script_->openAnswers.takeFirst();
  }
  QString ChooseSaveFile(QWidget*, const QString& startFolder) override {
    ++script_->saveDialogs;
    script_->startFolders << startFolder;
    return script_->saveAnswers.isEmpty() ? QString() : script_->saveAnswers.takeFirst();
  }
  void ShowMessage(QWidget*, const QString& text) override { script_->messages << text; }
  void ShowError(QWidget*, const QString& text) override { script_->errors << text; }

 private:
  std::shared_ptr<DialogScript> script_;
};

inline QString ToQString(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// A window over its own state, with a temporary folder for its files.
struct WindowHarness {
  TempDir dir;
  TState st;
  std::shared_ptr<DialogScript> script = std::make_shared<DialogScript>();
  std::unique_ptr<TForm1> form;

  WindowHarness() : WindowHarness("dozor.ini") {}
  explicit WindowHarness(const std::filesystem::path& iniName) {
    form = std::make_unique<TForm1>(st, dir / iniName.string(), std::make_unique<TScriptedDialogs>(script));
  }

  QString Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const auto path = dir / name;
    WriteBytes(path, bytes);
    return ToQString(path);
  }

  // Clicks "Open file" and answers the dialog with `path`.
  void Open(const QString& path) {
    script->openAnswers << path;
    form->btnOpenClick();
  }

  // Clicks "Save file" and answers the dialog with `path`.
  void Save(const QString& path) {
    script->saveAnswers << path;
    form->btnSaveClick();
  }
};

}  // namespace dozor::test
