#include "integration/html_edit.h"

#include <QRegularExpression>

#include "integration/text_bytes.h"

namespace {

const QByteArray OpenMarker = QByteArrayLiteral("<!-- vantelo -->");
const QByteArray CloseMarker = QByteArrayLiteral("<!-- /vantelo -->");

bool TagAt(const QByteArray& text, qsizetype at, const char* name) {
  const qsizetype length = qstrlen(name);
  if (text.mid(at, length).toLower() != name) return false;
  const char after = at + length < text.size() ? text[at + length] : '\0';
  return after == '>' || after == ' ' || after == '\t' || after == '\n' || after == '\r' ||
         after == '/';
}

}  // namespace

THtmlEdit::THtmlEdit(QByteArray text) : FText(std::move(text)) {
  CheckUtf8(FText);
  Scan();
}

void THtmlEdit::Scan() {
  const QByteArray& t = FText;
  const QByteArray lower = t.toLower();  // once: a page may hold many scripts
  qsizetype headOpen = -1;
  FHeadEnd = FHeadClose = 0;
  FBlockBegin = FBlockEnd = -1;
  qsizetype opened = -1;
  for (qsizetype i = t.indexOf('<'); i >= 0 && i < t.size(); i = t.indexOf('<', i + 1)) {
    if (QByteArrayView(t).sliced(i).startsWith("<!--")) {
      const qsizetype end = t.indexOf("-->", i + 4);
      if (end < 0) RaiseNotEditable(t, i, QStringLiteral("a comment without its end"));
      const QByteArray inside = t.mid(i + 4, end - i - 4).trimmed();
      if (inside == "vantelo" || inside == "/vantelo") {
        const bool opening = inside == "vantelo";
        if (headOpen < 0 || FHeadClose > 0)
          RaiseNotEditable(t, i, QStringLiteral("Vantelo's block outside <head>"));
        if (opening ? (opened >= 0 || FBlockEnd >= 0) : opened < 0)
          RaiseNotEditable(t, i, QStringLiteral("Vantelo's block marked out of order"));
        if (opening) {
          opened = i;
        } else {
          FBlockBegin = opened;
          FBlockEnd = end + 3;
          opened = -1;
        }
      }
      i = end + 2;
    } else if (TagAt(t, i + 1, "script") || TagAt(t, i + 1, "style")) {
      // Their text is not markup: a "<head>" inside a script is no head.
      const QByteArray close = TagAt(t, i + 1, "script") ? "</script" : "</style";
      const qsizetype end = lower.indexOf(close, i);
      if (end < 0) RaiseNotEditable(t, i, QStringLiteral("a script or style without its end"));
      i = end;
    } else if (headOpen < 0 && TagAt(t, i + 1, "head")) {
      headOpen = i;
      const qsizetype end = t.indexOf('>', i);
      if (end < 0) RaiseNotEditable(t, i, QStringLiteral("<head> without its '>'"));
      FHeadEnd = end + 1;
    } else if (headOpen >= 0 && FHeadClose == 0 && TagAt(t, i + 1, "/head")) {
      FHeadClose = i;
    }
  }
  if (headOpen < 0 || FHeadClose == 0)
    RaiseNotEditable(t, headOpen < 0 ? 0 : headOpen,
                     headOpen < 0 ? QStringLiteral("no <head>") : QStringLiteral("no </head>"));
  if (opened >= 0) RaiseNotEditable(t, opened, QStringLiteral("Vantelo's block without its end"));
}

std::optional<QByteArrayList> THtmlEdit::Block() const {
  if (FBlockBegin < 0) return std::nullopt;
  QByteArrayList tags;
  const qsizetype inner = FText.indexOf("-->", FBlockBegin) + 3;
  const qsizetype closeAt = FText.lastIndexOf("<!--", FBlockEnd - 1);
  for (const QByteArray& line : FText.mid(inner, closeAt - inner).split('\n'))
    if (!line.trimmed().isEmpty()) tags << line.trimmed();
  return tags;
}

void THtmlEdit::SetBlock(const QByteArrayList& tags) {
  const QByteArray lineBreak = LineBreakOf(FText);
  auto block = [&](const QByteArray& indent) {
    QByteArray out = OpenMarker + lineBreak;
    for (const QByteArray& tag : tags) out += indent + tag + lineBreak;
    return out + indent + CloseMarker;
  };
  if (FBlockBegin >= 0) {
    const QByteArray indent =
        FirstOnLine(FText, FBlockBegin) ? LineIndent(FText, FBlockBegin) : QByteArray();
    const QByteArray bytes = block(indent);
    if (FText.mid(FBlockBegin, FBlockEnd - FBlockBegin) != bytes)
      FText.replace(FBlockBegin, FBlockEnd - FBlockBegin, bytes);
  } else {
    // Indented as the head's first tag on a line of its own, else one level in.
    QByteArray indent = LineIndent(FText, FHeadEnd - 1) + IndentUnitOf(FText);
    for (qsizetype i = FText.indexOf('<', FHeadEnd); i >= 0 && i < FHeadClose;
         i = FText.indexOf('<', i + 1))
      if (FirstOnLine(FText, i)) {
        indent = LineIndent(FText, i);
        break;
      }
    if (FirstOnLine(FText, FHeadClose)) {
      const qsizetype at = LineStart(FText, FHeadClose);
      FText.insert(at, indent + block(indent) + lineBreak);
    } else {
      FText.insert(FHeadClose, lineBreak + indent + block(indent) + lineBreak +
                                   LineIndent(FText, FHeadEnd - 1));
    }
  }
  Scan();
}

void THtmlEdit::RemoveBlock() {
  if (FBlockBegin < 0) return;
  qsizetype begin = FBlockBegin, end = FBlockEnd;
  if (FirstOnLine(FText, begin)) {
    begin = LineStart(FText, begin);
    if (end < FText.size() && FText[end] == '\r') ++end;
    if (end < FText.size() && FText[end] == '\n') ++end;
  }
  FText.remove(begin, end - begin);
  Scan();
}

QByteArrayList THtmlEdit::OwnIconLinks() const {
  static const QRegularExpression link(QStringLiteral("<link\\b[^>]*>"),
                                       QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression rel(
      QStringLiteral("\\brel\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"),
      QRegularExpression::CaseInsensitiveOption);
  QByteArrayList links;
  const QString head = QString::fromUtf8(FText.mid(FHeadEnd, FHeadClose - FHeadEnd));
  qsizetype at = FHeadEnd, counted = 0;  // the byte, and the character of head, reached
  for (auto it = link.globalMatch(head); it.hasNext();) {
    const auto match = it.next();
    at += head.mid(counted, match.capturedStart() - counted).toUtf8().size();
    counted = match.capturedStart();
    if (FBlockBegin >= 0 && at >= FBlockBegin && at < FBlockEnd) continue;
    // A tag inside a comment is none.
    const qsizetype open = FText.lastIndexOf("<!--", at);
    if (open >= FHeadEnd && FText.indexOf("-->", open) > at) continue;
    const auto words = rel.match(match.captured(0));
    const QStringList names =
        (words.captured(1) + words.captured(2) + words.captured(3)).toLower().split(u' ');
    if (names.contains(u"icon") || names.contains(u"apple-touch-icon"))
      links << match.captured(0).toUtf8();
  }
  return links;
}
