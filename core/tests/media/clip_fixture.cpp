/*
 * Encodes a test clip into an MP4 file and turns a decoded pixel back into the number of its
 * frame. write_clip owns the container and hands it to write, which opens the encoders, then
 * passes each picture and the tone up to that picture's end through drain, so sound and pictures
 * enter the file side by side. A null frame flushes the encoders before the trailer is written.
 * The grey formula and its inverse in frame_index have to change together.
 */
#include "clip_fixture.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <cmath>
#include <numbers>

namespace dori_core::media::testing {
namespace {

// Owns the codec context but not the stream, which belongs to the format context and is freed with
// it. In the sound encoder a null ctx stands for a clip without sound.
struct Encoder {
  AVCodecContext* ctx = nullptr;
  AVStream* stream = nullptr;
  ~Encoder() { avcodec_free_context(&ctx); }
};

// Sends one frame, or null to flush, then writes out the packets the encoder has ready. EAGAIN
// means it wants more input and EOF that the flush is complete, so both end the loop as success.
// Emptying the encoder here keeps the next send from being refused.
bool drain(AVFormatContext* out, Encoder& enc, AVFrame* frame) {
  if (avcodec_send_frame(enc.ctx, frame) < 0) return false;
  AVPacket* packet = av_packet_alloc();
  bool ok = packet != nullptr;
  while (ok) {
    const int got = avcodec_receive_packet(enc.ctx, packet);
    if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) break;
    if (got < 0) {
      ok = false;
      break;
    }
    // The muxer may change the stream's time base when it writes the header, so timestamps are
    // converted from encoder ticks instead of being taken as equal.
    av_packet_rescale_ts(packet, enc.ctx->time_base, enc.stream->time_base);
    packet->stream_index = enc.stream->index;
    ok = av_interleaved_write_frame(out, packet) >= 0;
  }
  av_packet_free(&packet);
  return ok;
}

// The tone's samples from `sample` up to `until` in whole encoder frames.
bool add_tone(AVFormatContext* out, Encoder& sound, AVFrame* samples, std::int64_t& sample, std::int64_t until) {
  bool ok = true;
  // A remainder shorter than one encoder frame waits for a later call, and after the last call it
  // is left out. With 1024-sample frames and 30 pictures a second, the first call (until 1600)
  // writes one frame and the second (until 3200) two, leaving sample at 3072.
  while (ok && sound.ctx && sample + sound.ctx->frame_size <= until) {
    av_frame_unref(samples);
    samples->format = AV_SAMPLE_FMT_FLTP;
    samples->sample_rate = 48000;
    samples->nb_samples = sound.ctx->frame_size;
    av_channel_layout_copy(&samples->ch_layout, &sound.ctx->ch_layout);
    ok = av_frame_get_buffer(samples, 0) >= 0;
    for (int n = 0; ok && n < samples->nb_samples; ++n) {
      const double t = static_cast<double>(sample + n) / 48000;
      const float v = 0.3f * static_cast<float>(std::sin(2 * std::numbers::pi * 440.0 * t));
      reinterpret_cast<float*>(samples->data[0])[n] = v;
      reinterpret_cast<float*>(samples->data[1])[n] = v;
    }
    samples->pts = sample;
    sample += samples->nb_samples;
    ok = ok && drain(out, sound, samples);
  }
  return ok;
}

// Runs from 16 for index 0 to 212 for index 49; index 50 starts again at 16.
int grey_level(int index) { return 16 + 4 * (index % kIndexCycle); }

bool write(AVFormatContext* out, const ClipSpec& spec) {
  Encoder video;
  const AVCodec* mpeg4 = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  video.stream = avformat_new_stream(out, nullptr);
  video.ctx = avcodec_alloc_context3(mpeg4);
  if (!mpeg4 || !video.stream || !video.ctx) return false;
  video.ctx->width = spec.width;
  video.ctx->height = spec.height;
  video.ctx->time_base = AVRational{1, spec.fps};
  video.ctx->framerate = AVRational{spec.fps, 1};
  video.ctx->pix_fmt = AV_PIX_FMT_YUV420P;
  video.ctx->gop_size = spec.gop;
  video.ctx->max_b_frames = 0;
  // A low, fixed quantiser keeps decoded greys close to the drawn ones. Neighbouring indices are
  // only 4 levels apart, so an error of 2 could already round to the wrong one.
  video.ctx->qmin = 2;
  video.ctx->qmax = 2;
  video.ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(video.ctx, mpeg4, nullptr) < 0) return false;
  avcodec_parameters_from_context(video.stream->codecpar, video.ctx);
  video.stream->time_base = video.ctx->time_base;
  video.stream->avg_frame_rate = video.ctx->framerate;

