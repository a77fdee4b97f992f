/*
 * Turns the text form of a component tree into live components in two separate stages.
 * ParseObjectText runs a recursive-descent TParser over UTF-8 bytes and yields a TTextObject tree
 * that knows nothing of classes, so syntax errors surface before any component exists.
 * ReadComponent then walks that tree with a TReader, which finds classes and properties in a
 * TClassRegistry, creates the components and converts each value to its property's kind.
 * References between components are held back until the whole tree exists, and only after they are
 * set does each component hear Loaded.
 */
#include "platform/component_reader.h"

#include <QStringList>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/collection.h"
#include "platform/color_names.h"
#include "platform/exception.h"

namespace {

// ---------------------------------------------------------------------------------------
// Stage 1: text to TTextObject

enum class TToken : uint8_t { Eof, Symbol, Integer, Float, String, Char };

// Bytes from 0x80 up count as letters, so a name with non-ASCII UTF-8 characters stays one token
// and SymbolText can decode it whole.
bool IsSymbolStart(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}

bool IsSymbolChar(unsigned char c) {
  return IsSymbolStart(c) || (c >= '0' && c <= '9');
}

bool IsDigit(unsigned char c) {
  return c >= '0' && c <= '9';
}

int HexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Keeps exactly one current token, described by the FToken fields, with FPos just behind it. The
// constructor reads the first token, and each parse method starts on its own first token and
// leaves the token after its construct current.
class TParser {
 public:
  explicit TParser(const QByteArray& text) : FText(text) { Next(); }

  // Parses one block from its header to its END. "object Button1: TButton" gives Name "Button1"
  // and ClassName "TButton"; "object TButton" leaves Name empty, since the first word is taken as
  // a name only when a colon follows.
  TTextObject ParseObject(int depth) {
    CheckDepth(depth);
    // When no header word is present this check is bound to fail, so it serves to raise "OBJECT
    // expected".
    if (!AtObjectHeader()) CheckSymbol("OBJECT");
    TTextObject object;
    object.Line = FTokenLine;
    Next();
    CheckIdentifier();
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
      // The place number must be well formed, but it is dropped: children keep the order in which
      // the text lists them.
      Next();
      if (FToken != TToken::Integer) Error(QStringLiteral("Number expected"));
      Next();
      CheckChar(']');
      Next();
    }
    // Property lines come first; once a nested block has begun only blocks may follow.
    while (!SymbolIs("END") && !AtObjectHeader()) object.Properties.push_back(ParseProperty(depth));
    while (!SymbolIs("END")) object.Children.push_back(ParseObject(depth + 1));
    // Steps over END. Text that stops early cannot keep the loops above running, because at Eof
    // both ParseProperty and ParseObject raise an error.
    Next();
    return object;
  }

 private:
  // Reads "Path = value". The names of a dotted path are joined again with plain dots, so blanks
  // around a dot vanish: "Padding . Left" becomes "Padding.Left", which TReader later splits.
  TTextProperty ParseProperty(int depth) {
    CheckIdentifier();
    TTextProperty property;
    property.Line = FTokenLine;
    property.Path = SymbolText();
    Next();
    while (IsChar('.')) {
      Next();
      CheckIdentifier();
      property.Path += u'.' + SymbolText();
      Next();
    }
    CheckChar('=');
    Next();
    property.Value = ParseValue(depth + 1);
    return property;
  }

