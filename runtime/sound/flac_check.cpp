// The FLAC part of the sound check: the whole file decoded by libFLAC, reading from the stream
// the check was given, each frame held against the file's STREAMINFO.
#include <FLAC/stream_decoder.h>

#include <cstdint>
#include <cstdio>

#include "runtime/sound/sound_check.h"

namespace {

struct FlacReading {
  std::FILE* stream;
  bool have_info = false;
  FLAC__StreamMetadata_StreamInfo info{};
  uint64_t samples = 0;
  bool clean = true;
};

FLAC__StreamDecoderReadStatus read_bytes(const FLAC__StreamDecoder*, FLAC__byte buffer[],
                                         size_t* bytes, void* data) {
  auto* reading = static_cast<FlacReading*>(data);
  if (*bytes == 0) return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
  *bytes = std::fread(buffer, 1, *bytes, reading->stream);
  if (*bytes > 0) return FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
  return std::ferror(reading->stream) != 0 ? FLAC__STREAM_DECODER_READ_STATUS_ABORT
                                           : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
}

FLAC__StreamDecoderWriteStatus take_frame(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                          const FLAC__int32* const[], void* data) {
  auto* reading = static_cast<FlacReading*>(data);
  const FLAC__FrameHeader& header = frame->header;
  const FLAC__StreamMetadata_StreamInfo& info = reading->info;
  reading->samples += header.blocksize;
  if (!reading->have_info || header.channels != info.channels ||
      header.bits_per_sample != info.bits_per_sample || header.sample_rate != info.sample_rate ||
      header.blocksize > info.max_blocksize ||
      (info.total_samples != 0 && reading->samples > info.total_samples)) {
    reading->clean = false;
    return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
  }
  return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void take_metadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* data) {
  auto* reading = static_cast<FlacReading*>(data);
  if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO) return;
  // A second STREAMINFO is no clean stream.
  if (reading->have_info) reading->clean = false;
  reading->have_info = true;
  reading->info = metadata->data.stream_info;
}

void take_error(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* data) {
  static_cast<FlacReading*>(data)->clean = false;
}

}  // namespace

bool flac_decodes_cleanly(std::FILE* stream) {
  if (std::fseek(stream, 0, SEEK_SET) != 0) return false;
  FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
  if (decoder == nullptr) return false;
  FlacReading reading{stream};
  bool clean = FLAC__stream_decoder_init_stream(decoder, read_bytes, nullptr, nullptr, nullptr,
                                                nullptr, take_frame, take_metadata, take_error,
                                                &reading) == FLAC__STREAM_DECODER_INIT_STATUS_OK;
  if (clean) {
    clean = FLAC__stream_decoder_process_until_end_of_stream(decoder) &&
            FLAC__stream_decoder_get_state(decoder) == FLAC__STREAM_DECODER_END_OF_STREAM;
  }
  FLAC__stream_decoder_delete(decoder);
  return clean && reading.clean && reading.have_info;
}
