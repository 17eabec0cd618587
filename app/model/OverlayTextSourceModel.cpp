#include "OverlayTextSourceModel.h"

OverlayTextSourceModel::OverlayTextSourceModel(QObject *parent)
    : FragmentModel(parent)
    , m_dataModel(std::make_shared<FragmentDataModel>())
{
    setSourceType(ZKSourceTypeTextNormal);
}

OverlayTextSourceModel::OverlayTextSourceModel(const OverlayTextSourceModel &other)
    : FragmentModel(other)
    , m_dataModel(std::make_shared<FragmentDataModel>(*other.m_dataModel))
{
}

OverlayTextSourceModel::~OverlayTextSourceModel() = default;

ZKDramaTractorType OverlayTextSourceModel::tractorType() const
{
    return ZKDramaTractorOverlay;
}

std::shared_ptr<FragmentDataModel> OverlayTextSourceModel::fragmentDataModel()
{
    return m_dataModel;
}

FragmentModel *OverlayTextSourceModel::clone() const
{
    return new OverlayTextSourceModel(*this);
}

std::shared_ptr<OverlayTextSourceModel> OverlayTextSourceModel::loadFromJsonObject(const QJsonObject &json)
{
    auto clip = std::make_shared<OverlayTextSourceModel>();
    FragmentModel::loadFromJsonObject(clip, json);
    return clip;
}
