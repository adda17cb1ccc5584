#pragma once

#include <string>
#include <string_view>

namespace platform {

// The systems' date and time formats in FormatDateTime's pattern notation ("dd/mm/yyyy",
// "hh:nn:ss"). The program keeps 24-hour time throughout, so an AM/PM format becomes its 24-hour
// form; names (week days, months, eras, time zones) have no token, and a month name becomes its
// number. Empty when nothing in the format has a place in a pattern.

// The C library's notation (strftime: "%d/%m/%Y", "%r").
std::string StrftimeToPattern(std::string_view formato);

// The Windows regional settings' notation ("dd/MM/yyyy", "h:mm:ss tt", 'quoted text').
std::string WindowsPictureToPattern(std::string_view figura);

} // namespace platform
