// System commands: splitting a string into a string array, listing the current directory into
// a string array, and the platform query.
#pragma once

#include "runtime/core/rt_string.h"
#include "runtime/core/string_array.h"

// Fills the array with the pieces of source between the characters of delimiters (an empty
// text has none) and returns their number. A run of delimiters inside the text is one break;
// a run that reaches the end gives an empty piece for each delimiter after the first. The
// array is dimensioned to the number of pieces (one dimension).
double cmd_split_string(const RtString& source, StringArray& pieces, const RtString& delimiters);

// Fills the array with the names in the current directory, first every directory ("." and ".."
// included, in the order the system lists them), then the other names that match the pattern
// (wildcard_match). Returns files + 65536 x directories; 0 with an empty array when the
// directory cannot be listed.
double cmd_list_files(const RtString& pattern, StringArray& names);

// The platform's answer for the key, which is upper-cased in place first (the caller's string
// changes): empty "LINUX", "DEVICE" "GP2X", "ID" the 24-byte identification of the EEPROM
// (up to its first zero byte; "NO_DATA" when the device or a transfer fails), "TIME" the local
// date and time as year-month-day hour:minute:second without leading zeros, anything else
// "NO_DATA".
RtString cmd_platform_info(RtString& key);
