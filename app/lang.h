#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The window's translation resource: for each stored language, a table of lines
// "designed text=translation". The tables are resources named :/lang/<language>.txt.
class TLang {
 public:
  // The stored table of the language, or none when that language is not stored.
  std::optional<QStringList> LangStr(const QString& language) const;
};

// Makes a table the active translation. No table: nothing changes. Otherwise an active
// table is withdrawn first, then the new one becomes active and every window applies its
// texts again. A text control's whole text is looked up as the part of a line before the
// first "=", exactly and with case, and shown as the part after it; other texts stay.
void LoadLangFromStrings(const std::optional<QStringList>& table);
