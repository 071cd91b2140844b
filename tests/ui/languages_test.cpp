// SPDX-License-Identifier: GPL-3.0-or-later
// The window in each language it speaks: which language the system's
// variables ask for, and the window, its pages, the game-folder dialog, the
// message boxes and the about box built in that language, with their words
// as the translation (src/ui/translations, embedded here as well) has them,
// Qt's own buttons in that language too, a mnemonic of its own for every
// control of a page or a dialog, and no text cut off.

#include "ui/languages.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QXmlStreamReader>
#include <sys/stat.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <utility>

#include "app/file_reasons.h"
#include "app/rule_changes.h"
#include "app/user_texts.h"
#include "base/errors.h"
#include "settings/settings_file.h"
#include "support/game_folder.h"
#include "ui/core_words.h"
#include "ui/folder_dialog.h"
#include "ui/mnemonics.h"
#include "ui/pt_about.h"
#include "ui/run_report.h"
#include "window_harness.h"

using namespace dozor;
using namespace dozor::test;

namespace {

// The words of one translation, by context and English text: the
// translation of a word, or its plural forms.
using TWords = std::map<std::pair<QString, QString>, QStringList>;

TWords ReadWords(const QString& language) {
  TWords words;
  QFile file(QStringLiteral(":/ts/dozor_%1.ts").arg(language));
  if (!file.open(QIODevice::ReadOnly)) return words;
  QXmlStreamReader xml(&file);
  QString context;
  QString source;
  bool numerus = false;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const auto name = xml.name();
    if (name == QLatin1String("name")) context = xml.readElementText();
    if (name == QLatin1String("message"))
      numerus = xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
    if (name == QLatin1String("source")) source = xml.readElementText();
    if (xml.attributes().value(QLatin1String("type")) == QLatin1String("unfinished")) continue;
    if (name == QLatin1String("translation") && !numerus) words[{context, source}] << xml.readElementText();
    if (name == QLatin1String("numerusform")) words[{context, source}] << xml.readElementText();
  }
  return words;
}

// Every language of the translations embedded here ("de", "ru").
QStringList LanguagesOfTheTranslations() {
  QStringList languages;
  for (const QString& file :
       QDir(QStringLiteral(":/ts")).entryList({QStringLiteral("dozor_*.ts")}, QDir::Files, QDir::Name)) {
    languages << file.mid(6, file.size() - 9);
  }
  return languages;
}

// Back to English: every translator the window installed goes.
void SpeakEnglish() {
  for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
    QCoreApplication::removeTranslator(translator);
    delete translator;
  }
}

// Runs `look` at the next modal box while `show` runs, then closes it.
void WhileModal(const std::function<void()>& show, const std::function<void(QMessageBox&)>& look) {
  bool seen = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || seen) return;
    seen = true;
    look(*box);
    box->reject();
  });
  poll.start(10);
  show();
  QVERIFY2(seen, "no box came");
}

// What of a widget's text does not fit where it is shown, or nothing.
QString CutOff(const QWidget& widget) {
  if (!widget.isVisible()) return {};
  const auto* label = qobject_cast<const QLabel*>(&widget);
  // A label that never widens its window cuts (or wraps) its text itself.
  if (label != nullptr && label->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored) return {};
  QString text;
  bool fits = true;
  if (label != nullptr) {
    text = label->text();
    fits = label->wordWrap() ? label->heightForWidth(label->width()) <= label->height()
                             : label->sizeHint().width() <= label->width();
  } else if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
    text = button->text();
    fits = button->sizeHint().width() <= button->width();
  }
  if (fits || text.isEmpty()) return {};
  return QStringLiteral("%1 \"%2\" needs %3 but has %4 x %5")
      .arg(widget.objectName(), text)
      .arg(label != nullptr && label->wordWrap() ? label->heightForWidth(label->width()) : widget.sizeHint().width())
      .arg(widget.width())
      .arg(widget.height());
}

