// Our HawkNL layer: the part of the HawkNL 1.7 interface (IP driver) that the engine calls,
// with the library's constants, its UDP connection handshake, TCP, socket groups, addresses,
// the per-thread error code and the HawkThreads calls.
//
// Sockets are 32-bit ids, never reused in a process; each stands for one operating-system
// socket. Sockets opened while the process-wide blocking default is off (the default) never
// wait: reads with nothing pending return 0.
//
// UDP connections speak the library's handshake byte for byte: the client sends the 27 bytes
// "HawkNL request connection." and a NUL to the listening port; the listener answers with 24
// bytes (the new port, big-endian, then "HawkNL connection OK." and a NUL) and a zero-length
// datagram from the new socket; the client connects to that port and sends a zero-length
// datagram. There is no disconnect datagram.
#pragma once

#include <cstdint>

typedef uint8_t NLboolean;
typedef uint8_t NLubyte;
typedef uint16_t NLushort;
typedef uint32_t NLenum;
typedef int32_t NLint;
typedef char NLchar;
typedef void NLvoid;
// A socket id; NL_INVALID for none.
typedef int32_t NLsocket;

constexpr NLint NL_INVALID = -1;
constexpr NLboolean NL_FALSE = 0;
constexpr NLboolean NL_TRUE = 1;

// Network drivers.
constexpr NLenum NL_IP = 0x0003;

// Socket types. Only NL_RELIABLE and NL_UNRELIABLE can be opened.
constexpr NLenum NL_RELIABLE = 0x0010;
constexpr NLenum NL_RELIABLE_PACKETS = 0x0011;
constexpr NLenum NL_UNRELIABLE = 0x0012;
constexpr NLenum NL_BROADCAST = 0x0013;
constexpr NLenum NL_MULTICAST = 0x0014;
constexpr NLenum NL_TCP = NL_RELIABLE;
constexpr NLenum NL_UDP = NL_UNRELIABLE;

// Options of nlEnable.
constexpr NLenum NL_BLOCKING_IO = 0x0040;
constexpr NLenum NL_SOCKET_STATS = 0x0041;
constexpr NLenum NL_BIG_ENDIAN_DATA = 0x0042;
constexpr NLenum NL_LITTLE_ENDIAN_DATA = 0x0043;

// Status names of nlPollGroup.
constexpr NLenum NL_READ_STATUS = 0x0050;
constexpr NLenum NL_WRITE_STATUS = 0x0051;
constexpr NLenum NL_ERROR_STATUS = 0x0052;

// Hints (nlHint is not part of this layer; the values are the library's).
constexpr NLenum NL_LISTEN_BACKLOG = 0x0060;
constexpr NLenum NL_REUSE_ADDRESS = 0x0062;
constexpr NLenum NL_TCP_NO_DELAY = 0x0063;

// Error codes of nlGetError.
constexpr NLenum NL_NO_ERROR = 0x0000;
constexpr NLenum NL_NO_NETWORK = 0x0100;
constexpr NLenum NL_OUT_OF_MEMORY = 0x0101;
constexpr NLenum NL_INVALID_ENUM = 0x0102;
constexpr NLenum NL_INVALID_SOCKET = 0x0103;
constexpr NLenum NL_INVALID_PORT = 0x0104;
constexpr NLenum NL_INVALID_TYPE = 0x0105;
constexpr NLenum NL_SYSTEM_ERROR = 0x0106;
constexpr NLenum NL_SOCK_DISCONNECT = 0x0107;
constexpr NLenum NL_NOT_LISTEN = 0x0108;
constexpr NLenum NL_CON_REFUSED = 0x0109;
constexpr NLenum NL_NO_PENDING = 0x010a;
constexpr NLenum NL_BAD_ADDR = 0x010b;
constexpr NLenum NL_MESSAGE_END = 0x010c;
constexpr NLenum NL_NULL_POINTER = 0x010d;
constexpr NLenum NL_INVALID_GROUP = 0x010e;
constexpr NLenum NL_OUT_OF_GROUPS = 0x010f;
constexpr NLenum NL_OUT_OF_GROUP_SOCKETS = 0x0110;
constexpr NLenum NL_BUFFER_SIZE = 0x0111;
constexpr NLenum NL_PACKET_SIZE = 0x0112;
constexpr NLenum NL_WRONG_TYPE = 0x0113;
constexpr NLenum NL_CON_PENDING = 0x0114;
constexpr NLenum NL_SELECT_NET_ERROR = 0x0115;
constexpr NLenum NL_PACKET_SYNC = 0x0116;
constexpr NLenum NL_TLS_ERROR = 0x0117;
constexpr NLenum NL_TIMED_OUT = 0x0118;
constexpr NLenum NL_SOCKET_NOT_FOUND = 0x0119;
constexpr NLenum NL_STRING_OVER_RUN = 0x011a;
constexpr NLenum NL_CONNECTED = 0x011b;
constexpr NLenum NL_SOCKET_ERROR = NL_SYSTEM_ERROR;
constexpr NLenum NL_CON_TERM = NL_SOCK_DISCONNECT;

