// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/run_window.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <cstdlib>
#include <filesystem>
#include <string>

#if !defined(_WIN32) && !defined(__APPLE__)
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstring>
#endif

#include "settings/settings_file.h"
#include "ui/languages.h"
#include "ui/pictures.h"
#include "ui/pt_main.h"
#include "ui/theme.h"
#include "ui/user_dialogs.h"

namespace dozor {
namespace {

#if !defined(_WIN32) && !defined(__APPLE__)
std::string EnvText(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

// The X server that DISPLAY names accepts a connection.
bool XServerAnswers() {
  if (EnvText("DISPLAY").empty()) return false;
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const bool answers = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  return answers;
}

// The Wayland compositor's socket (WAYLAND_DISPLAY, a name in
// XDG_RUNTIME_DIR or a full path) accepts a connection.
bool WaylandAnswers() {
  const std::string name = EnvText("WAYLAND_DISPLAY");
  if (name.empty()) return false;
  const std::string path = name.front() == '/' ? name : EnvText("XDG_RUNTIME_DIR") + "/" + name;
  sockaddr_un address{};
  if (path.front() != '/' || path.size() >= sizeof(address.sun_path)) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool answers = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  ::close(fd);
  return answers;
}
#endif

void PrepareApplication(QApplication& app) {
  QApplication::setApplicationName(QStringLiteral("dozor"));
  QApplication::setApplicationVersion(QStringLiteral(DOZOR_VERSION));
  app.setWindowIcon(ApplicationIcon());
  FollowSystemTheme(app);
}

}  // namespace

// Decided before the application object exists: once Qt fails to open its
// platform it ends the process, so "no display" must be known beforehand. A
// platform chosen explicitly that needs no display (offscreen, minimal, vnc,
// ...) counts as available; the X and Wayland platforms need their server to
// answer, not only a variable that names one (DISPLAY is often left set after
// an SSH session ended, or in a scheduled job).
bool DisplayAvailable() {
#if defined(_WIN32) || defined(__APPLE__)
  return true;
#else
  const std::string platform = EnvText("QT_QPA_PLATFORM");
  if (platform.starts_with("xcb")) return XServerAnswers();
  if (platform.starts_with("wayland")) return WaylandAnswers();
  if (!platform.empty()) return true;
  return XServerAnswers() || WaylandAnswers();
#endif
}

int RunMainWindow(int argc, char** argv, TState& st) {
  QApplication app(argc, argv);
  PrepareApplication(app);
  // The window speaks the system's language, from its first widget on. The
  // usage box below is the command line's and stays English.
  UseLanguage(SystemLanguage());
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