  const double sound_seconds = spec.sound_seconds < 0 ? static_cast<double>(spec.frames) / spec.fps : spec.sound_seconds;
  Encoder sound;
  if (sound_seconds > 0) {
    const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    sound.stream = avformat_new_stream(out, nullptr);
    sound.ctx = avcodec_alloc_context3(aac);
    if (!aac || !sound.stream || !sound.ctx) return false;
    sound.ctx->sample_rate = 48000;
    sound.ctx->sample_fmt = AV_SAMPLE_FMT_FLTP;
    const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    av_channel_layout_copy(&sound.ctx->ch_layout, &stereo);
    sound.ctx->bit_rate = 96000;
    sound.ctx->time_base = AVRational{1, 48000};
    sound.ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(sound.ctx, aac, nullptr) < 0) return false;
    avcodec_parameters_from_context(sound.stream->codecpar, sound.ctx);
    sound.stream->time_base = sound.ctx->time_base;
  }
  if (avio_open(&out->pb, out->url, AVIO_FLAG_WRITE) < 0) return false;
  if (avformat_write_header(out, nullptr) < 0) return false;

  AVFrame* picture = av_frame_alloc();
  AVFrame* samples = av_frame_alloc();
  bool ok = picture && samples;
  if (ok) {
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = spec.width;
    picture->height = spec.height;
    ok = av_frame_get_buffer(picture, 0) >= 0;
  }
  const auto total_samples = static_cast<std::int64_t>(std::llround(sound_seconds * 48000));
  std::int64_t sample = 0;
  for (int i = 0; ok && i < spec.frames; ++i) {
    // The encoder may still hold the buffer of the picture sent before; in that case this makes a
    // copy, so drawing doesn't change a frame already handed over.
    ok = av_frame_make_writable(picture) >= 0;
    for (int y = 0; ok && y < spec.height; ++y) {
      for (int x = 0; x < spec.width; ++x) picture->data[0][y * picture->linesize[0] + x] = static_cast<std::uint8_t>(grey_level(i));
    }
    for (int y = 0; ok && y < (spec.height + 1) / 2; ++y) {
      for (int x = 0; x < (spec.width + 1) / 2; ++x) {
        picture->data[1][y * picture->linesize[1] + x] = 128;
        picture->data[2][y * picture->linesize[2] + x] = 128;
      }
    }
    picture->pts = i;
    ok = ok && drain(out, video, picture);
    // The sound up to this picture's end.
    ok = ok && add_tone(out, sound, samples, sample, std::min<std::int64_t>(total_samples, (i + 1) * std::int64_t{48000} / spec.fps));
  }
  // Sound longer than the pictures goes on after the last one.
  ok = ok && add_tone(out, sound, samples, sample, total_samples);
  // Packets still held inside the encoders have to reach the file before the trailer closes it.
  ok = ok && drain(out, video, nullptr);
  if (sound.ctx) ok = ok && drain(out, sound, nullptr);
  av_frame_free(&picture);
  av_frame_free(&samples);
  ok = ok && av_write_trailer(out) >= 0;
  return ok;
}

}  // namespace

bool write_clip(const std::filesystem::path& path, const ClipSpec& spec) {
  av_log_set_level(AV_LOG_ERROR);
  AVFormatContext* out = nullptr;
  if (avformat_alloc_output_context2(&out, nullptr, "mp4", path.c_str()) < 0 || !out) return false;
  const bool ok = write(out, spec);
  if (out->pb) avio_closep(&out->pb);
  avformat_free_context(out);
  return ok;
}

int frame_index(const std::uint8_t* bgra) {
  // Brings full-range BGR back to video-range luma. Index 10 is drawn as luma 56 and decodes to a
  // grey of about 47, which gives 16 + 40.4 here and rounds to 10.
  const double luma = 16 + (0.098 * bgra[0] + 0.504 * bgra[1] + 0.257 * bgra[2]);
  return static_cast<int>(std::lround((luma - 16) / 4));
}

}  // namespace dori_core::media::testing
