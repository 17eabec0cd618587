/*
 * ProductName.h -- folds the device identifiers that clips and stills carry in their
 * metadata onto one product code per product.
 *
 * One product may report several identifiers (hardware revisions, regional variants); code
 * elsewhere compares the mapped code only. Matching is exact and case-sensitive. The
 * identifiers and codes are the deployment's product data.
 */
#ifndef PRODUCT_NAME_H
#define PRODUCT_NAME_H

#include <string>
#include <unordered_map>

class ProductName
{
public:
    // Panoramic (dual-fisheye) products.
    static constexpr const char kProductCode360Camera[] = "60.4.0";
    static constexpr const char kProductCodePanoCamera2[] = "73.8.0"; // records 3-D subject track points
    static constexpr const char kProductCodePanoDrone[] = "81.7.0";   // clips carry live-view data
    // Other products.
    static constexpr const char kProductCode360CameraLite[] = "60.5.0";
    static constexpr const char kProductCodeKestrel3[] = "35.9.0";
    static constexpr const char kProductCodeKestrel2[] = "35.2.0";
    // The code of every identifier the table does not hold.
    static constexpr const char kProductCodeNotSet[] = "not-set";

    // Identifier to product code; built on first use, read-only afterwards.
    static const std::unordered_map<std::string, std::string> &deviceNameDict();

    static std::string productMappingName(const std::string &identifier);
    // Null gives the fallback code.
    static std::string productMappingName(const char *identifier);
    // False for null and for identifiers the table does not hold.
    static bool isPanoramaProduct(const char *identifier);
};

#endif
