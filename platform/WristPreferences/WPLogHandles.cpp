/*
 * Builds a log handle from a category number and the shared subsystem.
 */
#include <WristPreferences/WPLogHandles.h>

core::Log WPLogHandleForCategory(int category)
{
    return core::Log(category, kWPLogSubsystem);
}