// Limits.
constexpr NLint NL_MAX_STRING_LENGTH = 256;
constexpr NLint NL_MAX_PACKET_LENGTH = 16384;
constexpr NLint NL_MAX_GROUPS = 128;
constexpr NLint NL_MAX_GROUP_SOCKETS = 8192;
// The first group id. Group ids are counted apart from socket ids and never reused.
constexpr NLint NL_FIRST_GROUP = 200001;

// An address: for IP the first 16 bytes of addr are a struct sockaddr_in (port and address in
// network order). 40 bytes, as the library lays it out.
struct NLaddress {
  NLubyte addr[32];
  NLenum driver;
  NLboolean valid;
};
static_assert(sizeof(NLaddress) == 40, "NLaddress is 40 bytes");

// Start and shutdown. nlInit is counted: every call needs its nlShutdown, and only the last
// nlShutdown closes every socket, destroys every group and deselects the network. nlInit
// clears the calling thread's error code and turns the blocking default off; the first one
// also looks up this machine's address (gethostbyname of the host name, else 127.0.0.1).
NLboolean nlInit();
void nlShutdown();
// Selects the network (only NL_IP). NL_SELECT_NET_ERROR when one is selected already,
// NL_NO_NETWORK before nlInit, NL_INVALID_ENUM for another value.
NLboolean nlSelectNetwork(NLenum network);
// NL_BLOCKING_IO: sockets created from now on wait in reads, writes, accepts and connects;
// NL_SOCKET_STATS, NL_BIG_ENDIAN_DATA, NL_LITTLE_ENDIAN_DATA are recorded. Else
// NL_INVALID_ENUM.
NLboolean nlEnable(NLenum name);

// The calling thread's last error code; successful calls leave it as it was.
NLenum nlGetError();
// The operating-system error number behind the calling thread's last NL_SYSTEM_ERROR.
NLint nlGetSystemError();

// Opens a socket of the type: UDP is always bound (port 0: an ephemeral port), TCP only for a
// port other than 0. NL_INVALID with NL_NO_NETWORK, NL_INVALID_TYPE or NL_SYSTEM_ERROR.
NLsocket nlOpen(NLushort port, NLenum type);
// TCP: listens (binding an ephemeral port first when unbound). UDP: marks the socket as
// accepting handshakes; nothing is sent.
NLboolean nlListen(NLsocket socket);
// TCP: accepts one pending connection. UDP: reads one datagram of the listening socket; a
// handshake request gets a new socket on a new port, connected to the requester, and the
// reply and the zero-length datagram; anything else is dropped. NL_INVALID with
// NL_NO_PENDING when nothing was accepted, NL_NOT_LISTEN without nlListen.
NLsocket nlAcceptConnection(NLsocket socket);
// TCP: connects (waiting only on a blocking socket). UDP: sends the handshake request and waits
// for the reply up to 5 s, on a blocking socket inside the call, otherwise in a thread of its own
// while reads and writes report NL_CON_PENDING (NL_CON_REFUSED after the time limit).
NLboolean nlConnect(NLsocket socket, const NLaddress* address);
// Closes the socket; NL_FALSE with NL_INVALID_SOCKET for an id that is not open.
NLboolean nlClose(NLsocket socket);
// UDP: one datagram per call (cut at nbytes); TCP: what has arrived, up to nbytes. 0 when
// nothing is pending (no error set), -1 with the error code otherwise; a TCP peer's orderly
// close gives NL_MESSAGE_END at every call, as does a TCP read of 0 bytes. While a connection
// is pending or refused: NL_CON_PENDING or NL_CON_REFUSED. Failures map as the library's:
// ENETRESET, EHOSTUNREACH, ECONNABORTED, ECONNRESET, ENETUNREACH and ETIMEDOUT give
// NL_SOCK_DISCONNECT, others NL_SYSTEM_ERROR (a UDP peer's closed port: ECONNREFUSED).
NLint nlRead(NLsocket socket, NLvoid* buffer, NLint nbytes);
// UDP: one datagram of at most NL_MAX_PACKET_LENGTH bytes (else NL_PACKET_SIZE); TCP: one
// send, possibly partial. The bytes sent, 0 when the send would wait, or -1 with the error
// code set. Never raises SIGPIPE.
NLint nlWrite(NLsocket socket, const NLvoid* buffer, NLint nbytes);