// Every text of a window's labels and buttons that is cut off.
QStringList CutOffIn(const QWidget& window) {
  QStringList cut;
  for (const QWidget* widget : window.findChildren<QWidget*>()) {
    if (const QString why = CutOff(*widget); !why.isEmpty()) cut << why;
  }
  for (const QHeaderView* header : window.findChildren<QHeaderView*>()) {
    if (!header->isVisible() || header->orientation() != Qt::Horizontal) continue;
    for (int section = 0; section < header->count(); ++section) {
      if (header->sectionSizeHint(section) > header->sectionSize(section)) {
        cut << QStringLiteral("the header \"%1\" needs %2 but has %3")
                   .arg(header->model()->headerData(section, Qt::Horizontal).toString())
                   .arg(header->sectionSizeHint(section))
                   .arg(header->sectionSize(section));
      }
    }
  }
  return cut;
}

// The mnemonics of the buttons, check boxes and labels of a page or a
// dialog, with the keys given beforehand (its tabs'); each one that two of
// them share is a fault, and with `everyOne` each control without one.
QStringList MnemonicFaults(const QList<QWidget*>& controls, QString keys, bool everyOne) {
  QStringList faults;
  for (QWidget* control : controls) {
    if (!control->isVisibleTo(control->window())) continue;
    QString text;
    if (auto* button = qobject_cast<QAbstractButton*>(control)) text = button->text();
    if (auto* label = qobject_cast<QLabel*>(control); label != nullptr && label->buddy() != nullptr) {
      text = label->text();
    }
    if (text.isEmpty()) continue;
    const QChar key = MnemonicKey(text);
    if (key.isNull()) {
      if (everyOne) faults << QStringLiteral("\"%1\" has no mnemonic").arg(text);
      continue;
    }
    // A letter of the caption's own script, which a keyboard of that
    // script types.
    const QString plain = WithoutMnemonic(text);
    if (!plain.isEmpty() && plain[0].isLetter() && key.script() != plain[0].script()) {
      faults << QStringLiteral("\"%1\" takes %2, a letter of another script").arg(text, key);
    }
    if (keys.contains(key)) {
      faults << QStringLiteral("\"%1\" takes %2, which another control has").arg(text, key);
    }
    keys += key;
  }
  return faults;
}

QString Joined(const QStringList& faults) { return faults.join(QStringLiteral("; ")); }

}  // namespace

class LanguagesTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanup();
  void thePickIsTheFirstLanguageSpoken_data();
  void thePickIsTheFirstLanguageSpoken();
  void theSystemsVariablesChooseTheLanguage_data();
  void theSystemsVariablesChooseTheLanguage();
  void everyTranslationIsEmbedded();
  void inEnglishTheWindowsWordsAreTheCommandLines();
  void theWindowSpeaksTheLanguage_data();
  void theWindowSpeaksTheLanguage();
  void theGameFolderDialogSpeaksTheLanguage_data();
  void theGameFolderDialogSpeaksTheLanguage();
  void theMessageBoxesSpeakTheLanguage_data();
  void theMessageBoxesSpeakTheLanguage();
  void theAboutBoxSpeaksTheLanguage_data();
  void theAboutBoxSpeaksTheLanguage();
  void aFileThatCannotBeReadOrWrittenSpeaksTheLanguage_data();
  void aFileThatCannotBeReadOrWrittenSpeaksTheLanguage();

 private:
  // The language of the row, installed as the program installs it, and
  // its words.
  bool Speak(const QString& language);
  // The translation of a word of the window; an empty text when the
  // translation lacks it.
  QString Word(const char* context, const char* english) const;
  void AddLanguages();

  TWords words_;
};

void LanguagesTest::initTestCase() { UseTestSettings(); }

void LanguagesTest::cleanup() { SpeakEnglish(); }

void LanguagesTest::AddLanguages() {
  QTest::addColumn<QString>("language");
  for (const QString& language : LanguagesOfTheTranslations()) QTest::newRow(qPrintable(language)) << language;
}

bool LanguagesTest::Speak(const QString& language) {
  words_ = ReadWords(language);
  return !words_.empty() && UseLanguage(language);
}

QString LanguagesTest::Word(const char* context, const char* english) const {
  const auto found = words_.find({QLatin1String(context), QString::fromUtf8(english)});
  return found == words_.end() || found->second.isEmpty() ? QString() : found->second.first();
}

