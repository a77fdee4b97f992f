#include "integration/json_edit.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "integration/text_bytes.h"

namespace {

using TKind = TJsonNode::TKind;

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Nesting deeper than this is no file a project holds, and would exhaust the stack.
constexpr int MaxDepth = 256;

class TJsonParser {
 public:
  TJsonParser(const QByteArray& text, std::vector<TJsonNode>& nodes) : FText(text), FNodes(nodes) {}

  void Document() {
    FAt = FText.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    SkipSpace();
    Value(-1, 0);
    SkipSpace();
    if (FAt < FText.size()) Fail(QStringLiteral("text after the JSON value"));
  }

 private:
  [[noreturn]] void Fail(const QString& reason) const { RaiseNotEditable(FText, FAt, reason); }
  void SkipSpace() {
    while (FAt < FText.size() && IsSpace(FText[FAt])) ++FAt;
  }
  char Peek() const { return FAt < FText.size() ? FText[FAt] : '\0'; }

  int Value(int parent, int depth) {
    if (depth > MaxDepth) Fail(QStringLiteral("values nested too deeply"));
    const int id = int(FNodes.size());
    FNodes.push_back({});
    FNodes[id].Parent = parent;
    FNodes[id].Begin = FAt;
    const char c = Peek();
    if (c == '{') {
      FNodes[id].Kind = TKind::Object;
      ++FAt;
      SkipSpace();
      if (Peek() == '}') {
        ++FAt;
      } else {
        for (;;) {
          SkipSpace();
          if (Peek() != '"') Fail(QStringLiteral("a key expected"));
          const qsizetype keyBegin = FAt;
          String();
          const QString key =
              QJsonDocument::fromJson('[' + FText.mid(keyBegin, FAt - keyBegin) + ']')
                  .array()
                  .at(0)
                  .toString();
          SkipSpace();
          if (Peek() != ':') Fail(QStringLiteral("':' expected after a key"));
          ++FAt;
          SkipSpace();
          const int child = Value(id, depth + 1);
          FNodes[id].Children.push_back(child);
          FNodes[id].Keys.push_back(key);
          FNodes[id].KeyBegins.push_back(keyBegin);
          SkipSpace();
          if (Peek() == ',') {
            ++FAt;
            continue;
          }
          if (Peek() != '}') Fail(QStringLiteral("',' or '}' expected"));
          ++FAt;
          break;
        }
      }
    } else if (c == '[') {
      FNodes[id].Kind = TKind::Array;
      ++FAt;
      SkipSpace();
      if (Peek() == ']') {
        ++FAt;
      } else {
        for (;;) {
          SkipSpace();
          const int child = Value(id, depth + 1);
          FNodes[id].Children.push_back(child);
          SkipSpace();
          if (Peek() == ',') {
            ++FAt;
            continue;
          }
          if (Peek() != ']') Fail(QStringLiteral("',' or ']' expected"));
          ++FAt;
          break;
        }
      }
    } else if (c == '"') {
      FNodes[id].Kind = TKind::String;
      String();
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      FNodes[id].Kind = TKind::Number;
      Number();
    } else {
      FNodes[id].Kind = TKind::Literal;
      bool found = false;
      for (const char* word : {"true", "false", "null"})
        if (QByteArrayView(FText).sliced(FAt).startsWith(word)) {
          FAt += qstrlen(word);
          found = true;
          break;
        }
      if (!found) Fail(QStringLiteral("a value expected"));
    }
    FNodes[id].End = FAt;
    return id;
  }

  void String() {
    ++FAt;
    for (;;) {
      if (FAt >= FText.size()) Fail(QStringLiteral("a string without its closing quote"));
      const char c = FText[FAt];
      if (c == '"') break;
      if (uchar(c) < 0x20) Fail(QStringLiteral("a control character inside a string"));
      if (c == '\\') {
        ++FAt;
        const char e = Peek();
        if (e == 'u') {
          for (int k = 1; k <= 4; ++k)
            if (!isxdigit(uchar(FAt + k < FText.size() ? FText[FAt + k] : 0)))
              Fail(QStringLiteral("a bad \\u escape"));
          FAt += 4;
        } else if (!QByteArrayView("\"\\/bfnrt").contains(e)) {
          Fail(QStringLiteral("a bad escape"));
        }
      }
      ++FAt;
    }
    ++FAt;
  }