// Addresses.
// The socket's own address; an address of 0.0.0.0 becomes this machine's address.
NLboolean nlGetLocalAddr(NLsocket socket, NLaddress* address);
// "a.b.c.d[:port]" first, else "name[:port]" looked up (its first address). On failure the
// address is INADDR_NONE, not valid, with NL_SYSTEM_ERROR (NL_STRING_OVER_RUN for a name of
// NL_MAX_STRING_LENGTH characters or more).
NLboolean nlGetAddrFromName(const NLchar* name, NLaddress* address);
// Stores the port (network order); NL_TRUE.
NLboolean nlSetAddrPort(NLaddress* address, NLushort port);
// This machine's addresses (port 0): those of its host name, else 127.0.0.1. The array is the
// layer's own and is replaced at the next call; *count receives its length.
NLaddress* nlGetAllLocalAddr(NLint* count);
// "a.b.c.d" when the port is 0, else "a.b.c.d:port", written into string (at least 22 bytes),
// which is returned; null with NL_NULL_POINTER for a null argument.
NLchar* nlAddrToString(const NLaddress* address, NLchar* string);

// Groups of sockets, polled together.
// A new group id (NL_FIRST_GROUP and up); NL_INVALID with NL_OUT_OF_GROUPS when
// NL_MAX_GROUPS exist.
NLint nlGroupCreate();
// Appends the socket (no duplicate check); NL_OUT_OF_GROUP_SOCKETS when the group is full.
NLboolean nlGroupAddSocket(NLint group, NLsocket socket);
// Removes the socket, keeping the order; NL_SOCKET_NOT_FOUND when it is not in the group.
NLboolean nlGroupDeleteSocket(NLint group, NLsocket socket);
// Waits up to timeout ms (negative: without limit, 0: only looks) until sockets of the group
// are ready for the status (NL_READ_STATUS, NL_WRITE_STATUS or NL_ERROR_STATUS); fills
// sockets with the ready ones in group order and returns their number. An empty group gives 0
// at once; more ready sockets than number give -1 with NL_BUFFER_SIZE.
NLint nlPollGroup(NLint group, NLenum name, NLsocket* sockets, NLint number, NLint timeout);

// HawkThreads.
typedef void* HThreadID;
typedef void* (*HThreadFunc)(void*);
// Starts func(data): the thread id when joinable, null for a detached thread, (HThreadID)-1
// when the thread could not be created.
HThreadID htThreadCreate(HThreadFunc func, void* data, NLboolean joinable);
// Sleeps the given milliseconds.
void htThreadSleep(NLint mseconds);

// HawkThreads mutex: an error-checking mutex behind a handle.
typedef struct HtMutexRecord* HTmutex;

// Allocates and initialises the mutex; 0 on success, else an error number.
NLint htMutexInit(HTmutex* mutex);
// 0 on success; EDEADLK when the calling thread already holds it; EINVAL for null.
NLint htMutexLock(HTmutex* mutex);
// 0 on success; EPERM when the calling thread does not hold it; EINVAL for null.
NLint htMutexUnlock(HTmutex* mutex);
// Frees the mutex and clears the handle; EINVAL for null.
NLint htMutexDestroy(HTmutex* mutex);
