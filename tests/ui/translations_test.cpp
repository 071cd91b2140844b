// SPDX-License-Identifier: GPL-3.0-or-later
// The translations against the sources: lupdate reads the window's words
// from the sources into a copy of each translation, as `dozor_lupdate` does,
// and every word must come out translated, finished and in its place: no
// new or changed word left unfinished, no word the sources lost, the
// placeholders, the mnemonic, the spaces around and the tooltip's bar of the
// English kept, and each word under a context that the window asks for.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include "ui/mnemonics.h"

namespace {

// One message of a translation as lupdate wrote it.
struct TMessage {
  QString Context;
  QString Source;
  bool Numerus = false;
  QString Type;              // "unfinished", "vanished", "obsolete", or empty when finished
  QStringList Translations;  // one, or one per plural form
};

QStringList ListOf(const char* list) { return QString::fromUtf8(list).split(QLatin1Char('|'), Qt::SkipEmptyParts); }

// Reads a translation file; an empty list with `error` set when it is no
// translation.
QList<TMessage> ReadMessages(const QString& path, QString& error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    error = file.errorString();
    return {};
  }
  QList<TMessage> messages;
  QXmlStreamReader xml(&file);
  QString context;
  TMessage message;
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement()) {
      if (xml.isEndElement() && xml.name() == QLatin1String("message")) messages << message;
      continue;
    }
    const auto name = xml.name();
    if (name == QLatin1String("name")) {
      context = xml.readElementText();
    } else if (name == QLatin1String("message")) {
      message = TMessage{context, {}, xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes"), {}, {}};
    } else if (name == QLatin1String("source")) {
      message.Source = xml.readElementText();
    } else if (name == QLatin1String("translation")) {
      message.Type = xml.attributes().value(QLatin1String("type")).toString();
      if (!message.Numerus) message.Translations << xml.readElementText();
    } else if (name == QLatin1String("numerusform")) {
      message.Translations << xml.readElementText();
    }
  }
  if (xml.hasError()) error = xml.errorString();
  return messages;
}

// The placeholders of a text: %1 ... %99 and %n.
QSet<QString> Placeholders(const QString& text) {
  static const QRegularExpression placeholder(QStringLiteral("%(n|[1-9][0-9]?)"));
  QSet<QString> found;
  for (const QRegularExpressionMatch& m : placeholder.globalMatch(text)) found << m.captured();
  return found;
}

// How many mnemonics a text marks ("&&" is a plain "&").
int Mnemonics(const QString& text) {
  int count = 0;
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != QLatin1Char('&')) continue;
    if (text[i + 1] != QLatin1Char('&')) ++count;
    ++i;
  }
  return count;
}

QString LeadingSpace(const QString& text) {
  qsizetype n = 0;
  while (n < text.size() && text[n].isSpace()) ++n;
  return text.left(n);
}

QString TrailingSpace(const QString& text) {
  qsizetype n = 0;
  while (n < text.size() && text[text.size() - 1 - n].isSpace()) ++n;
  return text.right(n);
}

// What is wrong with one translated form of a message; empty when nothing.
QStringList FormFaults(const TMessage& m, const QString& form) {
  QStringList faults;
  if (form.trimmed().isEmpty()) return {QStringLiteral("it is empty")};
  QSet<QString> wanted = Placeholders(m.Source);
  // A plural form may leave the number out ("one file" for 1), never a
  // placeholder that holds anything else.
  QSet<QString> have = Placeholders(form);
  if (m.Numerus) {
    wanted.remove(QStringLiteral("%n"));
    have.remove(QStringLiteral("%n"));
  }
  if (have != wanted) faults << QStringLiteral("its placeholders differ from the English");
  if (Mnemonics(form) != Mnemonics(m.Source)) {
    faults << QStringLiteral("it marks %1 mnemonics, the English %2").arg(Mnemonics(form)).arg(Mnemonics(m.Source));
  }
  if (Mnemonics(form) == 1 && !dozor::MnemonicKey(form).isLetterOrNumber()) {
    faults << QStringLiteral("its mnemonic is no letter");
  }
  if (LeadingSpace(form) != LeadingSpace(m.Source) || TrailingSpace(form) != TrailingSpace(m.Source)) {
    faults << QStringLiteral("the spaces around it differ from the English");
  }
  // A toolbar button's hint: the tooltip's name, "|", the status bar's.
  if (form.count(QLatin1Char('|')) != m.Source.count(QLatin1Char('|'))) {
    faults << QStringLiteral("it has not the English's \"|\"");
  }
  return faults;
}

// The contexts the window asks its words under: each word class's
// (Q_DECLARE_TR_FUNCTIONS), the contexts named where a word is looked up or
// marked, and every class of the window with Q_OBJECT, in namespace dozor.
QSet<QString> ContextsOfTheSources() {
  static const QRegularExpression declared(QStringLiteral(R"(Q_DECLARE_TR_FUNCTIONS\((\w+)\))"));
  static const QRegularExpression named(QStringLiteral(R"re((?:translate|DOZOR_TRANSLATABLE)\("(\w+)")re"));
  static const QRegularExpression withMeta(QStringLiteral(R"(class\s+(\w+)\s*:\s*public[^{;]*\{\s*Q_OBJECT)"));
  QSet<QString> contexts;
  QStringList files{QStringLiteral(DOZOR_SOURCE_DIR "/src/patches/options.h")};
  QDirIterator it(QStringLiteral(DOZOR_SOURCE_DIR "/src/ui"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                  QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) files << it.next();
  for (const QString& path : files) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QString text = QString::fromUtf8(file.readAll());
    for (const QRegularExpressionMatch& m : declared.globalMatch(text)) contexts << m.captured(1);
    for (const QRegularExpressionMatch& m : named.globalMatch(text)) contexts << m.captured(1);
    for (const QRegularExpressionMatch& m : withMeta.globalMatch(text)) {
      contexts << QStringLiteral("dozor::") + m.captured(1);
    }
  }
  return contexts;
}

}  // namespace