  void Number() {
    auto digits = [&] {
      const qsizetype from = FAt;
      while (FAt < FText.size() && FText[FAt] >= '0' && FText[FAt] <= '9') ++FAt;
      if (FAt == from) Fail(QStringLiteral("a bad number"));
    };
    if (Peek() == '-') ++FAt;
    digits();
    if (Peek() == '.') {
      ++FAt;
      digits();
    }
    if (Peek() == 'e' || Peek() == 'E') {
      ++FAt;
      if (Peek() == '+' || Peek() == '-') ++FAt;
      digits();
    }
  }

  const QByteArray& FText;
  std::vector<TJsonNode>& FNodes;
  qsizetype FAt = 0;
};

std::vector<TJsonNode> ParseJson(const QByteArray& text) {
  std::vector<TJsonNode> nodes;
  TJsonParser(text, nodes).Document();
  return nodes;
}

std::optional<int> ArrayIndex(const QString& step) {
  if (!step.startsWith(u'[') || !step.endsWith(u']')) return std::nullopt;
  bool ok = false;
  const int index = step.mid(1, step.size() - 2).toInt(&ok);
  return ok && index >= 0 ? std::optional(index) : std::nullopt;
}

QByteArray KeyText(const QString& key) {
  const QByteArray array = QJsonDocument(QJsonArray{key}).toJson(QJsonDocument::Compact);
  return array.mid(1, array.size() - 2);
}

}  // namespace

QByteArray JsonText(const QJsonValue& value) {
  const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
  return array.mid(1, array.size() - 2);
}

TJsonEdit::TJsonEdit(QByteArray text) : FText(std::move(text)) {
  CheckUtf8(FText);
  Parse();
  FLineBreak = LineBreakOf(FText);
  // The file's own habits, from its first object spread over lines and its first member.
  FUnit = IndentUnitOf(FText);
  for (const TJsonNode& node : FNodes) {
    if (node.Children.empty()) continue;
    const qsizetype first =
        node.Kind == TKind::Object ? node.KeyBegins[0] : FNodes[node.Children[0]].Begin;
    if (!FirstOnLine(FText, first)) continue;
    const QByteArray outer = LineIndent(FText, node.Begin);
    const QByteArray inner = LineIndent(FText, first);
    if (inner.size() > outer.size() && inner.startsWith(outer)) {
      FUnit = inner.mid(outer.size());
      break;
    }
  }
  FColon = ": ";
  for (const TJsonNode& node : FNodes)
    if (node.Kind == TKind::Object && !node.Children.empty()) {
      qsizetype keyEnd = node.KeyBegins[0] + 1;
      while (FText[keyEnd] != '"') keyEnd += FText[keyEnd] == '\\' ? 2 : 1;
      const QByteArray between = FText.mid(keyEnd + 1, FNodes[node.Children[0]].Begin - keyEnd - 1);
      if (!between.contains('\n')) FColon = between;
      break;
    }
}

void TJsonEdit::Parse() {
  FNodes = ParseJson(FText);
}

void TJsonEdit::Splice(qsizetype begin, qsizetype end, const QByteArray& bytes) {
  FText.replace(begin, end - begin, bytes);
  Parse();
}

int TJsonEdit::Find(const QStringList& path) const {
  int at = 0;
  for (const QString& step : path) {
    const TJsonNode& node = FNodes[at];
    int next = -1;
    if (const auto index = ArrayIndex(step); index && node.Kind == TKind::Array) {
      if (*index < int(node.Children.size())) next = node.Children[*index];
    } else if (node.Kind == TKind::Object) {
      // The last of keys written twice is the one readers keep.
      for (size_t k = node.Keys.size(); k-- > 0;)
        if (node.Keys[k] == step) {
          next = node.Children[k];
          break;
        }
    }
    if (next < 0) return -1;
    at = next;
  }
  return at;
}

