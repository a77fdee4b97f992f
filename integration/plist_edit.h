#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

#include "integration/xml_edit.h"

// Edits an XML property list (an Info.plist) in place, as TXmlEdit does: a key's value in a
// dictionary is replaced, or the key is added at the end of its dictionary in the file's
// indentation. Keys are given as a path of nested dictionaries: {"UILaunchScreen",
// "UIColorName"}. A binary property list, or one whose top is not a dictionary, raises
// EFileNotEditable.
class TPlistEdit {
 public:
  explicit TPlistEdit(QByteArray text);

  const QByteArray& Text() const { return FXml.Text(); }

  // The string at keys; nothing when the key is missing or holds another kind.
  std::optional<QString> String(const QStringList& keys) const;
  bool Has(const QStringList& keys) const;

  // Sets the key's value, adding the key (and dictionaries on the way) where missing. A value
  // of another kind is replaced by the new one.
  void SetString(const QStringList& keys, const QString& value);
  void SetBool(const QStringList& keys, bool value);
  // Removes the key and its value; nothing when it is missing.
  void Remove(const QStringList& keys);

 private:
  int TopDict() const;
  // The value element of key in the dictionary dict, or -1.
  int ValueOf(int dict, const QString& key) const;
  // The dictionary at keys: -1 when missing and not made.
  int Dict(const QStringList& keys, bool make);
  int FindDict(const QStringList& keys) const;
  void SetValue(const QStringList& keys, const QByteArray& name, const QByteArray& xml);

  TXmlEdit FXml;
};
