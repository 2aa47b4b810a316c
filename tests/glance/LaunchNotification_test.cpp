// The glance and the battery alert provider meet only through the launch notification's name: each bundle
// has its own constant, and the two must read the same.
#include <battery/Gaugette.h>
#include <gtest/gtest.h>
#include <quicksettings/KPRFStatisticsKeys.h>
#include <string>

TEST(LaunchNotification, BothBundlesNameTheSameNotification)
{
    EXPECT_EQ(std::string(gaugette::KPRFCellhubLaunchNotification), std::string(::KPRFCellhubLaunchNotification));
    EXPECT_EQ(std::string(gaugette::KPRFCellhubLaunchNotification), "KPRFCellhubLaunchNotification");
}
