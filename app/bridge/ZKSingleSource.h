#pragma once

#include "ZKSourceBase.h"

// The engine side of a clip with one producer.
class ZKSingleSource : public ZKSourceBase
{
public:
    // A "loader" producer for the UTF-8 path; it holds no engine producer when the file cannot
    // be opened.
    ZKSingleSource(std::shared_ptr<ZKProfile> profile, const char *path);
    // Takes a reference of its own; the caller keeps its reference.
    ZKSingleSource(std::shared_ptr<ZKProfile> profile, mlt_producer producer);
    ~ZKSingleSource() override;

    ProducerPtr getMainProducer() const override;
    // Exactly the main producer.
    std::vector<ProducerPtr> getAllProducer() const override;

private:
    ProducerPtr m_producer;
};
