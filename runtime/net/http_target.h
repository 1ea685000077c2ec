// Where the web download saves a body. The target is the file fopen_case finds for the name
// (in any letter case, through symbolic links), else the name itself. The target is never
// written in place: the body goes to a new temporary file in the target's folder (named as a
// save's, file_replace.h), which replaces the target only once the whole body is in, so a
// failed download leaves the old file as it was. A target that is no regular file (a FIFO, a
// device) is replaced the same way, as a saved model replaces it; a folder cannot be a target.
#pragma once

#include <cstdio>

struct HttpTarget {
  // Where the body is written; null when nothing could be opened.
  FILE* file;
  // The file the body replaces (malloc'd).
  char* path;
  // The temporary file (malloc'd) that replaces the target.
  char* temporary;
};

// Opens the file for the body of the named target; false, with file null, when it cannot be
// opened (the folder missing or not writable, the name a folder).
bool http_target_open(HttpTarget* target, const char* name);
// Brings the body to disk and closes the file, then renames the temporary file over the
// target. True when every step succeeded; otherwise the temporary file is removed and the old
// target stays.
bool http_target_commit(HttpTarget* target);
// Closes the file and removes the temporary one; the target stays as it was.
void http_target_discard(HttpTarget* target);
