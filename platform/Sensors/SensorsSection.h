// platform/Sensors/SensorsSection.h
#pragma once
#include <Hardware/ProfileNode.h>

namespace sensors {

// The "sensors" section of a device profile holds one part per simulated sensor:
//   {"crown": {...}, "motion": {...}, "heartRate": {...}, "ambientLight": {...}}
// Each substitute reads its own part; every reader checks that no other part name appears.
inline constexpr const char* kSensorsSection = "sensors";
void allowSensorParts(const hw::ProfileNode& section);

// A three-number array [x, y, z] of a part.
struct Vector3;
Vector3 readVector3(const hw::ProfileNode& node);

}
