// Makes the DNG writer of a configured kind.
#ifndef ENGINE_DECODE_DNG_DNG_WRITER_FACTORY_H
#define ENGINE_DECODE_DNG_DNG_WRITER_FACTORY_H

#include "IDNGWriter.h"

#include <memory>

namespace dng {

class DNGWriterFactory
{
public:
    // A new writer for DNGConfig::kKindDNGKit; empty for any other kind.
    static std::shared_ptr<IDNGWriter> CreateDNGWriter(const DNGConfig& config);
};

} // namespace dng

#endif
