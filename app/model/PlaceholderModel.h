#pragma once

#include "FragmentModel.h"

// Holds the place of another clip on the timeline while that clip is away: the same track
// position and range, nothing to play.
class PlaceholderModel : public FragmentModel
{
    Q_OBJECT

public:
    explicit PlaceholderModel(const FragmentModel &standsFor, QObject *parent = nullptr);
    PlaceholderModel(const PlaceholderModel &other);
    ~PlaceholderModel() override;

    // 0, whatever tractor the clip it stands for is on.
    ZKDramaTractorType tractorType() const override;
    FragmentModel *clone() const override;
};
