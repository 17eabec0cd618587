// AES-128-ECB with PKCS#7 padding over OpenSSL's EVP interface.

#include "mlt_crypt.h"

#include "MltConfig.h"
#include "base/PlatformUtils.h"
#include "mlt_file.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr size_t kKeySize = 16;
constexpr size_t kBlockSize = 16;

using Bytes = std::vector<unsigned char>;

struct CipherContextFree
{
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// Plain text and key bytes do not outlive the call in freed memory.
void wipe(Bytes &bytes)
{
    if (!bytes.empty())
        OPENSSL_cleanse(bytes.data(), bytes.size());
    bytes.clear();
}

int runCipher(bool decrypt, const unsigned char *input, size_t length, const unsigned char key[kKeySize],
              Bytes &result)
{
    if (length > size_t(INT_MAX) - kBlockSize)
        return MLT_CRYPT_PARAM_ERROR;
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context)
        return MLT_CRYPT_MEMORY_FAILURE;
    if (EVP_CipherInit_ex(context.get(), EVP_aes_128_ecb(), nullptr, key, nullptr, decrypt ? 0 : 1) != 1)
        return MLT_CRYPT_PARAM_ERROR;
    result.assign(length + kBlockSize, 0);
    int updated = 0;
    int finished = 0;
    if (EVP_CipherUpdate(context.get(), result.data(), &updated, input, int(length)) != 1 ||
        EVP_CipherFinal_ex(context.get(), result.data() + updated, &finished) != 1) {
        wipe(result);
        return decrypt ? MLT_CRYPT_DECODE_ERROR : MLT_CRYPT_PARAM_ERROR;
    }
    result.resize(size_t(updated) + size_t(finished));
    return MLT_CRYPT_SUCCESS;
}

int cryptWithDataKey(bool decrypt, const void *input, size_t length, void *output, size_t *output_length)
{
    const std::string key = MltConfig::DataKey();
    return aes_crypt(decrypt ? 1 : 0, input, length, key.data(), key.size(), output, output_length);
}

// The whole file, or -1 after a line on standard output.
int readWholeFile(const char *path, Bytes &contents)
{
    FILE *file = tarvo_fopen(path, "rb");
    struct stat info = {};
    if (!file || tarvo_stat(path, &info) != 0) {
        if (file)
            fclose(file);
        printf("encry_file: invalid src %s\n", path ? path : "(null)");
        return -1;
    }
    const size_t size = size_t(info.st_size);
    contents.assign(size, 0);
    const size_t read = size ? fread(contents.data(), 1, size, file) : 0;
    fclose(file);
    if (read < size) {
        printf("encry_file: read input file wrong size, file %zu, read %zu\n", size, read);
        return -1;
    }
    return 0;
}

bool writeAll(FILE *file, const Bytes &contents)
{
    const bool written = contents.empty() || fwrite(contents.data(), 1, contents.size(), file) == contents.size();
    return written && fflush(file) == 0 && fsync(fileno(file)) == 0;
}

// Writes into a new file beside the target and renames it over the target, so that readers
// never see a partial file and a failure leaves the old target untouched.
int replaceFile(const char *path, const Bytes &contents)
{
    if (!path || !*path)
        return -1;
    const std::string temporary = std::string(path) + ".tmp-" + tarvo::GenUUID();
    FILE *file = tarvo_fopen(temporary.c_str(), "wbx");
    if (!file)
        return -1;
    const bool written = writeAll(file, contents);
    const bool closed = fclose(file) == 0;
    if (!written || !closed || rename(temporary.c_str(), path) != 0) {
        tarvo_remove(temporary.c_str());
        return -1;
    }
    return 0;
}

int cryptFile(bool decrypt, const char *source_path, const char *target_path)
{
    Bytes source;
    if (readWholeFile(source_path, source) != 0)
        return -1;
    Bytes target(source.size() + kBlockSize, 0);
    size_t produced = target.size();
    const int status = cryptWithDataKey(decrypt, source.data(), source.size(), target.data(), &produced);
    wipe(source);
    if (status != MLT_CRYPT_SUCCESS) {
        printf("encry_file: cipher failed with status %d, src %s\n", status, source_path);
        return -1;
    }
    target.resize(produced);
    const int result = replaceFile(target_path, target);
    wipe(target);
    return result;
}

int cryptString(bool decrypt, const std::string &input, std::string &output)
{
    output.assign(input.size() + kBlockSize, '\0');
    size_t produced = output.size();
    const int status = cryptWithDataKey(decrypt, input.data(), input.size(), output.data(), &produced);
    output.resize(produced);
    return status;
}

} // namespace

int aes_crypt(int decrypt, const void *input, size_t input_length, const char *key, size_t key_length, void *output,
              size_t *output_length)
{
    if (!output_length)
        return MLT_CRYPT_PARAM_ERROR;
    const size_t capacity = *output_length;
    *output_length = 0;
    if ((!input && input_length) || (!key && key_length) || (!output && capacity))
        return MLT_CRYPT_PARAM_ERROR;
    if (decrypt && input_length % kBlockSize != 0)
        return MLT_CRYPT_ALIGNMENT_ERROR;

    Bytes keyBytes(kKeySize, 0);
    if (key_length)
        memcpy(keyBytes.data(), key, std::min(key_length, kKeySize));
    Bytes result;
    int status = runCipher(decrypt != 0, static_cast<const unsigned char *>(input), input_length, keyBytes.data(),
                           result);
    wipe(keyBytes);
    if (status == MLT_CRYPT_SUCCESS && result.size() > capacity)
        status = MLT_CRYPT_BUFFER_TOO_SMALL;
    if (status == MLT_CRYPT_SUCCESS) {
        if (!result.empty())
            memcpy(output, result.data(), result.size());
        *output_length = result.size();
    }
    wipe(result);
    return status;
}

int encry_file(const char *source_path, const char *target_path)
{
    return cryptFile(false, source_path, target_path);
}

int decry_file(const char *source_path, const char *target_path)
{
    return cryptFile(true, source_path, target_path);
}

int encrypt_data(const std::string &input, std::string &output)
{
    return cryptString(false, input, output);
}

int decrypt_data(const std::string &input, std::string &output)
{
    return cryptString(true, input, output);
}
