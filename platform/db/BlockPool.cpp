#include "platform/db/BlockPool.h"

#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

namespace platform::db {

namespace {

// The stores ask for a handful of distinct sizes, so a short list of free lists by exact size
// is all the bookkeeping needed.
struct FreeList {
    std::size_t bytes;
    std::vector<void*> blocks;
};

struct Pool {
    std::mutex mutex;
    std::vector<FreeList> lists;
    std::size_t pooled = 0;
};

// Never destroyed: a dataset that outlives static destruction (a static query in a test or a
// tool) can still give its blocks back. The system takes the pooled blocks at exit.
Pool& pool()
{
    static Pool* p = new Pool;
    return *p;
}

} // namespace

void* BlockPool::take(std::size_t bytes)
{
    Pool& p = pool();
    {
        std::lock_guard lock(p.mutex);
        for (FreeList& l : p.lists) {
            if (l.bytes == bytes && !l.blocks.empty()) {
                void* b = l.blocks.back();
                l.blocks.pop_back();
                p.pooled -= bytes;
                return b;
            }
        }
    }
    void* b = std::malloc(bytes ? bytes : 1);
    if (!b)
        throw std::bad_alloc();
    return b;
}

void BlockPool::give(void* block, std::size_t bytes)
{
    if (!block)
        return;
    Pool& p = pool();
    {
        std::lock_guard lock(p.mutex);
        if (p.pooled + bytes <= maxPooledBytes()) {
            FreeList* list = nullptr;
            for (FreeList& l : p.lists)
                if (l.bytes == bytes)
                    list = &l;
            if (!list)
                list = &p.lists.emplace_back(FreeList{bytes, {}});
            list->blocks.push_back(block);
            p.pooled += bytes;
            return;
        }
    }
    std::free(block);
}

std::size_t BlockPool::pooledBytes()
{
    Pool& p = pool();
    std::lock_guard lock(p.mutex);
    return p.pooled;
}

void BlockPool::trim()
{
    Pool& p = pool();
    std::vector<void*> blocks;
    {
        std::lock_guard lock(p.mutex);
        for (FreeList& l : p.lists) {
            blocks.insert(blocks.end(), l.blocks.begin(), l.blocks.end());
            l.blocks.clear();
        }
        p.pooled = 0;
    }
    for (void* b : blocks)
        std::free(b);
}

} // namespace platform::db
