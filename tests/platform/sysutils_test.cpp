#include <gtest/gtest.h>

#include "platform/exception.h"
#include "platform/sysutils.h"

namespace {

TEST(Round, TiesGoToEven) {
  const struct { double in; int out; } kCases[] = {
      {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {2.5001, 3},
  };
  for (const auto& c : kCases) EXPECT_EQ(Round(c.in), c.out) << c.in;
}

}  // namespace
