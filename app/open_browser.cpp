#include "app/open_browser.h"

#include <QDesktopServices>
#include <QUrl>

void OpenBrowser(const QString& url) {
  const QUrl address(url, QUrl::StrictMode);
  if (!address.isValid() || address.isRelative()) return;
  QDesktopServices::openUrl(address);
}
