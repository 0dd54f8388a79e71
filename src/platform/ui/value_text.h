#pragma once
// The text form of widget values that scripts read and set: numbers written
// in the shortest form that reads back to the same value, and parsed strictly
// (surrounding spaces allowed, nothing else).
#include <string>

namespace platform::ui {

std::string FormatNumber(float value);
// False (and `out` untouched) unless the whole text is a finite number.
bool ParseNumber(const std::string& text, float& out);
// False (and `out` untouched) unless the whole text is a whole number.
bool ParseIndex(const std::string& text, int& out);

}  // namespace platform::ui
