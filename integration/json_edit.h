#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// Edits a JSON file (a web manifest, an asset catalog's Contents.json, app.json, a framework's
// config) in place: an edit changes the bytes of the value it sets and keeps every other
// byte, key order, spacing and line breaks included. New keys and entries are written as the
// file writes its own: its indentation, its line break, its spacing around ':' ("images" :
// in an asset catalog), one line per entry or all on one line as the neighbour is. The text is
// parsed when given and after each edit; what is not JSON raises EFileNotEditable
// (integration/text_bytes.h) naming the line.
//
// A path is a list of steps from the top: an object's key, or "[N]" for an array's entry:
// {"expo", "plugins", "[0]", "[1]", "image"}.
//
// Values to write are JSON text (so that a new object's keys keep the order given) or a
// QJsonValue; what the file has is read as QJsonValue.

struct TJsonNode {
  enum class TKind { Object, Array, String, Number, Literal };
  TKind Kind = TKind::Literal;
  qsizetype Begin = 0;
  qsizetype End = 0;
  int Parent = -1;
  std::vector<int> Children;         // an object's values or an array's entries, in order
  std::vector<QString> Keys;         // an object's keys, unescaped
  std::vector<qsizetype> KeyBegins;  // an object's keys' opening quotes
};

class TJsonEdit {
 public:
  explicit TJsonEdit(QByteArray text);

  const QByteArray& Text() const { return FText; }

  std::optional<QJsonValue> Value(const QStringList& path) const;
  // Entries of an array or members of an object at path; -1 when there is none there.
  int Size(const QStringList& path) const;

  // Sets the value at path: replaced where it is (unless it is equal already), else added as
  // the last member of its object, with the objects on the way that are missing. Raises
  // EFileNotEditable where a step's container is of another kind, EArgumentException for an
  // array entry that does not exist.
  void Set(const QStringList& path, const QByteArray& json);
  void Set(const QStringList& path, const QJsonValue& value);
  // Adds an entry at the end of the array at path (made when missing).
  void Append(const QStringList& path, const QByteArray& json);
  void Append(const QStringList& path, const QJsonValue& value);
  // Removes the member or array entry at path, with its separator; nothing when missing.
  void Remove(const QStringList& path);

  // The node at path, or -1; numbers hold until the next edit.
  int Find(const QStringList& path) const;
  const TJsonNode& Node(int id) const { return FNodes.at(id); }

 private:
  void Parse();
  void Splice(qsizetype begin, qsizetype end, const QByteArray& bytes);
  // json in the file's layout, starting on a line indented by indent: spread over lines, or on
  // one, with a space inside its brackets where pad says (as its neighbour is written).
  QByteArray Render(const QByteArray& json, const QByteArray& indent, bool oneLine,
                    bool pad = false) const;
  bool Padded(int container) const;
  void AddMember(int object, const QString& key, const QByteArray& json);
  void AddEntry(int array, const QByteArray& json);
  QByteArray ChildIndent(int container) const;

  QByteArray FText;
  std::vector<TJsonNode> FNodes;
  QByteArray FLineBreak;
  QByteArray FUnit;   // one level of indentation
  QByteArray FColon;  // what stands between a key and its value, ": " or " : "
};

// A QJsonValue as compact JSON text.
QByteArray JsonText(const QJsonValue& value);
