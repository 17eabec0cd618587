// Which files the panorama rules call panoramic photos, over files written for the test and
// opened by the engine as the media library opens them.
#include "AppTestMedia.h"
#include "PanoramaCompat.h"

#include "mlt_events.h"
#include "mlt_factory.h"

#include <QDir>

#include <fstream>
#include <functional>

#include <gtest/gtest.h>

namespace {

TEST(PanoramaCompatTest, PanoramicPhotosByTheirKindAndPath)
{
    const QString plain = QString::fromStdString(AppTestMedia::photo("still.png"));
    const QString video = QString::fromStdString(AppTestMedia::movie("pano-clip.mp4", AppTestMedia::streams("va")));
    const QString named = QString::fromStdString(AppTestMedia::photo("PANO_0001.png"));
    const struct
    {
        QString path;
        bool panorama;
    } cases[] = {
        // A clip without a path is taken for a photo that keeps its positions.
        {QString(), true},
        {named, true},
        {plain, false},
        // A video is never a panoramic photo, whatever its name says.
        {video, false},
        {QString::fromStdString(AppTestMedia::scratch("pano.png")), false},
        {QDir::tempPath() + QStringLiteral("/"), false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(PanoramaCompat::isPanoramaImage(c.path), c.panorama) << c.path.toStdString();
        // The answer is remembered: asking again gives the same.
        EXPECT_EQ(PanoramaCompat::isPanoramaImage(c.path), c.panorama) << c.path.toStdString();
    }
    EXPECT_EQ(PanoramaCompat::resolveEXIF(QString()).projectionType, 0);
    EXPECT_EQ(PanoramaCompat::resolveEXIF(named).projectionType, 2);
    EXPECT_FALSE(PanoramaCompat::resolveEXIF(named).isHDR());
}

TEST(PanoramaCompatTest, AnswerForAPathStaysWhenTheFileChanges)
{
    const std::string path = AppTestMedia::scratch("changing-pano.png");
    ASSERT_EQ(AppTestMedia::writePng(path), "");
    EXPECT_TRUE(PanoramaCompat::isPanoramaImage(QString::fromStdString(path)));
    // Now a file the engine cannot open: no image any more, were it asked again.
    std::ofstream(path, std::ios::trunc) << "not a picture";
    EXPECT_TRUE(PanoramaCompat::isPanoramaImage(QString::fromStdString(path)));
}

void countOpen(mlt_properties, void *counter, const char *, const void *, void *)
{
    ++*static_cast<int *>(counter);
}

// How many producers the engine makes while the call runs.
int engineOpensDuring(const std::function<void()> &call)
{
    int opens = 0;
    mlt_events_listen(mlt_factory_event_object(), &opens, "producer-create-done",
                      reinterpret_cast<mlt_listener>(countOpen));
    call();
    mlt_events_disconnect(mlt_factory_event_object(), &opens);
    return opens;
}

TEST(PanoramaCompatTest, EachPathIsOpenedOnceAndThenLookedUp)
{
    const QString plain = QString::fromStdString(AppTestMedia::photo("looked-up.png"));
    const QString named = QString::fromStdString(AppTestMedia::photo("looked-up-pano.png"));
    const QString video = QString::fromStdString(AppTestMedia::movie("looked-up.mp4", AppTestMedia::streams("va")));
    for (const QString &path : {plain, named, video}) {
        SCOPED_TRACE(path.toStdString());
        bool first = false;
        EXPECT_GT(engineOpensDuring([&] { first = PanoramaCompat::isPanoramaImage(path); }), 0);
        bool again = !first;
        EXPECT_EQ(engineOpensDuring([&] { again = PanoramaCompat::isPanoramaImage(path); }), 0);
        EXPECT_EQ(again, first);
    }
}

} // namespace
