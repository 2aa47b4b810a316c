/*
 * Shared checks for readers of the "sensors" section: the permitted part names, and arrays of
 * exactly three numbers.
 */
#include <Sensors/SensorsSection.h>
#include <Sensors/Vector3.h>

namespace sensors {

void allowSensorParts(const hw::ProfileNode& section)
{
    section.allowOnly({"crown", "motion", "heartRate", "ambientLight"});
}

Vector3 readVector3(const hw::ProfileNode& node)
{
    if (node.count() != 3)
        node.fail("expected three numbers [x, y, z]");
    return {node.element(0).number(), node.element(1).number(), node.element(2).number()};
}

}
