// AES data encryption: the cipher itself, the byte-string helpers and the file helpers.

#include "AVFRuntimeConfig.h"
#include "MltConfig.h"
#include "mlt_crypt.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<unsigned char>;

constexpr char kKey[] = "0123456789abcdef";

int crypt(bool decrypt, const Bytes &input, const char *key, size_t keyLength, Bytes &output)
{
    output.assign(input.size() + 16, 0);
    size_t produced = output.size();
    const int status = aes_crypt(decrypt ? 1 : 0, input.data(), input.size(), key, keyLength, output.data(), &produced);
    output.resize(produced);
    return status;
}

Bytes patterned(size_t length)
{
    Bytes bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + 3);
    return bytes;
}

TEST(AesCrypt, RoundTripsEveryLengthWithOneToSixteenBytesOfPadding)
{
    for (size_t length : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 1000u}) {
        SCOPED_TRACE(length);
        const Bytes plain = patterned(length);
        Bytes encrypted;
        ASSERT_EQ(crypt(false, plain, kKey, 16, encrypted), MLT_CRYPT_SUCCESS);
        EXPECT_EQ(encrypted.size(), (length / 16 + 1) * 16);
        Bytes decrypted;
        ASSERT_EQ(crypt(true, encrypted, kKey, 16, decrypted), MLT_CRYPT_SUCCESS);
        EXPECT_EQ(decrypted, plain);
    }
}

