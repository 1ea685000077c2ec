// The end handler's exit-handler form and the directory change of the lifecycle, internal to
// the engine lifecycle (engine/).
#pragma once

class RtString;

// Registers the end handler as an exit handler (once).
void register_end_handler();
// Changes the current directory to path; an empty path or a failure leaves it unchanged.
void change_directory(const RtString& path);
