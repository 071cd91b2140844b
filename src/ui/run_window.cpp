// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/run_window.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <cstdlib>
#include <filesystem>

#include "settings/settings_file.h"
#include "ui/pictures.h"
#include "ui/pt_main.h"
#include "ui/user_dialogs.h"

namespace dozor {
namespace {

#if !defined(_WIN32) && !defined(__APPLE__)
bool HasEnv(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}
#endif

void PrepareApplication(QApplication& app) {
  QApplication::setApplicationName(QStringLiteral("dozor"));
  QApplication::setApplicationVersion(QStringLiteral(DOZOR_VERSION));
  app.setWindowIcon(ApplicationIcon());
}

}  // namespace

bool DisplayAvailable() {
#if defined(_WIN32) || defined(__APPLE__)
  return true;
#else
  return HasEnv("DISPLAY") || HasEnv("WAYLAND_DISPLAY") || HasEnv("QT_QPA_PLATFORM");
#endif
}

int RunMainWindow(int argc, char** argv, TState& st) {
  QApplication app(argc, argv);
  PrepareApplication(app);
  const std::filesystem::path exe =
#ifdef _WIN32
      std::filesystem::path(QCoreApplication::applicationFilePath().toStdWString());
#else
      std::filesystem::path(QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString());
#endif
  TForm1 form(st, SettingsPathFor(exe));
  form.show();
  app.exec();
  return 0;
}

bool ShowUsageBox(const std::string& text) {
  if (!DisplayAvailable()) return false;
  int argc = 1;
  char name[] = "dozor";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  PrepareApplication(app);
  // The text separates its lines with a lone CR; a label breaks at LF.
  QString shown = QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QMessageBox box(QMessageBox::NoIcon, ApplicationTitle(), shown, QMessageBox::Ok);
  FitTitle(box);
  box.exec();
  return true;
}

}  // namespace dozor