std::optional<QJsonValue> TJsonEdit::Value(const QStringList& path) const {
  const int id = Find(path);
  if (id < 0) return std::nullopt;
  const TJsonNode& node = FNodes[id];
  return QJsonDocument::fromJson('[' + FText.mid(node.Begin, node.End - node.Begin) + ']')
      .array()
      .at(0);
}

int TJsonEdit::Size(const QStringList& path) const {
  const int id = Find(path);
  if (id < 0 || FNodes[id].Kind == TKind::String || FNodes[id].Kind == TKind::Number ||
      FNodes[id].Kind == TKind::Literal)
    return -1;
  return int(FNodes[id].Children.size());
}

bool TJsonEdit::Padded(int container) const {
  const TJsonNode& node = FNodes[container];
  return node.End - node.Begin > 2 && FText[node.Begin + 1] == ' ';
}

QByteArray TJsonEdit::Render(const QByteArray& json, const QByteArray& indent, bool oneLine,
                             bool pad) const {
  std::vector<TJsonNode> nodes;
  try {
    nodes = ParseJson(json);
  } catch (const EFileNotEditable& e) {
    throw EArgumentException(QStringLiteral("Not JSON: %1").arg(e.Message()));
  }
  const std::function<QByteArray(int, const QByteArray&)> render = [&](int id,
                                                                       const QByteArray& at) {
    const TJsonNode& node = nodes[id];
    if (node.Kind != TKind::Object && node.Kind != TKind::Array)
      return json.mid(node.Begin, node.End - node.Begin);
    const bool object = node.Kind == TKind::Object;
    const char open = object ? '{' : '[', close = object ? '}' : ']';
    // Not QByteArray{open, close}: that is open's code in copies of close.
    if (node.Children.empty()) return QByteArray(1, open) + close;
    QByteArrayList items;
    const QByteArray inner = at + FUnit;
    for (size_t k = 0; k < node.Children.size(); ++k) {
      QByteArray item;
      if (object) {
        const qsizetype keyBegin = node.KeyBegins[k];
        qsizetype keyEnd = keyBegin + 1;
        while (json[keyEnd] != '"') keyEnd += json[keyEnd] == '\\' ? 2 : 1;
        item = json.mid(keyBegin, keyEnd + 1 - keyBegin) + FColon;
      }
      items << item + render(node.Children[k], inner);
    }
    if (oneLine) {
      const QByteArray space = pad ? " " : "";
      return open + space + items.join(", ") + space + close;
    }
    return open + FLineBreak + inner + items.join(',' + FLineBreak + inner) + FLineBreak + at +
           close;
  };
  return render(0, indent);
}

QByteArray TJsonEdit::ChildIndent(int container) const {
  const TJsonNode& node = FNodes[container];
  if (!node.Children.empty()) {
    const qsizetype last =
        node.Kind == TKind::Object ? node.KeyBegins.back() : FNodes[node.Children.back()].Begin;
    if (FirstOnLine(FText, last)) return LineIndent(FText, last);
  }
  return LineIndent(FText, node.Begin) + FUnit;
}

void TJsonEdit::AddMember(int object, const QString& key, const QByteArray& json) {
  const TJsonNode& node = FNodes[object];
  const QByteArray indent = ChildIndent(object);
  if (node.Children.empty()) {
    Splice(node.Begin, node.End,
           '{' + FLineBreak + indent + KeyText(key) + FColon + Render(json, indent, false) +
               FLineBreak + LineIndent(FText, node.Begin) + '}');
    return;
  }
  const TJsonNode& last = FNodes[node.Children.back()];
  if (FirstOnLine(FText, node.KeyBegins.back())) {
    Splice(last.End, last.End,
           ',' + FLineBreak + indent + KeyText(key) + FColon + Render(json, indent, false));
  } else {
    Splice(last.End, last.End,
           ", " + KeyText(key) + FColon + Render(json, indent, true, Padded(object)));
  }
}

