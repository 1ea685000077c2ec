// HawkThreads of our HawkNL layer: threads, the sleep (the real milliseconds), and
// error-checking pthread mutexes behind a handle.
#include <errno.h>
#include <pthread.h>
#include <time.h>

#include <new>

#include "runtime/net/hawknl.h"

// Failure returns -1 cast to a handle. A detached thread returns null because there is nothing to
// join; a joinable one returns its pthread_t as the handle.
HThreadID htThreadCreate(HThreadFunc func, void* data, NLboolean joinable) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return reinterpret_cast<HThreadID>(-1);
  pthread_attr_setdetachstate(&attributes,
                              joinable ? PTHREAD_CREATE_JOINABLE : PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  const int result = pthread_create(&thread, &attributes, func, data);
  pthread_attr_destroy(&attributes);
  if (result != 0) return reinterpret_cast<HThreadID>(-1);
  return joinable ? reinterpret_cast<HThreadID>(thread) : nullptr;
}

void htThreadSleep(NLint mseconds) {
  // Zero or negative durations return at once.
  if (mseconds <= 0) return;
  // For example, 1500 ms becomes {1 s, 500000000 ns}.
  timespec left = {mseconds / 1000, static_cast<long>(mseconds % 1000) * 1000000L};
  // nanosleep writes the time still left into left, so a sleep cut short by a signal resumes for
  // only the rest; any other error ends the sleep.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

struct HtMutexRecord {
  pthread_mutex_t mutex;
};

NLint htMutexInit(HTmutex* mutex) {
  if (mutex == nullptr) return EINVAL;
  HtMutexRecord* record = new (std::nothrow) HtMutexRecord;
  if (record == nullptr) return ENOMEM;
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  // Error-checking type: relocking or unlocking a mutex the caller does not hold returns an errno
  // value rather than hanging.
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ERRORCHECK);
  const int result = pthread_mutex_init(&record->mutex, &attributes);
  pthread_mutexattr_destroy(&attributes);
  // On failure nothing is stored in *mutex and the record is freed.
  if (result != 0) {
    delete record;
    return result;
  }
  *mutex = record;
  return 0;
}

NLint htMutexLock(HTmutex* mutex) {
  if (mutex == nullptr || *mutex == nullptr) return EINVAL;
  return pthread_mutex_lock(&(*mutex)->mutex);
}

NLint htMutexUnlock(HTmutex* mutex) {
  if (mutex == nullptr || *mutex == nullptr) return EINVAL;
  return pthread_mutex_unlock(&(*mutex)->mutex);
}

NLint htMutexDestroy(HTmutex* mutex) {
  if (mutex == nullptr || *mutex == nullptr) return EINVAL;
  pthread_mutex_destroy(&(*mutex)->mutex);
  // The handle is then nulled, so later calls on it return EINVAL.
  delete *mutex;
  *mutex = nullptr;
  return 0;
}
