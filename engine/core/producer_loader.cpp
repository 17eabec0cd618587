/*
 * producer_loader.cpp -- the producer that picks the concrete producer of a resource and
 * normalises its output.
 */
#include "producer_loader.h"

#include "base/tarvo_log.h"
#include "mlt_factory.h"
#include "mlt_filter.h"
#include "mlt_producer.h"
#include "mlt_profile.h"
#include "mlt_properties.h"

#include <fnmatch.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct TableEntry
{
    const char *name;
    const char *ids; // comma-separated, tried in order
};

// File-name patterns and the producers that open them, in matching order. The catch-all "*"
// stands before the last image types on purpose: those files go to "photos" first.
constexpr TableEntry kFileTable[] = {
    {"*.xml", "xml"},
    {"*.bmp", "pixbuf"},
    {"*.gif", "pixbuf"},
    {"*.text", "text"},
    {"*.json", "json"},
    {"*.minmap", "minmap"},
    {"*.insv", "panorama"},
    {"*.jpg", "pixbuf"},
    {"*.jpeg", "pixbuf"},
    {"*.png", "pixbuf"},
    {"*.heic", "pixbuf"},
    {"*.heif", "pixbuf"},
    {"*.tga", "pixbuf"},
    {"*.webp", "pixbuf"},
    {"*.dng", "dng,pixbuf"},
    {"*.3fr", "pixbuf"},
    {"*/001", "photos"},
    {"*.marker", "marker"},
    {"*.mark", "marker"},
    {"*.dv", "camera"},
    {"*.h264", "stream"},
    {"*.264", "stream"},
    {"*.flac", "audiofile"},
    {"*.ac3", "audiofile"},
    {"*.aac", "audiofile"},
    {"*.caf", "audiofile"},
    {"*.aif", "audiofile"},
    {"*.aiff", "audiofile"},
    {"*.aifc", "audiofile"},
    {"*.snd", "audiofile"},
    {"*.au", "audiofile"},
    {"*.sd2", "audiofile"},
    {"*.wav", "audiofile"},
    {"*.m4a", "audiofile"},
    {"*.m4b", "audiofile"},
    {"*.mp3", "audiofile"},
    {"*.mp2", "audiofile"},
    {"*.mp1", "audiofile"},
    {"*.3gp", "audiofile"},
    {"*.3gpp", "audiofile"},
    {"*.3gp2", "audiofile"},
    {"*.amr", "audiofile"},
    {"*.remote", "remote_avasset"},
    {"*", "photos"},
    {"*.pcx", "pixbuf"},
    {"*.pgm", "pixbuf"},
    {"*.tif", "pixbuf"},
    {"*.tiff", "pixbuf"},
    {"*.svg", "pixbuf"},
};

constexpr const char *kCatchAllPattern = "*";

// Purposes and the filters that serve them; an id may carry its argument after ":".
constexpr TableEntry kDefaultNormalisers[] = {
    {"texture", "lumo.normalize"},
    {"blend", "lumo.blend"},
    {"convert", "lumo.convert"},
    {"csc", "lumo.colorspace_conversion"},
    {"channels", "audiochannels"},
    {"resampler", "resample,avresample"},
    {"data", "data_feed:attr_check"},
};

constexpr TableEntry kCpuNormalisers[] = {
    {"crop", "crop:1"},
    {"rescaler", "swscale,gtkrescale,rescale"},
    {"rotate", "rotate"},
    {"resizer", "resize"},
    {"channels", "audiochannels"},
    {"resampler", "resample,avresample"},
    {"data", "data_feed:attr_check"},
};

constexpr TableEntry kMediaPlayerNormalisers[] = {
    {"texture", "movit.texture:1"},
    {"transform", "lumo.transform"},
    {"rescaler", "movit.resample,swscale,gtkrescale,rescale"},
    {"rotate", "movit.rotate"},
};

constexpr TableEntry kStreamNormalisers[] = {
    {"texture", "lumo.normalize"},
    {"data", "data_feed:attr_check"},
};

enum NormaliserKind
{
    kNormaliseDefault,
    kNormaliseCpu,
    kNormaliseMediaPlayer,
    kNormaliseStream,
    kNormaliserKinds
};

struct TableSource
{
    const TableEntry *entries;
    size_t count;
};

template <size_t N>
constexpr TableSource sourceOf(const TableEntry (&entries)[N])
{
    return {entries, N};
}

// Indexed by NormaliserKind. The stream table has its own slot: sharing one with the default
// table would hand the entries of whichever was built first to the other for good.
constexpr std::array<TableSource, kNormaliserKinds> kNormaliserSources = {
    sourceOf(kDefaultNormalisers), sourceOf(kCpuNormalisers), sourceOf(kMediaPlayerNormalisers),
    sourceOf(kStreamNormalisers)};

