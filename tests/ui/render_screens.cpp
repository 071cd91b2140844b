// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the window's three pages (also with the marks of changed values and
// the context menu of a control), the about box and the game-folder dialog
// (before and after a run, with its question, its list of failures, a run
// cancelled halfway and a folder without object files) to PNG files, so that
// the look can be reviewed without a display:
//   dozor_ui_screens OUTPUT-FOLDER
// Run it on the offscreen platform (QT_QPA_PLATFORM=offscreen) or under
// xvfb-run; DOZOR_SCREENS_LANG=de or ru draws the window in that language.

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>
#include <fstream>

#include "app/game_folder.h"
#include "support/game_folder.h"
#include "ui/folder_dialog.h"
#include "ui/languages.h"
#include "ui/pictures.h"
#include "ui/theme.h"
#include "ui/pt_about.h"
#include "window_harness.h"

using namespace dozor;
using namespace dozor::test;

namespace {

bool Save(const QPixmap& shot, const QDir& out, const QString& name) {
  const QString path = out.filePath(name);
  if (!shot.save(path)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s\n", qPrintable(path));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setWindowIcon(ApplicationIcon());
  // DOZOR_SCREENS_LANG=de: the window in that language, as dozor speaks it
  // to a person whose system asks for it.
  const QString language = qEnvironmentVariable("DOZOR_SCREENS_LANG");
  if (!language.isEmpty() && !UseLanguage(language)) {
    std::fprintf(stderr, "dozor speaks no %s\n", qPrintable(language));
    return 1;
  }
  // DOZOR_SCREENS_DARK=1: the window as on a Windows desktop in dark mode.
  if (qEnvironmentVariableIntValue("DOZOR_SCREENS_DARK") == 1) {
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(DarkPalette());
  }
  UseTestSettings();
  const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screens"));
  if (!QDir().mkpath(out.path())) return 1;
  bool ok = true;

  WindowHarness h;
  FormControls& f = *h.ui;
  h.form->show();
  QApplication::processEvents();
  ok &= Save(h.form->grab(), out, QStringLiteral("0-start.png"));
  // Nothing loaded: the boxes and their labels are disabled alike.
  f.PgCtrl->setCurrentWidget(f.tbMisc);
  QApplication::processEvents();
  ok &= Save(h.form->grab(), out, QStringLiteral("0-start-misc.png"));
  f.PgCtrl->setCurrentWidget(f.tbShips);

  h.Open(h.Write("tarvmission11.obj", MakeKnownFile(3)));
  // A few changes so that the marks of changed lines show.
  f.edLines->setValue(120);
  f.gvShips->FocusCell(2, 0);
  if (auto* editor = qobject_cast<QComboBox*>(f.gvShips->Editor())) {
    editor->setEditText(QStringLiteral("m5"));
    f.gvShips->ApplyEdit();
  }
  f.gvShips->FocusCell(2, 2);
  f.stPanel0->setText(f.btnOpen->statusTip());
  QApplication::processEvents();
  const QStringList pages = {"1-ships.png", "2-weapon.png", "3-misc.png"};
  for (int i = 0; i < pages.size(); ++i) {
    f.PgCtrl->setCurrentIndex(i);
    QApplication::processEvents();
    ok &= Save(h.form->grab(), out, pages[i]);
  }

  // What the status bar says after "Generate ini-file".
  f.btnGen->trigger();
  QApplication::processEvents();
  ok &= Save(h.form->grab(), out, QStringLiteral("8-after-generate.png"));

  // A friend's settings file loaded: the Weapon and Misc pages mark every
  // value that differs from the game's; the context menu of a control offers
  // the game's value back.
  {
    const auto ini = h.dir / "friend.ini";
    std::ofstream(ini, std::ios::binary) << "[PATCH]\r\nCount = 120\r\nMissiles = 20\r\nAstDestroy = 1\r\n"
                                            "OL_S_N = 4\r\nST_S_N = 12\r\nM6 = 1\r\n";
    h.script->confirmAnswers << true;
    h.form->LoadSettings(QString::fromStdString(ini.string()));
    // The question it asked first, as the desktop's box shows it.
    if (!h.script->confirmations.isEmpty()) {
      TDesktopDialogs shown;
      bool drawn = false;
      QTimer::singleShot(50, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
          drawn = Save(box->grab(), out, QStringLiteral("13-load-settings-question.png"));
          box->reject();
        }
      });
      shown.Confirm(h.form.get(), h.script->confirmations.last(), h.script->confirmButtons.last(),
                    h.script->confirmCancelByDefault.last());
      ok &= drawn;
    } else {
      ok = false;
    }
    f.stPanel0->setText(Find<QAction>(*h.form, "btnLoadIni")->statusTip());
    f.PgCtrl->setCurrentWidget(f.tbWapon);
    QApplication::processEvents();
    ok &= Save(h.form->grab(), out, QStringLiteral("10-weapon-marked.png"));
    f.PgCtrl->setCurrentWidget(f.tbMisc);
    QApplication::processEvents();
    ok &= Save(h.form->grab(), out, QStringLiteral("11-misc-marked.png"));
    bool menuShot = false;
    QTimer::singleShot(0, [&] {
      if (QWidget* menu = QApplication::activePopupWidget()) {
        menuShot = Save(menu->grab(), out, QStringLiteral("12-option-menu.png"));
        menu->close();
      }
    });
    f.edNShOrb->setFocus();
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(4, 4), f.edNShOrb->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(f.edNShOrb, &event);
    ok &= menuShot;
    f.PgCtrl->setCurrentWidget(f.tbShips);
  }

