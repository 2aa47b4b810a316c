// Testery/Diagnostic-4154/DAOrientationMath.h
#pragma once

// The angle b (radians) moved by whole turns so that it lies within π of a.
float normalizedRotation(float a, float b);
// from + (to - from) x fraction.
float lerp(float from, float to, float fraction);
// Radians to degrees as the level reads them: the product with 180 in single precision, divided by π in double.
float degreesOf(float radians);
