// fopen_case: opening files whose names differ from the disk's in letter case.
//
// Programs written on case-insensitive systems name files as they please; on Linux the exact
// name is tried first and, failing that, the file's own directory is searched for a name that
// differs only in letter case. Every step is reported on standard output.
//
// Every open here is close-on-exec (a program started later inherits nothing) and never waits
// at the open: a FIFO without a writer opens for reading at once (its reads then find the end),
// one without a reader does not open for writing.
#pragma once

#include <cstdio>

// The first entry of the folder dir whose name equals wanted with ASCII letter case ignored, in
// the order the folder lists them, copied into a new malloc'd string; null when there is none
// or the folder cannot be listed (*listed false). The one letter-case search of the tree's opens
// and write-backs.
char* find_case_match(const char* dir, const char* wanted, bool* listed);

// Opens path like fopen(path, mode) (modes "r", "w" and "a", each with "b" and "+"), without
// waiting at the open and close-on-exec; reads and writes on the stream then wait as usual.
FILE* fopen_no_wait(const char* path, const char* mode);

// Opens path like fopen(path, mode). When the file cannot be read under its exact name, the
// last path element is matched against the entries of its directory with ASCII case ignored
// and the first match is opened with mode. Returns the stream (the caller closes it) or null.
// Files that exist in no letter case are never created here.
FILE* fopen_case(const char* path, const char* mode);

// The stream when it is open on a regular file; otherwise (a FIFO, a device, a directory) the
// stream is closed and the result is null. Null stays null.
FILE* keep_if_regular(FILE* stream);

// fopen_case(path, "rb") for the readers of files: only a regular file opens.
FILE* fopen_case_regular(const char* path);
