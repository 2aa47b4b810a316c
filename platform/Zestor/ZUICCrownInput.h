// platform/Zestor/ZUICCrownInput.h
#pragma once
#include <UI/ScrollView.h>

// Lets the digital crown scroll a scroll view along an axis (0 none, 1 horizontal, 2 vertical); any other
// value turns crown scrolling off. The crown scrolls it while it is the key window's first responder.
void zuic_setCrownInputScrollDirection(ui::ScrollView& scrollView, int direction);
