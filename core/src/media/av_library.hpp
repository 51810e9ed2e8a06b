#pragma once
// FFmpeg's libraries, loaded at the first clip the launcher reads rather
// than at its start: with the codecs they bring in (about 70 libraries)
// they were most of the memory a launcher that plays no clip kept mapped.
// The libraries of the versions this was built against are opened by name
// and stay loaded for the process; the readers call them through the table.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace dori_core::media::av {

#define DORI_AV_FUNCTIONS(F)                                                                                   \
  F(av_channel_layout_copy)                                                                                     \
  F(av_channel_layout_default) F(av_channel_layout_uninit) F(av_dict_free) F(av_dict_set) F(av_dict_set_int)   \
  F(av_find_best_stream) F(av_frame_alloc) F(av_frame_free) F(av_frame_unref) F(av_free) F(av_freep)           \
  F(av_log_set_level) F(av_malloc) F(av_packet_alloc) F(av_packet_free) F(av_packet_unref) F(av_read_frame)    \
  F(av_seek_frame) F(avcodec_alloc_context3) F(avcodec_default_get_buffer2) F(avcodec_free_context) F(avcodec_open2)    \
  F(avcodec_parameters_to_context) F(avcodec_receive_frame) F(avcodec_send_packet) F(avformat_alloc_context)    \
  F(avformat_close_input) F(avformat_find_stream_info) F(avformat_free_context) F(avformat_open_input)          \
  F(avio_alloc_context) F(avio_context_free) F(swr_alloc_set_opts2) F(swr_convert) F(swr_free)                 \
  F(swr_get_out_samples) F(swr_init) F(sws_freeContext) F(sws_getCachedContext) F(sws_scale)

struct Library {
#define DORI_AV_POINTER(name) decltype(&::name) name = nullptr;
  DORI_AV_FUNCTIONS(DORI_AV_POINTER)
#undef DORI_AV_POINTER
};

// The loaded libraries' functions, every one found; none when a library or
// a function is missing. Loaded once, at the first call, on any thread.
const Library* library();

}  // namespace dori_core::media::av
