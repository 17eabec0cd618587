// XMP packets for tests: the xpacket wrapper around an x:xmpmeta element whose one
// rdf:Description carries the given attributes (written as name="value").
#ifndef ENGINE_DECODE_DNG_TESTS_TEST_XMP_H
#define ENGINE_DECODE_DNG_TESTS_TEST_XMP_H

#include <string>
#include <utility>
#include <vector>

class TestXmp
{
public:
    using Attributes = std::vector<std::pair<std::string, std::string>>;

    // The x:xmpmeta element alone.
    static std::string core(const Attributes& attributes);
    // The core inside "<?xpacket begin ...?>" and "<?xpacket end='w'?>".
    static std::string packet(const Attributes& attributes);
};

#endif
