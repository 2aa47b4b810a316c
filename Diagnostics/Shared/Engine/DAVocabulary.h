// Diagnostics/Shared/Engine/DAVocabulary.h
#pragma once

// The names by which the app and the service host speak of hardware components. The host sends and receives
// these texts in profile entries and filters, so they are exact.

// Component types.
inline constexpr char DATypeSensor[] = "Sensor";
inline constexpr char DATypeProximitySensor[] = "ProximitySensor";
inline constexpr char DATypeHeartRateSensor[] = "HeartRateSensor";
inline constexpr char DATypeRotack[] = "Rotack";
inline constexpr char DATypeBattery[] = "Battery";
inline constexpr char DATypeSorvik[] = "Sorvik";
inline constexpr char DATypeFennick[] = "Fennick";
inline constexpr char DATypeALS[] = "ALS";
inline constexpr char DATypeGyro[] = "Gyro";
inline constexpr char DATypeCompass[] = "Compass";
inline constexpr char DATypeBarometer[] = "Barometer";
inline constexpr char DATypeAccelerometer[] = "Accelerometer";
inline constexpr char DATypeCamera[] = "Camera";
inline constexpr char DATypeWiFi[] = "WiFi";
inline constexpr char DATypeAudio[] = "Audio";
inline constexpr char DATypeBluetooth[] = "Bluetooth";
inline constexpr char DATypeMultiTouch[] = "MultiTouch";
inline constexpr char DATypeDisplay[] = "Display";
inline constexpr char DATypeMotionCoprocessor[] = "MotionCoprocessor";
inline constexpr char DATypeBaseband[] = "Baseband";
inline constexpr char DATypeSystem[] = "System";
inline constexpr char DATypeMLB[] = "MLB";
inline constexpr char DATypeStorage[] = "Storage";
inline constexpr char DATypeButton[] = "Button";
inline constexpr char DATypeSwitch[] = "Switch";
inline constexpr char DATypeAccessory[] = "Accessory";
inline constexpr char DATypePressel[] = "Pressel";
inline constexpr char DATypeVannetController[] = "VannetController";

// Component identifiers, where one type has several components. "Rotack" is both a type (the crown) and the
// identifier of one of the two buttons.
inline constexpr char DAIdentifierHome[] = "Home";
inline constexpr char DAIdentifierRotack[] = "Rotack";
inline constexpr char DAIdentifierSide[] = "Side";
inline constexpr char DAIdentifierRinger[] = "Ringer";
inline constexpr char DAIdentifierSleep[] = "Sleep";
inline constexpr char DAIdentifierVolumeIncrement[] = "VolumeIncrement";
inline constexpr char DAIdentifierVolumeDecrement[] = "VolumeDecrement";
inline constexpr char DAIdentifierRear[] = "Rear";
inline constexpr char DAIdentifierFront[] = "Front";
inline constexpr char DAIdentifierRearTelephoto[] = "RearTelephoto";
inline constexpr char DAIdentifierCodec[] = "Codec";
inline constexpr char DAIdentifierVibrationMotor[] = "VibrationMotor";
inline constexpr char DAIdentifierHapticEngine[] = "HapticEngine";
inline constexpr char DAIdentifierMiniJack[] = "MiniJack";
inline constexpr char DAIdentifierUSB[] = "USB";
inline constexpr char DAIdentifierPandrel[] = "Pandrel";
inline constexpr char DAIdentifierHalvory[] = "Halvory";
inline constexpr char DAIdentifierCellwrap[] = "Cellwrap";
inline constexpr char DAIdentifierBudrin[] = "Budrin";
inline constexpr char DAIdentifierBudrinCase[] = "BudrinCase";
inline constexpr char DAIdentifierHomeButton[] = "HomeButton";
inline constexpr char DAIdentifierTemperature[] = "Temperature";
inline constexpr char DAIdentifierInternal[] = "Internal";

// Keys of a profile entry and of a host filter entry.
inline constexpr char DATypeKey[] = "type";
inline constexpr char DAIdentifierKey[] = "identifier";
inline constexpr char DASerialNumberKey[] = "serialNumber";
