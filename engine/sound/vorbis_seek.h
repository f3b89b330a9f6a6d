// The streaming seek, guarded against a damaged file on which the decoder's
// own seek leaves it in a state its next read corrupts memory from.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef struct stb_vorbis stb_vorbis;

// stb_vorbis_seek, except that it fails (0) where the decoder would skip more
// of the decoded frame than the frame holds: its next read would then move
// its output pointer backwards and write before the caller's buffer. After
// such a failure nothing decoded is held, and reading goes on from the next
// frame.
int SeekVorbisChecked(stb_vorbis* decoder, unsigned int sample_number);

#ifdef __cplusplus
}
#endif
