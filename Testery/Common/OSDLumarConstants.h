// Testery/Common/OSDLumarConstants.h
#pragma once
#include <cstdint>

// Scan schedules and digital potentiometer sources of the heart-rate optical sensor.
inline constexpr uint8_t OSDLumarScanScheduleGreenInfrared = 3;
inline constexpr uint8_t OSDLumarScanScheduleInfrared = 4;
inline constexpr uint8_t OSDLumarDigiPotSourceAGC = 0;
inline constexpr uint8_t OSDLumarDigiPotSourceFixed = 1;
inline constexpr uint8_t OSDLumarDigiPotSourceAlternating = 2;

// Keys of the critical errors (as the sensor's firmware names them).
inline constexpr char OSDLumarCalibrationInvalidKey[] = "LumarCalibrationInvalid";
inline constexpr char OSDLumarCalibrationDefaultsLoadedKey[] = "LumarSystemDefaultsLoaded";
inline constexpr char OSDLumarADCInitFailedKey[] = "LumarADCInitFailed";
inline constexpr char OSDLumarDPOTInitFailedKey[] = "LumarDPOTInitFailed";
inline constexpr char OSDLumarDRDY0GlitchesCountKey[] = "LumarADC0DRDYGlitchesCount";
inline constexpr char OSDLumarDRDY1ErrorsCountKey[] = "LumarADCDRDY1ErrorCount";
inline constexpr char OSDLumarModeSwitchFailureCountKey[] = "LumarModeSwtichFailureCount";
inline constexpr char OSDLumarPPSampleOverflowCountKey[] = "LumarPostProcessorOverflowSamplesCount";
