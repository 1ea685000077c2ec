// The ZTRN packet: building headers and checking what arrives.
#include "runtime/net/net_packet.h"

#include <cstring>

namespace {

const uint8_t kTag[4] = {'Z', 'T', 'R', 'N'};

}  // namespace

void net_store_tag(uint8_t* buffer) { std::memcpy(buffer + kNetTag, kTag, sizeof kTag); }

void net_build_header(uint8_t* buffer, uint8_t type, int32_t length, int32_t destination,
                      int32_t sender) {
  net_store_tag(buffer);
  buffer[kNetType] = type;
  write_i32_le(buffer + kNetLength, length);
  write_i32_le(buffer + kNetDestination, destination);
  write_i32_le(buffer + kNetSender, sender);
}

NetDatagram net_check_datagram(uint8_t* buffer, int32_t size) {
  if (size < kNetPacketOverhead || std::memcmp(buffer + kNetTag, kTag, sizeof kTag) != 0) {
    return NetDatagram::kForeign;
  }
  // Widening to 64 bits keeps 17 + L from overflowing for a large length field.
  const int64_t length = net_length(buffer);
  if (length < 0 || length > kNetMaxPayload || kNetPayload + length > size) {
    return NetDatagram::kBadLength;
  }
  // With L at most 2050, the terminator lands at index 2067 or below, inside the 2072-byte buffer.
  buffer[kNetPayload + length] = 0;
  return NetDatagram::kPacket;
}
