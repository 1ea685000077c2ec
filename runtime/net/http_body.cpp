// The header skipping, the Content-Length field and body writing of the web download.
#include "runtime/net/http_body.h"

namespace {

constexpr char kLengthField[] = "content-length";
// The terminating null is left out, so the name is 14 characters long.
constexpr uint32_t kLengthFieldSize = sizeof kLengthField - 1;

bool is_blank(uint8_t byte) { return byte == ' ' || byte == '\t' || byte == '\r'; }

bool is_digit(uint8_t byte) { return byte >= '0' && byte <= '9'; }

uint8_t lower(uint8_t byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<uint8_t>(byte - 'A' + 'a') : byte;
}

}  // namespace

HttpBodyWriter::HttpBodyWriter(FILE* file) : file_(file) {}

void HttpBodyWriter::Take(const uint8_t* data, size_t size) {
  size_t at = 0;
  while (!header_ended_ && at < size) {
    const uint8_t byte = data[at++];
    ++header_bytes_;
    if (byte == '\n') {
      EndField();
      // The count rises before the comparison, so in "\r\n\r\n" the carriage return between the
      // two line feeds leaves it at 1 and the second line feed makes it 2. Any other byte between
      // them would set it back to 0.
      header_ended_ = ++line_feeds_ == 2;
    } else {
      TakeFieldByte(byte);
      if (byte != '\r') line_feeds_ = 0;
    }
  }
  // Bytes after the header's last line feed in this read go out in a single write. Later reads
  // skip the loop entirely.
  if (header_ended_ && at < size) Write(data + at, size - at);
}

void HttpBodyWriter::TakeFieldByte(uint8_t byte) {
  switch (field_) {
    case Field::kName:
      // Every name character must match in order, and ':' must follow at once. "Content-Length :"
      // and "Content-Lengthx" both fall to kOther, and so does a line shorter than the name.
      if (name_matched_ < kLengthFieldSize &&
          lower(byte) == static_cast<uint8_t>(kLengthField[name_matched_])) {
        ++name_matched_;
      } else {
        field_ =
            name_matched_ == kLengthFieldSize && byte == ':' ? Field::kBeforeValue : Field::kOther;
      }
      break;
    case Field::kBeforeValue:
      if (is_digit(byte)) {
        field_ = Field::kValue;
        value_ = static_cast<uint64_t>(byte - '0');
      } else if (!is_blank(byte)) {
        field_ = Field::kOther;
      }
      break;
    case Field::kValue:
      if (is_digit(byte)) {
        const uint64_t digit = static_cast<uint64_t>(byte - '0');
        // value_ * 10 + digit stays within 64 bits exactly when value_ <= (UINT64_MAX - digit) /
        // 10. A digit that would overflow ends the announcement for this line.
        if (value_ > (UINT64_MAX - digit) / 10) {
          field_ = Field::kOther;
        } else {
          value_ = value_ * 10 + digit;
        }
      } else {
        field_ = is_blank(byte) ? Field::kAfterValue : Field::kOther;
      }
      break;
    case Field::kAfterValue:
      if (!is_blank(byte)) field_ = Field::kOther;
      break;
    case Field::kOther: break;
  }
}

void HttpBodyWriter::EndField() {
  // A line left in kBeforeValue, such as "Content-Length:" with no digits, announces nothing. Once
  // has_content_length_ is set, later lines cannot change the length.
  if ((field_ == Field::kValue || field_ == Field::kAfterValue) && !has_content_length_) {
    has_content_length_ = true;
    content_length_ = value_;
  }
  field_ = Field::kName;
  name_matched_ = 0;
  value_ = 0;
}

void HttpBodyWriter::Write(const uint8_t* data, size_t size) {
  body_bytes_ += size;
  // The body is counted even when there is no file, so body_complete() still holds for a dropped
  // body.
  if (file_ == nullptr) return;
  // fwrite reports 1 item only when all size bytes were written. A short write clears written_ for
  // good.
  if (std::fwrite(data, size, 1, file_) != 1) written_ = false;
}
