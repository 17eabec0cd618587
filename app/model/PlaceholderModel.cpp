#include "PlaceholderModel.h"

PlaceholderModel::PlaceholderModel(const FragmentModel &standsFor, QObject *parent)
    : FragmentModel(parent)
{
    setTrackFrameIn(standsFor.trackFrameIn());
    setFrameIn(standsFor.frameIn());
    setFrameOut(standsFor.frameOut());
}

PlaceholderModel::PlaceholderModel(const PlaceholderModel &other) = default;

PlaceholderModel::~PlaceholderModel() = default;

ZKDramaTractorType PlaceholderModel::tractorType() const
{
    return ZKDramaTractorAudio;
}

FragmentModel *PlaceholderModel::clone() const
{
    return new PlaceholderModel(*this);
}
