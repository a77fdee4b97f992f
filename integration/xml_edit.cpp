#include "integration/xml_edit.h"

#include <QRegularExpression>

#include "integration/text_bytes.h"

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsNameEnd(char c) {
  return IsSpace(c) || c == '/' || c == '>' || c == '=' || c == '<';
}

// Resolves the five named entities and character references; others are kept as written.
QString Unescape(const QByteArray& bytes) {
  if (!bytes.contains('&')) return QString::fromUtf8(bytes);
  QString out;
  qsizetype i = 0;
  while (i < bytes.size()) {
    const qsizetype amp = bytes.indexOf('&', i);
    const qsizetype semi = amp < 0 ? -1 : bytes.indexOf(';', amp);
    if (amp < 0 || semi < 0) {
      out += QString::fromUtf8(bytes.mid(i));
      break;
    }
    out += QString::fromUtf8(bytes.mid(i, amp - i));
    const QByteArray name = bytes.mid(amp + 1, semi - amp - 1);
    bool ok = false;
    uint code = 0;
    if (name.startsWith("#x"))
      code = name.mid(2).toUInt(&ok, 16);
    else if (name.startsWith('#'))
      code = name.mid(1).toUInt(&ok, 10);
    if (ok && code > 0 && code <= 0x10FFFF) {
      const char32_t c = code;
      out += QString::fromUcs4(&c, 1);
    } else if (name == "lt")
      out += u'<';
    else if (name == "gt")
      out += u'>';
    else if (name == "amp")
      out += u'&';
    else if (name == "quot")
      out += u'"';
    else if (name == "apos")
      out += u'\'';
    else
      out += QString::fromUtf8(bytes.mid(amp, semi - amp + 1));
    i = semi + 1;
  }
  return out;
}

struct TStep {
  QString Name;
  QString Attribute;
  QString Value;
};

std::vector<TStep> ParsePath(const QString& path) {
  static const QRegularExpression step(
      QStringLiteral("([^/\\[\\]]+)(?:\\[@([^=\\]]+)=(?:'([^']*)'|\"([^\"]*)\")\\])?(/|$)"));
  std::vector<TStep> steps;
  qsizetype at = 0;
  while (at < path.size()) {
    const auto match = step.match(path, at, QRegularExpression::NormalMatch,
                                  QRegularExpression::AnchorAtOffsetMatchOption);
    if (!match.hasMatch() || match.capturedLength() == 0)
      throw EArgumentException(QStringLiteral("Invalid element path %1").arg(path));
    steps.push_back({match.captured(1), match.captured(2),
                     match.captured(3).isNull() ? match.captured(4) : match.captured(3)});
    at = match.capturedEnd();
  }
  if (steps.empty()) throw EArgumentException(QStringLiteral("Invalid element path %1").arg(path));
  return steps;
}

}  // namespace

QByteArray EscapeXmlText(const QString& text) {
  QByteArray out = text.toUtf8();
  out.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;");
  return out;
}

QByteArray EscapeXmlAttribute(const QString& text, char quote) {
  QByteArray out = text.toUtf8();
  out.replace('&', "&amp;").replace('<', "&lt;");
  return quote == '\'' ? out.replace('\'', "&apos;") : out.replace('"', "&quot;");
}

TXmlEdit::TXmlEdit(QByteArray text) : FText(std::move(text)) {
  Parse();
}