// The producer the variant ids try for file names without a specific entry, in place of the
// catch-all's own producers. Applied per call: the shared table stays as built.
constexpr TableEntry kCatchAllVariants[] = {
    {"loader_mediaplayer", "android_mediaplayer"},
    {"loader_android_mediacodec_uri", "android_mediacodec_uri"},
    {"loader_android_bitmap_uri", "android_bitmap_uri"},
    {"loader_stream_mediacodec", "android_stream_mediacodec"},
    {"loader_color", "movit.colour"},
    {"loader_android_camera", "android_camera"},
    {"loader_android_panorama_uri", "android_panorama_uri"},
    {"loader_android_panorama", "android_panorama"},
    {"loader_android_dorevodev", "android_dorevodev"},
};

// Filters whose argument is the address of the producer's picture width, not text.
constexpr const char *kWidthArgumentPrefixes[] = {"swscale", "avcolo"};

// ---- The shared tables -------------------------------------------------------------------

// Guards the table pointers: concurrent first calls build the tables once, and the factory's
// clean-up forgets them.
std::mutex g_tablesLock;
mlt_properties g_fileTable = nullptr;
std::array<mlt_properties, kNormaliserKinds> g_normaliserTables = {};

struct Tables
{
    mlt_properties files;
    std::array<mlt_properties, kNormaliserKinds> normalisers;
};

mlt_properties newTable(TableSource source)
{
    mlt_properties table = mlt_properties_new();
    for (size_t index = 0; table && index < source.count; ++index)
        mlt_properties_set(table, source.entries[index].name, source.entries[index].ids);
    return table;
}

// Builds the tables unless they exist; returns true when this call built them.
bool buildTablesLocked()
{
    if (g_fileTable)
        return false;
    g_fileTable = newTable(sourceOf(kFileTable));
    for (int kind = 0; kind < kNormaliserKinds; ++kind)
        g_normaliserTables[kind] = newTable(kNormaliserSources[kind]);
    return true;
}

// The tables, built on first use. Without a factory nothing could release them, and nothing
// could be created from them either: no tables then.
Tables loaderTables()
{
    Tables tables{};
    if (!mlt_global_properties())
        return tables;
    bool built;
    {
        std::lock_guard<std::mutex> guard(g_tablesLock);
        built = buildTablesLocked();
        tables = {g_fileTable, g_normaliserTables};
    }
    // Registered outside the lock: the factory runs these hooks under its own locks, and the
    // hooks take the tables lock.
    if (built) {
        mlt_factory_register_for_clean_up(tables.files, mlt_dictionary_properties_close);
        for (mlt_properties table : tables.normalisers)
            mlt_factory_register_for_clean_up(table, mlt_normalisers_properties_close);
    }
    return tables;
}

// ---- Text helpers ------------------------------------------------------------------------

