#pragma once

#include <QString>

// Opens an absolute web address in the default browser. The address is handed to the
// desktop's URL opener as one argument, never through a shell. A launch that fails shows
// nothing and changes nothing.
void OpenBrowser(const QString& url);
