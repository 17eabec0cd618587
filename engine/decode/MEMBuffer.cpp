#include "MEMBuffer.h"

namespace Mlt {

MEMBuffer::MEMBuffer(size_t size) : buf_(std::make_unique<uint8_t[]>(size)), size_(size)
{
}

} // namespace Mlt
