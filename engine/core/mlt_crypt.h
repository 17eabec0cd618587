/*
 * mlt_crypt.h -- AES for the engine's encrypted resources (effect descriptions, textures,
 * templates, model data).
 *
 * The cipher is AES-128 in ECB mode with PKCS#7 padding and no initialisation vector. Files
 * and templates already shipped were written that way, so the mode and the layout (the cipher
 * text alone, nothing before or after it) must not change. The key of the file and byte-string
 * helpers is the engine's data key, a configuration setting (MltConfig::DataKey()).
 *
 * Encrypted output is 1 to 16 bytes longer than its input; decrypted output is that much
 * shorter.
 */
#ifndef MLT_CRYPT_H
#define MLT_CRYPT_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Status values of aes_crypt and of the byte-string helpers. */
#define MLT_CRYPT_SUCCESS 0
#define MLT_CRYPT_PARAM_ERROR (-4300)      /* a null pointer or a null key with a length */
#define MLT_CRYPT_BUFFER_TOO_SMALL (-4301) /* output capacity below what the result needs */
#define MLT_CRYPT_MEMORY_FAILURE (-4302)
#define MLT_CRYPT_ALIGNMENT_ERROR (-4303)  /* cipher text that is not whole blocks */
#define MLT_CRYPT_DECODE_ERROR (-4304)     /* wrong padding: not our cipher text or another key */

/* Encrypts (decrypt 0) or decrypts (any other value) input_length bytes of input into output.
 * The key is the first min(key_length, 16) bytes of key, padded with zero bytes to 16.
 * *output_length gives the capacity of output on entry and receives the bytes produced (0 on
 * failure). Returns MLT_CRYPT_SUCCESS or one of the negative status values above. */
extern int aes_crypt(int decrypt, const void *input, size_t input_length, const char *key, size_t key_length,
                     void *output, size_t *output_length);

/* Encrypt or decrypt a whole file into another with the data key; 0 on success, -1 on
 * failure. The target is replaced only when the whole result is written: it is written to a
 * temporary file beside it that is then renamed over it, so a failure leaves it as it was. */
extern int encry_file(const char *source_path, const char *target_path);
extern int decry_file(const char *source_path, const char *target_path);

#ifdef __cplusplus
}

#include <string>

/* Encrypt or decrypt a byte string with the data key. output holds the result, or nothing on
 * failure; the status of aes_crypt is returned. */
int encrypt_data(const std::string &input, std::string &output);
int decrypt_data(const std::string &input, std::string &output);
#endif

#endif
