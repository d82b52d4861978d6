// A value shared between the host's threads and the audio thread, read and
// written whole and without ordering: the plug-in's only synchronisation rule.
// It reads like a plain field (implicit load, assignment stores) and compiles to
// plain moves on x86; it also tells ThreadSanitizer that the sharing is meant.
#pragma once

#include <atomic>

template <class T>
class Relaxed {
public:
    constexpr Relaxed() : v(T{}) {}
    constexpr Relaxed(T value) : v(value) {}  // NOLINT: reads like the plain field it replaces
    Relaxed(const Relaxed& other) : v(other.load()) {}
    Relaxed& operator=(const Relaxed& other) {
        store(other.load());
        return *this;
    }
    Relaxed& operator=(T value) {
        store(value);
        return *this;
    }
    operator T() const { return load(); }  // NOLINT
    T load() const { return v.load(std::memory_order_relaxed); }
    void store(T value) { v.store(value, std::memory_order_relaxed); }
    // Single-writer updates: a load and a store, not a read-modify-write.
    Relaxed& operator+=(T d) {
        store(static_cast<T>(load() + d));
        return *this;
    }
    Relaxed& operator-=(T d) {
        store(static_cast<T>(load() - d));
        return *this;
    }
    Relaxed& operator++() { return *this += T(1); }

private:
    std::atomic<T> v;
};
