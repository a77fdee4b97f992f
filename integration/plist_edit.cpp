#include "integration/plist_edit.h"

#include "integration/text_bytes.h"

namespace {

TXmlEdit ParsePlist(QByteArray text) {
  if (text.startsWith("bplist"))
    RaiseNotEditable(text, 0, QStringLiteral("a binary property list is not edited"));
  return TXmlEdit(std::move(text));
}

}  // namespace

TPlistEdit::TPlistEdit(QByteArray text) : FXml(ParsePlist(std::move(text))) {
  if (FXml.Element(FXml.Root()).Name != "plist" || TopDict() < 0)
    RaiseNotEditable(FXml.Text(), 0, QStringLiteral("not a property list holding a dictionary"));
}

int TPlistEdit::TopDict() const {
  const auto& children = FXml.Element(FXml.Root()).Children;
  return children.size() == 1 && FXml.Element(children.front()).Name == "dict" ? children.front()
                                                                               : -1;
}

int TPlistEdit::ValueOf(int dict, const QString& key) const {
  const auto& children = FXml.Element(dict).Children;
  for (size_t k = 0; k + 1 < children.size(); ++k)
    if (FXml.Element(children[k]).Name == "key" && FXml.Content(children[k]) == key)
      return children[k + 1];
  return -1;
}

int TPlistEdit::FindDict(const QStringList& keys) const {
  int at = TopDict();
  for (const QString& key : keys) {
    at = ValueOf(at, key);
    if (at < 0 || FXml.Element(at).Name != "dict") return -1;
  }
  return at;
}

int TPlistEdit::Dict(const QStringList& keys, bool make) {
  int at = TopDict();
  for (const QString& key : keys) {
    int value = ValueOf(at, key);
    if (value >= 0 && FXml.Element(value).Name != "dict")
      RaiseNotEditable(FXml.Text(), FXml.Element(value).Begin,
                       QStringLiteral("%1 is not a dictionary").arg(key));
    if (value < 0) {
      if (!make) return -1;
      FXml.AppendChild(at, "<key>" + EscapeXmlText(key) + "</key>");
      value = FXml.AppendChild(at, "<dict/>");
    }
    at = value;
  }
  return at;
}

std::optional<QString> TPlistEdit::String(const QStringList& keys) const {
  const int dict = FindDict(keys.mid(0, keys.size() - 1));
  const int value = dict < 0 ? -1 : ValueOf(dict, keys.back());
  if (value < 0 || FXml.Element(value).Name != "string") return std::nullopt;
  return FXml.Content(value);
}

bool TPlistEdit::Has(const QStringList& keys) const {
  const int dict = FindDict(keys.mid(0, keys.size() - 1));
  return dict >= 0 && ValueOf(dict, keys.back()) >= 0;
}

void TPlistEdit::SetValue(const QStringList& keys, const QByteArray& name, const QByteArray& xml) {
  const int dict = Dict(keys.mid(0, keys.size() - 1), true);
  const int value = ValueOf(dict, keys.back());
  if (value >= 0) {
    // The same element as written stays byte for byte.
    const TXmlElement& element = FXml.Element(value);
    if (element.Name == name &&
        (name == "true" || name == "false" ||
         FXml.Text().mid(element.Begin, element.End - element.Begin) == xml))
      return;
    FXml.ReplaceElement(value, xml);
    return;
  }
  FXml.AppendChild(dict, "<key>" + EscapeXmlText(keys.back()) + "</key>");
  FXml.AppendChild(dict, xml);
}

void TPlistEdit::SetString(const QStringList& keys, const QString& value) {
  if (String(keys) == value) return;
  SetValue(keys, "string", "<string>" + EscapeXmlText(value) + "</string>");
}

void TPlistEdit::SetBool(const QStringList& keys, bool value) {
  SetValue(keys, value ? "true" : "false", value ? "<true/>" : "<false/>");
}

void TPlistEdit::Remove(const QStringList& keys) {
  const int dict = FindDict(keys.mid(0, keys.size() - 1));
  const int value = dict < 0 ? -1 : ValueOf(dict, keys.back());
  if (value < 0) return;
  // The value goes first: the key before it keeps its number.
  const auto& children = FXml.Element(dict).Children;
  const int key =
      children[std::find(children.begin(), children.end(), value) - children.begin() - 1];
  FXml.RemoveElement(value);
  FXml.RemoveElement(key);
}
