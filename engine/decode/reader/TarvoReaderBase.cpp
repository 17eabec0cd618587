#include "reader/TarvoReaderBase.h"

tarvo::Bundle& TarvoReaderBase::getReaderConfigRef()
{
    return readerConfig_;
}

int32_t TarvoReaderBase::setReaderConfig(tarvo::Bundle* other)
{
    if (other == nullptr)
        return 0;
    return readerConfig_.Merge(other);
}
