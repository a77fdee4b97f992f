#include "integration/text_bytes.h"

void RaiseNotEditable(const QByteArray& text, qsizetype pos, const QString& reason) {
  const qsizetype end = std::clamp<qsizetype>(pos, 0, text.size());
  const qsizetype line = std::count(text.begin(), text.begin() + end, '\n') + 1;
  throw EFileNotEditable(QStringLiteral("line %1: %2").arg(line).arg(reason));
}

void CheckUtf8(const QByteArray& text) {
  if (text.startsWith("\xFF\xFE") || text.startsWith("\xFE\xFF") ||
      text.startsWith(QByteArray("\0\0\xFE\xFF", 4)))
    RaiseNotEditable(text, 0, QStringLiteral("UTF-16 and UTF-32 text is not edited"));
}

QByteArray LineBreakOf(const QByteArray& text) {
  const qsizetype newline = text.indexOf('\n');
  return newline > 0 && text[newline - 1] == '\r' ? QByteArrayLiteral("\r\n")
                                                  : QByteArrayLiteral("\n");
}

qsizetype LineStart(const QByteArray& text, qsizetype pos) {
  return pos <= 0 ? 0 : text.lastIndexOf('\n', pos - 1) + 1;
}

QByteArray LineIndent(const QByteArray& text, qsizetype pos) {
  const qsizetype start = LineStart(text, pos);
  qsizetype end = start;
  while (end < text.size() && (text[end] == ' ' || text[end] == '\t')) ++end;
  return text.mid(start, end - start);
}

bool FirstOnLine(const QByteArray& text, qsizetype pos) {
  for (qsizetype i = LineStart(text, pos); i < pos; ++i)
    if (text[i] != ' ' && text[i] != '\t') return false;
  return true;
}

QByteArray IndentUnitOf(const QByteArray& text) {
  qsizetype spaces = 0;
  for (qsizetype start = 0; start < text.size();) {
    qsizetype end = text.indexOf('\n', start);
    if (end < 0) end = text.size();
    if (text[start] == '\t') {
      if (spaces == 0) return QByteArrayLiteral("\t");
    } else {
      qsizetype count = 0;
      while (start + count < end && text[start + count] == ' ') ++count;
      // A line of spaces alone says nothing.
      if (count > 0 && start + count < end && text[start + count] != '\r' &&
          (spaces == 0 || count < spaces))
        spaces = count;
    }
    start = end + 1;
  }
  return QByteArray(spaces > 0 ? spaces : 2, ' ');
}
