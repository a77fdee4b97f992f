#pragma once

// vantelo-export check [APP_DIR] [--format text|json]: checks the icons and launch screens of
// the app project in APP_DIR (default: the current folder) and changes nothing. Prints one line
// per finding, "PATH: error|warning: what is wrong (rule)", then a summary line; or, with
// --format json, the findings as a JSON array. Returns 0 when there is no error, 1 when there is
// one, 2 for a usage error or a folder that is not an app project.
int RunCheckCommand(int argc, char** argv);
