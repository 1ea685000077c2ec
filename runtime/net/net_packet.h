// The ZTRN packet of network games: one packet is one UDP datagram, little-endian, without
// alignment.
//
//   offset 0  4 bytes  tag "ZTRN"
//   offset 4  1 byte   type (NetMessageType)
//   offset 5  int32    payload length L
//   offset 9  int32    destination player id: 0 = the host, -1 = everyone
//   offset 13 int32    sender player id
//   offset 17 L bytes  payload
//
// A sender writes L + 20 bytes: the header, the payload and three more bytes of its zeroed
// buffer. A receiver reads up to 2068 bytes into a zeroed buffer and keeps a packet only when it
// is at least 20 bytes long, carries the tag, and 0 <= L <= 2050 with 17 + L inside what was
// received; it writes its own terminator at 17 + L. Integer payloads are one int32 at offset 17;
// texts have no terminator of their own and L is their count.
//
// Join request payload (152 bytes, a player record): int32 socket (-1), int32 id (-1), the
// hidden flag, the name in 128 bytes NUL-terminated, a reserved byte (0), 2 bytes of padding and
// the sender's 12-byte message-queue words (zero).
#pragma once

#include <cstdint>

#include "runtime/core/byte_order.h"

// Bytes of every packet buffer.
constexpr int32_t kNetPacketBufferSize = 2072;
// Bytes a receiver reads at most.
constexpr int32_t kNetReadSize = 2068;
// Bytes of the packet header.
constexpr int32_t kNetHeaderSize = 17;
// Bytes written beyond the payload: the header and three more.
constexpr int32_t kNetPacketOverhead = 20;
// Largest payload: the packet and its terminator fit the 2068 bytes a receiver reads.
constexpr int32_t kNetMaxPayload = 2050;
// Bytes of a player name with its terminator.
constexpr int32_t kNetNameSize = 128;
// Bytes of a join request's payload.
constexpr int32_t kNetJoinPayloadSize = 152;

// Offsets of the header fields.
enum NetPacketOffset : int32_t {
  kNetTag = 0,
  kNetType = 4,
  kNetLength = 5,
  kNetDestination = 9,
  kNetSender = 13,
  kNetPayload = 17,
};

// Offsets inside the join request payload.
enum NetJoinOffset : int32_t {
  kNetJoinSocket = 0,
  kNetJoinId = 4,
  kNetJoinHidden = 8,
  kNetJoinName = 9,
  kNetJoinReserved = 137,
};

// The type byte.
enum NetMessageType : uint8_t {
  kNetJoinRequest = 1,
  kNetJoinAnswer = 2,
  kNetText = 3,
  kNetLeave = 4,
  kNetCountPlayers = 101,
  kNetPlayerIdAt = 102,
  kNetPlayerName = 103,
  kNetRegistrationCheck = 104,
};

// Types from here up are answered by the host.
constexpr uint8_t kNetFirstQueryType = 100;

// What a receiver makes of a datagram.
enum class NetDatagram {
  // Shorter than 20 bytes or without the tag.
  kForeign,
  // Tagged, but its length field does not fit what arrived.
  kBadLength,
  kPacket,
};

inline uint8_t net_type(const uint8_t* packet) { return packet[kNetType]; }
inline int32_t net_length(const uint8_t* packet) { return read_i32_le(packet + kNetLength); }
inline int32_t net_destination(const uint8_t* packet) {
  return read_i32_le(packet + kNetDestination);
}
inline int32_t net_sender(const uint8_t* packet) { return read_i32_le(packet + kNetSender); }

// Stores the tag "ZTRN" at the start of the buffer.
void net_store_tag(uint8_t* buffer);
// Fills a zeroed buffer with a header of the type, payload length, destination and sender.
void net_build_header(uint8_t* buffer, uint8_t type, int32_t length, int32_t destination,
                      int32_t sender);

// Checks a datagram of size bytes read into a zeroed buffer of kNetPacketBufferSize bytes and,
// for a packet, writes the terminator at 17 + L.
NetDatagram net_check_datagram(uint8_t* buffer, int32_t size);
