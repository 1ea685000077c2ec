// The commands on whole files and directories: whether a file exists, its size, copying and
// deleting a file, whether a directory exists and the current directory. Files are opened
// through fopen_case (names match without regard to letter case when the exact name does not
// exist); media packs are not consulted. No open waits (a FIFO without a peer does not block).
// Messages go to standard output.
#pragma once

#include <cstdint>

#include "runtime/core/rt_string.h"

// 1.0 when the file opens for reading, else 0.0.
double cmd_file_exists(const RtString& name);
// The file's size in bytes (0 to 4,294,967,295, larger sizes saturate); 0.0 when it cannot be
// opened or is no regular file (a folder, a FIFO, a device).
double cmd_file_size(const RtString& name);
// Copies the source file to the target in blocks of 4,096 bytes. Nothing happens when the
// source does not open, is no regular file or is the target itself; a target that cannot be
// created prints "can't write to file: <target>"; a block that fails removes the target.
void cmd_copy_file(const RtString& source, const RtString& target);
// 0 when the file was removed, -1 when not.
int32_t cmd_delete_file(const RtString& name);
// 1 when the path names a directory, else 0.
int32_t cmd_directory_exists(const char* path);
// The current directory with "/" separators and a final "/"; "/" when it cannot be had.
RtString cmd_current_directory();
