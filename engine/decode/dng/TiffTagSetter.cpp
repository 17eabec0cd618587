#include "TiffTagSetter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace dng {

namespace {

// libtiff keeps the name pointer of a declared tag; one static name serves every such tag.
char kDeclaredTagName[] = "DNGCarriedTag";

bool isRealType(TIFFDataType type)
{
    return type == TIFF_RATIONAL || type == TIFF_SRATIONAL || type == TIFF_FLOAT || type == TIFF_DOUBLE;
}

bool isSignedType(TIFFDataType type)
{
    return type == TIFF_SBYTE || type == TIFF_SSHORT || type == TIFF_SLONG || type == TIFF_SLONG8;
}

// 2^64 itself is not representable below the clamp limit; unsigned 64-bit stops one step under.
constexpr double kLargestUnsigned64 = 18446744073709549568.0;

template <typename T>
T clampTo(double number)
{
    const double low = static_cast<double>(std::numeric_limits<T>::lowest());
    const double high = std::is_same_v<T, uint64_t> ? kLargestUnsigned64
                                                    : static_cast<double>(std::numeric_limits<T>::max());
    return std::isnan(number) ? T{} : static_cast<T>(std::clamp(number, low, high));
}

template <typename T>
void storeClamped(double number, uint8_t* at)
{
    const T value = clampTo<T>(number);
    std::memcpy(at, &value, sizeof value);
}

bool storeNumber(double number, TIFFDataType type, int size, uint8_t* at)
{
    if (isRealType(type))
    {
        if (size == 4)
            storeClamped<float>(number, at);
        else if (size == 8)
            storeClamped<double>(number, at);
        else
            return false;
        return true;
    }
    const bool is_signed = isSignedType(type);
    switch (size)
    {
    case 1:
        is_signed ? storeClamped<int8_t>(number, at) : storeClamped<uint8_t>(number, at);
        return true;
    case 2:
        is_signed ? storeClamped<int16_t>(number, at) : storeClamped<uint16_t>(number, at);
        return true;
    case 4:
        is_signed ? storeClamped<int32_t>(number, at) : storeClamped<uint32_t>(number, at);
        return true;
    case 8:
        is_signed ? storeClamped<int64_t>(number, at) : storeClamped<uint64_t>(number, at);
        return true;
    default:
        return false;
    }
}

// libtiff takes a single value as the promoted argument of its type.
bool setScalar(TIFF* tiff, const TIFFField* field, double number)
{
    const uint32_t tag = TIFFFieldTag(field);
    const TIFFDataType type = TIFFFieldDataType(field);
    if (isRealType(type))
        return TIFFSetField(tiff, tag, number) == 1;
    switch (type)
    {
    case TIFF_LONG8:
    case TIFF_IFD8:
        return TIFFSetField(tiff, tag, clampTo<uint64_t>(number)) == 1;
    case TIFF_SLONG8:
        return TIFFSetField(tiff, tag, clampTo<int64_t>(number)) == 1;
    case TIFF_LONG:
    case TIFF_IFD:
        return TIFFSetField(tiff, tag, clampTo<uint32_t>(number)) == 1;
    default:
        return TIFFSetField(tiff, tag, clampTo<int32_t>(number)) == 1;
    }
}

} // namespace

const TIFFField* TiffTagSetter::fieldFor(TIFF* tiff, uint32_t tag, TIFFDataType type)
{
    if (const TIFFField* field = TIFFFindField(tiff, tag, TIFF_ANY))
        return field;
    const bool text = type == TIFF_ASCII;
    const short count = text ? TIFF_VARIABLE : TIFF_VARIABLE2;
    TIFFFieldInfo info = {tag, count, count, type, FIELD_CUSTOM, 1, static_cast<unsigned char>(text ? 0 : 1),
                          kDeclaredTagName};
    if (TIFFMergeFieldInfo(tiff, &info, 1) != 0)
        return nullptr;
    return TIFFFindField(tiff, tag, TIFF_ANY);
}

bool TiffTagSetter::apply(TIFF* tiff, const TIFFField* field, uint64_t count, const std::vector<uint8_t>& stored,
                          double first)
{
    const uint32_t tag = TIFFFieldTag(field);
    if (TIFFFieldPassCount(field))
    {
        const uint64_t limit = TIFFFieldSetGetCountSize(field) == 2 ? 0xFFFFu : 0xFFFFFFFFu;
        if (count == 0 || count > limit)
            return false;
        return TIFFSetField(tiff, tag, static_cast<uint32_t>(count), stored.data()) == 1;
    }
    const int read_count = TIFFFieldReadCount(field);
    if (read_count > 1)
        return count == static_cast<uint64_t>(read_count) && TIFFSetField(tiff, tag, stored.data()) == 1;
    if (read_count == 1 && count == 1)
        return setScalar(tiff, field, first);
    return false;
}

bool TiffTagSetter::set(TIFF* tiff, uint32_t tag, const TiffTagValue& value)
{
    if (value.type() == TIFF_ASCII)
        return setText(tiff, tag, value.text());
    const TIFFField* field = fieldFor(tiff, tag, value.type());
    if (!field || TIFFFieldDataType(field) == TIFF_ASCII || value.count() == 0)
        return false;
    const uint64_t element = value.bytes().size() / value.count();
    const std::vector<double> numbers = value.numbers();
    if (element == static_cast<uint64_t>(TIFFFieldSetGetSize(field)) &&
        isRealType(TIFFFieldDataType(field)) == isRealType(value.type()))
        return apply(tiff, field, value.count(), value.bytes(), numbers.empty() ? 0.0 : numbers.front());
    if (numbers.empty())
        return false;
    return setNumbers(tiff, tag, value.type(), numbers);
}

bool TiffTagSetter::setNumbers(TIFF* tiff, uint32_t tag, TIFFDataType type_if_unknown,
                               const std::vector<double>& numbers)
{
    const TIFFField* field = fieldFor(tiff, tag, type_if_unknown);
    if (!field || numbers.empty())
        return false;
    const int size = TIFFFieldSetGetSize(field);
    if (size <= 0)
        return false;
    std::vector<uint8_t> stored(numbers.size() * static_cast<size_t>(size));
    for (size_t i = 0; i < numbers.size(); ++i)
    {
        if (!storeNumber(numbers[i], TIFFFieldDataType(field), size, stored.data() + i * static_cast<size_t>(size)))
            return false;
    }
    return apply(tiff, field, numbers.size(), stored, numbers.front());
}

bool TiffTagSetter::setText(TIFF* tiff, uint32_t tag, const std::string& text)
{
    const TIFFField* field = fieldFor(tiff, tag, TIFF_ASCII);
    if (!field || TIFFFieldDataType(field) != TIFF_ASCII)
        return false;
    if (!TIFFFieldPassCount(field))
        return TIFFSetField(tiff, tag, text.c_str()) == 1;
    const std::vector<uint8_t> stored(text.c_str(), text.c_str() + text.size() + 1);
    return apply(tiff, field, stored.size(), stored, 0.0);
}

} // namespace dng