  // Parses one value and picks its kind from the token alone, without knowing the property.
  // Whether the kind suits the property is decided later in TReader::Assign.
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
        // A long string may be written in pieces joined by plus signs, on several lines if need
        // be; the pieces end up as one value.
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
        Error(SInvalidPropertyValue());
    }
    // Only a Char token gets this far, as the other cases above return or raise an error. The
    // character opens a bracketed value.
    switch (FChar) {
      case '[':
        value.Kind = K::Set;
        Next();
        // The empty set "[]" is allowed. Otherwise a name must follow each comma, so "[a, b]"
        // gives two names while "[a,]" fails at the closing bracket.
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
      case '(':
        // List items are separated by blanks alone, unlike set names. A comma would reach
        // ParseValue as a character that starts no value and raise an error.
        value.Kind = K::List;
        Next();
        while (!IsChar(')')) value.Items.push_back(ParseValue(depth + 1));
        Next();
        return value;
      case '<':
        value.Kind = K::Collection;
        Next();
        while (!IsChar('>')) {
          // Each entry runs from "item" to its own END and holds property lines only; an entry
          // without any is kept as an empty one, so it still produces a collection item.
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
        // FPos already stands right behind the brace, so ReadBinary can take over on raw bytes. It
        // bypasses Next because digits such as "0A1F" would otherwise be split into number and
        // symbol tokens.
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
      // Both digits of a pair must be adjacent; blanks and line breaks are allowed only between
      // pairs. "AF" gives 10 << 4 | 15, the byte 0xAF, and an odd digit before the brace is an
      // error.
      const int high = HexValue(c);
      const int low = FPos + 1 < FText.size() ? HexValue(Byte(FPos + 1)) : -1;
      if (high < 0 || low < 0) BinaryError();
      bytes.append(static_cast<char>(high << 4 | low));
      FPos += 2;
    }
  }

  [[noreturn]] void BinaryError() {
    // The current token is still the opening brace, perhaps many lines up. Moving the line on
    // makes the message name the place where the data went wrong.
    FTokenLine = FLine;
    Error(QStringLiteral("Invalid binary value"));
  }

  // -- tokens

  unsigned char Byte(qsizetype i) const { return static_cast<unsigned char>(FText[i]); }

  // Blanks are the bytes 1 to 32; a zero byte is not one and becomes a Char token. Lines are
  // counted at the line feed, so a CR LF pair counts once.
  void SkipBlanks() {
    while (FPos < FText.size() && Byte(FPos) >= 1 && Byte(FPos) <= ' ') {
      if (Byte(FPos) == '\n') ++FLine;
      ++FPos;
    }
  }

  // Advances to the next token and overwrites the fields of the previous one, so callers must copy
  // SymbolText, FInt, FFloat or FString before calling it. At the end of the text it keeps giving
  // Eof.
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
    for (;;) {
      if (FPos >= FText.size()) break;
      if (Byte(FPos) == '\'') {
        ++FPos;
        QByteArray part;
        for (;;) {
          // A quoted part must close on its own line, so a forgotten quote is reported there
          // instead of swallowing the lines that follow.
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
        // Codes are decimal or, after a dollar sign, hexadecimal: #65 and #$41 both give "A".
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
          // Checked after every digit, which also keeps code small enough that the next
          // multiplication cannot overflow 32 bits.
          if (code > 0x10FFFF) Error(QStringLiteral("Invalid string constant"));
        }
        if (digits == 0) Error(QStringLiteral("Invalid string constant"));
        // QString holds UTF-16, so a code above 0xFFFF needs two units: #$1F600 is stored as D83D
        // DE00.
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
      // With any of the top four bits in use, another shift would lose them. Leading zeros do not
      // count towards the limit of 16 digits.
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
      // Looks ahead without moving FPos, because an "e" without digits behind it is not an
      // exponent. "1e5" is one float, while "1e" gives the integer 1 and leaves "e" to start the
      // next token.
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
      // Fails when the digits exceed 64 bits: 9223372036854775807 stays an integer, and one more
      // falls through to the float reading below.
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
    if (*first == '-') FFloat = -FFloat;
    FToken = TToken::Float;
  }

  // The source text of the current token, which lies between FTokenStart and FPos; it is
  // meaningful only until Next moves them.
  QString SymbolText() const {
    return QString::fromUtf8(FText.constData() + FTokenStart, FPos - FTokenStart);
  }

  bool SymbolIs(const char* word) const {
    return FToken == TToken::Symbol &&
           QLatin1StringView(FText.constData() + FTokenStart, FPos - FTokenStart)
                   .compare(QLatin1StringView(word), Qt::CaseInsensitive) == 0;
  }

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

  // Parsing recurses for nested blocks and values, so this limit turns extreme nesting into a
  // parse error before it can exhaust the stack.
  void CheckDepth(int depth) {
    if (depth > MaxTextNesting) Error(QStringLiteral("Nesting too deep"));
  }

  [[noreturn]] void Error(const QString& message) const {
    throw EParserError(
        Format(QStringLiteral("%s on line %d"), {message, QString::number(FTokenLine)}));
  }

  // Only a reference, so the bytes must outlive the parser.
  const QByteArray& FText;
  qsizetype FPos = 0;
  int FLine = 1;

  // The current token. FChar, FInt, FFloat and FString each hold a value only for the matching
  // kind of token and otherwise keep what an earlier one left.
  TToken FToken = TToken::Eof;
  int FTokenLine = 1;
  qsizetype FTokenStart = 0;
  char FChar = 0;
  qint64 FInt = 0;
  double FFloat = 0;
  QString FString;
};

