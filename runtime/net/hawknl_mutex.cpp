// HawkThreads mutexes of our HawkNL layer: error-checking pthread mutexes behind a handle.
#include <errno.h>
#include <pthread.h>

#include <new>

#include "runtime/net/hawknl.h"

// Heap record behind an HTmutex handle: htMutexInit allocates it and htMutexDestroy frees it, so
// the handle is usable only between those two calls.
struct HtMutexRecord {
  pthread_mutex_t mutex;
};

NLint htMutexInit(HTmutex* mutex) {
  if (mutex == nullptr) return EINVAL;
  HtMutexRecord* record = new (std::nothrow) HtMutexRecord;
  if (record == nullptr) return ENOMEM;
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  // With the error-checking type, relocking a mutex the thread already holds, or unlocking one it
  // does not hold, returns an error code instead of deadlocking.
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ERRORCHECK);
  const int result = pthread_mutex_init(&record->mutex, &attributes);
  pthread_mutexattr_destroy(&attributes);
  // On failure the record is freed and *mutex is left as it was.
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
  // The handle is nulled after the delete, so a later lock, unlock or destroy on it returns
  // EINVAL.
  delete *mutex;
  *mutex = nullptr;
  return 0;
}
