// sim/checkwelld/DeviceStateJson.h
#pragma once
#include <Core/Value.h>
#include <Diagnostics/Shared/Engine/DADeviceState.h>

// A state record as plain JSON-friendly values, for tests and the command line: dates as ISO 8601 text,
// errors as domain and code, the phase with its name.
core::Value deviceStateJson(const DADeviceState& state);
