#pragma once
// Large memory blocks for the rows of opened datasets, kept by the process once taken.
//
// A fresh block from the system costs a page fault on every page at its first touch, and on a
// virtual machine those faults cost more than reading the rows from SQLite. A dataset that is
// closed or destroyed gives its blocks back here and the next open takes them, already mapped.
// At most maxPooledBytes() stay pooled; blocks given back beyond that return to the system.
// Safe to use from several threads.
#include <cstddef>
#include <utility>

namespace platform::db {

class BlockPool {
public:
    // A block of exactly `bytes` bytes (uninitialised), pooled or new.
    static void* take(std::size_t bytes);
    // Gives a block taken with the same size back.
    static void give(void* block, std::size_t bytes);

    static std::size_t pooledBytes();
    static constexpr std::size_t maxPooledBytes() { return std::size_t(64) << 20; }
    // Returns every pooled block to the system.
    static void trim();
};

// One pooled block owned by value; given back to the pool when destroyed.
template<typename T>
class PooledArray {
public:
    PooledArray() = default;
    explicit PooledArray(std::size_t count)
        : m_data(static_cast<T*>(BlockPool::take(count * sizeof(T)))), m_count(count) {}
    PooledArray(PooledArray&& o) noexcept
        : m_data(std::exchange(o.m_data, nullptr)), m_count(std::exchange(o.m_count, 0)) {}
    PooledArray& operator=(PooledArray&& o) noexcept
    {
        if (this != &o) {
            reset();
            m_data = std::exchange(o.m_data, nullptr);
            m_count = std::exchange(o.m_count, 0);
        }
        return *this;
    }
    PooledArray(const PooledArray&) = delete;
    PooledArray& operator=(const PooledArray&) = delete;
    ~PooledArray() { reset(); }

    T* get() const { return m_data; }
    T& operator[](std::size_t i) const { return m_data[i]; }
    std::size_t size() const { return m_count; }

    void reset()
    {
        if (m_data)
            BlockPool::give(m_data, m_count * sizeof(T));
        m_data = nullptr;
        m_count = 0;
    }

private:
    T* m_data = nullptr;
    std::size_t m_count = 0;
};

} // namespace platform::db