TEST(AesCrypt, IsAes128InEcbModeWithPkcs7Padding)
{
    // The AES-128 example of FIPS-197: files already shipped depend on exactly this cipher.
    const char key[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    const Bytes plain = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                         0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
    const Bytes expected = {0x69, 0xc4, 0xe0, 0xd8, 0x6a, 0x7b, 0x04, 0x30,
                            0xd8, 0xcd, 0xb7, 0x80, 0x70, 0xb4, 0xc5, 0x5a};
    Bytes twoBlocks = plain;
    twoBlocks.insert(twoBlocks.end(), plain.begin(), plain.end());

    Bytes encrypted;
    ASSERT_EQ(crypt(false, twoBlocks, key, sizeof key, encrypted), MLT_CRYPT_SUCCESS);
    ASSERT_EQ(encrypted.size(), 48u);
    // No chaining: equal plain blocks give equal cipher blocks.
    EXPECT_EQ(Bytes(encrypted.begin(), encrypted.begin() + 16), expected);
    EXPECT_EQ(Bytes(encrypted.begin() + 16, encrypted.begin() + 32), expected);

    // The last block is a whole block of padding bytes of value 16.
    Bytes padding;
    ASSERT_EQ(crypt(false, Bytes(16, 16), key, sizeof key, padding), MLT_CRYPT_SUCCESS);
    EXPECT_EQ(Bytes(encrypted.begin() + 32, encrypted.end()), Bytes(padding.begin(), padding.begin() + 16));
}

TEST(AesCrypt, UsesTheFirstSixteenKeyBytesPaddedWithZeros)
{
    const Bytes plain = patterned(40);
    Bytes padded;
    Bytes shortKey;
    const char zeroPadded[16] = {'a', 'b', 'c'};
    ASSERT_EQ(crypt(false, plain, zeroPadded, 16, padded), MLT_CRYPT_SUCCESS);
    ASSERT_EQ(crypt(false, plain, "abc", 3, shortKey), MLT_CRYPT_SUCCESS);
    EXPECT_EQ(shortKey, padded);

    Bytes exact;
    Bytes longKey;
    ASSERT_EQ(crypt(false, plain, kKey, 16, exact), MLT_CRYPT_SUCCESS);
    ASSERT_EQ(crypt(false, plain, "0123456789abcdefTAIL", 20, longKey), MLT_CRYPT_SUCCESS);
    EXPECT_EQ(longKey, exact);
}

TEST(AesCrypt, RefusesWhatItCannotDecryptOrStore)
{
    const Bytes plain = patterned(20);
    Bytes encrypted;
    ASSERT_EQ(crypt(false, plain, kKey, 16, encrypted), MLT_CRYPT_SUCCESS);

    Bytes output;
    EXPECT_EQ(crypt(true, encrypted, "another key 1234", 16, output), MLT_CRYPT_DECODE_ERROR);
    EXPECT_TRUE(output.empty());
    EXPECT_EQ(crypt(true, Bytes(encrypted.begin(), encrypted.end() - 1), kKey, 16, output),
              MLT_CRYPT_ALIGNMENT_ERROR);
    EXPECT_TRUE(output.empty());

    Bytes small(31);
    size_t capacity = small.size();
    EXPECT_EQ(aes_crypt(0, plain.data(), plain.size(), kKey, 16, small.data(), &capacity),
              MLT_CRYPT_BUFFER_TOO_SMALL);
    EXPECT_EQ(capacity, 0u);

    capacity = 32;
    EXPECT_EQ(aes_crypt(0, nullptr, 4, kKey, 16, small.data(), &capacity), MLT_CRYPT_PARAM_ERROR);
    EXPECT_EQ(aes_crypt(0, plain.data(), plain.size(), kKey, 16, small.data(), nullptr), MLT_CRYPT_PARAM_ERROR);
}

TEST(DataEncryption, ByteStringsRoundTripUnderTheDataKey)
{
    const std::string plain = "{\"effect\": \"lumo.blur\", \"radius\": 4}";
    std::string encrypted;
    ASSERT_EQ(encrypt_data(plain, encrypted), MLT_CRYPT_SUCCESS);
    EXPECT_EQ(encrypted.size(), (plain.size() / 16 + 1) * 16);

    const std::string key = MltConfig::DataKey();
    Bytes direct;
    ASSERT_EQ(crypt(false, Bytes(plain.begin(), plain.end()), key.data(), key.size(), direct), MLT_CRYPT_SUCCESS);
    EXPECT_EQ(Bytes(encrypted.begin(), encrypted.end()), direct);

    std::string decrypted = "stale";
    ASSERT_EQ(decrypt_data(encrypted, decrypted), MLT_CRYPT_SUCCESS);
    EXPECT_EQ(decrypted, plain);

    std::string empty;
    ASSERT_EQ(encrypt_data("", empty), MLT_CRYPT_SUCCESS);
    EXPECT_EQ(empty.size(), 16u);
    ASSERT_EQ(decrypt_data(empty, decrypted), MLT_CRYPT_SUCCESS);
    EXPECT_TRUE(decrypted.empty());
}

TEST(DataEncryption, UndecryptableBytesGiveAnEmptyResult)
{
    std::string output = "stale";
    EXPECT_NE(decrypt_data(std::string(32, 'x'), output), MLT_CRYPT_SUCCESS);
    EXPECT_TRUE(output.empty());
    output = "stale";
    EXPECT_EQ(decrypt_data(std::string(17, 'x'), output), MLT_CRYPT_ALIGNMENT_ERROR);
    EXPECT_TRUE(output.empty());
}

class FileEncryption : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/crypt_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string path(const std::string &name) const { return (folder_ / name).string(); }

    static void write(const std::string &file, const std::string &contents)
    {
        std::ofstream(file, std::ios::binary) << contents;
    }
    static std::string read(const std::string &file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    size_t entries() const { return size_t(std::distance(fs::directory_iterator(folder_), fs::directory_iterator())); }

    fs::path folder_;
};

TEST_F(FileEncryption, RoundTripsAFileThroughTheDataKey)
{
    const std::string plain(5000, 'q');
    write(path("plain"), plain);
    ASSERT_EQ(encry_file(path("plain").c_str(), path("sealed").c_str()), 0);
    const std::string sealed = read(path("sealed"));
    EXPECT_EQ(sealed.size(), (plain.size() / 16 + 1) * 16);

    std::string viaBytes;
    ASSERT_EQ(decrypt_data(sealed, viaBytes), MLT_CRYPT_SUCCESS);
    EXPECT_EQ(viaBytes, plain);

    write(path("opened"), "an older file that gets replaced");
    ASSERT_EQ(decry_file(path("sealed").c_str(), path("opened").c_str()), 0);
    EXPECT_EQ(read(path("opened")), plain);
    EXPECT_EQ(entries(), 3u) << "no temporary file is left behind";
}

TEST_F(FileEncryption, EmptyFileBecomesOneBlock)
{
    write(path("empty"), "");
    ASSERT_EQ(encry_file(path("empty").c_str(), path("sealed").c_str()), 0);
    EXPECT_EQ(read(path("sealed")).size(), 16u);
    ASSERT_EQ(decry_file(path("sealed").c_str(), path("back").c_str()), 0);
    EXPECT_EQ(read(path("back")), "");
}

TEST_F(FileEncryption, MissingSourceIsReportedAndWritesNothing)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(decry_file(path("absent").c_str(), path("target").c_str()), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "encry_file: invalid src " + path("absent") + "\n");
    EXPECT_FALSE(fs::exists(path("target")));
    EXPECT_EQ(encry_file(nullptr, path("target").c_str()), -1);
}

TEST_F(FileEncryption, FailedCipherLeavesTheTargetIntact)
{
    write(path("not_cipher"), std::string(32, 'x'));
    write(path("target"), "previous contents");
    testing::internal::CaptureStdout();
    EXPECT_EQ(decry_file(path("not_cipher").c_str(), path("target").c_str()), -1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(read(path("target")), "previous contents");
    EXPECT_EQ(entries(), 2u);
}

TEST_F(FileEncryption, UnwritableTargetFailsWithoutTouchingTheSource)
{
    write(path("plain"), "some bytes");
    EXPECT_EQ(encry_file(path("plain").c_str(), path("missing/folder/target").c_str()), -1);
    EXPECT_EQ(read(path("plain")), "some bytes");
    EXPECT_EQ(entries(), 1u);
}

} // namespace
