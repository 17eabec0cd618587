#include "MltTemplat.h"

#include "MltProducer.h"
#include "MltProfile.h"
#include "MltProperties.h"

#include "mlt_properties.h"
#include "mlt_templat.h"

#include <vector>

namespace Mlt {

namespace {

Templat *build(mlt_properties tree, Profile *profile, Producer **producers, int count)
{
    std::vector<mlt_producer> clips;
    for (int index = 0; index < count; ++index)
        clips.push_back(producers[index] ? producers[index]->get_producer() : nullptr);
    mlt_drama drama = templat_create(tree, profile ? profile->get_profile() : nullptr, clips.data(), count);
    if (!drama)
        return nullptr;
    auto *wrapper = new Templat(drama);
    // The wrapper took its own reference: hand over the creator's.
    mlt_drama_close(drama);
    return wrapper;
}

} // namespace

Templat::Templat(mlt_drama drama) : Drama(drama)
{
}

Templat *Templat::templat(Profile *profile, Producer **producers, int count, const char *path)
{
    mlt_properties tree = templat_parse(path);
    if (!tree)
        return nullptr;
    Templat *wrapper = build(tree, profile, producers, count);
    mlt_properties_close(tree);
    return wrapper;
}

Properties *Templat::parse_templat(const char *path)
{
    mlt_properties tree = templat_parse(path);
    if (!tree)
        return nullptr;
    auto *wrapper = new Properties(tree);
    mlt_properties_close(tree);
    return wrapper;
}

Templat *Templat::create_templat(Properties *templat, Profile *profile, Producer **producers, int count)
{
    return build(templat ? templat->get_properties() : nullptr, profile, producers, count);
}

int Templat::replace_video(Drama *drama, Producer *producer, int index)
{
    return templat_replace_video_clip(drama ? drama->get_drama() : nullptr,
                                      producer ? producer->get_producer() : nullptr, index);
}

int Templat::add_video(Drama *drama, Producer *producer, int index)
{
    return templat_add_video_clip(drama ? drama->get_drama() : nullptr,
                                  producer ? producer->get_producer() : nullptr, index);
}

int Templat::sync_playtime_to_video(Drama *drama, Properties *templat)
{
    return templat_sync_to_main_video_playtime(drama ? drama->get_drama() : nullptr,
                                               templat ? templat->get_properties() : nullptr);
}

} // namespace Mlt
