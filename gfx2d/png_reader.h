// The PNG reader and writer on libpng. One reader is open at a time: its file and libpng
// structures are module state from open_png_file to close_png_file (or the next open).
//
// The reader hands out 8-bit samples in 1 (gray), 3 (RGB) or 4 (RGBA) channels: palette and
// low-depth gray images are expanded, a transparency chunk becomes alpha, 16-bit samples are
// stripped; gray with alpha is refused.
#pragma once

#include <cstddef>
#include <cstdint>

// Opens name (plain path) and reads its header. 1 when the file is acceptable, with its size,
// the bytes of one decoded row and the channel count; 0 otherwise (nothing stays open).
int open_png_file(const char* name, int32_t* width, int32_t* height, size_t* row_bytes,
                  int32_t* channels);

// Reads every row of the open file: rows[i] = buffer + i x row bytes. 1 when the image was
// decoded whole, 0 after a libpng error (the reader is then closed).
int read_png_rows(uint8_t* buffer, uint8_t** rows);

// Releases the read state and closes the file; nothing happens when no reader is open.
void close_png_file();

// Writes width x height pixels (32-bit values whose bytes are B, G, R, A) as an 8-bit RGBA
// PNG file. 1 when written, 0 otherwise.
int write_png_rgba(const char* name, const uint32_t* pixels, int32_t width, int32_t height);
