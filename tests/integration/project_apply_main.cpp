// Applies the icons into the app project it is given, as an export into it does, for the test
// that kills it part-way: says "apply" on its output as the apply begins.
//   project_apply_main APP_DIR [#RRGGBB]
#include <cstdio>

#include "tests/integration/apply_helper.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  try {
    const TProjectApply apply =
        PlanApply(QString::fromLocal8Bit(argv[1]),
                  argc > 2 ? QColor(QString::fromLatin1(argv[2])) : QColor(0x10, 0x20, 0x30));
    std::fputs("apply\n", stdout);
    std::fflush(stdout);
    ApplyProject(apply, {});
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
