#pragma once

#include "FragmentModel.h"

#include <memory>

// A video or photo clip of the video tractor. So far it carries what every clip carries; its
// own values (proxy choice, transitions and the rest) are added with the video editing code.
class VideoSourceModel : public FragmentModel
{
    Q_OBJECT

public:
    explicit VideoSourceModel(QObject *parent = nullptr);
    VideoSourceModel(const VideoSourceModel &other);
    ~VideoSourceModel() override;

    ZKDramaTractorType tractorType() const override;
    FragmentModel *clone() const override;

    // Never null.
    static std::shared_ptr<VideoSourceModel> loadFromJsonObject(const QJsonObject &json);
};

using VideoSourceModelPtr = std::shared_ptr<VideoSourceModel>;
