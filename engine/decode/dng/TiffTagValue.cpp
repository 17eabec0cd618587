#include "TiffTagValue.h"

#include <cstring>

namespace dng {

namespace {

struct Located
{
    uint64_t count = 0;
    const void* data = nullptr;
};

bool readCounted(TIFF* tiff, uint32_t tag, int count_size, Located& located)
{
    void* data = nullptr;
    if (count_size == 2)
    {
        uint16_t count = 0;
        if (TIFFGetField(tiff, tag, &count, &data) != 1)
            return false;
        located.count = count;
    }
    else
    {
        uint32_t count = 0;
        if (TIFFGetField(tiff, tag, &count, &data) != 1)
            return false;
        located.count = count;
    }
    located.data = data;
    return data != nullptr || located.count == 0;
}

template <typename T>
T load(const uint8_t* bytes)
{
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

bool isSigned(TIFFDataType type)
{
    return type == TIFF_SBYTE || type == TIFF_SSHORT || type == TIFF_SLONG || type == TIFF_SLONG8;
}

bool isReal(TIFFDataType type)
{
    return type == TIFF_RATIONAL || type == TIFF_SRATIONAL || type == TIFF_FLOAT || type == TIFF_DOUBLE;
}

bool isInteger(TIFFDataType type)
{
    switch (type)
    {
    case TIFF_BYTE:
    case TIFF_SBYTE:
    case TIFF_SHORT:
    case TIFF_SSHORT:
    case TIFF_LONG:
    case TIFF_SLONG:
    case TIFF_LONG8:
    case TIFF_SLONG8:
    case TIFF_IFD:
    case TIFF_IFD8:
        return true;
    default:
        return false;
    }
}

} // namespace

std::optional<TiffTagValue> TiffTagValue::read(TIFF* tiff, uint32_t tag)
{
    // TIFFFindField, unlike TIFFFieldWithTag, stays silent about tags it does not know.
    const TIFFField* field = tiff ? TIFFFindField(tiff, tag, TIFF_ANY) : nullptr;
    if (!field)
        return std::nullopt;
    const TIFFDataType type = TIFFFieldDataType(field);
    const int element_size = TIFFFieldSetGetSize(field);
    const int count_size = TIFFFieldSetGetCountSize(field);
    const int read_count = TIFFFieldReadCount(field);
    if (element_size <= 0)
        return std::nullopt;
    Located located;
    alignas(8) uint8_t scalar[8] = {};
    if (TIFFFieldPassCount(field))
    {
        if (!readCounted(tiff, tag, count_size, located))
            return std::nullopt;
    }
    else if (type == TIFF_ASCII)
    {
        char* text = nullptr;
        if (TIFFGetField(tiff, tag, &text) != 1 || !text)
            return std::nullopt;
        located = {std::strlen(text), text};
    }
    else if (read_count == 1 && static_cast<size_t>(element_size) <= sizeof scalar)
    {
        if (TIFFGetField(tiff, tag, scalar) != 1)
            return std::nullopt;
        located = {1, scalar};
    }
    else if (read_count > 1)
    {
        void* data = nullptr;
        if (TIFFGetField(tiff, tag, &data) != 1 || !data)
            return std::nullopt;
        located = {static_cast<uint64_t>(read_count), data};
    }
    else
    {
        return std::nullopt;
    }
    return TiffTagValue(type, located.count, static_cast<size_t>(element_size), located.data);
}

TiffTagValue::TiffTagValue(TIFFDataType type, uint64_t count, size_t element_size, const void* data)
    : type_(type), count_(count), element_size_(element_size)
{
    const auto* first = static_cast<const uint8_t*>(data);
    if (count > 0)
        bytes_.assign(first, first + count * element_size);
}

std::string TiffTagValue::text() const
{
    if (bytes_.empty())
        return {};
    const auto* first = reinterpret_cast<const char*>(bytes_.data());
    return std::string(first, strnlen(first, bytes_.size()));
}

std::vector<double> TiffTagValue::numbers() const
{
    if (!isInteger(type_) && !isReal(type_))
        return {};
    std::vector<double> values;
    values.reserve(count_);
    for (size_t i = 0; i < count_; ++i)
        values.push_back(numberAt(i));
    return values;
}

double TiffTagValue::numberAt(size_t index) const
{
    const uint8_t* at = bytes_.data() + index * element_size_;
    if (isReal(type_))
        return element_size_ == 8 ? load<double>(at) : load<float>(at);
    const bool is_signed = isSigned(type_);
    switch (element_size_)
    {
    case 1:
        return is_signed ? load<int8_t>(at) : load<uint8_t>(at);
    case 2:
        return is_signed ? load<int16_t>(at) : load<uint16_t>(at);
    case 4:
        return is_signed ? load<int32_t>(at) : load<uint32_t>(at);
    default:
        return is_signed ? static_cast<double>(load<int64_t>(at)) : static_cast<double>(load<uint64_t>(at));
    }
}

} // namespace dng
