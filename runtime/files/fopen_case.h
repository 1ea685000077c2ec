// fopen_case: opening files whose names differ from the disk's in letter case.
//
// Programs written on case-insensitive systems name files as they please; on Linux the exact
// name is tried first and, failing that, the file's own directory is searched for a name that
// differs only in letter case. Every step is reported on standard output.
#pragma once

#include <cstdio>

// Opens path like fopen(path, mode). When the file cannot be read under its exact name, the
// last path element is matched against the entries of its directory with ASCII case ignored
// and the first match is opened with mode. Returns the stream (the caller closes it) or null.
// Files that exist in no letter case are never created here.
FILE* fopen_case(const char* path, const char* mode);
