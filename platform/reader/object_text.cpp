/*
 * Turns component text into a TTextObject tree by recursive descent with one token of lookahead.
 * Next scans the token at the read position and leaves its kind, line and value in shared fields.
 * The Parse methods test those fields, call Next to move on, and call each other for nested
 * objects, properties and values. Each starts with the first token of its construct as the current
 * one and returns with the token just past it. The first mistake throws with a line number, so a
 * caller gets a whole tree or none.
 */
#include "platform/reader/object_text.h"

#include <QStringList>
#include <charconv>
#include <limits>

#include "platform/core/class_registry.h"
#include "platform/core/exception.h"

namespace {

// The first stage of reading: text to TTextObject, checking only the grammar.

enum class TToken : uint8_t { Eof, Symbol, Integer, Float, String, Char };

bool IsSymbolStart(unsigned char c) {
  // Every byte of a multi-byte UTF-8 character is 0x80 or above, so names outside ASCII pass
  // through whole without being decoded here.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}

bool IsSymbolChar(unsigned char c) {
  return IsSymbolStart(c) || (c >= '0' && c <= '9');
}

bool IsDigit(unsigned char c) {
  return c >= '0' && c <= '9';
}

// Returns -1 for a byte that is no hexadecimal digit; callers use that as the end of a number or
// as an error.
int HexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

class TParser {
 public:
  // Reads the first token at once, since ParseObject begins by testing it. The text is kept by
  // reference and has to outlive the parser.
  explicit TParser(const QByteArray& text) : FText(text) { Next(); }

  // The root has depth 0 and each nested object one more. The loops need no test for the end of
  // the text: there the next ParseProperty or ParseObject finds no identifier or header and
  // throws.
  TTextObject ParseObject(int depth) {
    CheckDepth(depth);
    if (!AtObjectHeader()) CheckSymbol("OBJECT");
    TTextObject object;
    object.Line = FTokenLine;
    Next();
    CheckIdentifier();
    // Only the token after the first name tells what it was: "object A: TB" gives Name "A" and
    // ClassName "TB", while "object TB" gives just the class.
    QString first = SymbolText();
    Next();
    if (IsChar(':')) {
      Next();
      CheckIdentifier();
      object.Name = std::move(first);
      object.ClassName = SymbolText();
      Next();
    } else {
      object.ClassName = std::move(first);
    }
    // A form derived from another writes the place of an inherited child: "[2]".
    if (IsChar('[')) {
      // The number is checked for form and then dropped; the tree has no place for it.
      Next();
      if (FToken != TToken::Integer) Error(QStringLiteral("Number expected"));
      Next();
      CheckChar(']');
      Next();
    }
    // Property lines come first; once a nested block has begun only blocks may follow.
    while (!SymbolIs("END") && !AtObjectHeader()) object.Properties.push_back(ParseProperty(depth));
    while (!SymbolIs("END")) object.Children.push_back(ParseObject(depth + 1));
    Next();
    return object;
  }

 private:
  TTextProperty ParseProperty(int depth) {
    CheckIdentifier();
    TTextProperty property;
    // Line and text are taken before Next, which overwrites the token they come from.
    property.Line = FTokenLine;
    property.Path = SymbolText();
    Next();
    // A point is a token of its own, so "Font.Size" arrives as three tokens and is joined again
    // here.
    while (IsChar('.')) {
      Next();
      CheckIdentifier();
      property.Path += u'.' + SymbolText();
      Next();
    }
    CheckChar('=');
    Next();
    // A value counts as one level below its object, and the values inside a collection item as two
    // below the collection, so collections use up the nesting limit twice as fast as lists.
    property.Value = ParseValue(depth + 1);
    return property;
  }

  TTextValue ParseValue(int depth) {
    CheckDepth(depth);
    TTextValue value;
    value.Line = FTokenLine;
    using K = TTextValue::TKind;
    switch (FToken) {
      case TToken::Integer:
        value.Kind = K::Integer;
        value.Int = FInt;
        Next();
        return value;
      case TToken::Float:
        value.Kind = K::Float;
        value.Float = FFloat;
        Next();
        return value;
      case TToken::String:
        value.Kind = K::String;
        value.Text = FString;
        Next();
        // Long strings may be split over lines as 'ab' + 'cd'. Each part has to be appended before
        // the next one is scanned, because ReadString reuses FString.
        while (IsChar('+')) {
          Next();
          if (FToken != TToken::String) Error(QStringLiteral("String expected"));
          value.Text += FString;
          Next();
        }
        return value;
      case TToken::Symbol:
        value.Kind = K::Ident;
        value.Text = SymbolText();
        Next();
        while (IsChar('.')) {  // a reference into another component: Owner.Name
          Next();
          CheckIdentifier();
          value.Text += u'.' + SymbolText();
          Next();
        }
        return value;
      case TToken::Char:
        break;
      case TToken::Eof:
        // FChar still holds an earlier character at the end of the text, so this case must not
        // reach the switch on it.
        Error(SInvalidPropertyValue());
    }
    switch (FChar) {
      case '[':
        value.Kind = K::Set;
        Next();
        // "[]" is an empty set. After a comma another name is required, so "[a,]" is refused.
        if (!IsChar(']')) {
          for (;;) {
            CheckIdentifier();
            value.Names.push_back(SymbolText());
            Next();
            if (IsChar(']')) break;
            CheckChar(',');
            Next();
          }
        }
        Next();
        return value;
      // Items are separated by blanks alone: "(1 2)" has two, and a comma raises an error as an
      // invalid value.
      case '(':
        value.Kind = K::List;
        Next();
        while (!IsChar(')')) value.Items.push_back(ParseValue(depth + 1));
        Next();
        return value;
      case '<':
        value.Kind = K::Collection;
        Next();
        // Each entry is the word "item", its property lines and "end"; "<>" gives no entries.
        while (!IsChar('>')) {
          CheckSymbol("item");
          Next();
          std::vector<TTextProperty> entry;
          while (!SymbolIs("END")) entry.push_back(ParseProperty(depth + 1));
          Next();
          value.Entries.push_back(std::move(entry));
        }
        Next();
        return value;
      case '{':
        value.Kind = K::Binary;
        // The current token is "{" and FPos stands just after it, so the bytes can be read
        // directly. Scanned as tokens, a pair such as 0A would split into a number and a name.
        value.Bytes = ReadBinary();
        Next();
        return value;
      default:
        Error(SInvalidPropertyValue());
    }
  }

  // The hexadecimal pairs after "{", up to and including "}".
  QByteArray ReadBinary() {
    QByteArray bytes;
    for (;;) {
      SkipBlanks();
      if (FPos >= FText.size()) BinaryError();
      const unsigned char c = Byte(FPos);
      if (c == '}') {
        ++FPos;
        return bytes;
      }
      const int high = HexValue(c);
      // Both digits of a pair must be adjacent. In "{ABC}" the C is followed by "}", which gives
      // -1 and an error; blanks may stand only between pairs.
      const int low = FPos + 1 < FText.size() ? HexValue(Byte(FPos + 1)) : -1;
      if (high < 0 || low < 0) BinaryError();
      bytes.append(static_cast<char>(high << 4 | low));
      FPos += 2;
    }
  }

  [[noreturn]] void BinaryError() {
    // The token line is still that of "{"; moving it makes the message name the line where the bad
    // data stands.
    FTokenLine = FLine;
    Error(QStringLiteral("Invalid binary value"));
  }

  // -- tokens

  unsigned char Byte(qsizetype i) const { return static_cast<unsigned char>(FText[i]); }

  void SkipBlanks() {
    // Control characters count as blanks, but a zero byte does not and becomes a Char token. Lines
    // are counted by "\n" alone, so a CR LF pair counts once.
    while (FPos < FText.size() && Byte(FPos) >= 1 && Byte(FPos) <= ' ') {
      if (Byte(FPos) == '\n') ++FLine;
      ++FPos;
    }
  }

  // Makes the next token current. A minus begins a number only when a digit follows; any byte that
  // starts no other token becomes a Char, and the parser decides whether it fits.
  void Next() {
    SkipBlanks();
    FTokenLine = FLine;
    FTokenStart = FPos;
    if (FPos >= FText.size()) {
      FToken = TToken::Eof;
      return;
    }
    const unsigned char c = Byte(FPos);
    if (IsSymbolStart(c)) {
      while (FPos < FText.size() && IsSymbolChar(Byte(FPos))) ++FPos;
      FToken = TToken::Symbol;
    } else if (c == '\'' || c == '#') {
      ReadString();
    } else if (c == '$') {
      ReadHex();
    } else if (IsDigit(c) || (c == '-' && FPos + 1 < FText.size() && IsDigit(Byte(FPos + 1)))) {
      ReadNumber();
    } else {
      FToken = TToken::Char;
      FChar = static_cast<char>(c);
      ++FPos;
    }
  }

  // Quoted parts ('' stands for ') and #codes, written without blanks between them.
  void ReadString() {
    FString.clear();
    // Parts join until a byte that is neither a quote nor "#": 'a'#65'b' reads as aAb.
    for (;;) {
      if (FPos >= FText.size()) break;
      if (Byte(FPos) == '\'') {
        ++FPos;
        // The bytes of a quoted part are collected first and decoded together, so a multi-byte
        // character is not cut apart.
        QByteArray part;
        for (;;) {
          if (FPos >= FText.size() || Byte(FPos) == '\n' || Byte(FPos) == '\r')
            Error(QStringLiteral("Invalid string constant"));
          if (Byte(FPos) == '\'') {
            if (FPos + 1 < FText.size() && Byte(FPos + 1) == '\'') {
              part.append('\'');
              FPos += 2;
              continue;
            }
            ++FPos;
            break;
          }
          part.append(FText[FPos++]);
        }
        FString += QString::fromUtf8(part);
      } else if (Byte(FPos) == '#') {
        ++FPos;
        const int base = FPos < FText.size() && Byte(FPos) == '$' ? 16 : 10;
        if (base == 16) ++FPos;
        char32_t code = 0;
        int digits = 0;
        for (; FPos < FText.size(); ++FPos, ++digits) {
          const int d = base == 16            ? HexValue(Byte(FPos))
                        : IsDigit(Byte(FPos)) ? Byte(FPos) - '0'
                                              : -1;
          if (d < 0) break;
          code = code * base + d;
          // Testing after each digit also keeps code small enough that the next multiplication
          // cannot overflow.
          if (code > 0x10FFFF) Error(QStringLiteral("Invalid string constant"));
        }
        if (digits == 0) Error(QStringLiteral("Invalid string constant"));
        // A code above 0xFFFF needs two UTF-16 units: #128512 becomes D83D DE00. Smaller codes are
        // stored as one unit, so #55357#56832 spells the same character.
        if (code > 0xFFFF) {
          FString += QChar(QChar::highSurrogate(code));
          FString += QChar(QChar::lowSurrogate(code));
        } else {
          FString += QChar(static_cast<char16_t>(code));
        }
      } else {
        break;
      }
    }
    FToken = TToken::String;
  }

  void ReadHex() {
    ++FPos;
    quint64 value = 0;
    int digits = 0;
    while (FPos < FText.size() && HexValue(Byte(FPos)) >= 0) {
      // Once the top four bits are in use, another shift would lose them. Leading zeros do not
      // count towards the 16 digits.
      if (value >> 60) Error(QStringLiteral("Number expected"));
      value = value << 4 | static_cast<quint64>(HexValue(Byte(FPos)));
      ++FPos;
      ++digits;
    }
    if (digits == 0) Error(QStringLiteral("Number expected"));
    FToken = TToken::Integer;
    FInt = static_cast<qint64>(value);  // 16 digits may spell a negative number
  }

  // -digits[.digits][e[+-]digits], read with the point as separator whatever the locale.
  void ReadNumber() {
    const qsizetype start = FPos;
    if (Byte(FPos) == '-') ++FPos;
    while (FPos < FText.size() && IsDigit(Byte(FPos))) ++FPos;
    bool isFloat = false;
    if (FPos < FText.size() && Byte(FPos) == '.') {
      isFloat = true;
      ++FPos;
      while (FPos < FText.size() && IsDigit(Byte(FPos))) ++FPos;
    }
    if (FPos < FText.size() && (Byte(FPos) == 'e' || Byte(FPos) == 'E')) {
      // Looks ahead without moving FPos, as the "e" may belong to the next word: "2end" is the
      // integer 2 followed by "end", while "2e3" is a float.
      qsizetype p = FPos + 1;
      if (p < FText.size() && (Byte(p) == '+' || Byte(p) == '-')) ++p;
      if (p < FText.size() && IsDigit(Byte(p))) {
        isFloat = true;
        FPos = p;
        while (FPos < FText.size() && IsDigit(Byte(FPos))) ++FPos;
      }
    }
    const char* first = FText.constData() + start;
    const char* last = FText.constData() + FPos;
    if (!isFloat) {
      // On overflow from_chars reports an error and the float branch below takes over:
      // 9223372036854775808 is one too large for qint64 and is read as a Float.
      const auto [end, ec] = std::from_chars(first, last, FInt);
      if (ec == std::errc() && end == last) {
        FToken = TToken::Integer;
        return;
      }
    }
    // A decimal number, or an integer too long for 64 bits, which only a float can hold.
    const char* digits = *first == '-' ? first + 1 : first;
    const auto [end, ec] = std::from_chars(digits, last, FFloat);
    if (ec == std::errc::result_out_of_range)
      FFloat = std::numeric_limits<double>::infinity();  // not finite: no property takes it
    else if (ec != std::errc() || end != last)
      Error(QStringLiteral("Number expected"));
    // The sign was left out of the conversion and is put back here, also for infinity.
    if (*first == '-') FFloat = -FFloat;
    FToken = TToken::Float;
  }

  // Valid only for a current Symbol token, before Next: the text is the span from FTokenStart to
  // FPos.
  QString SymbolText() const {
    return QString::fromUtf8(FText.constData() + FTokenStart, FPos - FTokenStart);
  }

  // Keywords are ordinary symbols compared without regard to case, so "End" closes a block just as
  // "end" does.
  bool SymbolIs(const char* word) const {
    return FToken == TToken::Symbol &&
           QLatin1StringView(FText.constData() + FTokenStart, FPos - FTokenStart)
                   .compare(QLatin1StringView(word), Qt::CaseInsensitive) == 0;
  }

  // The kind has to be tested too, because FChar keeps its old value after tokens of other kinds.
  bool IsChar(char c) const { return FToken == TToken::Char && FChar == c; }

  // A block starts with "object", or with "inherited" or "inline" in a form cut from a
  // derived form or one that holds a frame; all three build the same.
  bool AtObjectHeader() const {
    return SymbolIs("OBJECT") || SymbolIs("INHERITED") || SymbolIs("INLINE");
  }

  void CheckSymbol(const char* word) {
    if (!SymbolIs(word)) Error(Format(QStringLiteral("%s expected"), {QString::fromLatin1(word)}));
  }

  void CheckChar(char c) {
    if (!IsChar(c)) Error(Format(QStringLiteral("''%s'' expected"), {QString(QLatin1Char(c))}));
  }

  void CheckIdentifier() {
    if (FToken != TToken::Symbol) Error(QStringLiteral("Identifier expected"));
  }

  // Depths 0 to MaxTextNesting are accepted, the limit included.
  void CheckDepth(int depth) {
    if (depth > MaxTextNesting) Error(QStringLiteral("Nesting too deep"));
  }

  // Names the line where the current token starts, so checks have to run before Next moves on.
  [[noreturn]] void Error(const QString& message) const {
    throw EParserError(
        Format(QStringLiteral("%s on line %d"), {message, QString::number(FTokenLine)}));
  }

  const QByteArray& FText;
  // First byte not yet scanned; between tokens this is the end of the current one.
  qsizetype FPos = 0;
  int FLine = 1;

  // FToken tells which of the value fields below belongs to the current token; the others hold
  // leftovers from earlier tokens.
  TToken FToken = TToken::Eof;
  int FTokenLine = 1;
  qsizetype FTokenStart = 0;
  char FChar = 0;
  qint64 FInt = 0;
  double FFloat = 0;
  QString FString;
};

}  // namespace

TTextObject ParseObjectText(const QByteArray& utf8) {
  return TParser(utf8).ParseObject(0);
}
