// SPDX-License-Identifier: GPL-3.0-or-later
// The window on a slow disk: the disk-calls library (loaded in front of the C
// library) holds every read of one file until the test lets it go, as a disk
// that takes its time. While a file is read the window goes on drawing and
// running its timers, holds back the person's keys, and after a moment says
// what it is reading, with Cancel; a cancelled read changes nothing.

#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "support/synth_obj.h"
#include "window_harness.h"

using namespace dozor;
using namespace dozor::test;

namespace {

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

// A key as a person presses it: to the widget that has the focus.
void Press(QWidget& form, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QWidget* focus = QApplication::focusWidget();
  QTest::keyClick(focus != nullptr ? focus : &form, key, modifiers);
}

// What the test saw while the read was held.
struct Seen {
  bool timerRan = false;       // the event loop ran while the read waited
  QString panelDuringRead;     // the loaded file's name in the status bar then
  QString dialogText;          // what the dialog said
  bool dialogShown = false;
};

// Holds every read of files named `name` until `release` is made, for the
// lifetime of the object.
class HeldReads {
 public:
  HeldReads(const QString& name, QString release) : release_(std::move(release)) {
    qputenv("DOZOR_SHIM_HOLD", name.toUtf8());
    qputenv("DOZOR_SHIM_RELEASE", QFile::encodeName(release_));
    qputenv("DOZOR_SHIM_HOLD_MS", "5000");
  }
  ~HeldReads() {
    Release();
    qunsetenv("DOZOR_SHIM_HOLD");
  }
  HeldReads(const HeldReads&) = delete;
  HeldReads& operator=(const HeldReads&) = delete;

  void Release() const {
    QFile file(release_);
    if (!file.exists() && file.open(QIODevice::WriteOnly)) file.close();
  }

 private:
  QString release_;
};

// While `start` runs (an open, a load), watches the window from its event
// loop: once at once, and every 20 ms for the work's dialog, which then gets
// `onDialog`. Returns what was seen.
Seen WatchWhile(TForm1& form, const std::function<void()>& start,
                const std::function<void(QProgressDialog&)>& onDialog) {
  Seen seen;
  const FormControls ui(form);
  QTimer::singleShot(0, &form, [&] {
    seen.timerRan = true;
    seen.panelDuringRead = ui.stPanel1->text();
    // A person's key meanwhile is held back: Generate ini-file does not run.
    Press(form, Qt::Key_G, Qt::ControlModifier);
  });
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, &form, [&] {
    auto* dialog = form.findChild<QProgressDialog*>(QStringLiteral("dlgAside"));
    if (dialog == nullptr || !dialog->isVisible() || seen.dialogShown) return;
    seen.dialogShown = true;
    seen.dialogText = dialog->labelText();
    onDialog(*dialog);
  });
  poll.start();
  start();
  poll.stop();
  return seen;
}

// Cancel by its button, or by Escape as the keyboard cancels.
void ClickCancel(QProgressDialog& dialog) {
  auto* cancel = dialog.findChild<QPushButton*>();
  QVERIFY(cancel != nullptr);
  QTest::mouseClick(cancel, Qt::LeftButton);
}
void PressEscape(QProgressDialog& dialog) {
  QApplication::setActiveWindow(&dialog);
  QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &dialog, Qt::Key_Escape);
}

}  // namespace

class SlowDiskTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { UseTestSettings(); }
  void anOpenOnASlowDiskKeepsTheWindowGoing();
  void aCancelledOpenChangesNothing();
  void settingsOnASlowDiskAreReadAside();
};