class TranslationsTest : public QObject {
  Q_OBJECT

 private slots:
  void everyWordOfTheSourcesIsTranslated_data();
  void everyWordOfTheSourcesIsTranslated();
  void theChecksFindWhatIsWrong_data();
  void theChecksFindWhatIsWrong();
};

void TranslationsTest::everyWordOfTheSourcesIsTranslated_data() {
  QTest::addColumn<QString>("translation");
  for (const QString& ts : ListOf(DOZOR_TS_FILES)) QTest::newRow(qPrintable(QFileInfo(ts).fileName())) << ts;
}

void TranslationsTest::everyWordOfTheSourcesIsTranslated() {
  QFETCH(QString, translation);
  // lupdate brings a copy up to date; the tree's file stays as it is.
  const QTemporaryDir scratch;
  QVERIFY(scratch.isValid());
  const QString copy = scratch.filePath(QFileInfo(translation).fileName());
  QVERIFY(QFile::copy(translation, copy));
  QProcess lupdate;
  lupdate.start(QStringLiteral(DOZOR_LUPDATE), ListOf(DOZOR_LUPDATE_ARGS) << QStringLiteral("-ts") << copy);
  QVERIFY(lupdate.waitForFinished(120000));
  QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0,
           lupdate.readAllStandardError().constData());

  QString error;
  const QList<TMessage> messages = ReadMessages(copy, error);
  QVERIFY2(error.isEmpty(), qPrintable(error));
  QVERIFY(!messages.isEmpty());
  const QSet<QString> contexts = ContextsOfTheSources();
  QStringList faults;
  for (const TMessage& m : messages) {
    const QString where = QStringLiteral("%1 \"%2\"").arg(m.Context, m.Source);
    if (!m.Type.isEmpty()) {
      // unfinished: new or changed in the sources; vanished or obsolete:
      // no longer in the sources.
      faults << QStringLiteral("%1: %2").arg(where, m.Type);
      continue;
    }
    if (!contexts.contains(m.Context))
      faults << QStringLiteral("%1: the window never asks for this context").arg(where);
    if (m.Translations.isEmpty()) faults << QStringLiteral("%1: no translation").arg(where);
    for (const QString& form : m.Translations) {
      for (const QString& fault : FormFaults(m, form))
        faults << QStringLiteral("%1 → \"%2\": %3").arg(where, form, fault);
    }
  }
  QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// Each check on its own, so that a check that finds nothing cannot hide.
void TranslationsTest::theChecksFindWhatIsWrong_data() {
  QTest::addColumn<QString>("source");
  QTest::addColumn<bool>("numerus");
  QTest::addColumn<QString>("form");
  QTest::addColumn<QString>("fault");
  QTest::newRow("fine") << "Cannot open \"%1\": %2." << false << "„%1“ kann nicht geöffnet werden: %2." << QString();
  QTest::newRow("empty") << "Close" << false << " "
                         << "it is empty";
  QTest::newRow("a placeholder lost") << "Folder: %1" << false << "Ordner:"
                                      << "its placeholders differ";
  QTest::newRow("a placeholder added") << "Close" << false << "Schließen %1"
                                       << "its placeholders differ";
  QTest::newRow("a plural form without the number") << "%n files" << true << "один файл" << QString();
  QTest::newRow("a plural form that lost %1") << "%n copies: %1" << true << "%n Kopien"
                                              << "its placeholders differ";
  QTest::newRow("a mnemonic lost") << "&Weapon" << false << "Waffen"
                                   << "marks 0 mnemonics";
  QTest::newRow("two mnemonics") << "&Weapon" << false << "&Waf&fen"
                                 << "marks 2 mnemonics";
  QTest::newRow("a plain ampersand is no mnemonic") << "Close" << false << "A && B" << QString();
  QTest::newRow("a mnemonic on a space") << "&Weapon" << false << "& Waffen"
                                         << "no letter";
  QTest::newRow("the leading spaces lost") << "  the class of %1" << false << "die Klasse von %1"
                                           << "the spaces around it";
  QTest::newRow("the trailing space lost") << " (mod) " << false << " (Mod)"
                                           << "the spaces around it";
  QTest::newRow("the hint's bar lost") << "Open file|Open file" << false << "Datei öffnen"
                                       << "\"|\"";
}

void TranslationsTest::theChecksFindWhatIsWrong() {
  QFETCH(QString, source);
  QFETCH(bool, numerus);
  QFETCH(QString, form);
  QFETCH(QString, fault);
  const QStringList faults = FormFaults(TMessage{QStringLiteral("c"), source, numerus, {}, {form}}, form);
  if (fault.isEmpty()) {
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
  } else {
    QVERIFY2(faults.size() == 1 && faults.first().contains(fault), qPrintable(faults.join(QStringLiteral("; "))));
  }
}

QTEST_GUILESS_MAIN(TranslationsTest)
#include "translations_test.moc"
