#pragma once

#include <memory>

// The base of a text clip's data model. Tracks keep these beside their clips and compare them
// by identity, never by content.
class FragmentDataModel
{
public:
    FragmentDataModel() = default;
    FragmentDataModel(const FragmentDataModel &) = default;
    FragmentDataModel &operator=(const FragmentDataModel &) = delete;
    virtual ~FragmentDataModel();
};

using FragmentDataModelPtr = std::shared_ptr<FragmentDataModel>;