void TXmlEdit::Parse() {
  const QByteArray& t = FText;
  const qsizetype n = t.size();
  CheckUtf8(t);
  std::vector<TXmlElement> elements;
  std::vector<int> open;
  bool rootDone = false;
  qsizetype i = t.startsWith("\xEF\xBB\xBF") ? 3 : 0;
  auto fail = [&](qsizetype pos, const QString& reason) { RaiseNotEditable(t, pos, reason); };
  auto skipTo = [&](qsizetype from, const char* end, const char* what) {
    const qsizetype at = t.indexOf(end, from);
    if (at < 0) fail(from, QStringLiteral("%1 without its end").arg(QString::fromLatin1(what)));
    return at + qstrlen(end);
  };
  while (i < n) {
    if (t[i] != '<') {
      qsizetype next = t.indexOf('<', i);
      if (next < 0) next = n;
      if (open.empty())
        for (qsizetype k = i; k < next; ++k)
          if (!IsSpace(t[k])) fail(k, QStringLiteral("text outside the root element"));
      i = next;
      continue;
    }
    if (QByteArrayView(t).sliced(i).startsWith("<!--")) {
      i = skipTo(i + 4, "-->", "a comment");
    } else if (QByteArrayView(t).sliced(i).startsWith("<![CDATA[")) {
      if (open.empty()) fail(i, QStringLiteral("CDATA outside the root element"));
      i = skipTo(i + 9, "]]>", "a CDATA section");
    } else if (QByteArrayView(t).sliced(i).startsWith("<?")) {
      const qsizetype end = skipTo(i + 2, "?>", "a processing instruction");
      static const QRegularExpression encoding(
          QStringLiteral("^<\\?xml\\s[^>]*encoding\\s*=\\s*[\"']([^\"']+)"));
      const QString declared =
          encoding.match(QString::fromUtf8(t.mid(i, end - i))).captured(1).toLower();
      if (!declared.isEmpty() && declared != u"utf-8" && declared != u"us-ascii")
        fail(i, QStringLiteral("the encoding %1 is not edited").arg(declared));
      i = end;
    } else if (QByteArrayView(t).sliced(i).startsWith("<!")) {
      if (!open.empty() || rootDone) fail(i, QStringLiteral("a declaration inside the document"));
      // <!DOCTYPE ...>, with its internal subset in brackets and quoted strings.
      qsizetype k = i + 2;
      int brackets = 0;
      char quote = 0;
      for (; k < n; ++k) {
        const char c = t[k];
        if (quote) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '[') {
          ++brackets;
        } else if (c == ']') {
          --brackets;
        } else if (c == '>' && brackets <= 0) {
          break;
        }
      }
      if (k >= n) fail(i, QStringLiteral("a declaration without its end"));
      i = k + 1;
    } else if (i + 1 < n && t[i + 1] == '/') {
      qsizetype k = i + 2;
      while (k < n && !IsNameEnd(t[k])) ++k;
      const QByteArray name = t.mid(i + 2, k - i - 2);
      while (k < n && IsSpace(t[k])) ++k;
      if (k >= n || t[k] != '>') fail(i, QStringLiteral("an end tag without its '>'"));
      if (open.empty())
        fail(i, QStringLiteral("</%1> closes nothing").arg(QString::fromUtf8(name)));
      TXmlElement& element = elements[open.back()];
      if (element.Name != name)
        fail(i, QStringLiteral("</%1> closes <%2>")
                    .arg(QString::fromUtf8(name), QString::fromUtf8(element.Name)));
      element.ContentEnd = i;
      element.End = k + 1;
      open.pop_back();
      rootDone = open.empty();
      i = k + 1;
    } else {
      if (rootDone) fail(i, QStringLiteral("a second root element"));
      TXmlElement element;
      element.Begin = i;
      qsizetype k = i + 1;
      while (k < n && !IsNameEnd(t[k])) ++k;
      element.Name = t.mid(i + 1, k - i - 1);
      if (element.Name.isEmpty()) fail(i, QStringLiteral("a '<' that starts no element"));
      for (;;) {
        while (k < n && IsSpace(t[k])) ++k;
        if (k >= n)
          fail(i, QStringLiteral("<%1> without its '>'").arg(QString::fromUtf8(element.Name)));
        if (t[k] == '>') {
          ++k;
          break;
        }
        if (t[k] == '/' && k + 1 < n && t[k + 1] == '>') {
          element.Empty = true;
          k += 2;
          break;
        }
        TXmlAttribute attribute;
        attribute.Begin = k;
        while (k < n && !IsNameEnd(t[k]) && t[k] != '"' && t[k] != '\'') ++k;
        attribute.Name = t.mid(attribute.Begin, k - attribute.Begin);
        while (k < n && IsSpace(t[k])) ++k;
        if (attribute.Name.isEmpty() || k >= n || t[k] != '=')
          fail(k, QStringLiteral("an attribute of <%1> without its value")
                      .arg(QString::fromUtf8(element.Name)));
        ++k;
        while (k < n && IsSpace(t[k])) ++k;
        if (k >= n || (t[k] != '"' && t[k] != '\''))
          fail(k, QStringLiteral("an attribute value without quotes"));
        const qsizetype close = t.indexOf(t[k], k + 1);
        if (close < 0) fail(k, QStringLiteral("an attribute value without its closing quote"));
        if (t.mid(k + 1, close - k - 1).contains('<'))
          fail(k, QStringLiteral("a '<' inside an attribute value"));
        attribute.ValueBegin = k + 1;
        attribute.ValueEnd = close;
        element.Attributes.push_back(attribute);
        k = close + 1;
      }
      element.StartTagEnd = k;
      element.Parent = open.empty() ? -1 : open.back();
      const int id = int(elements.size());
      if (element.Parent >= 0) elements[element.Parent].Children.push_back(id);
      if (element.Empty) {
        element.ContentEnd = element.StartTagEnd;
        element.End = k;
        elements.push_back(std::move(element));
        rootDone = open.empty();
      } else {
        elements.push_back(std::move(element));
        open.push_back(id);
      }
      i = k;
    }
  }
  if (!open.empty())
    fail(elements[open.back()].Begin,
         QStringLiteral("<%1> is not closed").arg(QString::fromUtf8(elements[open.back()].Name)));
  if (elements.empty()) fail(n, QStringLiteral("no root element"));
  FElements = std::move(elements);
}