void LanguagesTest::thePickIsTheFirstLanguageSpoken_data() {
  QTest::addColumn<QStringList>("wanted");
  QTest::addColumn<QString>("picked");
  const QStringList none;
  QTest::newRow("nothing asked") << none << "en";
  QTest::newRow("German") << QStringList{"de-DE", "de-Latn-DE", "de"} << "de";
  QTest::newRow("Russian as a locale name") << QStringList{"ru_RU.UTF-8"} << "ru";
  QTest::newRow("a region of its own") << QStringList{"de-AT", "de-Latn-AT"} << "de";
  QTest::newRow("French first, then Russian") << QStringList{"fr", "fr-FR", "ru", "ru-RU"} << "ru";
  QTest::newRow("English before German") << QStringList{"en", "en-US", "de", "de-DE"} << "en";
  QTest::newRow("British English") << QStringList{"en-GB", "ru"} << "en";
  QTest::newRow("no language") << QStringList{"C"} << "en";
  QTest::newRow("none spoken") << QStringList{"fr-FR", "pt-BR"} << "en";
}

void LanguagesTest::thePickIsTheFirstLanguageSpoken() {
  QFETCH(QStringList, wanted);
  QFETCH(QString, picked);
  QCOMPARE(PickLanguage(wanted, {QStringLiteral("de"), QStringLiteral("ru")}), picked);
}

// The real chain: Qt reads the variables of a program as it starts, and the
// window picks from what Qt read.
void LanguagesTest::theSystemsVariablesChooseTheLanguage_data() {
  QTest::addColumn<QStringList>("variables");
  QTest::addColumn<QString>("picked");
  QTest::newRow("LANGUAGE") << QStringList{"LANGUAGE=de", "LANG=C.UTF-8"} << "de";
  QTest::newRow("LANGUAGE, the first one spoken") << QStringList{"LANGUAGE=fr:ru:de", "LANG=C.UTF-8"} << "ru";
  QTest::newRow("LANGUAGE with English first") << QStringList{"LANGUAGE=en_GB:de", "LANG=de_DE.UTF-8"} << "en";
  QTest::newRow("LANGUAGE before LANG") << QStringList{"LANGUAGE=ru", "LANG=de_DE.UTF-8"} << "ru";
  QTest::newRow("LANG") << QStringList{"LANG=de_DE.UTF-8"} << "de";
  QTest::newRow("LC_MESSAGES before LANG") << QStringList{"LC_MESSAGES=ru_RU.UTF-8", "LANG=de_DE.UTF-8"} << "ru";
  QTest::newRow("LC_ALL before LC_MESSAGES") << QStringList{"LC_ALL=de_AT.UTF-8", "LC_MESSAGES=ru_RU.UTF-8"} << "de";
  QTest::newRow("the C locale") << QStringList{"LANG=C"} << "en";
  QTest::newRow("a language not spoken") << QStringList{"LANG=fr_FR.UTF-8"} << "en";
  QTest::newRow("nothing set") << QStringList{} << "en";
}

void LanguagesTest::theSystemsVariablesChooseTheLanguage() {
#ifdef _WIN32
  QSKIP("Windows gives the language of the user's display, not these variables");
#endif
  QFETCH(QStringList, variables);
  QFETCH(QString, picked);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) environment.remove(QLatin1String(name));
  for (const QString& variable : variables) {
    environment.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
  }
  QProcess child;
  child.setProcessEnvironment(environment);
  child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--system-language")});
  QVERIFY(child.waitForFinished(60000));
  QCOMPARE(child.exitCode(), 0);
  QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).trimmed(), picked);
}

void LanguagesTest::everyTranslationIsEmbedded() {
  QCOMPARE(TranslatedLanguages(), LanguagesOfTheTranslations());
  QVERIFY(UseLanguage(QLatin1String(kEnglish)));
  QVERIFY(qApp->findChildren<QTranslator*>().isEmpty());  // English is the window's own
  QVERIFY(!UseLanguage(QStringLiteral("fr")));
  QVERIFY(qApp->findChildren<QTranslator*>().isEmpty());
}

