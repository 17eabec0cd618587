#include "BundleTestSupport.h"
#include "ResourceImageCheck.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace bundle_test;

// Offsets inside a version 3 image as the resource compiler lays out "qml.qrc": node 0 is the
// root directory, node 1 the "qml" directory, node 2 the file "Main.qml".
constexpr qsizetype kTreeOffsetField = 8;
constexpr qsizetype kNodeSize = 22;

qsizetype nodeOffset(const QByteArray &image, int index)
{
    return readU32(image, kTreeOffsetField) + index * kNodeSize;
}

struct Damage {
    const char *name;
    std::function<void(QByteArray &)> apply;
};

TEST(ResourceImageCheckTest, BuiltImagesAreSound)
{
    for (const char *bundle : {"qml.enc", "qml_config.enc", "qml_controls.enc"}) {
        const QByteArray image = plainImage(QString::fromLatin1(bundle));
        ASSERT_TRUE(image.startsWith("qres")) << bundle;
        EXPECT_TRUE(ResourceImageCheck::isSound(image)) << bundle;
    }
}

TEST(ResourceImageCheckTest, DamagedImagesThatKeepTheMagicAreRefused)
{
    const QByteArray pristine = plainImage(QStringLiteral("qml.enc"));
    ASSERT_EQ(readU32(pristine, 4), 3u) << "expected a version 3 image";
    ASSERT_EQ(readU32(pristine, nodeOffset(pristine, 0) + 6), 1u) << "root holds one directory";
    ASSERT_EQ(readU32(pristine, nodeOffset(pristine, 1) + 10), 2u) << "qml directory starts at node 2";

    const Damage damages[] = {
        {"empty", [](QByteArray &b) { b.clear(); }},
        {"magic only", [](QByteArray &b) { b.truncate(4); }},
        {"header cut", [](QByteArray &b) { b.truncate(22); }},
        {"cut before the tree ends", [](QByteArray &b) { b.truncate(b.size() - 1); }},
        {"unknown version", [](QByteArray &b) { writeU32(b, 4, 9); }},
        {"tree past the end", [](QByteArray &b) { writeU32(b, kTreeOffsetField, quint32(b.size())); }},
        {"names past the end", [](QByteArray &b) { writeU32(b, 16, 0xFFFFFF00u); }},
        {"data past the end", [](QByteArray &b) { writeU32(b, 12, 0xFFFFFF00u); }},
        {"child count past the tree",
         [](QByteArray &b) { writeU32(b, nodeOffset(b, 0) + 6, 1000000); }},
        {"child index past the tree",
         [](QByteArray &b) { writeU32(b, nodeOffset(b, 0) + 10, 0x7FFFFFF0u); }},
        {"child points back to the root",
         [](QByteArray &b) { writeU32(b, nodeOffset(b, 1) + 10, 0); }},
        {"name longer than the image",
         [](QByteArray &b) {
             const qsizetype name = readU32(b, 16) + readU32(b, nodeOffset(b, 2));
             writeU16(b, name, 0xFFFF);
         }},
        {"file data offset past the end",
         [](QByteArray &b) { writeU32(b, nodeOffset(b, 2) + 10, 0x7FFFFFF0u); }},
        {"file data longer than the image",
         [](QByteArray &b) {
             const qsizetype block = readU32(b, 12) + readU32(b, nodeOffset(b, 2) + 10);
             writeU32(b, block, 0x7FFFFFF0u);
         }},
    };
    for (const Damage &damage : damages) {
        QByteArray image = pristine;
        damage.apply(image);
        EXPECT_FALSE(ResourceImageCheck::isSound(image)) << damage.name;
    }
}

} // namespace
