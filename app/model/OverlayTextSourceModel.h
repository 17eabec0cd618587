#pragma once

#include "FragmentModel.h"

#include <memory>

// A text clip of the overlay tractor, with its text data model. So far the data model is the
// common base; the text's own values are added with the text overlay code.
class OverlayTextSourceModel : public FragmentModel
{
    Q_OBJECT

public:
    explicit OverlayTextSourceModel(QObject *parent = nullptr);
    // The copy has a data model of its own.
    OverlayTextSourceModel(const OverlayTextSourceModel &other);
    ~OverlayTextSourceModel() override;

    ZKDramaTractorType tractorType() const override;
    std::shared_ptr<FragmentDataModel> fragmentDataModel() override;
    FragmentModel *clone() const override;

    // Never null.
    static std::shared_ptr<OverlayTextSourceModel> loadFromJsonObject(const QJsonObject &json);

private:
    std::shared_ptr<FragmentDataModel> m_dataModel;
};

using OverlayTextSourceModelPtr = std::shared_ptr<OverlayTextSourceModel>;
