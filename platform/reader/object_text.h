#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

// Component text is read in two stages. ParseObjectText turns the whole text into the tree
// below, checking only the grammar; ReadComponent then builds objects from that tree. A text
// that does not parse therefore never creates an object.

struct TTextProperty;

// One value as written.
struct TTextValue {
  enum class TKind : uint8_t {
    Integer,     // Int
    Float,       // Float
    Ident,       // Text: a name, True/False, a colour, possibly dotted (a reference)
    String,      // Text
    Binary,      // Bytes
    Set,         // Names
    List,        // Items
    Collection,  // Entries: the property lines of each item
  };
  TKind Kind = TKind::Integer;
  int Line = 0;
  qint64 Int = 0;
  double Float = 0;
  QString Text;
  QByteArray Bytes;
  std::vector<QString> Names;
  std::vector<TTextValue> Items;
  std::vector<std::vector<TTextProperty>> Entries;
};

// "Path = value"; Path keeps the names joined by points as written.
struct TTextProperty {
  QString Path;
  int Line = 0;
  TTextValue Value;
};

// An "object Name: Class ... end" block; Name is empty for "object Class".
struct TTextObject {
  QString Name;
  QString ClassName;
  int Line = 0;
  std::vector<TTextProperty> Properties;
  std::vector<TTextObject> Children;
};

// Objects, lists and collections nest at most this deep; deeper text is refused rather than
// risking the stack.
constexpr int MaxTextNesting = 100;

// Parses the first object block of UTF-8 text (what follows it is ignored). Raises
// EParserError "%s on line %d" for malformed text. Bytes that are not UTF-8 read as U+FFFD.
TTextObject ParseObjectText(const QByteArray& utf8);
