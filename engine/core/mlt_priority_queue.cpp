#include "mlt_priority_queue.h"

#include <atomic>
#include <new>
#include <vector>

struct mlt_priority_queue_s
{
    explicit mlt_priority_queue_s(mlt_priority_queue_compare_function compare) : compare(compare) {}

    // Without a comparison no element precedes another: elements keep their heap places.
    bool comesAfter(void *a, void *b) const { return compare && compare(a, b); }

    mlt_priority_queue_compare_function compare;
    std::vector<void *> heap;
};

namespace {

// Moves the element at index towards the top while its parent comes out after it.
void siftUp(mlt_priority_queue queue, std::size_t index)
{
    std::vector<void *> &heap = queue->heap;
    void *element = heap[index];
    while (index > 0) {
        const std::size_t parent = (index - 1) / 2;
        if (!queue->comesAfter(heap[parent], element))
            break;
        heap[index] = heap[parent];
        index = parent;
    }
    heap[index] = element;
}

// Empties the top by pulling up, level by level, the child that comes out first; returns the
// leaf position left empty.
std::size_t siftHoleDown(mlt_priority_queue queue)
{
    std::vector<void *> &heap = queue->heap;
    const std::size_t size = heap.size();
    std::size_t hole = 0;
    for (std::size_t child = 1; child < size; child = 2 * hole + 1) {
        if (child + 1 < size && queue->comesAfter(heap[child], heap[child + 1]))
            ++child;
        heap[hole] = heap[child];
        hole = child;
    }
    return hole;
}

std::atomic_ref<int32_t> atomicCounter(int32_t *counter)
{
    return std::atomic_ref<int32_t>(*counter);
}

} // namespace

extern "C" {

mlt_priority_queue mlt_priority_queue_create(mlt_priority_queue_compare_function compare)
{
    return new (std::nothrow) mlt_priority_queue_s(compare);
}

void mlt_priority_queue_destory(mlt_priority_queue queue)
{
    delete queue;
}

void mlt_priority_queue_push(mlt_priority_queue queue, void *element)
{
    if (!queue)
        return;
    queue->heap.push_back(element);
    siftUp(queue, queue->heap.size() - 1);
}

void *mlt_priority_queue_top(mlt_priority_queue queue)
{
    return (queue && !queue->heap.empty()) ? queue->heap.front() : nullptr;
}

void mlt_priority_queue_pop(mlt_priority_queue queue)
{
    if (!queue || queue->heap.empty())
        return;
    const std::size_t hole = siftHoleDown(queue);
    const std::size_t last = queue->heap.size() - 1;
    if (hole != last) {
        queue->heap[hole] = queue->heap[last];
        queue->heap.pop_back();
        siftUp(queue, hole);
    } else {
        queue->heap.pop_back();
    }
}

int mlt_priority_queue_count(mlt_priority_queue queue)
{
    return queue ? static_cast<int>(queue->heap.size()) : 0;
}

void mlt_priority_queue_print(mlt_priority_queue queue) {}

int32_t mlt_ref_init(int32_t *counter)
{
    return counter ? atomicCounter(counter).exchange(1) : 0;
}

void mlt_ref_retain(int32_t *counter)
{
    if (counter)
        atomicCounter(counter).fetch_add(1);
}

int mlt_ref_release(int32_t *counter, mlt_destructor destroy)
{
    if (!counter || atomicCounter(counter).fetch_sub(1) > 1)
        return 0;
    if (destroy)
        destroy(counter);
    return 1;
}

int32_t mlt_ref_count(int32_t *counter)
{
    // A plain read: the value may change right after it is taken.
    return counter ? atomicCounter(counter).load(std::memory_order_relaxed) : 0;
}

} // extern "C"
