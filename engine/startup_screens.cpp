#include "engine/startup_screens.h"

namespace {

// Screens of the devices that the current iOS and iPadOS releases run on, newest first.
// Checked against the sources named in December 2026; a new screen is a new row.
constexpr const char* kHig =
    "Apple Human Interface Guidelines, Layout: device screen dimensions "
    "(developer.apple.com/design/human-interface-guidelines/layout)";
constexpr const char* kSpecs = "Apple technical specifications (support.apple.com/specs)";

constexpr TStartupScreen kScreens[] = {
    // iPhone
    {440, 956, 3, "iPhone 16 Pro Max, 17 Pro Max", "2024-09", kHig},
    {420, 912, 3, "iPhone Air", "2025-09", kSpecs},
    {402, 874, 3, "iPhone 16 Pro, 17, 17 Pro", "2024-09", kHig},
    {430, 932, 3, "iPhone 14 Pro Max, 15 Plus, 15 Pro Max, 16 Plus", "2022-09", kHig},
    {393, 852, 3, "iPhone 14 Pro, 15, 15 Pro, 16", "2022-09", kHig},
    {428, 926, 3, "iPhone 12 Pro Max, 13 Pro Max, 14 Plus", "2020-11", kHig},
    {390, 844, 3, "iPhone 12, 12 Pro, 13, 13 Pro, 14, 16e", "2020-10", kHig},
    {375, 812, 3, "iPhone X, XS, 11 Pro, 12 mini, 13 mini", "2017-11", kHig},
    {414, 896, 3, "iPhone XS Max, 11 Pro Max", "2018-09", kHig},
    {414, 896, 2, "iPhone XR, 11", "2018-10", kHig},
    {375, 667, 2, "iPhone SE (2nd and 3rd generation)", "2020-04", kHig},
    // iPad
    {1032, 1376, 2, "iPad Pro 13-inch (M4 and later)", "2024-05", kHig},
    {1024, 1366, 2, "iPad Pro 12.9-inch, iPad Air 13-inch", "2015-11", kHig},
    {834, 1210, 2, "iPad Pro 11-inch (M4 and later)", "2024-05", kHig},
    {834, 1194, 2, "iPad Pro 11-inch (1st to 4th generation)", "2018-11", kHig},
    {820, 1180, 2, "iPad Air (4th generation and later), iPad (10th generation and later)",
     "2020-10", kHig},
    {834, 1112, 2, "iPad Air (3rd generation), iPad Pro 10.5-inch", "2017-06", kHig},
    {810, 1080, 2, "iPad (7th to 9th generation)", "2019-09", kHig},
    {744, 1133, 2, "iPad mini (6th generation and later)", "2021-09", kHig},
    {768, 1024, 2, "iPad mini (5th generation)", "2019-03", kHig},
};

}  // namespace

std::span<const TStartupScreen> StartupScreens() {
  return kScreens;
}
