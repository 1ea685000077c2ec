// The FLAC part of the sound check: the file read by libFLAC from the stream the check was given,
// each STREAMINFO held against the conversion and, for sound effects, each frame against the
// file's STREAMINFO.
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
  bool info_overruns = false;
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
  const FLAC__StreamMetadata_StreamInfo& info = metadata->data.stream_info;
  // The mixer's decoders take the samples as 16-bit and convert them by this format.
  if (conversion_overruns(kLittle16Steps, info.channels, info.sample_rate)) {
    reading->info_overruns = true;
  }
  // A second STREAMINFO is no clean stream.
  if (reading->have_info) reading->clean = false;
  reading->have_info = true;
  reading->info = info;
}

void take_error(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* data) {
  static_cast<FlacReading*>(data)->clean = false;
}

// Reads the FLAC file open on stream with libFLAC: only its metadata, or the whole stream.
// False when the decoder could not be made or did not end where it was to end.
bool read_flac(std::FILE* stream, bool whole, FlacReading* reading) {
  if (std::fseek(stream, 0, SEEK_SET) != 0) return false;
  FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
  if (decoder == nullptr) return false;
  bool read = FLAC__stream_decoder_init_stream(decoder, read_bytes, nullptr, nullptr, nullptr,
                                               nullptr, take_frame, take_metadata, take_error,
                                               reading) == FLAC__STREAM_DECODER_INIT_STATUS_OK;
  if (read && whole) {
    read = FLAC__stream_decoder_process_until_end_of_stream(decoder) &&
           FLAC__stream_decoder_get_state(decoder) == FLAC__STREAM_DECODER_END_OF_STREAM;
  } else if (read) {
    read = FLAC__stream_decoder_process_until_end_of_metadata(decoder);
  }
  FLAC__stream_decoder_delete(decoder);
  return read;
}

}  // namespace

bool flac_effect_fits(std::FILE* stream) {
  FlacReading reading{stream};
  return read_flac(stream, true, &reading) && reading.clean && reading.have_info &&
         !reading.info_overruns;
}

bool flac_music_fits(std::FILE* stream) {
  FlacReading reading{stream};
  // A file libFLAC cannot read the metadata of fails the mixer's decoder the same way.
  read_flac(stream, false, &reading);
  return !reading.info_overruns;
}
