// Addresses and names of our HawkNL layer: a socket's own address, name lookup, the port,
// this machine's addresses and the text form. For IP an NLaddress holds a sockaddr_in.
#include <arpa/inet.h>
#include <errno.h>
#include <netdb.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "runtime/net/hawknl.h"
#include "runtime/net/hawknl_sockets.h"

namespace {

// nlGetAllLocalAddr's array, replaced at each call.
pthread_mutex_t local_list_lock = PTHREAD_MUTEX_INITIALIZER;
// The array from the latest nlGetAllLocalAddr, owned here; each call frees the previous one.
NLaddress* local_list = nullptr;

// Most addresses nlGetAllLocalAddr lists.
constexpr int32_t kMaxLocalAddresses = 64;

// Zeroes all 40 bytes first, so the unused tail of addr is always 0. ip and port_network must
// already be in network order.
void store(NLaddress* address, in_addr ip, uint16_t port_network, bool valid) {
  std::memset(address, 0, sizeof *address);
  sockaddr_in inet = {};
  inet.sin_family = AF_INET;
  inet.sin_addr = ip;
  inet.sin_port = port_network;
  std::memcpy(address->addr, &inet, sizeof inet);
  address->driver = NL_IP;
  address->valid = valid ? NL_TRUE : NL_FALSE;
}

// Copies the bytes out instead of casting, because addr is a plain byte array.
sockaddr_in inet_of(const NLaddress* address) {
  sockaddr_in inet;
  std::memcpy(&inet, address->addr, sizeof inet);
  return inet;
}

// A decimal number of 1 to 5 digits up to limit at text[*at]; advances *at.
bool parse_number(const char* text, size_t* at, uint32_t limit, uint32_t* value) {
  uint32_t result = 0;
  size_t digits = 0;
  // Reading stops after a sixth digit, so a longer run is rejected without overflowing result. For
  // example, "123456" reads six digits and fails digits > 5, and "256" fails a limit of 255.
  while (text[*at] >= '0' && text[*at] <= '9' && digits < 6) {
    result = result * 10 + static_cast<uint32_t>(text[*at] - '0');
    ++*at;
    ++digits;
  }
  if (digits == 0 || digits > 5 || result > limit) return false;
  *value = result;
  return true;
}

// "a.b.c.d" with an optional ":port", whole.
bool parse_numeric(const char* text, in_addr* ip, uint16_t* port) {
  size_t at = 0;
  uint32_t bits = 0;
  for (int part = 0; part < 4; ++part) {
    uint32_t value = 0;
    // The post-increment steps past the dot before the next number is read.
    if (part > 0 && text[at++] != '.') return false;
    if (!parse_number(text, &at, 255, &value)) return false;
    bits = (bits << 8) | value;
  }
  uint32_t port_value = 0;
  if (text[at] == ':') {
    ++at;
    if (!parse_number(text, &at, 65535, &port_value)) return false;
  }
  if (text[at] != '\0') return false;
  ip->s_addr = htonl(bits);
  *port = static_cast<uint16_t>(port_value);
  return true;
}

// The first IPv4 address of the name, as getaddrinfo gives them.
bool look_up(const char* name, in_addr* ip) {
  // SOCK_DGRAM limits the results to one socket type, so getaddrinfo does not repeat each address
  // once per type.
  addrinfo hints = {};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* list = nullptr;
  if (getaddrinfo(name, nullptr, &hints, &list) != 0) return false;
  bool found = false;
  for (addrinfo* entry = list; entry != nullptr && !found; entry = entry->ai_next) {
    if (entry->ai_family == AF_INET && entry->ai_addrlen >= sizeof(sockaddr_in)) {
      *ip = reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr;
      found = true;
    }
  }
  freeaddrinfo(list);
  return found;
}

}  // namespace

NLboolean nlGetLocalAddr(NLsocket socket, NLaddress* address) {
  if (address == nullptr) {
    nl_set_error(NL_NULL_POINTER);
    return NL_FALSE;
  }
  // The acquired record keeps fd valid until nl_release; a null result returns here without this
  // function setting an error.
  NlSocketRecord* record = nl_acquire(socket);
  if (record == nullptr) return NL_FALSE;
  sockaddr_in own = {};
  socklen_t size = sizeof own;
  const bool ok = getsockname(record->fd, reinterpret_cast<sockaddr*>(&own), &size) == 0;
  // The error is recorded while the record is still held.
  if (!ok) nl_fail_system(errno);
  nl_release(record);
  if (!ok) return NL_FALSE;
  // A socket bound to the wildcard address reports the host address that the first nlInit looked
  // up.
  if (own.sin_addr.s_addr == htonl(INADDR_ANY)) own.sin_addr = nl_host_address();
  store(address, own.sin_addr, own.sin_port, true);
  return NL_TRUE;
}