std::optional<QString> TXmlEdit::Attribute(int id, const QString& name) const {
  const QByteArray key = name.toUtf8();
  for (const TXmlAttribute& attribute : Element(id).Attributes)
    if (attribute.Name == key)
      return Unescape(FText.mid(attribute.ValueBegin, attribute.ValueEnd - attribute.ValueBegin));
  return std::nullopt;
}

QString TXmlEdit::Content(int id) const {
  const TXmlElement& element = Element(id);
  QString out;
  auto text = [&](qsizetype begin, qsizetype end) {
    // Character data between the element's children: comments and instructions skipped,
    // CDATA taken as it stands.
    qsizetype i = begin;
    while (i < end) {
      const qsizetype lt = FText.indexOf('<', i);
      const qsizetype stop = lt < 0 || lt >= end ? end : lt;
      out += Unescape(FText.mid(i, stop - i));
      if (stop >= end) break;
      const QByteArrayView rest = QByteArrayView(FText).sliced(stop);
      if (rest.startsWith("<![CDATA[")) {
        const qsizetype close = FText.indexOf("]]>", stop);
        out += QString::fromUtf8(FText.mid(stop + 9, close - stop - 9));
        i = close + 3;
      } else {
        const qsizetype close = FText.indexOf(rest.startsWith("<!--") ? "-->" : "?>", stop);
        i = close + (rest.startsWith("<!--") ? 3 : 2);
      }
    }
  };
  qsizetype at = element.StartTagEnd;
  for (int child : element.Children) {
    text(at, Element(child).Begin);
    at = Element(child).End;
  }
  text(at, element.ContentEnd);
  return out;
}

int TXmlEdit::Child(int parent, const QString& name, const QString& attribute,
                    const QString& value) const {
  const QByteArray key = name.toUtf8();
  for (int child : Element(parent).Children)
    if (Element(child).Name == key && (attribute.isEmpty() || Attribute(child, attribute) == value))
      return child;
  return -1;
}

QString TXmlEdit::NamespacePrefix(const QString& uri) const {
  for (const TXmlAttribute& attribute : Element(Root()).Attributes)
    if (attribute.Name.startsWith("xmlns:") &&
        Unescape(FText.mid(attribute.ValueBegin, attribute.ValueEnd - attribute.ValueBegin)) == uri)
      return QString::fromUtf8(attribute.Name.mid(6));
  return {};
}

int TXmlEdit::Find(const QString& path) const {
  const std::vector<TStep> steps = ParsePath(path);
  const TStep& first = steps.front();
  if (Element(Root()).Name != first.Name.toUtf8() ||
      (!first.Attribute.isEmpty() && Attribute(Root(), first.Attribute) != first.Value))
    return -1;
  int at = Root();
  for (size_t k = 1; k < steps.size() && at >= 0; ++k)
    at = Child(at, steps[k].Name, steps[k].Attribute, steps[k].Value);
  return at;
}

void TXmlEdit::Splice(qsizetype begin, qsizetype end, const QByteArray& bytes) {
  if (FText.mid(begin, end - begin) == bytes) return;
  QByteArray before = FText;
  FText.replace(begin, end - begin, bytes);
  try {
    Parse();
  } catch (...) {
    // An edit that would leave the file unreadable is refused and undone.
    FText = std::move(before);
    Parse();
    throw;
  }
}

void TXmlEdit::SetAttribute(int id, const QString& name, const QString& value) {
  const TXmlElement& element = Element(id);
  const QByteArray key = name.toUtf8();
  for (const TXmlAttribute& attribute : element.Attributes)
    if (attribute.Name == key) {
      if (Attribute(id, name) == value) return;  // however it was escaped, it stays
      Splice(attribute.ValueBegin, attribute.ValueEnd,
             EscapeXmlAttribute(value, FText[attribute.ValueEnd]));
      return;
    }
  char quote = '"';
  qsizetype at = element.Begin + 1 + element.Name.size();
  QByteArray separator = " ";
  if (!element.Attributes.empty()) {
    const TXmlAttribute& last = element.Attributes.back();
    quote = FText[last.ValueEnd];
    at = last.ValueEnd + 1;
    if (FirstOnLine(FText, last.Begin))
      separator = LineBreakOf(FText) + LineIndent(FText, last.Begin);
  }
  Splice(at, at, separator + key + '=' + quote + EscapeXmlAttribute(value, quote) + quote);
}