void SlowDiskTest::anOpenOnASlowDiskKeepsTheWindowGoing() {
  WindowHarness h;
  QVERIFY(ShowActive(*h.form));
  h.Open(h.Write("first.obj", MakeKnownFile(1)));
  const QString before = h.ui->stPanel1->text();
  QVERIFY(!before.isEmpty());
  const QString slow = h.Write("slow.obj", MakeKnownFile(2));
  const QString ini = ToQString(h.dir / "dozor.ini");

  const HeldReads held(QStringLiteral("slow.obj"), ToQString(h.dir / "go"));
  const Seen seen = WatchWhile(
      *h.form, [&] { h.form->OpenFile(slow); }, [&](QProgressDialog&) { held.Release(); });

  QVERIFY2(seen.timerRan, "the window's events stopped while the file was read");
  QCOMPARE(seen.panelDuringRead, before);
  QVERIFY(seen.dialogShown);
  QCOMPARE(seen.dialogText, QStringLiteral("Opening \"%1\"…").arg(Native(slow)));
  QVERIFY2(!QFile::exists(ini), "a key pressed while the file was read was acted on");
  // Once read, the file is the loaded one, and nothing of the wait is left.
  QVERIFY(h.ui->stPanel1->text() != before);
  QVERIFY(h.ui->btnSave->isEnabled());
  QVERIFY(h.script->messages.isEmpty());
  QVERIFY(h.script->errors.isEmpty());
  QVERIFY(h.form->findChild<QProgressDialog*>(QStringLiteral("dlgAside")) == nullptr);
  QCOMPARE(QApplication::overrideCursor(), nullptr);
  // The same key now is acted on, in the window active again.
  QVERIFY(ShowActive(*h.form));
  Press(*h.form, Qt::Key_G, Qt::ControlModifier);
  QTRY_VERIFY(QFile::exists(ini));
}

void SlowDiskTest::aCancelledOpenChangesNothing() {
  WindowHarness h;
  QVERIFY(ShowActive(*h.form));
  h.Open(h.Write("first.obj", MakeKnownFile(1)));
  h.ui->edNMissile->setFocus();
  h.ui->edNMissile->setValue(20);
  const QString before = h.ui->stPanel1->text();
  const QString slow = h.Write("slow.obj", MakeKnownFile(2));

  const HeldReads held(QStringLiteral("slow.obj"), ToQString(h.dir / "go"));
  h.script->saveAnswersToAsk << TSaveAnswer::Discard;
  h.script->openAnswers << slow;
  const Seen seen = WatchWhile(*h.form, [&] { h.ui->btnOpen->trigger(); }, PressEscape);
  QVERIFY(seen.dialogShown);
  // The loaded file, its unsaved change and its history are as they were.
  QCOMPARE(h.ui->stPanel1->text(), before);
  QCOMPARE(h.ui->edNMissile->value(), 20);
  QCOMPARE(GetMissileCount(h.st), 20);
  QVERIFY(h.st.Loaded);
  QVERIFY(h.form->isWindowModified());
  QVERIFY(h.script->messages.isEmpty());
  QVERIFY(h.script->errors.isEmpty());
  QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void SlowDiskTest::settingsOnASlowDiskAreReadAside() {
  WindowHarness h;
  QVERIFY(ShowActive(*h.form));
  h.Open(h.Write("first.obj", MakeKnownFile(1)));
  const QString settings = ToQString(h.dir / "slow.ini");
  {
    QFile file(settings);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[PATCH]\r\nMissiles = 17\r\n");
  }
  const HeldReads held(QStringLiteral("slow.ini"), ToQString(h.dir / "go"));

  // Cancelled: nothing asked, nothing changed.
  Seen seen = WatchWhile(*h.form, [&] { h.form->LoadSettings(settings); }, ClickCancel);
  QVERIFY(seen.timerRan);
  QCOMPARE(seen.dialogText, QStringLiteral("Reading the settings file \"%1\"…").arg(Native(settings)));
  QVERIFY(h.script->confirmations.isEmpty());
  QCOMPARE(GetMissileCount(h.st), 8);

  // Let go: the settings are shown first, then loaded.
  h.script->confirmAnswers << true;
  seen = WatchWhile(*h.form, [&] { h.form->LoadSettings(settings); }, [&](QProgressDialog&) { held.Release(); });
  QVERIFY2(seen.timerRan, "the window's events stopped while the settings file was read");
  QVERIFY(seen.dialogShown);
  QCOMPARE(h.script->confirmations.size(), 1);
  QCOMPARE(GetMissileCount(h.st), 17);
  QCOMPARE(h.ui->edNMissile->value(), 17);
  QVERIFY(h.script->errors.isEmpty());
}

QTEST_MAIN(SlowDiskTest)
#include "slow_disk_test.moc"
