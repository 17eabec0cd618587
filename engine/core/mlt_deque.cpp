#include "mlt_deque.h"

#include <algorithm>
#include <deque>
#include <new>

namespace mlt::internal {

/* One untyped slot: the caller reads it back with the variant it stored. */
union DequeEntry
{
    void *addr;
    int value;
    double floating;
};
static_assert(sizeof(DequeEntry) == 8, "a deque slot is 8 bytes");

/* The object behind an mlt_deque handle. */
class Deque
{
public:
    int count() const { return static_cast<int>(entries.size()); }
    bool empty() const { return entries.empty(); }
    bool validIndex(int index) const { return index >= 0 && index < count(); }

    void pushBack(DequeEntry entry) { entries.push_back(entry); }
    void pushFront(DequeEntry entry) { entries.push_front(entry); }

    /* Removes and returns the back or front entry; a zero slot when empty. */
    DequeEntry popBack();
    DequeEntry popFront();
    DequeEntry back() const { return empty() ? DequeEntry{} : entries.back(); }
    DequeEntry front() const { return empty() ? DequeEntry{} : entries.front(); }
    DequeEntry at(int index) const { return entries[std::size_t(index)]; }

    void removeAt(int index) { entries.erase(entries.begin() + index); }
    void insertAt(int index, DequeEntry entry) { entries.insert(entries.begin() + index, entry); }
    /* After every entry that compares below item, before the equal ones. */
    void insertSorted(void *item, mlt_deque_compare compare);

private:
    std::deque<DequeEntry> entries;
};

DequeEntry Deque::popBack()
{
    if (empty())
        return DequeEntry{};
    const DequeEntry entry = entries.back();
    entries.pop_back();
    return entry;
}

DequeEntry Deque::popFront()
{
    if (empty())
        return DequeEntry{};
    const DequeEntry entry = entries.front();
    entries.pop_front();
    return entry;
}

void Deque::insertSorted(void *item, mlt_deque_compare compare)
{
    const auto position = std::partition_point(entries.begin(), entries.end(), [&](const DequeEntry &entry) {
        return compare(entry.addr, item) < 0;
    });
    entries.insert(position, DequeEntry{item});
}

} // namespace mlt::internal

using mlt::internal::Deque;
using mlt::internal::DequeEntry;

namespace {

Deque *impl(mlt_deque deque)
{
    return reinterpret_cast<Deque *>(deque);
}

DequeEntry pointerEntry(void *item)
{
    DequeEntry entry;
    entry.addr = item;
    return entry;
}

DequeEntry intEntry(int item)
{
    DequeEntry entry{};
    entry.value = item;
    return entry;
}

DequeEntry doubleEntry(double item)
{
    DequeEntry entry;
    entry.floating = item;
    return entry;
}

// Applies a change to the deque; 1 for a null deque or when memory runs out, else 0.
template <typename Change>
int edit(mlt_deque deque, Change &&change)
{
    if (!deque)
        return 1;
    try {
        change(*impl(deque));
    } catch (const std::bad_alloc &) {
        return 1;
    }
    return 0;
}

int pushBack(mlt_deque deque, DequeEntry entry)
{
    return edit(deque, [&](Deque &d) { d.pushBack(entry); });
}

int pushFront(mlt_deque deque, DequeEntry entry)
{
    return edit(deque, [&](Deque &d) { d.pushFront(entry); });
}

DequeEntry popBack(mlt_deque deque)
{
    return deque ? impl(deque)->popBack() : DequeEntry{};
}

DequeEntry popFront(mlt_deque deque)
{
    return deque ? impl(deque)->popFront() : DequeEntry{};
}

DequeEntry peekBack(mlt_deque deque)
{
    return deque ? impl(deque)->back() : DequeEntry{};
}

DequeEntry peekFront(mlt_deque deque)
{
    return deque ? impl(deque)->front() : DequeEntry{};
}

} // namespace

extern "C" {

mlt_deque mlt_deque_init(void)
{
    try {
        return reinterpret_cast<mlt_deque>(new Deque());
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

void mlt_deque_close(mlt_deque deque)
{
    delete impl(deque);
}

int mlt_deque_count(mlt_deque deque)
{
    return deque ? impl(deque)->count() : 0;
}

int mlt_deque_push_back(mlt_deque deque, void *item)
{
    return pushBack(deque, pointerEntry(item));
}

int mlt_deque_push_front(mlt_deque deque, void *item)
{
    return pushFront(deque, pointerEntry(item));
}

void *mlt_deque_pop_back(mlt_deque deque)
{
    return popBack(deque).addr;
}

void *mlt_deque_pop_front(mlt_deque deque)
{
    return popFront(deque).addr;
}

void *mlt_deque_peek_back(mlt_deque deque)
{
    return peekBack(deque).addr;
}

void *mlt_deque_peek_front(mlt_deque deque)
{
    return peekFront(deque).addr;
}

void *mlt_deque_peek(mlt_deque deque, int index)
{
    if (!deque || !impl(deque)->validIndex(index))
        return nullptr;
    return impl(deque)->at(index).addr;
}

int mlt_deque_remove_at(mlt_deque deque, int index)
{
    if (!deque || !impl(deque)->validIndex(index))
        return 1;
    impl(deque)->removeAt(index);
    return 0;
}

int mlt_deque_insert_at(mlt_deque deque, void *item, int index)
{
    if (!deque || index < 0 || index > impl(deque)->count())
        return 1;
    return edit(deque, [&](Deque &d) { d.insertAt(index, pointerEntry(item)); });
}

int mlt_deque_insert(mlt_deque deque, void *item, mlt_deque_compare compare)
{
    if (!compare)
        return 1;
    return edit(deque, [&](Deque &d) { d.insertSorted(item, compare); });
}

int mlt_deque_push_back_int(mlt_deque deque, int item)
{
    return pushBack(deque, intEntry(item));
}

int mlt_deque_push_front_int(mlt_deque deque, int item)
{
    return pushFront(deque, intEntry(item));
}

int mlt_deque_pop_back_int(mlt_deque deque)
{
    return popBack(deque).value;
}

int mlt_deque_pop_front_int(mlt_deque deque)
{
    return popFront(deque).value;
}

int mlt_deque_peek_back_int(mlt_deque deque)
{
    return peekBack(deque).value;
}

int mlt_deque_peek_front_int(mlt_deque deque)
{
    return peekFront(deque).value;
}

int mlt_deque_push_back_double(mlt_deque deque, double item)
{
    return pushBack(deque, doubleEntry(item));
}

int mlt_deque_push_front_double(mlt_deque deque, double item)
{
    return pushFront(deque, doubleEntry(item));
}

double mlt_deque_pop_back_double(mlt_deque deque)
{
    return popBack(deque).floating;
}

double mlt_deque_pop_front_double(mlt_deque deque)
{
    return popFront(deque).floating;
}

double mlt_deque_peek_back_double(mlt_deque deque)
{
    return peekBack(deque).floating;
}

double mlt_deque_peek_front_double(mlt_deque deque)
{
    return peekFront(deque).floating;
}

} // extern "C"
