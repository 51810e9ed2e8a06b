/*
 * Reads clips, from a local file or a web address, through a table of FFmpeg functions. Input
 * opens the container and checks picture sizes, Frames turns the packets of one stream into
 * decoded frames, and Pictures and Sound build on both: one fills scaled BGRA pictures at a fixed
 * output rate, the other interleaved 16-bit stereo. Each reader opens its own Input, so pictures
 * and sound share no read position. The stop flag is borrowed and polled by the library, so it
 * must outlive the reader it was given to.
 */
#include "dori/core/media/av.hpp"


#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

#include "av_library.hpp"
#include "dori/core/folder_io.hpp"

namespace dori_core::media::av {

// Named, not anonymous: the readers' states hold these.
namespace detail {

constexpr int kIoBufferBytes = 64 << 10;
// The demuxers a clip may need: MP4/MOV, Matroska/WebM, AVI.
constexpr const char* kDemuxers = "mov,mp4,matroska,webm,avi";
// The library checks nested protocols against the same list, so the tcp and tls layers under http
// and https have to be named too.
constexpr const char* kWebProtocols = "http,https,tcp,tls";

// The library's functions: every call comes after Input::open found them.
const Library& lib() { return *library(); }

struct FrameFree {
  void operator()(AVFrame* f) const { lib().av_frame_free(&f); }
};
struct PacketFree {
  void operator()(AVPacket* p) const { lib().av_packet_free(&p); }
};
struct CodecFree {
  void operator()(AVCodecContext* c) const { lib().avcodec_free_context(&c); }
};
struct SwsFree {
  void operator()(SwsContext* s) const { lib().sws_freeContext(s); }
};
struct SwrFree {
  void operator()(SwrContext* s) const { lib().swr_free(&s); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFree>;

// Gives 0 for an unset or non-positive fraction, which callers test as "unknown"; 30000/1001 gives
// about 29.97.
double q2d(AVRational r) { return r.num > 0 && r.den > 0 ? av_q2d(r) : 0.0; }

// A nested open (an MP4 data reference, say) reaches no file.
int refuse_open(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

// The first factor is widened so that the product is computed in 64 bits.
constexpr std::int64_t kMaxPicturePixels = std::int64_t{kMaxPictureSide} * kMaxPictureSide;
// What a decoder may round a stated side up to: its blocks (up to 128
// pixels) and its rows' alignment.
constexpr std::int64_t kSideSlack = 128;

// The most pixels a picture of the stream may have while the library learns
// its streams: the size its container states with the decoder's rounding,
// the whole bound when it states none.
std::int64_t stated_pixels(const AVCodecParameters& par) {
  if (par.width <= 0 || par.height <= 0) return kMaxPicturePixels;
  // A stated 64 x 64 allows (64 + 128) * (64 + 128) = 36864 pixels. The slack is 64-bit, which
  // makes the sums and the product 64-bit as well.
  return std::min((par.width + kSideSlack) * (par.height + kSideSlack), kMaxPicturePixels);
}

// A picture wider or higher than the bound gets no buffer: the decoder
// fails it before its pixel memory is taken.
int bounded_buffer(AVCodecContext* ctx, AVFrame* frame, int flags) {
  // The pixel limit bounds only the area, which a very long, thin picture can satisfy, so each
  // side is tested on its own.
  if (frame->width > kMaxPictureSide || frame->height > kMaxPictureSide) return AVERROR(EINVAL);
  return lib().avcodec_default_get_buffer2(ctx, frame, flags);
}

// Options for each stream, freed with the array.
class Options {
 public:
  explicit Options(std::size_t streams) : dicts_(streams, nullptr) {}
  ~Options() {
    // The library may replace an entry with the options it did not use, so whatever stands here at
    // the end is what must be freed.
    for (AVDictionary*& d : dicts_) lib().av_dict_free(&d);
  }
  Options(const Options&) = delete;
  Options& operator=(const Options&) = delete;
  AVDictionary*& at(std::size_t i) { return dicts_[i]; }
  AVDictionary** data() { return dicts_.empty() ? nullptr : dicts_.data(); }

 private:
  std::vector<AVDictionary*> dicts_;
};

}  // namespace detail

using namespace detail;

namespace {

// The library's own messages stay off standard error: failures reach the
// caller as values.
void quiet_library() {
  // The initializer of a local static runs once, even with several threads opening clips, and the
  // level it sets holds for the whole process.
  static const bool quiet = [] {
    lib().av_log_set_level(AV_LOG_FATAL);
    return true;
  }();
  (void)quiet;
}

}  // namespace

// The match is case-sensitive; open_format treats any other text as a local path.
bool is_address(std::string_view clip) { return clip.starts_with("http://") || clip.starts_with("https://"); }

// One opened clip: the demuxer over the launcher's descriptor (or a web
// address), its streams known.
class Input {
 public:
  static dori::Result<std::unique_ptr<Input>> open(const std::string& clip, const std::atomic<bool>* stop) {
    // This has to come first, since lib() dereferences the pointer without a check.
    if (!library()) return dori::Error(std::string(kNotVideo));
    quiet_library();
    // Owned from here on, so each early return below runs the destructor and releases what
    // open_format set up.
    std::unique_ptr<Input> in(new Input(stop));
    if (const dori::Status opened = in->open_format(clip); !opened) return opened.error();
    // Picture sizes the container states are checked before the library
    // decodes any picture to learn the rest, and what it decodes then may
    // be no larger than they said: a header of 64 x 64 over a far larger
    // stream gets no picture memory.
    if (!in->sides_within_bound()) return dori::Error(std::string(kNotVideo));
    Options per_stream(in->fmt_->nb_streams);
    for (unsigned i = 0; i < in->fmt_->nb_streams; ++i) {
      lib().av_dict_set_int(&per_stream.at(i), "max_pixels", stated_pixels(*in->fmt_->streams[i]->codecpar), 0);
    }
    if (lib().avformat_find_stream_info(in->fmt_, per_stream.data()) < 0) return dori::Error(std::string(kNotVideo));
    // And the sizes it learned.
    if (!in->sides_within_bound()) return dori::Error(std::string(kNotVideo));
    return in;
  }

  ~Input() {
    // The demuxer closes first because it still refers to io_. Custom I/O stays the caller's to
    // free, and the buffer is taken from io_ because the library may have replaced the one first
    // allocated.
    if (fmt_) lib().avformat_close_input(&fmt_);
    if (io_) {
      lib().av_freep(&io_->buffer);
      lib().avio_context_free(&io_);
    }
  }
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  AVFormatContext* fmt() const { return fmt_; }

  // The best stream of the kind with its decoder opened; null without one.
  CodecPtr decoder(AVMediaType type, int& index, int threads) const {
    const AVCodec* codec = nullptr;
    // A negative result means no such stream or no decoder for it; index then holds an error code
    // and not a stream number.
    index = lib().av_find_best_stream(fmt_, type, -1, -1, &codec, 0);
    if (index < 0 || !codec) return nullptr;
    CodecPtr ctx(lib().avcodec_alloc_context3(codec));
    if (!ctx || lib().avcodec_parameters_to_context(ctx.get(), fmt_->streams[index]->codecpar) < 0) return nullptr;
    ctx->thread_count = threads;
    // Tells the decoder the unit of packet timestamps, which it needs when it adjusts them, for
    // example after trimming leading sound samples.
    ctx->pkt_timebase = fmt_->streams[index]->time_base;
    ctx->max_pixels = kMaxPicturePixels;
    // Set before avcodec_open2, which may already create worker contexts from these fields. Sound
    // frames have no sides to check.
    if (type == AVMEDIA_TYPE_VIDEO) ctx->get_buffer2 = &bounded_buffer;
    if (lib().avcodec_open2(ctx.get(), codec, nullptr) < 0) return nullptr;
    return ctx;
  }

  // Seconds from the file's start of a stream timestamp.
  double seconds(int stream, std::int64_t ts) const {
    const AVStream* s = fmt_->streams[stream];
    // A stream need not begin at 0: with a time base of 1/90000 and a start of 900000, timestamp
    // 1080000 is 180000 / 90000 = 2 seconds. A missing start counts as 0.
    const std::int64_t origin = s->start_time != AV_NOPTS_VALUE ? s->start_time : 0;
    return static_cast<double>(ts - origin) * q2d(s->time_base);
  }

  // Goes back to the key picture at or before `at` seconds.
  void seek(int stream, double at) const {
    // A newly opened clip already stands at its beginning.
    if (at <= 0) return;
    const AVStream* s = fmt_->streams[stream];
    const double tb = q2d(s->time_base);
    if (tb <= 0) return;
    const std::int64_t origin = s->start_time != AV_NOPTS_VALUE ? s->start_time : 0;
    // The inverse of seconds(): 2.5 seconds at 1/90000 is 225000 units, plus the stream's own
    // start. Rounding down keeps the target from passing the requested time.
    const auto ts = static_cast<std::int64_t>(std::floor(at / tb)) + origin;
    // Landing early costs decoding time only, since both readers skip by timestamp up to their
    // start.
    lib().av_seek_frame(fmt_, stream, ts, AVSEEK_FLAG_BACKWARD);
  }

 private:
  explicit Input(const std::atomic<bool>* stop) : stop_(stop) {}

  bool sides_within_bound() const {
    for (unsigned i = 0; i < fmt_->nb_streams; ++i) {
      const AVCodecParameters* par = fmt_->streams[i]->codecpar;
      // Sound streams and pictures of unstated size carry 0 here and pass; for the latter
      // stated_pixels falls back to the whole bound.
      if (par->width > kMaxPictureSide || par->height > kMaxPictureSide) return false;
    }
    return true;
  }

  // On every failure fmt_ is left null, so that the destructor does not close a context that is
  // already freed. On success the destructor owns it.
  dori::Status open_format(const std::string& clip) {
    fmt_ = lib().avformat_alloc_context();
    if (!fmt_) return dori::Error(std::string(kNotVideo));
    // The library keeps this pointer for as long as the context lives. It stays valid because an
    // Input is created on the heap and cannot be copied.
    fmt_->interrupt_callback = {&Input::interrupted, this};
    fmt_->io_open = &refuse_open;
    AVDictionary* options = nullptr;
    // Limits probing to these containers; otherwise any demuxer built into the library could claim
    // the clip, including playlist formats that name further files.
    lib().av_dict_set(&options, "format_whitelist", kDemuxers, 0);
    lib().av_dict_set_int(&options, "probesize", kProbeBytes, 0);
    // In microseconds, so 10 seconds of the clip at most are analysed for stream details.
    lib().av_dict_set_int(&options, "analyzeduration", 10'000'000, 0);
    lib().av_dict_set_int(&options, "max_streams", 32, 0);
    const char* url = nullptr;
    if (is_address(clip)) {
      url = clip.c_str();
      // Web reads open their connection through the library's own opener.
      fmt_->io_open = nullptr;
      lib().av_dict_set(&options, "protocol_whitelist", kWebProtocols, 0);
      lib().av_dict_set(&options, "reconnect", "1", 0);
      lib().av_dict_set(&options, "reconnect_streamed", "1", 0);
      // This limit is in seconds, while rw_timeout below is in microseconds: 15 seconds.
      lib().av_dict_set(&options, "reconnect_delay_max", "4", 0);
      lib().av_dict_set(&options, "rw_timeout", "15000000", 0);
    } else {
      dori::Result<folder_io::RegularFile> file = folder_io::open_regular_in_last_step(clip);
      if (!file) {
        // The dictionary and the context are not yet in the library's hands on this path, so both
        // are released here.
        lib().av_dict_free(&options);
        lib().avformat_free_context(std::exchange(fmt_, nullptr));
        if (file.error().code == std::errc::no_such_file_or_directory) return dori::Error(std::string(kMissing));
        return dori::Error(std::string(kNotVideo));
      }
      fd_ = std::move(file->fd);
      auto* buffer = static_cast<unsigned char*>(lib().av_malloc(kIoBufferBytes));
      // The 0 and the null write callback make the context read-only; this is handed back to
      // read_packet and seek_to as opaque.
      io_ = buffer ? lib().avio_alloc_context(buffer, kIoBufferBytes, 0, this, &Input::read_packet, nullptr, &Input::seek_to)
                   : nullptr;
      if (!io_) {
        // Covers both failures: freeing a null buffer does nothing, and a buffer without a context
        // has no other owner.
        lib().av_free(buffer);
        lib().av_dict_free(&options);
        lib().avformat_free_context(std::exchange(fmt_, nullptr));
        return dori::Error(std::string(kNotVideo));
      }
      fmt_->pb = io_;
      // Tells the library that pb belongs to the caller, so closing the demuxer leaves io_ for the
      // destructor.
      fmt_->flags |= AVFMT_FLAG_CUSTOM_IO;
      lib().av_dict_set(&options, "protocol_whitelist", "file", 0);
    }
    // A failed open frees the context.
    const int opened = lib().avformat_open_input(&fmt_, url, nullptr, &options);
    // Options the library did not recognise remain in the dictionary, so it is freed after success
    // and failure alike.
    lib().av_dict_free(&options);
    if (opened < 0) {
      fmt_ = nullptr;
      return dori::Error(std::string(opened == AVERROR(ENOENT) ? kMissing : kNotVideo));
    }
    return {};
  }

  static int interrupted(void* opaque) {
    const auto* in = static_cast<const Input*>(opaque);
    // A non-zero answer makes the library give up with AVERROR_EXIT. With a null flag, as probe
    // passes, nothing interrupts.
    return in->stop_ && in->stop_->load() ? 1 : 0;
  }

  static int read_packet(void* opaque, std::uint8_t* buffer, int size) {
    auto* in = static_cast<Input*>(opaque);
    for (;;) {
      // Reads at position_ and leaves the descriptor's own offset alone, so seek_to only has to
      // change a number.
      const ssize_t got = ::pread(in->fd_.get(), buffer, static_cast<std::size_t>(size), in->position_);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return AVERROR(errno);
      // The library expects an explicit end code from a read callback, not a count of 0.
      if (got == 0) return AVERROR_EOF;
      in->position_ += got;
      return static_cast<int>(got);
    }
  }

  static std::int64_t seek_to(void* opaque, std::int64_t offset, int whence) {
    auto* in = static_cast<Input*>(opaque);
    struct stat st{};
    // AVSEEK_FORCE is a flag that may be mixed into whence and is masked off. AVSEEK_SIZE asks for
    // the file size and moves nothing.
    switch (whence & ~AVSEEK_FORCE) {
      case AVSEEK_SIZE:
        return ::fstat(in->fd_.get(), &st) == 0 ? st.st_size : AVERROR(errno);
      case SEEK_SET:
        break;
      case SEEK_CUR:
        offset += in->position_;
        break;
      case SEEK_END:
        if (::fstat(in->fd_.get(), &st) != 0) return AVERROR(errno);
        offset += st.st_size;
        break;
      default:
        return AVERROR(EINVAL);
    }
    // Checked before position_ changes, so a refused seek leaves the reader where it was. In a
    // file of 1000 bytes, SEEK_END with -200 gives 800, with -1200 an error.
    if (offset < 0) return AVERROR(EINVAL);
    in->position_ = offset;
    return offset;
  }

  const std::atomic<bool>* stop_;
  AVFormatContext* fmt_ = nullptr;
  AVIOContext* io_ = nullptr;
  // Closed after the destructor's body has run, and so after the demuxer and io_ that read through
  // it.
  dori::UniqueFd fd_;
  off_t position_ = 0;
};

namespace detail {

// Decoded frames of one stream, in order, then the decoder's flush.
class Frames {
 public:
  // Borrows the input and the decoder, which must both outlive it. A failed packet allocation is
  // reported by next().
  Frames(const Input& in, AVCodecContext* ctx, int stream) : in_(in), ctx_(ctx), stream_(stream), packet_(lib().av_packet_alloc()) {}

  // 0 with a frame, AVERROR_EOF at the end, another error on a failure.
  int next(AVFrame* frame) {
    if (!packet_) return AVERROR(ENOMEM);
    for (;;) {
      // Takes finished frames before feeding more, since one packet can yield several; a new
      // packet is read only when the decoder asks for input.
      const int got = lib().avcodec_receive_frame(ctx_, frame);
      if (got == 0 || got == AVERROR_EOF) return got;
      if (got != AVERROR(EAGAIN)) return got;
      // After the flush there is nothing left to feed, so a request for more input counts as the
      // end.
      if (flushed_) return AVERROR_EOF;
      const int read = lib().av_read_frame(in_.fmt(), packet_.get());
      if (read < 0) {
        if (read == AVERROR_EXIT) return read;
        // Any read failure except a stop is treated as the end of the stream. The null packet
        // makes the decoder release the frames it still holds for reordering.
        lib().avcodec_send_packet(ctx_, nullptr);
        flushed_ = true;
        continue;
      }
      // A broken packet is left out; the next key picture mends it.
      if (packet_->stream_index == stream_) lib().avcodec_send_packet(ctx_, packet_.get());
      // Also needed for packets of other streams, since each read hands over a new reference.
      lib().av_packet_unref(packet_.get());
    }
  }

  double time_of(const AVFrame* frame) const {
    std::int64_t ts = frame->best_effort_timestamp;
    if (ts == AV_NOPTS_VALUE) ts = frame->pts;
    return ts == AV_NOPTS_VALUE ? 0.0 : in_.seconds(stream_, ts);
  }

 private:
  const Input& in_;
  AVCodecContext* ctx_;
  int stream_;
  PacketPtr packet_;
  bool flushed_ = false;
};

bool valid_side(int side) { return side > 0 && side <= kMaxPictureSide; }

// One stream of an opened clip with its decoder, read from `start` on
// (from the key picture before it).
struct Stream {
  // Members are destroyed in reverse order, so frames goes before the decoder and input it points
  // to. Both sit behind pointers, so moving a Stream keeps those references valid.
  std::unique_ptr<Input> in;
  CodecPtr ctx;
  int index = -1;
  std::unique_ptr<Frames> frames;
};

dori::Result<Stream> open_stream(const std::string& clip, const std::atomic<bool>* stop, AVMediaType type, int threads,
                                 double start, const std::string& none) {
  dori::Result<std::unique_ptr<Input>> in = Input::open(clip, stop);
  if (!in) return in.error();
  Stream stream;
  stream.in = std::move(*in);
  stream.ctx = stream.in->decoder(type, stream.index, threads);
  if (!stream.ctx) return dori::Error(none);
  stream.frames = std::make_unique<Frames>(*stream.in, stream.ctx.get(), stream.index);
  // No packet has reached the decoder yet, so it needs no flush after this seek.
  stream.in->seek(stream.index, start);
  return stream;
}

}  // namespace detail

dori::Result<clip_tools::Info> probe(const std::string& clip) {
  dori::Result<std::unique_ptr<Input>> in = Input::open(clip, nullptr);
  if (!in) return in.error();
  const AVFormatContext* fmt = (*in)->fmt();
  const AVStream* video = nullptr;
  clip_tools::Info info;
  for (unsigned i = 0; i < fmt->nb_streams; ++i) {
    const AVStream* s = fmt->streams[i];
    if (s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) info.has_audio = true;
    // An attached picture is cover art stored as a video stream; a sound file with a cover
    // therefore does not pass as a video.
    if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(s->disposition & AV_DISPOSITION_ATTACHED_PIC) && !video) {
      video = s;
    }
  }
  if (!video || !valid_side(video->codecpar->width) || !valid_side(video->codecpar->height)) {
    return dori::Error(std::string(kNotVideo));
  }
  if (fmt->duration != AV_NOPTS_VALUE && fmt->duration > 0) {
    // The container's duration is in units of AV_TIME_BASE: 12500000 becomes 12.5 seconds.
    info.duration = static_cast<double>(fmt->duration) / AV_TIME_BASE;
  }
  info.fps = q2d(video->avg_frame_rate);
  // The average rate may be unknown, in which case the library's base rate estimate is used; fps
  // stays 0 when both are missing.
  if (info.fps <= 0) info.fps = q2d(video->r_frame_rate);
  info.width = video->codecpar->width;
  info.height = video->codecpar->height;
  return info;
}

// ---- Pictures ---------------------------------------------------------------

struct Pictures::State {
  Stream stream;
  std::unique_ptr<SwsContext, SwsFree> scale;
  // The picture to show now, while pending holds the one decoded ahead of it. Two are needed
  // because only the following picture's time tells whether current is still the right one.
  FramePtr current{lib().av_frame_alloc()};
  FramePtr pending{lib().av_frame_alloc()};
  bool have_current = false;
  bool have_pending = false;
  bool ended = false;
  double current_time = 0;
  double pending_time = 0;
  double source_step = 0;  // one source picture's length
  double start = 0;
  double fps = 30;
  int width = 0;
  int height = 0;
  std::uint64_t index = 0;
};

Pictures::Pictures(std::unique_ptr<State> state) : state_(std::move(state)) {}
Pictures::~Pictures() = default;

dori::Result<std::unique_ptr<Pictures>> Pictures::open(const std::string& clip, double start, int width, int height,
                                                       double fps, const std::atomic<bool>* stop) {
  // Written as a negation so that a NaN rate is turned down too.
  if (!valid_side(width) || !valid_side(height) || !(fps > 0)) return dori::Error("unusable picture size or rate");
  const double from = std::max(start, 0.0);
  dori::Result<Stream> stream = open_stream(clip, stop, AVMEDIA_TYPE_VIDEO, 2, from, std::string(kNotVideo));
  if (!stream) return stream.error();
  auto state = std::make_unique<State>();
  state->stream = std::move(*stream);
  const AVCodecContext* ctx = state->stream.ctx.get();
  if (!valid_side(ctx->width) || !valid_side(ctx->height)) return dori::Error(std::string(kNotVideo));
  if (!state->current || !state->pending) return dori::Error("out of memory");
  const AVStream* s = state->stream.in->fmt()->streams[state->stream.index];
  const double rate = q2d(s->avg_frame_rate) > 0 ? q2d(s->avg_frame_rate) : q2d(s->r_frame_rate);
  // At 25 pictures a second this is 0.04. It decides how long the last picture stays, so an
  // unknown rate borrows the output's.
  state->source_step = rate > 0 ? 1.0 / rate : 1.0 / fps;
  state->start = from;
  state->fps = fps;
  state->width = width;
  state->height = height;
  return std::unique_ptr<Pictures>(new Pictures(std::move(state)));
}

// Fills out with the next output picture, whose rows are packed without padding. False means the
// end, a stop, a failed conversion or a buffer under width * height * 4 bytes; index then stays as
// it was.
bool Pictures::next(std::span<std::uint8_t> out) {
  State& s = *state_;
  const std::size_t bytes = static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height) * 4;
  if (out.size() < bytes) return false;
  // Computed from the index and not summed step by step, so rounding errors do not build up: start
  // 2, index 45 at 30 a second is 3.5.
  const double target = s.start + static_cast<double>(s.index) / s.fps;
  // A source picture belongs to the output time nearest to it (half way
  // goes to the later one); of several there, the last is shown.
  const double due = target + 0.5 / s.fps;
  // Moves forward until the pending picture belongs to a later output. A 24-a-second source at 30
  // a second shows source pictures 0, 1, 1, 2 for outputs 0 to 3.
  for (;;) {
    if (!s.have_pending) {
      if (s.ended) break;
      if (s.stream.frames->next(s.pending.get()) != 0) {
        s.ended = true;
        break;
      }
      s.have_pending = true;
      s.pending_time = s.stream.frames->time_of(s.pending.get());
    }
    // The first picture is taken whatever its time, so a stream that begins late still has
    // something to show. The small tolerance absorbs rounding at the half-way point.
    if (s.have_current && s.pending_time >= due - 1e-6) break;
    // Only the pointers change places; the old picture's buffers are then released and its frame
    // is reused for decoding.
    std::swap(s.current, s.pending);
    lib().av_frame_unref(s.pending.get());
    s.have_current = true;
    s.have_pending = false;
    s.current_time = s.pending_time;
  }
  if (!s.have_current) return false;
  // The last picture stays for its own length: at 9.96 with a step of 0.04 it still serves 9.99,
  // and 10.0 ends the clip.
  if (s.ended && target >= s.current_time + s.source_step - 1e-9) return false;
  const AVFrame* f = s.current.get();
  // Sizes can change in mid-stream, so the frame itself is checked and not the decoder's opening
  // values.
  if (!valid_side(f->width) || !valid_side(f->height)) return false;
  // The call either returns the same context or frees it and makes a new one, so ownership is
  // given up before it and taken back after.
  s.scale.reset(lib().sws_getCachedContext(s.scale.release(), f->width, f->height, static_cast<AVPixelFormat>(f->format),
                                     s.width, s.height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr));
  if (!s.scale) return false;
  std::uint8_t* planes[4] = {out.data(), nullptr, nullptr, nullptr};
  int strides[4] = {s.width * 4, 0, 0, 0};
  if (lib().sws_scale(s.scale.get(), f->data, f->linesize, 0, f->height, planes, strides) <= 0) return false;
  ++s.index;
  return true;
}

// ---- Sound ------------------------------------------------------------------

struct Sound::State {
  Stream stream;
  std::unique_ptr<SwrContext, SwrFree> resample;
  FramePtr frame{lib().av_frame_alloc()};
  std::vector<std::uint8_t> ready;  // converted bytes not handed out yet
  std::size_t offset = 0;
  double start = 0;
  bool reached_start = false;
  bool ended = false;
};

Sound::Sound(std::unique_ptr<State> state) : state_(std::move(state)) {}
Sound::~Sound() = default;

dori::Result<std::unique_ptr<Sound>> Sound::open(const std::string& clip, double start, const std::atomic<bool>* stop) {
  const double from = std::max(start, 0.0);
  dori::Result<Stream> stream = open_stream(clip, stop, AVMEDIA_TYPE_AUDIO, 1, from, "the clip has no sound to play");
  if (!stream) return stream.error();
  auto state = std::make_unique<State>();
  state->stream = std::move(*stream);
  if (!state->frame) return dori::Error("out of memory");
  AVCodecContext* ctx = state->stream.ctx.get();
  AVChannelLayout source{};
  // Without a named layout the default for the channel count is used; a count of 0 is taken as
  // mono.
  if (ctx->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || ctx->ch_layout.nb_channels <= 0) {
    lib().av_channel_layout_default(&source, std::max(ctx->ch_layout.nb_channels, 1));
  } else if (lib().av_channel_layout_copy(&source, &ctx->ch_layout) < 0) {
    return dori::Error("out of memory");
  }
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  SwrContext* swr = nullptr;
  const int made = lib().swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, kSoundRate, &source, ctx->sample_fmt,
                                       ctx->sample_rate, 0, nullptr);
  // The resampler has its own copy of the layout by now.
  lib().av_channel_layout_uninit(&source);
  // Takes ownership before the checks, so a failed swr_init frees it too.
  state->resample.reset(swr);
  if (made < 0 || !swr || lib().swr_init(swr) < 0) return dori::Error("the clip's sound can't be converted");
  state->start = from;
  return std::unique_ptr<Sound>(new Sound(std::move(state)));
}

std::size_t Sound::read(std::span<std::uint8_t> out) {
  State& s = *state_;
  constexpr std::size_t kFrameBytes = 2 * kSoundChannels;
  // Hands out whole sample frames only: with 4-byte frames, a 1023-byte buffer gets at most 1020.
  const std::size_t wanted = out.size() / kFrameBytes * kFrameBytes;
  std::size_t written = 0;
  while (written < wanted) {
    // Leftovers from the previous call go first. Testing this before ended also lets the
    // resampler's last samples out.
    if (s.offset < s.ready.size()) {
      const std::size_t n = std::min(wanted - written, s.ready.size() - s.offset);
      std::memcpy(out.data() + written, s.ready.data() + s.offset, n);
      s.offset += n;
      written += n;
      continue;
    }
    if (s.ended) break;
    s.ready.clear();
    s.offset = 0;
    const int got = s.stream.frames->next(s.frame.get());
    // The end and a failure both give null, and passing no input below makes the resampler release
    // the samples it still holds.
    const AVFrame* f = got == 0 ? s.frame.get() : nullptr;
    // An upper estimate that includes samples held back earlier; the buffer is cut to the real
    // count after the conversion.
    const int room = lib().swr_get_out_samples(s.resample.get(), f ? f->nb_samples : 0);
    if (room > 0) {
      s.ready.resize(static_cast<std::size_t>(room) * kFrameBytes);
      std::uint8_t* planes[1] = {s.ready.data()};
      const int converted = lib().swr_convert(s.resample.get(), planes, room,
                                        f ? const_cast<const std::uint8_t**>(f->extended_data) : nullptr,
                                        f ? f->nb_samples : 0);
      s.ready.resize(converted > 0 ? static_cast<std::size_t>(converted) * kFrameBytes : 0);
    }
    if (f && !s.reached_start) {
      // Sound from before the start (back to the key picture the seek
      // found) is decoded and left out.
      const double begins = s.stream.frames->time_of(f);
      const double early = s.start - begins;
      if (early > 0) {
        // At 48000 samples a second, sound that begins 0.01 seconds early loses 480 sample frames.
        // The cap drops a whole block that ends before the start.
        const auto drop = std::min(static_cast<std::size_t>(std::llround(early * kSoundRate)) * kFrameBytes, s.ready.size());
        s.offset = drop;
      }
      // Stays false while whole blocks are dropped, so the next block is measured against the
      // start again.
      if (s.offset < s.ready.size()) s.reached_start = true;
    }
    if (f) lib().av_frame_unref(s.frame.get());
    if (!f) s.ended = true;
  }
  return written;
}

}  // namespace dori_core::media::av
