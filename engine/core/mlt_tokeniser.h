/*
 * mlt_tokeniser.h -- splits a text at a delimiter string, keeping double-quoted parts
 * together (keyframe strings and template texts are split with it).
 */
#ifndef MLT_TOKENISER_H
#define MLT_TOKENISER_H

#include "mlt_types.h"

#ifdef __cplusplus
extern "C" {
#endif

struct mlt_tokeniser_s
{
    char *input;   /* owned copy of the last parsed text */
    char **tokens; /* owned array of owned texts */
    int count;
    int capacity;  /* slots in tokens */
};

extern mlt_tokeniser mlt_tokeniser_init(void);

/* Splits text at delimiter and stores the tokens. Runs of delimiters give no empty tokens;
 * inside an open double quote delimiters are kept as text. Returns the number of tokens, or,
 * when the text is empty or ends in a delimiter (an empty last token is stored), 1 minus the
 * number of tokens before that empty one. */
extern int mlt_tokeniser_parse_new(mlt_tokeniser tokeniser, const char *text, const char *delimiter);

/* The stored copy of the last parsed text (owned by the tokeniser). */
extern char *mlt_tokeniser_get_input(mlt_tokeniser tokeniser);

extern int mlt_tokeniser_count(mlt_tokeniser tokeniser);

/* The token at index (owned by the tokeniser), or null outside 0 .. count - 1. */
extern char *mlt_tokeniser_get_string(mlt_tokeniser tokeniser, int index);

extern void mlt_tokeniser_close(mlt_tokeniser tokeniser);

#ifdef __cplusplus
}
#endif

#endif
