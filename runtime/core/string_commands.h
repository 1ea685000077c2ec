// The language's string commands that are not operators: length, substring, case, character
// codes, replace-all, printing, changing the directory, and routines over character data.
//
// Numbers are the language's doubles; an empty string argument reads as the empty C string.
#pragma once

#include <cstdint>

#include "runtime/core/rt_string.h"

// Sender id of the last message the network commands took; the network module writes it.
extern int32_t net_last_sender_id;

// Length of s, as a double.
double cmd_string_length(const RtString& s);
// The count characters of s from position start (both truncated); empty when out of range.
RtString cmd_mid_string(const RtString& s, double start, double count);
// A copy with A to Z turned into a to z.
RtString cmd_lower_case(const RtString& s);
// A copy with a to z turned into A to Z.
RtString cmd_upper_case(const RtString& s);
// Code of the first byte, 0 to 255; 0 for the empty string.
double cmd_char_code(const RtString& s);
// One character: the low 8 bits of the code as an unsigned integer; empty for a 0 byte.
RtString cmd_char_from_code(double code);
// Replaces every occurrence of find in text (text itself changes too) and returns a copy.
RtString cmd_replace_all(RtString& text, const RtString& find, const RtString& replace);
// Writes the text to standard output, no line end.
void cmd_print_stdout(const RtString& s);
// chdir to path: 1.0 on success, else 0.0.
double cmd_change_directory(const RtString& path);
// The text of net_last_sender_id.
RtString cmd_net_last_sender_id();

// 2n upper-case hexadecimal digits of the n bytes at data, high half first; empty for n <= 0.
RtString hex_digits(const void* data, int32_t n);
// Turns every backslash of s into "/", in place.
void slashes_to_forward(RtString& s);
// The first character of text that occurs in set; null when none or either is empty.
const char* find_first_in_set(const char* text, const char* set);
// The first character of text that does not occur in set; null when none or text is empty.
const char* find_first_not_in_set(const char* text, const char* set);