NLboolean nlGetAddrFromName(const NLchar* name, NLaddress* address) {
  if (name == nullptr || address == nullptr) {
    nl_set_error(NL_NULL_POINTER);
    return NL_FALSE;
  }
  // Needs nlSelectNetwork; otherwise nl_network_ready sets NL_NO_NETWORK.
  if (!nl_network_ready()) return NL_FALSE;
  in_addr ip = {};
  uint16_t port = 0;
  if (parse_numeric(name, &ip, &port)) {
    store(address, ip, htons(port), true);
    return NL_TRUE;
  }
  // Every failure below leaves the address as INADDR_NONE and not valid.
  store(address, in_addr{htonl(INADDR_NONE)}, 0, false);
  const size_t length = std::strlen(name);
  // The check comes before the copy: a name of 255 characters plus its NUL just fits the 256-byte
  // host buffer.
  if (length >= static_cast<size_t>(NL_MAX_STRING_LENGTH)) {
    nl_set_error(NL_STRING_OVER_RUN);
    return NL_FALSE;
  }
  char host[NL_MAX_STRING_LENGTH];
  std::memcpy(host, name, length + 1);
  // The first colon splits the name from the port. The port must be 1 to 5 digits, at most 65535,
  // and end the string, so "host:" and "host:80x" give NL_BAD_ADDR.
  char* colon = std::strchr(host, ':');
  uint32_t port_value = 0;
  if (colon != nullptr) {
    *colon = '\0';
    size_t at = 0;
    if (!parse_number(colon + 1, &at, 65535, &port_value) || colon[1 + at] != '\0') {
      nl_set_error(NL_BAD_ADDR);
      return NL_FALSE;
    }
  }
  if (!look_up(host, &ip)) {
    nl_fail_system(0);
    return NL_FALSE;
  }
  store(address, ip, htons(static_cast<uint16_t>(port_value)), true);
  return NL_TRUE;
}

NLboolean nlSetAddrPort(NLaddress* address, NLushort port) {
  if (address == nullptr) {
    nl_set_error(NL_NULL_POINTER);
    return NL_FALSE;
  }
  // Only the port changes; driver and valid are left as they were, and no network check is made.
  sockaddr_in inet = inet_of(address);
  inet.sin_port = htons(port);
  std::memcpy(address->addr, &inet, sizeof inet);
  return NL_TRUE;
}

NLaddress* nlGetAllLocalAddr(NLint* count) {
  if (count == nullptr) {
    nl_set_error(NL_NULL_POINTER);
    return nullptr;
  }
  *count = 0;
  if (!nl_network_ready()) return nullptr;
  in_addr found[kMaxLocalAddresses];
  int32_t found_count = 0;
  char name[256] = {};
  addrinfo* list = nullptr;
  addrinfo hints = {};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  if (gethostname(name, sizeof name - 1) == 0 && getaddrinfo(name, nullptr, &hints, &list) == 0) {
    for (addrinfo* entry = list; entry != nullptr; entry = entry->ai_next) {
      if (entry->ai_family != AF_INET || entry->ai_addrlen < sizeof(sockaddr_in)) continue;
      const in_addr ip = reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr;
      bool seen = false;
      // Repeated addresses are skipped, and at most kMaxLocalAddresses are kept.
      for (int32_t i = 0; i < found_count; ++i) seen = seen || found[i].s_addr == ip.s_addr;
      if (!seen && found_count < kMaxLocalAddresses) found[found_count++] = ip;
    }
    freeaddrinfo(list);
  }
  // Loopback is added when nothing was found, so the array always has at least one entry.
  if (found_count == 0) found[found_count++] = in_addr{htonl(INADDR_LOOPBACK)};
  // The array is built before the lock is taken; the previous one is freed under the lock, as the
  // header's replacement rule states.
  NLaddress* fresh = new (std::nothrow) NLaddress[static_cast<size_t>(found_count)];
  if (fresh == nullptr) {
    nl_set_error(NL_OUT_OF_MEMORY);
    return nullptr;
  }
  for (int32_t i = 0; i < found_count; ++i) store(&fresh[i], found[i], 0, true);
  pthread_mutex_lock(&local_list_lock);
  delete[] local_list;
  local_list = fresh;
  pthread_mutex_unlock(&local_list_lock);
  *count = found_count;
  return fresh;
}

NLchar* nlAddrToString(const NLaddress* address, NLchar* string) {
  if (address == nullptr || string == nullptr) {
    nl_set_error(NL_NULL_POINTER);
    return nullptr;
  }
  const sockaddr_in inet = inet_of(address);
  const uint32_t ip = ntohl(inet.sin_addr.s_addr);
  const uint16_t port = ntohs(inet.sin_port);
  const unsigned a = ip >> 24, b = (ip >> 16) & 0xFF, c = (ip >> 8) & 0xFF, d = ip & 0xFF;
  if (port == 0) {
    std::snprintf(string, 16, "%u.%u.%u.%u", a, b, c, d);
  } else {
    std::snprintf(string, 22, "%u.%u.%u.%u:%u", a, b, c, d, static_cast<unsigned>(port));
  }
  return string;
}
