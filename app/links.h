#pragma once

#include <QString>

// The two outside web pages. Their addresses are build settings (app/CMakeLists.txt), so the
// program carries them fixed and no user input reaches them.
inline QString OnlineConverterUrl() {
  return QStringLiteral(VANTELO_ONLINE_CONVERTER_URL);
}
inline QString CompanionDownloadUrl() {
  return QStringLiteral(VANTELO_COMPANION_DOWNLOAD_URL);
}
