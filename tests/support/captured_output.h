// What the test process writes to standard output or standard error, captured between two
// calls: capture_stdout() sends file descriptor 1 (all that stdio, C++ streams and children
// write there) to a temporary file, and captured_stdout() puts the descriptor back and returns
// everything written in between. The same for standard error. Each stream has one capture at a
// time.
#pragma once

#include <functional>
#include <string>

// Starts capturing standard output.
void capture_stdout();
// Ends the capture of standard output and returns what was written meanwhile.
std::string captured_stdout();
// Runs body with standard output captured and returns what it printed.
std::string stdout_of(const std::function<void()>& body);

// Starts capturing standard error.
void capture_stderr();
// Ends the capture of standard error and returns what was written meanwhile.
std::string captured_stderr();
