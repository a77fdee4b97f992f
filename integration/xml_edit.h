#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

// Edits an XML file (an Android manifest or values file, a property list, a storyboard) in
// place: an edit changes the bytes it owns and every other byte stays as it was, comments,
// attribute order, quotes, entities and line breaks included. New elements and attributes
// take the file's own indentation and line break. The text is parsed when given and after
// each edit; what does not parse raises EFileNotEditable (integration/text_bytes.h) naming the
// line, and nothing is changed. UTF-8 (or ASCII) only.

struct TXmlAttribute {
  QByteArray Name;           // as written, with its prefix: "android:icon"
  qsizetype Begin = 0;       // the name's first byte
  qsizetype ValueBegin = 0;  // after the opening quote
  qsizetype ValueEnd = 0;    // at the closing quote
};

// An element's place in the text. Elements are numbered in document order, the root 0; the
// numbers hold until the next edit.
struct TXmlElement {
  QByteArray Name;
  qsizetype Begin = 0;        // its '<'
  qsizetype StartTagEnd = 0;  // after the start tag's '>'
  qsizetype ContentEnd = 0;   // at the end tag's '<' (StartTagEnd for <name/>)
  qsizetype End = 0;          // after its last '>'
  bool Empty = false;         // written <name ... />
  int Parent = -1;
  std::vector<int> Children;  // elements only, in order
  std::vector<TXmlAttribute> Attributes;
};

class TXmlEdit {
 public:
  explicit TXmlEdit(QByteArray text);

  const QByteArray& Text() const { return FText; }

  const TXmlElement& Element(int id) const { return FElements.at(id); }
  int Root() const { return 0; }
  int ElementCount() const { return int(FElements.size()); }
  std::optional<QString> Attribute(int id, const QString& name) const;
  // The element's text, entities and CDATA resolved; child elements and comments skipped.
  QString Content(int id) const;
  // The first child named name (with attribute == value when an attribute is given); -1.
  int Child(int parent, const QString& name, const QString& attribute = {},
            const QString& value = {}) const;
  // The prefix the root binds to a namespace ("android"), or an empty string.
  QString NamespacePrefix(const QString& uri) const;

  // An element by its path from the root, each step a name with an optional attribute test:
  // "resources/style[@name='AppTheme']/item[@name='android:windowSplashScreenIconBackground']".
  // The first step names the root. -1 when there is no such element; a malformed path raises
  // EArgumentException.
  int Find(const QString& path) const;

  // Sets an attribute's value, or adds the attribute after the last one: on a line of its own
  // where the element's attributes are one per line, else after a space.
  void SetAttribute(int id, const QString& name, const QString& value);
  // Replaces what the element holds with text; <name/> becomes <name>text</name>.
  void SetContent(int id, const QString& text);
  // Replaces the element's bytes with xml (one element).
  void ReplaceElement(int id, const QByteArray& xml);
  // Adds xml (one element) as the parent's last child, on a line of its own indented as its
  // siblings are (or one level in from the parent), and returns its number.
  int AppendChild(int parent, const QByteArray& xml);
  // Removes the element, with its line when it stands alone on it.
  void RemoveElement(int id);

  // Finds the element at path, adding each missing step as the last child of the one before,
  // with the step's attribute. Returns its number.
  int Ensure(const QString& path);

 private:
  void Parse();
  void Splice(qsizetype begin, qsizetype end, const QByteArray& bytes);
  QByteArray ChildIndent(int parent) const;

  QByteArray FText;
  std::vector<TXmlElement> FElements;
};

// Text as XML character data, and as an attribute's value between the given quotes.
QByteArray EscapeXmlText(const QString& text);
QByteArray EscapeXmlAttribute(const QString& text, char quote = '"');
