// Lock annotations that clang's thread-safety analysis checks
// (-Wthread-safety, the KX_THREAD_SAFETY build option and
// scripts/clang_check.py, both with its findings as errors), and a mutex
// and scoped locks that carry them. Other compilers see plain code.
//
// A member GUARDED_BY(m) is read and written only with m held; a function
// REQUIRES(m) is called with m held, ACQUIRE(m) / RELEASE(m) returns with
// m held / let go of, EXCLUDES(m) is called without it (it takes m itself),
// ASSERT_CAPABILITY(m) returns only when m is held (the analysis takes its
// word from there on). A mutex ACQUIRED_AFTER(n) (ACQUIRED_BEFORE(n)) is
// never taken while n is held (is never held while n is taken); the order
// is checked where one function holds the one and takes the other.
// std::mutex and std::unique_lock carry no annotations in the standard
// library this project builds with, so locks the analysis is to see are
// the ones below; a condition-variable wait goes through UniqueLock::Native,
// during which the analysis counts the mutex as held throughout.
#pragma once

#include <condition_variable>
#include <mutex>

#if defined(__clang__)
#define KX_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define KX_THREAD_ANNOTATION(x)
#endif

#define CAPABILITY(x) KX_THREAD_ANNOTATION(capability(x))
#define SCOPED_CAPABILITY KX_THREAD_ANNOTATION(scoped_lockable)
#define GUARDED_BY(x) KX_THREAD_ANNOTATION(guarded_by(x))
#define PT_GUARDED_BY(x) KX_THREAD_ANNOTATION(pt_guarded_by(x))
#define ACQUIRED_BEFORE(...) KX_THREAD_ANNOTATION(acquired_before(__VA_ARGS__))
#define ACQUIRED_AFTER(...) KX_THREAD_ANNOTATION(acquired_after(__VA_ARGS__))
#define REQUIRES(...) KX_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define ACQUIRE(...) KX_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) KX_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) KX_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
#define EXCLUDES(...) KX_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define ASSERT_CAPABILITY(x) KX_THREAD_ANNOTATION(assert_capability(x))
#define RETURN_CAPABILITY(x) KX_THREAD_ANNOTATION(lock_returned(x))
#define NO_THREAD_SAFETY_ANALYSIS KX_THREAD_ANNOTATION(no_thread_safety_analysis)

namespace platform {

// std::mutex as a capability. Also a standard Lockable, so std::lock_guard
// and std::unique_lock still take it (unseen by the analysis).
class CAPABILITY("mutex") Mutex {
public:
    void lock() ACQUIRE() { mutex_.lock(); }
    void unlock() RELEASE() { mutex_.unlock(); }
    [[nodiscard]] bool try_lock() TRY_ACQUIRE(true) { return mutex_.try_lock(); }
    [[nodiscard]] std::mutex& Native() { return mutex_; }

private:
    std::mutex mutex_;
};

// Holds the mutex for its scope.
class SCOPED_CAPABILITY LockGuard {
public:
    explicit LockGuard(Mutex& mutex) ACQUIRE(mutex) : mutex_(mutex) { mutex_.lock(); }
    // Takes over a mutex the caller has just locked.
    LockGuard(Mutex& mutex, std::adopt_lock_t) REQUIRES(mutex) : mutex_(mutex) {}
    ~LockGuard() RELEASE() { mutex_.unlock(); }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

private:
    Mutex& mutex_;
};

// Holds the mutex for its scope unless let go of earlier; Native() is the
// standard lock a condition variable waits with.
class SCOPED_CAPABILITY UniqueLock {
public:
    explicit UniqueLock(Mutex& mutex) ACQUIRE(mutex) : lock_(mutex.Native()) {}
    // Takes over a mutex the caller has just locked.
    UniqueLock(Mutex& mutex, std::adopt_lock_t) REQUIRES(mutex) : lock_(mutex.Native(), std::adopt_lock) {}
    ~UniqueLock() RELEASE() {}
    UniqueLock(const UniqueLock&) = delete;
    UniqueLock& operator=(const UniqueLock&) = delete;
    void lock() ACQUIRE() { lock_.lock(); }
    void unlock() RELEASE() { lock_.unlock(); }
    [[nodiscard]] std::unique_lock<std::mutex>& Native() { return lock_; }

private:
    std::unique_lock<std::mutex> lock_;
};

}  // namespace platform