bool same(const char *text, const char *other)
{
    return text && std::strcmp(text, other) == 0;
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

std::vector<std::string> splitList(const char *list)
{
    std::vector<std::string> items;
    std::string_view rest = list ? list : "";
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        items.emplace_back(rest.substr(0, comma));
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    return items;
}

// The resource as file names are matched: lower case, without the query after the last "?"
// and without a leading "file://".
std::string lookupName(const char *resource)
{
    std::string name(resource);
    for (char &c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const size_t query = name.rfind('?');
    if (query != std::string::npos)
        name.erase(query);
    constexpr std::string_view kFileScheme = "file://";
    if (startsWith(name, kFileScheme))
        name.erase(0, kFileScheme.size());
    return name;
}

// ---- Choosing the producer ---------------------------------------------------------------

void logRequest(const char *id, const char *resource)
{
    TARVO_LOGI(TARVO_LOG_MODULE_PRODUCER, "[producer load] create id=%s, arg=%s", id ? id : "(null)",
               resource ? resource : "(null)");
    std::fputs("[producer load]\n", stdout);
    std::fflush(stdout);
}

// Web URLs keep their scheme and movatom resources their protocol name: their producers need
// the whole text.
bool prefixKeepsWholeResource(const std::string &prefix)
{
    return prefix.size() > 3 && (std::strstr("https", prefix.c_str()) || std::strstr("movatom", prefix.c_str()));
}

// "id:argument": the producer named before the colon. The colon must stand at index 2 or later
// so that a drive letter never names a producer.
mlt_producer createFromPrefix(mlt_profile profile, const char *resource)
{
    if (std::strlen(resource) < 3)
        return nullptr;
    const char *colon = std::strchr(resource + 2, ':');
    if (!colon)
        return nullptr;
    const std::string prefix(resource, colon);
    const char *argument = prefixKeepsWholeResource(prefix) ? resource : colon + 1;
    return mlt_factory_producer(profile, prefix.c_str(), argument);
}

// One producer id of the file table: "id:prefix" passes prefix followed by the resource.
mlt_producer createFromTableId(mlt_profile profile, const std::string &id, const char *resource)
{
    const size_t colon = id.find(':');
    if (colon == std::string::npos)
        return mlt_factory_producer(profile, id.c_str(), resource);
    const std::string argument = id.substr(colon + 1) + resource;
    return mlt_factory_producer(profile, id.substr(0, colon).c_str(), argument.c_str());
}

const char *catchAllVariant(const char *loaderId)
{
    for (const TableEntry &variant : kCatchAllVariants) {
        if (same(loaderId, variant.name))
            return variant.ids;
    }
    return nullptr;
}

// The first producer that a matching pattern's ids give, patterns in table order.
mlt_producer createFromFileTable(mlt_profile profile, mlt_properties files, const char *loaderId,
                                 const char *resource)
{
    const std::string name = lookupName(resource);
    const char *variant = catchAllVariant(loaderId);
    const int count = mlt_properties_count(files);
    for (int index = 0; index < count; ++index) {
        const char *pattern = mlt_properties_get_name(files, index);
        if (!pattern || fnmatch(pattern, name.c_str(), 0) != 0)
            continue;
        const char *ids = variant && same(pattern, kCatchAllPattern) ? variant : mlt_properties_get_value(files, index);
        for (const std::string &id : splitList(ids)) {
            if (mlt_producer producer = createFromTableId(profile, id, resource))
                return producer;
        }
    }
    return nullptr;
}

// What the profile check compares and puts back.
struct ProfilePicture
{
    int isExplicit;
    int width, height, progressive;
    int sampleAspectNum, sampleAspectDen;
    int displayAspectNum, displayAspectDen;
    int frameRateNum, frameRateDen;
    int colorspace;
};

// Without a profile there is nothing explicit to keep.
ProfilePicture pictureOf(mlt_profile profile)
{
    if (!profile)
        return {};
    return {profile->is_explicit,
            profile->width,
            profile->height,
            profile->progressive,
            profile->sample_aspect_num,
            profile->sample_aspect_den,
            profile->display_aspect_num,
            profile->display_aspect_den,
            profile->frame_rate_num,
            profile->frame_rate_den,
            profile->colorspace};
}

bool pictureChanged(mlt_profile profile, const ProfilePicture &before)
{
    return profile->width != before.width || profile->height != before.height ||
           profile->sample_aspect_num != before.sampleAspectNum ||
           profile->sample_aspect_den != before.sampleAspectDen || profile->colorspace != before.colorspace;
}

// The colour space stays as the producer set it.
void restorePicture(mlt_profile profile, const ProfilePicture &before)
{
    profile->width = before.width;
    profile->height = before.height;
    profile->progressive = before.progressive;
    profile->sample_aspect_num = before.sampleAspectNum;
    profile->sample_aspect_den = before.sampleAspectDen;
    profile->display_aspect_num = before.displayAspectNum;
    profile->display_aspect_den = before.displayAspectDen;
    profile->frame_rate_num = before.frameRateNum;
    profile->frame_rate_den = before.frameRateDen;
}

// A producer that changed an explicit profile's picture cannot play in it: the profile gets its
// picture back and the resource plays through the "consumer" producer instead.
mlt_producer keepExplicitProfile(mlt_profile profile, const ProfilePicture &before, mlt_producer producer,
                                 const char *resource)
{
    if (!producer || !before.isExplicit || !pictureChanged(profile, before))
        return producer;
    restorePicture(profile, before);
    mlt_producer_close(producer);
    return mlt_factory_producer(profile, "consumer", resource);
}

mlt_producer createByFileName(mlt_profile profile, const char *loaderId, const char *resource)
{
    const Tables tables = loaderTables();
    const ProfilePicture before = pictureOf(profile);
    mlt_producer producer = tables.files ? createFromFileTable(profile, tables.files, loaderId, resource) : nullptr;
    producer = keepExplicitProfile(profile, before, producer, resource);
    if (!producer)
        producer = mlt_factory_producer(profile, resource, nullptr);
    return producer;
}

// ---- Normalising filters -----------------------------------------------------------------

bool takesWidthArgument(const std::string &id)
{
    for (const char *prefix : kWidthArgumentPrefixes) {
        if (startsWith(id, prefix))
            return true;
    }
    return false;
}

// Creates the filter of "id[:argument]" and attaches it to the producer, which keeps the only
// reference. False when no such filter could be created.
bool attachFilter(mlt_profile profile, mlt_producer producer, const std::string &spec)
{
    const size_t colon = spec.find(':');
    const std::string id = spec.substr(0, colon);
    const std::string argument = colon == std::string::npos ? std::string() : spec.substr(colon + 1);
    int width = mlt_properties_get_int(mlt_producer_properties(producer), "meta.media.width");
    const void *input = colon == std::string::npos ? nullptr : argument.c_str();
    if (takesWidthArgument(id))
        input = &width;
    mlt_filter filter = mlt_factory_filter(profile, id.c_str(), input);
    if (!filter)
        return false;
    mlt_properties_set_int(mlt_filter_properties(filter), "_loader", 1);
    mlt_producer_attach(producer, filter);
    mlt_filter_close(filter);
    return true;
}

// The first of a comma-separated list of filters that can be created.
bool attachFirstFilter(mlt_profile profile, mlt_producer producer, const char *ids)
{
    for (const std::string &spec : splitList(ids)) {
        if (attachFilter(profile, producer, spec))
            return true;
    }
    return false;
}

bool asksFor(const char *loaderId, const char *resource, const char *variant)
{
    return same(loaderId, variant) || startsWith(resource, std::string(variant) + ":");
}

bool alreadyNormalised(mlt_producer producer)
{
    mlt_properties properties = mlt_producer_properties(producer);
    for (const char *name : {"xml", "_xml", "loader_normalised"}) {
        if (mlt_properties_get(properties, name) || mlt_properties_get_data(properties, name, nullptr))
            return true;
    }
    return false;
}

NormaliserKind normaliserKind(const char *loaderId, const char *resource)
{
    if (asksFor(loaderId, resource, "loader_cpu"))
        return kNormaliseCpu;
    if (asksFor(loaderId, resource, "loader_mediaplayer"))
        return kNormaliseMediaPlayer;
    if (same(loaderId, "loader_stream_mediacodec"))
        return kNormaliseStream;
    return kNormaliseDefault;
}

void attachNormalisers(mlt_profile profile, mlt_producer producer, const char *loaderId, const char *resource)
{
    if (asksFor(loaderId, resource, "abnormal") || alreadyNormalised(producer))
        return;
    const Tables tables = loaderTables();
    mlt_properties table = tables.normalisers[normaliserKind(loaderId, resource)];
    const int count = mlt_properties_count(table);
    for (int index = 0; index < count; ++index)
        attachFirstFilter(profile, producer, mlt_properties_get_value(table, index));
    mlt_properties_set_int(mlt_producer_properties(producer), "loader_normalised", 1);
}

void attachConverters(mlt_profile profile, mlt_producer producer, const char *loaderId, const char *resource)
{
    bool imageConverter = !asksFor(loaderId, resource, "loader_cpu") && attachFilter(profile, producer, "lumo.convert");
    imageConverter = attachFilter(profile, producer, "avcolor_space") || imageConverter;
    if (!imageConverter)
        attachFilter(profile, producer, "imageconvert");
    attachFilter(profile, producer, "audioconvert");
}

} // namespace

extern "C" {

void *producer_loader_init(mlt_profile profile, mlt_service_type, const char *id, const void *argument)
{
    const auto resource = static_cast<const char *>(argument);
    logRequest(id, resource);
    if (!resource)
        return nullptr;
    mlt_producer producer = createFromPrefix(profile, resource);
    if (!producer)
        producer = createByFileName(profile, id, resource);
    if (!producer)
        return nullptr;
    attachNormalisers(profile, producer, id, resource);
    attachConverters(profile, producer, id, resource);
    // The factory then leaves "mlt_service" naming the producer actually chosen.
    mlt_properties_set_int(mlt_producer_properties(producer), "_mlt_service_hidden", 1);
    return producer;
}

void mlt_dictionary_properties_close(void *table)
{
    {
        std::lock_guard<std::mutex> guard(g_tablesLock);
        if (g_fileTable == table)
            g_fileTable = nullptr;
    }
    mlt_properties_close(static_cast<mlt_properties>(table));
}

void mlt_normalisers_properties_close(void *table)
{
    {
        std::lock_guard<std::mutex> guard(g_tablesLock);
        for (mlt_properties &slot : g_normaliserTables) {
            if (slot == table) {
                g_normaliserTables.fill(nullptr);
                break;
            }
        }
    }
    mlt_properties_close(static_cast<mlt_properties>(table));
}

} // extern "C"