// The window makes its words from the core's data, so that they can be
// translated; in English they read as the command line writes them, for
// every reason, state, backup, change and open failure.
void LanguagesTest::inEnglishTheWindowsWordsAreTheCommandLines() {
  const auto same = [](const QString& window, const std::string& line) {
    return window == QString::fromStdString(line);
  };
  QStringList faults;
  std::vector<TReason> reasons;
  for (int kind = 0; kind <= static_cast<int>(TReasonKind::Error); ++kind) {
    for (int node = 0; node <= static_cast<int>(TNodeType::Other); ++node) {
      TReason r;
      r.Kind = static_cast<TReasonKind>(kind);
      r.Sub = TReasonKind::BackupOfOther;
      r.Detail = "Range check error";
      r.Game = "tarvmission12.obj";
      r.Other = kind == static_cast<int>(TReasonKind::SystemError) ? "Cannot replace file" : "dozor-backup/x.obj";
      r.Node = static_cast<TNodeType>(node);
      reasons.push_back(r);
    }
  }
  TReason blockedByFolder = reasons.front();
  blockedByFolder.Kind = TReasonKind::BackupBlocksRestore;
  blockedByFolder.Sub = TReasonKind::BackupWrongType;
  blockedByFolder.Node = TNodeType::Folder;
  reasons.push_back(blockedByFolder);
  for (const TReason& r : reasons) {
    if (!same(ReasonWords(r), ReasonText(r)))
      faults << ReasonWords(r) + QStringLiteral(" / ") + QString::fromStdString(ReasonText(r));
  }
  // A refused value in the words of the window's Load settings, not in
  // batch mode's sentence that names the settings file.
  TReason refused;
  refused.Kind = TReasonKind::SettingsRefused;
  refused.Refused = TRefusedValue{"Missiles", 300, 1, 31, TRefusedBy::Setter};
  QCOMPARE(ReasonWords(refused),
           QStringLiteral("the settings are refused (Missiles = 300, but the game takes 1 to 31)"));
  QCOMPARE(UnrecognizedWords(), QString::fromUtf8(kUnrecognizedText.data(), kUnrecognizedText.size()));

  TGameFile file;
  for (const TFileKind kind :
       {TFileKind::Known, TFileKind::Unknown, TFileKind::Damaged, TFileKind::Unreadable, TFileKind::Gone}) {
    for (const bool changed : {false, true}) {
      file.Kind = kind;
      file.Changed = changed;
      if (!same(StateWords(file), std::string(StateWord(file)))) faults << StateWords(file);
    }
  }
  for (const TBackupState backup :
       {TBackupState::None, TBackupState::Kept, TBackupState::Other, TBackupState::Refused}) {
    for (const bool changed : {false, true}) {
      file.Backup = backup;
      file.BackupChanged = changed;
      if (!same(BackupWords(file), std::string(BackupWord(file)))) faults << BackupWords(file);
    }
  }
  TRuleChanges changes{{{"Count", 114, 200}, {"Missiles", 8, 20}}, 88, 0};
  for (const std::int32_t emptied : {0, 87}) {
    changes.LinesEmptied = emptied;
    if (!same(ChangesWords(changes), ChangesText(changes))) faults << ChangesWords(changes);
  }
  if (!ChangesWords(TRuleChanges{}).isEmpty()) faults << QStringLiteral("no change has words");
  const RangeError cut;
  const OverflowError overflow;
  const FileError unreadable("Cannot read file", "/games/x.obj", "Permission denied");
  const std::runtime_error other("no memory");
  for (const std::exception* e : std::initializer_list<const std::exception*>{&cut, &overflow, &unreadable, &other}) {
    if (!same(OpenFailureWords(*e), OpenFailureText(*e))) faults << OpenFailureWords(*e);
  }
  QVERIFY2(faults.isEmpty(), qPrintable(Joined(faults)));
}

void LanguagesTest::theWindowSpeaksTheLanguage_data() { AddLanguages(); }