void TXmlEdit::SetContent(int id, const QString& text) {
  const TXmlElement& element = Element(id);
  if (element.Children.empty() && Content(id) == text) return;
  if (element.Empty) {
    qsizetype close = element.End - 2;  // at "/>"
    while (close > element.Begin && IsSpace(FText[close - 1])) --close;
    Splice(close, element.End, '>' + EscapeXmlText(text) + "</" + element.Name + '>');
  } else {
    Splice(element.StartTagEnd, element.ContentEnd, EscapeXmlText(text));
  }
}

void TXmlEdit::ReplaceElement(int id, const QByteArray& xml) {
  Splice(Element(id).Begin, Element(id).End, xml);
}

QByteArray TXmlEdit::ChildIndent(int parent) const {
  const TXmlElement& element = Element(parent);
  if (!element.Children.empty()) {
    const qsizetype begin = Element(element.Children.back()).Begin;
    if (FirstOnLine(FText, begin)) return LineIndent(FText, begin);
  }
  // One level in from the parent, as far as the file indents one level anywhere.
  const QByteArray parentIndent = LineIndent(FText, element.Begin);
  for (const TXmlElement& other : FElements)
    if (other.Parent >= 0 && FirstOnLine(FText, other.Begin) &&
        FirstOnLine(FText, Element(other.Parent).Begin)) {
      const QByteArray outer = LineIndent(FText, Element(other.Parent).Begin);
      const QByteArray inner = LineIndent(FText, other.Begin);
      if (inner.size() > outer.size() && inner.startsWith(outer))
        return parentIndent + inner.mid(outer.size());
    }
  return parentIndent + IndentUnitOf(FText);
}

int TXmlEdit::AppendChild(int parent, const QByteArray& xml) {
  const TXmlElement& element = Element(parent);
  const QByteArray lineBreak = LineBreakOf(FText);
  const QByteArray indent = ChildIndent(parent);
  const QByteArray parentIndent = LineIndent(FText, element.Begin);
  if (element.Empty) {
    qsizetype close = element.End - 2;
    while (close > element.Begin && IsSpace(FText[close - 1])) --close;
    Splice(close, element.End,
           '>' + lineBreak + indent + xml + lineBreak + parentIndent + "</" + element.Name + '>');
  } else if (FirstOnLine(FText, element.ContentEnd) && element.ContentEnd > element.StartTagEnd &&
             FText.lastIndexOf('\n', element.ContentEnd) >= element.StartTagEnd) {
    const qsizetype at = LineStart(FText, element.ContentEnd);
    Splice(at, at, indent + xml + lineBreak);
  } else if (FText.mid(element.StartTagEnd, element.ContentEnd - element.StartTagEnd)
                 .contains('\n') ||
             element.Children.empty()) {
    Splice(element.ContentEnd, element.ContentEnd,
           lineBreak + indent + xml + lineBreak + parentIndent);
  } else {
    // Children written on one line with their parent stay on it.
    Splice(element.ContentEnd, element.ContentEnd, xml);
  }
  return Element(parent).Children.back();
}

void TXmlEdit::RemoveElement(int id) {
  const TXmlElement& element = Element(id);
  if (element.Parent < 0) throw EArgumentException(QStringLiteral("The root element stays"));
  qsizetype begin = element.Begin, end = element.End;
  qsizetype after = end;
  while (after < FText.size() && (FText[after] == ' ' || FText[after] == '\t')) ++after;
  if (FirstOnLine(FText, begin) &&
      (after == FText.size() || FText[after] == '\n' || FText[after] == '\r')) {
    begin = LineStart(FText, begin);
    end = after;
    if (end < FText.size() && FText[end] == '\r') ++end;
    if (end < FText.size() && FText[end] == '\n') ++end;
  }
  Splice(begin, end, {});
}

int TXmlEdit::Ensure(const QString& path) {
  const std::vector<TStep> steps = ParsePath(path);
  if (Element(Root()).Name != steps.front().Name.toUtf8())
    throw EArgumentException(QStringLiteral("The root element is not %1").arg(steps.front().Name));
  int at = Root();
  for (size_t k = 1; k < steps.size(); ++k) {
    const TStep& step = steps[k];
    int child = Child(at, step.Name, step.Attribute, step.Value);
    if (child < 0) {
      QByteArray xml = '<' + step.Name.toUtf8();
      if (!step.Attribute.isEmpty())
        xml += ' ' + step.Attribute.toUtf8() + "=\"" + EscapeXmlAttribute(step.Value) + '"';
      child = AppendChild(at, xml + "/>");
    }
    at = child;
  }
  return at;
}
