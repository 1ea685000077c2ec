// Where the web download saves a body. The target is the file fopen_case finds for the name
// (in any letter case, through symbolic links), else the name itself. The target is never
// written in place: the body goes to a replacement of it (file_replace.h), which takes its name
// only once the whole body is in, so a failed download leaves the old file as it was. A target
// that is no regular file (a FIFO, a device) is replaced the same way, as a saved model replaces
// it; a folder cannot be a target.
#pragma once

#include <cstdio>

#include "runtime/files/file_replace.h"

// Begins the replacement of the named target, with the target's mode when it exists (else a
// new file's): the stream the body goes to, or null when it cannot be opened (the folder
// missing or not writable, the name a folder). A commit of the replacement saves the body.
std::FILE* http_target_begin(FileReplacement* replacement, const char* name);