  TAboutBox box(h.form.get());
  box.show();
  QApplication::processEvents();
  ok &= Save(box.grab(), out, QStringLiteral("4-about-picture.png"));
  while (box.FadeLevel > 128) box.FadeOnce();
  ok &= Save(box.grab(), out, QStringLiteral("5-about-fading.png"));
  while (box.Fading()) box.FadeOnce();
  for (int i = 0; i < 200; ++i) box.List->Tick();
  ok &= Save(box.grab(), out, QStringLiteral("6-about-credits.png"));
  ok &= ApplicationIcon().pixmap(256, 256).save(out.filePath(QStringLiteral("7-icon.png")));
  box.close();

  // The game folder: a few files changed before, the others original, an
  // unknown and a damaged file; then after "Apply to all".
  const GameFolder game = MakeGameFolder(h.dir / "game");
  {
    std::vector<TGameFile> some;
    for (const TGameFile& file : FindGameFiles(game.root)) {
      if (file.Kind == TFileKind::Known && some.size() < 4) some.push_back(file);
    }
    ApplyToGameFiles(some, "[PATCH]\r\nMissiles = 20\r\nM6 = 1\r\n", "example.ini");
  }
  // The real message boxes: each one that comes is drawn, then answered (the
  // question with its button that writes, a list of failures with its
  // details open first).
  TDesktopDialogs desktop;
  QStringList boxes;
  QTimer poll;
  // The dialog behind the first question, which shows the plan meanwhile.
  QWidget* planned = nullptr;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* message = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (message == nullptr || boxes.isEmpty()) return;
    const QString name = boxes.takeFirst();
    ok &= Save(message->grab(), out, name + QStringLiteral(".png"));
    if (planned != nullptr) {
      ok &= Save(planned->grab(), out, QStringLiteral("9-game-folder-plan.png"));
      planned = nullptr;
    }
    if (auto* confirm = message->findChild<QPushButton*>(QStringLiteral("btnConfirm"))) {
      confirm->click();
      return;
    }
    if (!message->detailedText().isEmpty()) {
      for (QAbstractButton* button : message->buttons()) {
        if (message->buttonRole(button) == QMessageBox::ActionRole) button->click();
      }
      QApplication::processEvents();
      ok &= Save(message->grab(), out, name + QStringLiteral("-details.png"));
    }
    message->button(QMessageBox::Ok)->click();
  });
  poll.start(20);

  TGameFolderDialog folder(desktop, &h.st, h.dir / "dozor.ini", h.form.get());
  if (folder.ShowFolder(QString::fromStdString(game.root.string()))) {
    folder.show();
    folder.resize(1280, folder.height());  // every column in the picture
    QApplication::processEvents();
    ok &= Save(folder.grab(), out, QStringLiteral("9-game-folder.png"));
    boxes << QStringLiteral("9-game-folder-question") << QStringLiteral("9-game-folder-failures");
    planned = &folder;
    Find<QPushButton>(folder, "btnApplyAll")->click();
    QApplication::processEvents();
    ok &= Save(folder.grab(), out, QStringLiteral("9-game-folder-applied.png"));
    ok &= boxes.isEmpty();
  } else {
    ok = false;
  }

  // A run cancelled halfway, on a second copy of the game.
  {
    const GameFolder second = MakeGameFolder(h.dir / "second", false);
    TGameFolderDialog cancelled(desktop, &h.st, h.dir / "dozor.ini", h.form.get());
    cancelled.SetProgressDelay(0);
    if (cancelled.ShowFolder(QString::fromStdString(second.root.string()))) {
      cancelled.show();
      cancelled.resize(1280, cancelled.height());
      QTimer cancel;
      QObject::connect(&cancel, &QTimer::timeout, [&] {
        auto* progress = cancelled.findChild<QProgressDialog*>(QStringLiteral("dlgProgress"));
        if (progress == nullptr || progress->value() < 5) return;
        ok &= Save(progress->grab(), out, QStringLiteral("9-game-folder-progress.png"));
        progress->cancel();
        cancel.stop();
      });
      cancel.start(0);
      boxes << QStringLiteral("9-game-folder-question-cancelled") << QStringLiteral("9-game-folder-cancelled-message");
      Find<QPushButton>(cancelled, "btnApplyAll")->click();
      QApplication::processEvents();
      ok &= Save(cancelled.grab(), out, QStringLiteral("9-game-folder-cancelled.png"));
      ok &= boxes.isEmpty();
    } else {
      ok = false;
    }
  }

  // A folder without object files.
  {
    const std::filesystem::path empty = h.dir / "no objects";
    std::filesystem::create_directories(empty);
    TGameFolderDialog none(desktop, &h.st, h.dir / "dozor.ini", h.form.get());
    if (none.ShowFolder(QString::fromStdString(empty.string()))) {
      none.show();
      QApplication::processEvents();
      ok &= Save(none.grab(), out, QStringLiteral("9-game-folder-empty.png"));
    } else {
      ok = false;
    }
  }
  return ok ? 0 : 1;
}
