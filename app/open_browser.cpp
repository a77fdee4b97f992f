/*
 * Silently drops an invalid or scheme-less address before asking the desktop.
 */
#include "app/open_browser.h"

#include <QDesktopServices>
#include <QUrl>

void OpenBrowser(const QString& url) {
  const QUrl address(url);
  if (!address.isValid() || address.isRelative()) return;
  QDesktopServices::openUrl(address);
}
