// SPDX-License-Identifier: GPL-3.0-or-later
// The window's remembered place on a screen smaller than the one it was
// remembered on: the window opens whole on the screen. The program runs on
// Qt's offscreen platform with one screen of 1024 x 600, set up by its main.

#include <QApplication>
#include <QByteArray>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <vector>

#include "ui/user_settings.h"
#include "window_harness.h"

using namespace dozor;
using namespace dozor::test;

namespace {

const QSize kScreen(1024, 600);

// What the window saves of its place (QWidget::saveGeometry) when it was
// closed on a screen `screenWidth` wide with its inside at `inside` and the
// window manager's frame around it.
QByteArray RememberedPlace(int screenWidth, const QRect& inside, bool maximised = false) {
  const QRect frame = inside.marginsAdded(QMargins(4, 24, 4, 4));
  QByteArray saved;
  QDataStream out(&saved, QIODevice::WriteOnly);
  out.setVersion(QDataStream::Qt_4_0);
  out << quint32(0x1D9D0CB) << quint16(3) << quint16(0) << frame << inside << qint32(0) << quint8(maximised ? 1 : 0)
      << quint8(0) << qint32(screenWidth) << inside;
  return saved;
}

// Where `part` of `window` lies on the screen.
QRect OnScreen(const QWidget& part) { return QRect(part.mapToGlobal(QPoint(0, 0)), part.size()); }

}  // namespace

class WindowPlaceTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void fitInsideMovesAndShrinksOnlyWhatMust();
  void aPlaceFromALargerScreenOpensWholeOnTheScreen();
  void aPlaceThatFitsIsKeptAsItWas();
  void aMaximisedWindowStaysMaximised();
};

void WindowPlaceTest::initTestCase() {
  UseTestSettings();
  QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(QPoint(0, 0), kScreen));
}

void WindowPlaceTest::fitInsideMovesAndShrinksOnlyWhatMust() {
  const QRect screen(0, 0, 1024, 600);
  const QRect belowPanel(0, 30, 1024, 570);  // a panel across the top
  const QSize minimum(320, 420);
  const struct {
    const char* what;
    QRect frame;
    QRect available;
    QRect fitted;
  } cases[] = {
      {"inside", {100, 50, 600, 500}, screen, {100, 50, 600, 500}},
      {"touching the edges", {0, 0, 1024, 600}, screen, {0, 0, 1024, 600}},
      {"off the right and the bottom", {900, 400, 600, 500}, screen, {424, 100, 600, 500}},
      {"off the left and the top", {-200, -40, 600, 500}, screen, {0, 0, 600, 500}},
      {"under the panel", {50, 10, 600, 500}, belowPanel, {50, 30, 600, 500}},
      {"taller than the screen", {300, 200, 600, 900}, screen, {300, 0, 600, 600}},
      {"larger than the screen", {-10, -10, 1900, 1000}, belowPanel, {0, 30, 1024, 570}},
      {"the screen smaller than the minimum", {500, 100, 600, 500}, {0, 0, 300, 400}, {0, 0, 320, 420}},
      {"smaller than the minimum, inside", {10, 10, 200, 200}, screen, {10, 10, 200, 200}},
  };
  for (const auto& c : cases) {
    const QRect fitted = FitInside(c.frame, c.available, minimum);
    QVERIFY2(fitted == c.fitted, qPrintable(QStringLiteral("%1: %2,%3 %4x%5").arg(QString::fromLatin1(c.what))
                                                .arg(fitted.x())
                                                .arg(fitted.y())
                                                .arg(fitted.width())
                                                .arg(fitted.height())));
  }
}

// Places remembered on larger screens: the status bar, the bottom right
// corner and the title bar are on this screen once the window is shown,
// and the window is never smaller than its content needs.
void WindowPlaceTest::aPlaceFromALargerScreenOpensWholeOnTheScreen() {
  const struct {
    const char* what;
    QByteArray place;
  } cases[] = {
      {"1920 x 1080, near its bottom right corner", RememberedPlace(1920, {1200, 560, 640, 480})},
      {"1920 x 1080, as large as that screen", RememberedPlace(1920, {0, 24, 1920, 1052})},
      {"1152 x 864, off the bottom and the right", RememberedPlace(1152, {600, 330, 520, 500})},
      {"1280 x 1024, taller than this screen", RememberedPlace(1280, {100, 60, 700, 900})},
  };
  for (const auto& c : cases) {
    TUserSettings::SetWindowGeometry(c.place);
    WindowHarness h;
    QVERIFY2(ShowActive(*h.form), c.what);
    const QRect available = h.form->screen()->availableGeometry();
    QTRY_VERIFY2(available.contains(h.form->frameGeometry()),
                 qPrintable(QStringLiteral("%1: the frame at %2,%3 %4x%5")
                                .arg(QString::fromLatin1(c.what))
                                .arg(h.form->frameGeometry().x())
                                .arg(h.form->frameGeometry().y())
                                .arg(h.form->frameGeometry().width())
                                .arg(h.form->frameGeometry().height())));
    QVERIFY2(available.contains(OnScreen(*h.form->statusBar())), c.what);
    const QSize least = h.form->minimumSizeHint();
    QVERIFY2(h.form->width() >= least.width() && h.form->height() >= least.height(), c.what);
  }
}

// A place inside this screen is where the window opens, as large as it was.
void WindowPlaceTest::aPlaceThatFitsIsKeptAsItWas() {
  const QRect inside(120, 60, 700, 500);
  TUserSettings::SetWindowGeometry(RememberedPlace(kScreen.width(), inside));
  WindowHarness h;
  QVERIFY(ShowActive(*h.form));
  QCoreApplication::processEvents();
  QCOMPARE(h.form->geometry(), inside);
}

void WindowPlaceTest::aMaximisedWindowStaysMaximised() {
  TUserSettings::SetWindowGeometry(RememberedPlace(1152, {600, 330, 520, 500}, true));
  WindowHarness h;
  QVERIFY(ShowActive(*h.form));
  QCoreApplication::processEvents();
  QVERIFY(h.form->isMaximized());
}

int main(int argc, char** argv) {
  // One screen of 1024 x 600. The description of the screens is a file the
  // platform reads as it starts, named by a relative path: a path with a
  // drive letter would end the platform's name at its colon.
  const QTemporaryDir folder(QDir::current().filePath(QStringLiteral("window-place-XXXXXX")));
  const QString description = QDir::current().relativeFilePath(folder.filePath(QStringLiteral("screens.json")));
  {
    QFile file(description);
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly)) return 2;
    file.write(QStringLiteral(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": %1, "height": %2,)"
                              R"( "logicalDpi": 96}]})")
                   .arg(kScreen.width())
                   .arg(kScreen.height())
                   .toUtf8());
  }
  // The platform as an option, which goes before QT_QPA_PLATFORM (under
  // Wine the only way to name it); a -platform given is replaced.
  std::vector<QByteArray> options;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "-platform") == 0 && i + 1 < argc) {
      ++i;
      continue;
    }
    options.emplace_back(argv[i]);
  }
  options.emplace_back("-platform");
  options.push_back(QByteArrayLiteral("offscreen:configfile=") + QFile::encodeName(description));
  std::vector<char*> args;
  for (QByteArray& option : options) args.push_back(option.data());
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  QApplication app(count, args.data());
  WindowPlaceTest test;
  return QTest::qExec(&test, count, args.data());
}

#include "window_place_test.moc"