// ---------------------------------------------------------------------------------------
// Stage 2: TTextObject to objects

[[noreturn]] void InvalidValue() {
  throw EReadError(SInvalidPropertyValue());
}

// Builds one tree and is then finished: the lists of created components and pending references are
// not cleared, so each read takes a new TReader.
class TReader {
 public:
  explicit TReader(const TClassRegistry& registry) : FRegistry(registry) {}

  // The order matters. FRoot must be set before ReadBlock because children are created with it as
  // owner, and references are resolved before Loaded so that handlers see them set. If anything
  // throws, the unique_ptr frees the root and with it the components it owns.
  std::unique_ptr<TComponent> Read(const TTextObject& text) {
    const TClass& cls = FRegistry.FindComponentClass(text.ClassName);
    std::unique_ptr<TComponent> root(cls.Create(nullptr));
    FRoot = root.get();
    BeginComponent(*FRoot, text.Name);
    ReadBlock(*FRoot, cls, text);
    ResolveReferences();
    // Creation order puts a parent before its children, so a TControl lays out its aligned
    // children before they hear Loaded and lay out their own.
    for (TComponent* c : FLoaded) c->Loaded();
    return root;
  }

 private:
  struct TReference {
    TObject* Instance;
    const TPropInfo* Property;
    QString Name;
    QString ObjectName, Path;  // for the message
  };

  // Every object created is marked as loading before anything is set, and remembered so
  // that it hears Loaded at the end.
  void BeginComponent(TComponent& component, const QString& name) {
    // Comes before the name, the parent and the properties, so that TControl::Realign does nothing
    // while the tree is half built.
    component.BeginLoading();
    FLoaded.push_back(&component);
    component.SetName(name);
  }

  void ReadBlock(TComponent& component, const TClass& cls, const TTextObject& text) {
    // Taken once, before any property is set, so messages for this block keep the same name
    // throughout. A component without a name is shown by its class.
    const QString displayName = component.Name().isEmpty() ? cls.Name() : component.Name();
    for (const TTextProperty& p : text.Properties) {
      FObjectName = displayName;
      FPath = p.Path;
      WithContext(displayName, p.Path, [&] { ReadProperty(component, cls, p); });
    }
    // Children follow the properties, so the parent already has its size when they are attached.
    // They are read outside WithContext, so a child's error is not wrapped again with the parent's
    // name.
    for (const TTextObject& child : text.Children) ReadChild(component, child);
  }

  // Runs read, giving a failure the object's name and the property path as written.
  template <class F>
  static void WithContext(const QString& objectName, const QString& path, F read) {
    try {
      read();
    } catch (const Exception& e) {
      // A failure while setting Width of Button1 thus reads "Error reading Button1.Width: "
      // followed by the original message.
      throw EReadError(Format(QStringLiteral("Error reading %s%s%s: %s"),
                              {objectName, QStringLiteral("."), path, e.Message()}));
    }
  }