void LanguagesTest::theWindowSpeaksTheLanguage() {
  QFETCH(QString, language);
  QVERIFY(Speak(language));
  WindowHarness h;
  FormControls& f = *h.ui;
  QVERIFY(ShowActive(*h.form));
  h.Open(h.Write("tarvmission11.obj", MakeKnownFile(3)));
  QVERIFY(h.script->errors.isEmpty());
  // The caption is the program's name in every language.
  QCOMPARE(ShownCaption(*h.form), QStringLiteral("Hullforge Tarv, V0.15.10.661"));

  // The pages, their controls and the toolbar in the translation's words.
  const char* form = "dozor::TForm1";
  QStringList faults;
  const auto expect = [&](const QString& shown, const char* context, const char* english) {
    const QString wanted = Word(context, english);
    if (wanted.isEmpty() || shown != wanted || shown == QString::fromUtf8(english)) {
      faults << QStringLiteral("\"%1\" shows \"%2\", the translation has \"%3\"").arg(english, shown, wanted);
    }
  };
  expect(f.PgCtrl->tabText(0), form, "&Ships");
  expect(f.PgCtrl->tabText(1), "dozor::TOptionPages", "&Weapon");
  expect(f.PgCtrl->tabText(2), "dozor::TOptionPages", "&Misc");
  expect(f.btnOpen->toolTip().section(QStringLiteral(" ("), 0, 0) + QLatin1Char('|') + f.btnOpen->statusTip(), form,
         "Open file|Open file");
  expect(f.edLines->accessibleName(), form, "Number of ship lines");
  for (const TOption& o : kOptions) {
    QWidget* control = ControlOf(f, o);
    expect(control->accessibleName(), "Options", o.Caption);
    const QString shown =
        o.IsNumber() ? Find<QLabel>(*h.form, qPrintable(QStringLiteral("lb") + QLatin1String(o.Control).mid(2)))->text()
                     : qobject_cast<QCheckBox*>(control)->text();
    if (WithoutMnemonic(shown) != Word("Options", o.Caption)) {
      faults << QStringLiteral("%1 reads \"%2\"").arg(QLatin1String(o.Control), shown);
    }
  }
  expect(f.gvShips->model()->headerData(2, Qt::Horizontal).toString(), "dozor::TShipsModel", "Type ship");
  // Qt's own words are in the language too: the key in a tooltip, which
  // German calls Strg+O.
  const QString openKey = QKeySequence(QKeySequence::Open).toString(QKeySequence::NativeText);
  if (!f.btnOpen->toolTip().endsWith(QStringLiteral(" (%1)").arg(openKey)) ||
      (language == QLatin1String("de") && openKey != QLatin1String("Strg+O"))) {
    faults << QStringLiteral("the tooltip %1 with the key %2").arg(f.btnOpen->toolTip(), openKey);
  }
  QVERIFY2(faults.isEmpty(), qPrintable(Joined(faults)));

  // Each page: a mnemonic of its own for every control, besides the pages'
  // own keys; and nothing cut off, the status bar's panels included with
  // each button's hint and the file's name.
  QString pageKeys;
  for (int i = 0; i < f.PgCtrl->count(); ++i) pageKeys += MnemonicKey(f.PgCtrl->tabText(i));
  QCOMPARE(pageKeys.size(), 3);
  for (const QChar key : pageKeys) QCOMPARE(pageKeys.count(key), 1);
  for (QWidget* page : {f.tbShips, f.tbWapon, f.tbMisc}) {
    f.PgCtrl->setCurrentWidget(page);
    QApplication::processEvents();
    const QStringList mnemonics = MnemonicFaults(page->findChildren<QWidget*>(), pageKeys, true);
    QVERIFY2(mnemonics.isEmpty(), qPrintable(Joined(mnemonics)));
    QVERIFY2(CutOffIn(*h.form).isEmpty(), qPrintable(Joined(CutOffIn(*h.form))));
  }
  for (int i = 0; i < f.PgCtrl->count(); ++i) {
    const QRect tab = f.PgCtrl->tabBar()->tabRect(i);
    QVERIFY2(f.PgCtrl->fontMetrics().horizontalAdvance(WithoutMnemonic(f.PgCtrl->tabText(i))) < tab.width(),
             qPrintable(f.PgCtrl->tabText(i)));
  }
  QVERIFY(f.stPanel1->text().contains(Word(form, " (original)")));
  QVERIFY2(CutOff(*f.stPanel1).isEmpty(), qPrintable(CutOff(*f.stPanel1)));
  for (const QAction* action : h.form->findChildren<QAction*>()) {
    if (action->statusTip().isEmpty()) continue;
    f.stPanel0->setText(action->statusTip());
    QApplication::processEvents();
    QVERIFY2(CutOff(*f.stPanel0).isEmpty(), qPrintable(CutOff(*f.stPanel0)));
  }
}

