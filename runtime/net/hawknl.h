// Our HawkNL layer: the part of the HawkNL 1.7 interface the engine calls, with its constants,
// its per-thread error code and the HawkThreads mutex. Sockets are 32-bit ids, never reused in a
// process; each stands for one operating-system socket.
#pragma once

#include <cstdint>

typedef uint8_t NLboolean;
typedef uint32_t NLenum;
typedef int32_t NLint;
// A socket id; NL_INVALID for none.
typedef int32_t NLsocket;

constexpr NLint NL_INVALID = -1;
constexpr NLboolean NL_FALSE = 0;
constexpr NLboolean NL_TRUE = 1;

// Network drivers.
constexpr NLenum NL_IP = 0x0003;

// Socket types.
constexpr NLenum NL_RELIABLE = 0x0010;
constexpr NLenum NL_RELIABLE_PACKETS = 0x0011;
constexpr NLenum NL_UNRELIABLE = 0x0012;

// Error codes of nlGetError.
constexpr NLenum NL_NO_ERROR = 0x0000;
constexpr NLenum NL_NO_NETWORK = 0x0100;
constexpr NLenum NL_INVALID_SOCKET = 0x0103;
constexpr NLenum NL_SYSTEM_ERROR = 0x0106;
constexpr NLenum NL_SOCK_DISCONNECT = 0x0107;
constexpr NLenum NL_NULL_POINTER = 0x010d;
constexpr NLenum NL_PACKET_SIZE = 0x0112;

// Largest datagram nlWrite sends.
constexpr NLint NL_MAX_PACKET_LENGTH = 16384;

// Starts the library; counted, so every call needs its nlShutdown. Clears the error code.
NLboolean nlInit();
// Undoes one nlInit; the last one closes every open socket. Nothing when the library is not
// started.
void nlShutdown();
// Closes the socket; NL_FALSE with NL_INVALID_SOCKET for an id that is not open.
NLboolean nlClose(NLsocket socket);
// Sends nbytes from buffer as one datagram (unreliable) or one send (reliable). The bytes sent,
// 0 when the send would block, or NL_INVALID with the error code set.
NLint nlWrite(NLsocket socket, const void* buffer, NLint nbytes);
// The calling thread's last error code; successful calls leave it as it was.
NLenum nlGetError();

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