  // Ownership and nesting differ here: the root owns every component at any depth, while the
  // parent follows the nesting of the text.
  void ReadChild(TComponent& parent, const TTextObject& text) {
    const TClass& cls = FRegistry.FindComponentClass(text.ClassName);
    TComponent* component = cls.Create(FRoot);  // owned by the root from here on
    BeginComponent(*component, text.Name);
    auto* fmxParent = dynamic_cast<TFmxObject*>(&parent);
    auto* fmxChild = dynamic_cast<TFmxObject*>(component);
    // Done before the properties are read, because TControl::RememberDesign records the size of
    // the parent along with the child's geometry. Where either side is no TFmxObject, the child
    // has an owner but no parent.
    if (fmxParent && fmxChild) fmxChild->SetParent(fmxParent);
    ReadBlock(*component, cls, text);
  }

  // Follows the path through nested objects and sets the last property.
  void ReadProperty(TObject& instance, const TClass& cls, const TTextProperty& text) {
    // For "Padding.Left" the first round steps into the object behind Padding and the second
    // assigns Left. Every name but the last must be a property of kind Object.
    const QStringList names = text.Path.split(u'.');
    TObject* object = &instance;
    const TClass* objectClass = &cls;
    for (qsizetype i = 0; i < names.size(); ++i) {
      const TPropInfo* p = objectClass->FindProperty(names[i]);
      // The message names the last name of the path, wherever the path broke off.
      if (!p)
        throw EReadError(Format(QStringLiteral("Property %s does not exist"), {names.last()}));
      if (i + 1 == names.size()) {
        Assign(*object, *p, text.Value);
        return;
      }
      if (p->Kind != TPropKind::Object) throw EReadError(QStringLiteral("Invalid property path"));
      object = &p->GetObject(*object);
      objectClass = &p->ObjectClass();
    }
  }

  // Converts the parsed value to the kind of the property and refuses a mismatch. The conversions
  // are strict: a string is not read as a number, and a float is not rounded for an Integer
  // property.
  void Assign(TObject& object, const TPropInfo& p, const TTextValue& v) {
    using K = TTextValue::TKind;
    switch (p.Kind) {
      case TPropKind::Integer:
        // Values are parsed in 64 bits but must fit 32 here, so $FFFFFFFF, which is 4294967295, is
        // refused although ColorValue accepts it.
        if (v.Kind != K::Integer || v.Int < std::numeric_limits<qint32>::min() ||
            v.Int > std::numeric_limits<qint32>::max())
          InvalidValue();
        p.SetOrdinal(object, v.Int);
        return;
      case TPropKind::Float:
        p.SetFloat(object, Single(v));
        return;
      case TPropKind::Boolean:
        if (v.Kind != K::Ident) InvalidValue();
        if (v.Text.compare(u"True", Qt::CaseInsensitive) == 0)
          p.SetOrdinal(object, 1);
        else if (v.Text.compare(u"False", Qt::CaseInsensitive) == 0)
          p.SetOrdinal(object, 0);
        else
          InvalidValue();
        return;
      case TPropKind::Enumeration:
        if (v.Kind != K::Ident) InvalidValue();
        p.SetOrdinal(object, EnumValue(*p.Enum, v.Text));
        return;
      case TPropKind::Set: {
        if (v.Kind != K::Set) InvalidValue();
        // Each name sets the bit of its ordinal: ordinals 0 and 2 give 1 | 4 = 5. An empty set
        // gives 0, and a repeated name changes nothing.
        qint64 bits = 0;
        for (const QString& name : v.Names) bits |= qint64(1) << EnumValue(*p.Enum, name);
        p.SetOrdinal(object, bits);
        return;
      }
      case TPropKind::Color:
        p.SetOrdinal(object, ColorValue(v));
        return;
      case TPropKind::String:
        if (v.Kind != K::String) InvalidValue();
        p.SetString(object, v.Text);
        return;
      case TPropKind::Binary:
        if (v.Kind != K::Binary) InvalidValue();
        p.SetBinary(object, v.Bytes);
        return;
      case TPropKind::FloatList: {
        if (v.Kind != K::List) InvalidValue();
        std::vector<float> list;
        list.reserve(v.Items.size());
        for (const TTextValue& item : v.Items) list.push_back(Single(item));
        p.SetFloatList(object, std::move(list));
        return;
      }
      case TPropKind::Collection: {
        if (v.Kind != K::Collection) InvalidValue();
        TCollection& collection = p.GetCollection(object);
        const TClass& itemClass = p.ObjectClass();
        // The text replaces whatever items the collection already had instead of adding to them.
        // An error inside an entry is reported under the path of the collection, since only
        // ReadBlock supplies the context.
        collection.Clear();
        for (const std::vector<TTextProperty>& entry : v.Entries) {
          TCollectionItem* item = collection.Add();
          for (const TTextProperty& itemProperty : entry)
            ReadProperty(*item, itemClass, itemProperty);
        }
        return;
      }
      case TPropKind::Component:
        if (v.Kind != K::Ident) InvalidValue();
        // An explicit nil is applied at once, as there is no name to look up.
        if (v.Text.compare(u"nil", Qt::CaseInsensitive) == 0) {
          p.SetComponent(object, nullptr);
          return;
        }
        // The named component may come later in the text; it is looked up when all is read.
        FReferences.push_back({&object, &p, v.Text, FObjectName, FPath});
        return;
      case TPropKind::Object:
        // An object property is reached only through a longer path; it cannot be given a value as
        // a whole.
        InvalidValue();
    }
  }

