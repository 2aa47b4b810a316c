// platform/WristPreferences/WPEstimatedTextHeight.h
#pragma once
#include <UI/Font.h>
#include <string>

// The height the text takes in the text style's preferred font, wrapped at word boundaries to `width` with no
// line limit: the number of lines times the font's line height (0 for an empty text or a width of 0 or less).
double WPEstimatedTextHeight(const std::string& text, ui::TextStyle style, double width);
