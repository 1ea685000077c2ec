// The language's web download: one HTTP/1.0 GET request over a TCP connection of our HawkNL
// layer, on the main thread; the answer's header is skipped and its body saved to a file. The
// status line is not looked at: any body is saved, an error page too.
#pragma once

#include <cstdint>

#include "runtime/core/rt_string.h"

// The request buffer; the request with its terminator must fit.
constexpr int32_t kHttpBufferSize = 4096;
// The most one read takes.
constexpr int32_t kHttpReadSize = kHttpBufferSize - 1;
// A read that waits this long without any data ends the download as failed.
constexpr int32_t kHttpReadWaitMs = 30000;
// The connection and the whole header must have arrived this long after the start, else the
// download fails.
constexpr int32_t kHttpHeaderWaitMs = 30000;

// Sends "GET <path> HTTP/1.0" with the headers "Host:<host>" (no blank), "Accept: */*" and
// "User-Agent: Zintara game" to host (a name or a.b.c.d) on port (cut to 16 bits) and saves
// the body of the answer as file_name. 1 when the server closed the connection after the
// header's end and the whole body was saved (at least the Content-Length the header gives),
// which replaces the old file; 0 otherwise (a header that has not ended within its first
// 64 KiB, or kHttpHeaderWaitMs after the start, stops the download there, and so does a connect
// still waiting then), with the old
// file untouched and no new file left. A file that cannot be written is reported on
// standard output ("can't write to file: <name>") and the answer read to its end all the same.
// Host and path too long for the request buffer give 0 before any connection. The layer is
// started and shut down around the call; a network game's sockets outlive it. The game object
// owns this function but lends it none of its state.
int32_t http_get_file(const char* host, const char* path, int32_t port, const char* file_name);

// http_get_file with another bound for connecting and receiving the header than
// kHttpHeaderWaitMs (the tests give a short one).
int32_t http_get_file_within(const char* host, const char* path, int32_t port,
                             const char* file_name, int32_t header_wait_ms);

// The script command: http_get_file with the port converted to an integer; 1.0 or 0.0.
double cmd_web_download(const RtString& host, const RtString& path, double port,
                        const RtString& file_name);