void TJsonEdit::AddEntry(int array, const QByteArray& json) {
  const TJsonNode& node = FNodes[array];
  const QByteArray indent = ChildIndent(array);
  if (node.Children.empty()) {
    Splice(node.Begin, node.End,
           '[' + FLineBreak + indent + Render(json, indent, false) + FLineBreak +
               LineIndent(FText, node.Begin) + ']');
    return;
  }
  const TJsonNode& last = FNodes[node.Children.back()];
  // A new entry looks as its neighbour does: spread over lines, or on one.
  const bool oneLine =
      !last.Children.empty() && !FText.mid(last.Begin, last.End - last.Begin).contains('\n');
  if (FirstOnLine(FText, last.Begin)) {
    Splice(last.End, last.End,
           ',' + FLineBreak + indent +
               Render(json, indent, oneLine, oneLine && Padded(node.Children.back())));
  } else {
    Splice(last.End, last.End, ", " + Render(json, indent, true, Padded(array)));
  }
}

void TJsonEdit::Set(const QStringList& path, const QByteArray& json) {
  const int id = Find(path);
  if (id >= 0) {
    const TJsonNode& node = FNodes[id];
    const auto old =
        QJsonDocument::fromJson('[' + FText.mid(node.Begin, node.End - node.Begin) + ']');
    if (old == QJsonDocument::fromJson('[' + json + ']')) return;
    // A container written on one line keeps to one line.
    const bool oneLine =
        !node.Children.empty() && !FText.mid(node.Begin, node.End - node.Begin).contains('\n');
    Splice(node.Begin, node.End,
           Render(json, LineIndent(FText, node.Begin), oneLine, oneLine && Padded(id)));
    return;
  }
  if (path.isEmpty()) throw EArgumentException(QStringLiteral("An empty JSON path"));
  // The deepest step that exists gets the rest as one nested value.
  int depth = int(path.size()) - 1;
  int parent = Find(path.mid(0, depth));
  while (parent < 0) parent = Find(path.mid(0, --depth));
  const TJsonNode& node = FNodes[parent];
  if (ArrayIndex(path[depth]))
    throw EArgumentException(QStringLiteral("No entry %1 in the array").arg(path[depth]));
  if (node.Kind != TKind::Object)
    RaiseNotEditable(FText, node.Begin,
                     QStringLiteral("%1 is not an object").arg(path.mid(0, depth).join(u'.')));
  QByteArray value = json;
  for (int k = int(path.size()) - 1; k > depth; --k) {
    if (ArrayIndex(path[k]))
      throw EArgumentException(QStringLiteral("No entry %1 in the array").arg(path[k]));
    value = '{' + KeyText(path[k]) + ':' + value + '}';
  }
  AddMember(parent, path[depth], value);
}

void TJsonEdit::Set(const QStringList& path, const QJsonValue& value) {
  Set(path, JsonText(value));
}

void TJsonEdit::Append(const QStringList& path, const QByteArray& json) {
  const int id = Find(path);
  if (id < 0) {
    Set(path, '[' + json + ']');
    return;
  }
  if (FNodes[id].Kind != TKind::Array)
    RaiseNotEditable(FText, FNodes[id].Begin,
                     QStringLiteral("%1 is not an array").arg(path.join(u'.')));
  AddEntry(id, json);
}

void TJsonEdit::Append(const QStringList& path, const QJsonValue& value) {
  Append(path, JsonText(value));
}

void TJsonEdit::Remove(const QStringList& path) {
  const int id = Find(path);
  if (id < 0 || path.isEmpty()) return;
  const TJsonNode& parent = FNodes[FNodes[id].Parent];
  const auto k =
      std::find(parent.Children.begin(), parent.Children.end(), id) - parent.Children.begin();
  auto begin = [&](qsizetype index) {
    return parent.Kind == TKind::Object ? parent.KeyBegins[index]
                                        : FNodes[parent.Children[index]].Begin;
  };
  if (parent.Children.size() == 1) {
    // The container is left empty, on the line it starts.
    Splice(parent.Begin + 1, parent.End - 1, {});
  } else if (k > 0) {
    // From the end of the one before: its comma, the line break and the member go.
    Splice(FNodes[parent.Children[k - 1]].End, FNodes[id].End, {});
  } else {
    Splice(begin(0), begin(1), {});
  }
}
