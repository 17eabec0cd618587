#include "BufferFifo.h"

#include <algorithm>

namespace tarvo {

size_t BufferFifo::write(const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return 0;
    const auto* bytes = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), bytes, bytes + size);
    return size;
}

size_t BufferFifo::read(void* out, size_t size)
{
    if (out == nullptr)
        return 0;
    const size_t count = std::min(size, bytes_.size());
    std::copy_n(bytes_.begin(), count, static_cast<uint8_t*>(out));
    return skip(count);
}

size_t BufferFifo::skip(size_t size)
{
    const size_t count = std::min(size, bytes_.size());
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(count));
    return count;
}

void BufferFifo::clear()
{
    bytes_.clear();
}

size_t BufferFifo::size() const
{
    return bytes_.size();
}

bool BufferFifo::empty() const
{
    return bytes_.empty();
}

} // namespace tarvo
