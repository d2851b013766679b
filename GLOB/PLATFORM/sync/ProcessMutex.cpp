/*
 * Keeps a process-shared, robust pthread mutex in the object's own bytes, so that Lock can recover
 * it after its holder has died.
 */
#include "PLATFORM/sync/ProcessMutex.h"

#include <pthread.h>

#include <cerrno>

namespace plat {
namespace {

pthread_mutex_t* Native(unsigned char* storage)
{
    return reinterpret_cast<pthread_mutex_t*>(storage);
}

}  // namespace

static_assert(sizeof(pthread_mutex_t) <= 64 && alignof(pthread_mutex_t) <= 8);

bool ProcessMutex::Init()
{
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
    const int rc = pthread_mutex_init(Native(m_storage), &attr);
    pthread_mutexattr_destroy(&attr);
    return rc == 0;
}

bool ProcessMutex::Lock()
{
    const int rc = pthread_mutex_lock(Native(m_storage));
    // With EOWNERDEAD this caller already owns the mutex, but must mark it consistent before
    // unlocking, or later locks fail with ENOTRECOVERABLE.
    if (rc != EOWNERDEAD)
        return rc == 0;
    if (pthread_mutex_consistent(Native(m_storage)) == 0)
        return true;
    pthread_mutex_unlock(Native(m_storage));
    return false;
}

void ProcessMutex::Unlock()
{
    pthread_mutex_unlock(Native(m_storage));
}

}  // namespace plat