  static float Single(const TTextValue& v) {
    double d;
    if (v.Kind == TTextValue::TKind::Integer)
      d = static_cast<double>(v.Int);
    else if (v.Kind == TTextValue::TKind::Float)
      d = v.Float;
    else
      InvalidValue();
    // Written as a negated comparison because NaN fails every comparison. It also stops the
    // infinity that ReadNumber stores for oversized numbers, and values such as 1e39 that a double
    // holds but a float does not.
    if (!(std::abs(d) <= std::numeric_limits<float>::max())) InvalidValue();  // also NaN
    return static_cast<float>(d);
  }

  static int EnumValue(const TEnumInfo& info, const QString& name) {
    const int value = info.Find(name);
    if (value < 0) InvalidValue();
    return value;
  }

  static qint64 ColorValue(const TTextValue& v) {
    if (v.Kind == TTextValue::TKind::Ident) {
      if (const auto color = IdentToAlphaColor(v.Text)) return *color;
      InvalidValue();
    }
    // A number is the colour itself; negative numbers spell the top bit.
    if (v.Kind != TTextValue::TKind::Integer || v.Int < std::numeric_limits<qint32>::min() ||
        v.Int > std::numeric_limits<quint32>::max())
      InvalidValue();
    // The cast wraps negative numbers to the same 32 bits: -1 and $FFFFFFFF both give 4294967295,
    // and -16777216 gives 4278190080.
    return static_cast<quint32>(v.Int);
  }

  // A reference names a component of this tree, or the root itself. A name that is not
  // found leaves the property unset, as for a component that lives outside the drawing.
  void ResolveReferences() {
    for (const TReference& r : FReferences) {
      // The lookup comes first, so a component found under the name wins over the root itself.
      TComponent* target = FRoot->FindComponent(r.Name);
      if (!target && !FRoot->Name().isEmpty() &&
          r.Name.compare(FRoot->Name(), Qt::CaseInsensitive) == 0)
        target = FRoot;
      if (!target) continue;
      WithContext(r.ObjectName, r.Path, [&] {
        // A target that the property refuses is an error, unlike a name that is not found. The
        // context comes from the stored reference, because FObjectName and FPath have long moved
        // on to the last line read.
        if (!r.Property->SetComponent(*r.Instance, target)) InvalidValue();
      });
    }
  }

  const TClassRegistry& FRegistry;
  // Does not own the root; the unique_ptr in Read does until it is handed to the caller.
  TComponent* FRoot = nullptr;
  std::vector<TComponent*> FLoaded;  // every object created, in order; owned by the root
  std::vector<TReference> FReferences;
  QString FObjectName, FPath;  // the property line being read
};

}  // namespace

TTextObject ParseObjectText(const QByteArray& utf8) {
  return TParser(utf8).ParseObject(0);
}

// The caller owns the returned root, and the other components through it.
std::unique_ptr<TComponent> ReadComponent(const TTextObject& text, const TClassRegistry& registry) {
  return TReader(registry).Read(text);
}
