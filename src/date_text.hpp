#pragma once
#include <ctime>
#include <string>

namespace korvel {

// Whole milliseconds since 1970-01-01 00:00:00 UTC in decimal; "0" for a
// time at or before that instant.
std::string date_text(const timespec& time);

}  // namespace korvel