void LanguagesTest::theGameFolderDialogSpeaksTheLanguage_data() { AddLanguages(); }

void LanguagesTest::theGameFolderDialogSpeaksTheLanguage() {
  QFETCH(QString, language);
  QVERIFY(Speak(language));
  WindowHarness h;
  h.Open(h.Write("loaded.obj", MakeKnownFile(0)));
  const GameFolder game = MakeGameFolder(h.dir / "game");
  TScriptedDialogs dialogs(h.script);
  TGameFolderDialog dialog(dialogs, &h.st, h.dir / "dozor.ini", h.form.get());
  QVERIFY(dialog.ShowFolder(ToQString(game.root)));
  dialog.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  const char* context = "dozor::TGameFolderDialog";
  QCOMPARE(dialog.windowTitle(), Word(context, "Game folder"));
  const auto* apply = Find<QPushButton>(dialog, "btnApplyAll");
  QCOMPARE(apply->text(), Word(context, "&Apply to all"));
  QCOMPARE(Find<QPushButton>(dialog, "btnClose")->text(), Word(context, "Close"));
  QCOMPARE(dialog.Model().headerData(TGameFolderModel::kState, Qt::Horizontal, Qt::DisplayRole).toString(),
           Word("dozor::TGameFolderModel", "State"));
  // A state and a reason of the table in the language: the damaged file's.
  const auto row = [&](const std::filesystem::path& relative) {
    for (int r = 0; r < dialog.Model().rowCount(); ++r) {
      if (dialog.Model().Files()[static_cast<std::size_t>(r)].Relative == relative) return r;
    }
    return -1;
  };
  const QAbstractItemModel& model = dialog.Model();
  const int damaged = row(game.damaged);
  QVERIFY(damaged >= 0);
  QCOMPARE(model.data(model.index(damaged, TGameFolderModel::kState)).toString(), Word("Reasons", "damaged"));
  QCOMPARE(model.data(model.index(damaged, dialog.Model().ResultColumn())).toString(),
           Word("Reasons", "the file is damaged or cut short (%1)").arg(QStringLiteral("Range check error")));
  // Its two buttons that write have a key each; Close is Escape's.
  QVERIFY(!MnemonicKey(apply->text()).isNull());
  const QStringList mnemonics = MnemonicFaults(dialog.findChildren<QWidget*>(), {}, false);
  QVERIFY2(mnemonics.isEmpty(), qPrintable(Joined(mnemonics)));
  QVERIFY2(CutOffIn(dialog).isEmpty(), qPrintable(Joined(CutOffIn(dialog))));

  // The question before Apply to all, in the desktop's own box: its button
  // says what it does, Qt's Cancel is in the language too, and each has a
  // key of its own.
  const QString question = ApplyQuestion(QStringLiteral("/games/tarv"), SummarisePlan({}, TRunKind::Apply), {});
  TDesktopDialogs desktop;
  WhileModal(
      [&] { desktop.Confirm(&dialog, question, ApplyButtonText(12), false); },
      [&](QMessageBox& box) {
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const auto* yes = box.findChild<QPushButton*>(QStringLiteral("btnConfirm"));
        QVERIFY(yes != nullptr);
        QCOMPARE(yes->text(), words_.at({QStringLiteral("RunReport"), QStringLiteral("&Apply to %n files")})
                                  .last()
                                  .replace(QStringLiteral("%n"), QStringLiteral("12")));
        const QString cancel = box.button(QMessageBox::Cancel)->text();
        QVERIFY2(cancel != QLatin1String("Cancel") && cancel == QCoreApplication::translate("QPlatformTheme", "Cancel"),
                 qPrintable(cancel));
        QString keys;
        for (const QAbstractButton* button : box.buttons()) {
          const QChar key = MnemonicKey(button->text());
          if (key.isNull()) continue;
          QVERIFY2(!keys.contains(key), qPrintable(button->text()));
          keys += key;
        }
        QVERIFY2(CutOffIn(box).isEmpty(), qPrintable(Joined(CutOffIn(box))));
      });
}

void LanguagesTest::theMessageBoxesSpeakTheLanguage_data() { AddLanguages(); }

