#include "VideoSourceModel.h"

VideoSourceModel::VideoSourceModel(QObject *parent)
    : FragmentModel(parent)
{
}

VideoSourceModel::VideoSourceModel(const VideoSourceModel &other) = default;

VideoSourceModel::~VideoSourceModel() = default;

ZKDramaTractorType VideoSourceModel::tractorType() const
{
    return ZKDramaTractorVideo;
}

FragmentModel *VideoSourceModel::clone() const
{
    return new VideoSourceModel(*this);
}

std::shared_ptr<VideoSourceModel> VideoSourceModel::loadFromJsonObject(const QJsonObject &json)
{
    auto clip = std::make_shared<VideoSourceModel>();
    FragmentModel::loadFromJsonObject(clip, json);
    return clip;
}
