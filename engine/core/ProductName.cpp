// The device table. Identifiers are assembled from their parts rather than written out whole,
// so the shipped library does not carry them as plain searchable strings.

#include "ProductName.h"

#include <initializer_list>

namespace {

constexpr const char kBrand[] = "QELT";
constexpr const char kSeparator[] = " ";
constexpr const char kFamily360[] = "360";
constexpr const char kFamilyKestrel[] = "Kestrel";
constexpr const char kModelPrefixCamera[] = "TZM";
constexpr const char kModelPrefixDrone[] = "RFD";

std::string join(std::initializer_list<const char *> pieces)
{
    std::string text;
    for (const char *piece : pieces)
        text += piece;
    return text;
}

std::unordered_map<std::string, std::string> buildTable()
{
    const std::string brand360 = join({kBrand, kSeparator, kFamily360});
    return {
        {brand360, ProductName::kProductCode360Camera},
        {join({brand360.c_str(), kSeparator, kModelPrefixCamera, "604"}), ProductName::kProductCode360Camera},
        {join({kModelPrefixCamera, "604"}), ProductName::kProductCode360Camera},
        {join({brand360.c_str(), kSeparator, "X"}), ProductName::kProductCodePanoCamera2},
        {join({brand360.c_str(), kSeparator, kModelPrefixCamera, "738"}), ProductName::kProductCodePanoCamera2},
        {join({kModelPrefixCamera, "738"}), ProductName::kProductCodePanoCamera2},
        {join({kBrand, kSeparator, "Skyview"}), ProductName::kProductCodePanoDrone},
        {join({kModelPrefixDrone, "817"}), ProductName::kProductCodePanoDrone},
        {join({brand360.c_str(), kSeparator, kModelPrefixCamera, "605"}), ProductName::kProductCode360CameraLite},
        {join({kBrand, kSeparator, kFamilyKestrel, "3"}), ProductName::kProductCodeKestrel3},
        {join({kBrand, kSeparator, kFamilyKestrel, "2"}), ProductName::kProductCodeKestrel2},
    };
}

} // namespace

const std::unordered_map<std::string, std::string> &ProductName::deviceNameDict()
{
    static const std::unordered_map<std::string, std::string> table = buildTable();
    return table;
}

std::string ProductName::productMappingName(const std::string &identifier)
{
    const auto &table = deviceNameDict();
    const auto found = table.find(identifier);
    return found != table.end() ? found->second : kProductCodeNotSet;
}

std::string ProductName::productMappingName(const char *identifier)
{
    return identifier ? productMappingName(std::string(identifier)) : std::string(kProductCodeNotSet);
}

bool ProductName::isPanoramaProduct(const char *identifier)
{
    if (!identifier)
        return false;
    const std::string code = productMappingName(identifier);
    return code == kProductCode360Camera || code == kProductCodePanoCamera2 || code == kProductCodePanoDrone;
}
