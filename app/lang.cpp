#include "app/lang.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QTranslator>
#include <memory>

namespace {

// Answers Qt's text lookups from one table. Memos, the window caption and message boxes
// never ask: their texts are not marked for translation.
class TTableTranslator : public QTranslator {
 public:
  explicit TTableTranslator(const QStringList& table) {
    for (const QString& line : table) {
      const qsizetype equals = line.indexOf(u'=');
      if (equals < 0) continue;
      const QString name = line.left(equals);
      if (!FTable.contains(name)) FTable.insert(name, line.mid(equals + 1));
    }
  }

  QString translate(const char*, const char* sourceText, const char*, int) const override {
    const QString text = QString::fromUtf8(sourceText);
    if (text.isEmpty()) return {};
    return FTable.value(text);
  }

  bool isEmpty() const override { return FTable.isEmpty(); }

 private:
  QHash<QString, QString> FTable;
};

std::unique_ptr<TTableTranslator>& ActiveTable() {
  static std::unique_ptr<TTableTranslator> active;
  return active;
}

}  // namespace

std::optional<QStringList> TLang::LangStr(const QString& language) const {
  QFile file(QStringLiteral(":/lang/%1.txt").arg(language));
  if (language.isEmpty() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
  QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
  for (QString& line : lines)
    if (line.endsWith(u'\r')) line.chop(1);
  return lines;
}

void LoadLangFromStrings(const std::optional<QStringList>& table) {
  if (!table) return;
  std::unique_ptr<TTableTranslator>& active = ActiveTable();
  if (active) {
    QCoreApplication::removeTranslator(active.get());
    active.reset();
  }
  active = std::make_unique<TTableTranslator>(*table);
  QCoreApplication::installTranslator(active.get());
  // Qt tells the windows by posted events; deliver them now so the texts change at once.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
}