void LanguagesTest::theMessageBoxesSpeakTheLanguage() {
  QFETCH(QString, language);
  QVERIFY(Speak(language));
  TDesktopDialogs desktop;
  QWidget parent;
  parent.show();
  // The question before unsaved changes are lost: its three answers, each
  // with a key of its own (Cancel by Escape).
  WhileModal([&] { desktop.AskSaveChanges(&parent, QStringLiteral("tarvmission11.obj")); },
             [&](QMessageBox& box) {
               QVERIFY(QTest::qWaitForWindowExposed(&box));
               QCOMPARE(box.text(), Word("Dialogs", "Save changes to %1?").arg(QStringLiteral("tarvmission11.obj")));
               QCOMPARE(box.windowTitle(), ApplicationTitle());
               QCOMPARE(box.button(QMessageBox::Save)->text(), Word("Dialogs", "&Save"));
               QCOMPARE(box.button(QMessageBox::Discard)->text(), Word("Dialogs", "&Discard"));
               QCOMPARE(box.button(QMessageBox::Cancel)->text(), Word("Dialogs", "Cancel"));
               QVERIFY(MnemonicKey(box.button(QMessageBox::Save)->text()) !=
                       MnemonicKey(box.button(QMessageBox::Discard)->text()));
               QVERIFY2(CutOffIn(box).isEmpty(), qPrintable(Joined(CutOffIn(box))));
             });
  // A count takes the plural form the language's rule gives it: Russian
  // has one for 1, 21, 31 ..., one for 2 to 4, 22 to 24 ... and one for the
  // rest; German one for 1 and one for the rest.
  const QStringList forms = words_.at({QStringLiteral("RunReport"), QStringLiteral("%n files")});
  const bool russian = language == QLatin1String("ru");
  QCOMPARE(forms.size(), russian ? 3 : 2);
  for (const auto& [count, form] :
       std::vector<std::pair<int, int>>{{3, 1}, {5, russian ? 2 : 1}, {21, 0 + !russian}, {12, russian ? 2 : 1}}) {
    QCOMPARE(FilesText(static_cast<std::size_t>(count)),
             QString(forms.at(form)).replace(QStringLiteral("%n"), QString::number(count)));
  }
  // A list of failures, its details closed and opened: Qt's own buttons.
  WhileModal([&] { desktop.ShowFailures(&parent, FilesText(3), QStringLiteral("a.obj: x\nb.obj: y\nc.obj: z")); },
             [&](QMessageBox& box) {
               QVERIFY(QTest::qWaitForWindowExposed(&box));
               for (QAbstractButton* button : box.buttons()) {
                 if (box.buttonRole(button) != QMessageBox::ActionRole) continue;
                 QCOMPARE(button->text(), QCoreApplication::translate("QMessageBox", "Show Details..."));
                 QVERIFY(button->text() != QLatin1String("Show Details..."));
                 button->click();
                 QApplication::processEvents();
                 QVERIFY2(CutOffIn(box).isEmpty(), qPrintable(Joined(CutOffIn(box))));
               }
             });
}

void LanguagesTest::theAboutBoxSpeaksTheLanguage_data() { AddLanguages(); }

void LanguagesTest::theAboutBoxSpeaksTheLanguage() {
  QFETCH(QString, language);
  QVERIFY(Speak(language));
  TAboutBox box;
  const char* context = "dozor::TAboutBox";
  QCOMPARE(box.windowTitle(), Word(context, "About"));
  const QStringList lines = box.List->Lines;
  QVERIFY(lines.contains(Word(context, "Code and design")));
  QVERIFY(lines.contains(Word(context, "Testing and ideas")));
  QCOMPARE(lines.first(), Word(context, "Zevi Tarv Obj. Version %1").arg(QStringLiteral(DOZOR_VERSION)));
  // Every line fits the box, drawn centred with room on both sides.
  for (const QString& line : lines) {
    QVERIFY2(box.List->fontMetrics().horizontalAdvance(line) + 24 <= box.width(), qPrintable(line));
  }
}

