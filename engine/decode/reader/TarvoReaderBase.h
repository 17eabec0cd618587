// What every reader shares: the configuration bundle its owner fills before the decoder is made.
#ifndef TARVO_READER_BASE_H
#define TARVO_READER_BASE_H

#include "reader/ITarvoReader.h"

class TarvoReaderBase : public ITarvoReader
{
public:
    tarvo::Bundle& getReaderConfigRef() override;
    // A producer thread may merge while the reader's thread reads: the bundle locks itself.
    int32_t setReaderConfig(tarvo::Bundle* other) override;

protected:
    tarvo::Bundle readerConfig_;
};

#endif