void LanguagesTest::aFileThatCannotBeReadOrWrittenSpeaksTheLanguage_data() {
  QTest::addColumn<QString>("language");
  QTest::addColumn<QString>("what");
  for (const QString& language : QStringList{QLatin1String(kEnglish)} + LanguagesOfTheTranslations()) {
    QStringList whats{QStringLiteral("a save onto a folder"), QStringLiteral("settings over the size limit")};
#ifndef _WIN32
    whats << QStringLiteral("settings in a named pipe");
#endif
    for (const QString& what : whats) QTest::newRow(qPrintable(language + ": " + what)) << language << what;
  }
}

// A file that cannot be written or read: what could not be done and why
// read in the window's language, the size limit as a number of that
// language; in English exactly as the core words it.
void LanguagesTest::aFileThatCannotBeReadOrWrittenSpeaksTheLanguage() {
  QFETCH(QString, language);
  QFETCH(QString, what);
  namespace fs = std::filesystem;
  const bool english = language == QLatin1String(kEnglish);
  if (!english) QVERIFY(Speak(language));
  WindowHarness h;
  h.Open(h.Write("f.obj", MakeKnownFile(2)));
  QVERIFY(h.script->errors.isEmpty());
  const char* disk = "FileErrors";
  QString shown;        // the window's message
  QString englishText;  // the same in English, as the core words it
  QString expected;     // in the language of the row, from its translation's words
  QStringList notShown;  // English words that a translation must not show
  if (what == QLatin1String("a save onto a folder")) {
    const fs::path target = h.dir / "target.obj";
    fs::create_directory(target);
    h.Save(ToQString(target));
    QCOMPARE(h.script->errors.size(), 1);
    shown = h.script->errors.first();
    englishText = QStringLiteral("Cannot write file \"%1\": it is a folder.").arg(ToQString(target));
    if (!english) {
      expected = Word(disk, "%1 \"%2\": %3.").arg(Word(disk, "Cannot write file"), ToQString(target),
                                                  Word(disk, "it is a folder"));
    }
    notShown << QStringLiteral("Cannot write file") << QStringLiteral("it is a folder");
  } else {
    const fs::path ini = h.dir / "friend.ini";
    const bool huge = what == QLatin1String("settings over the size limit");
    if (huge) {
      std::ofstream(ini, std::ios::binary) << "[PATCH]\r\nMissiles = 20\r\n";
      fs::resize_file(ini, kMaxSettingsFileSize + 1);
#ifndef _WIN32
    } else {
      QCOMPARE(::mkfifo(ini.c_str(), 0600), 0);
#endif
    }
    h.script->settingsOpenAnswers << ToQString(ini);
    h.script->confirmAnswers << true;
    QAction* load = h.form->findChild<QAction*>(QStringLiteral("btnLoadIni"));
    QVERIFY(load != nullptr);
    load->trigger();
    QCOMPARE(h.script->errors.size(), 1);
    shown = h.script->errors.first();
    const QString file = QDir::toNativeSeparators(QFileInfo(ToQString(ini)).absoluteFilePath());
    const QString englishWhy = huge ? QStringLiteral("it is larger than 1,048,576 bytes")
                                    : QStringLiteral("it is a named pipe, not a regular file");
    englishText = QStringLiteral("The settings of \"%1\" were not loaded: the file cannot be read (%2).")
                      .arg(file, englishWhy);
    if (!english) {
      const QString why = huge ? Word(disk, "it is larger than %1 bytes")
                                     .arg(QLocale(language).toString(static_cast<qulonglong>(kMaxSettingsFileSize)))
                               : Word(disk, "it is a named pipe, not a regular file");
      expected = Word("ErrorTexts", "The settings of \"%1\" were not loaded: %2.")
                     .arg(file, Word("ErrorTexts", "the file cannot be read (%1)").arg(why));
    }
    notShown << englishWhy << QStringLiteral("1,048,576");
  }
  if (english) {
    QCOMPARE(shown, englishText);
    return;
  }
  QCOMPARE(shown, expected);
  for (const QString& word : notShown) QVERIFY2(!shown.contains(word), qPrintable(shown));
}

int main(int argc, char** argv) {
  // The language that the system's variables give, for the test above.
  if (argc == 2 && std::strcmp(argv[1], "--system-language") == 0) {
    QCoreApplication app(argc, argv);
    std::printf("%s\n", qPrintable(SystemLanguage()));
    return 0;
  }
  QApplication app(argc, argv);
  LanguagesTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "languages_test.moc"
