// The other members' audio: one Opus decoder per member, loss concealment,
// and the jitter rules of their playback queues.

#include <opus.h>

#include <array>

#include "dori/net/voice/connection.hpp"

namespace dori_net::voice::connection {

void detail::DecoderFree::operator()(OpusDecoder* decoder) const { opus_decoder_destroy(decoder); }

namespace {

// Samples per second. The audio is mono, so queue sizes are sample counts: 960 / 48000 is 20 ms.
constexpr int kRate = 48000;
constexpr int kFrame = 960;           // 20 ms
constexpr int kLargestFrame = 5760;   // 120 ms
constexpr std::size_t kTrimAbove = 11520;  // 240 ms
constexpr std::size_t kTrimTo = 3840;      // 80 ms
constexpr std::size_t kStartLevel = 1920;  // 40 ms
// A frame number this far behind the expected one is taken as a new start, not as a late packet.
constexpr std::uint32_t kRestartDistance = 1000;
constexpr auto kForgetAfter = std::chrono::seconds(30);
constexpr float kSampleScale = 1.0F / 32768.0F;

DecoderPtr make_decoder() {
  int error = OPUS_OK;
  DecoderPtr decoder(opus_decoder_create(kRate, 1, &error));
  if (error != OPUS_OK) decoder.reset();
  return decoder;
}

// One decoder call; what it gives goes to the queue.
template <std::size_t N>
void decode_into(MemberPlayback& member, std::array<opus_int16, N>& pcm, const std::vector<std::uint8_t>& opus,
                 int frame_size, bool use_data, int fec) {
  // Null data tells Opus to conceal a lost frame; an empty packet is treated the same way.
  const bool data = use_data && !opus.empty();
  const int got = opus_decode(member.decoder.get(), data ? opus.data() : nullptr,
                              data ? static_cast<opus_int32>(opus.size()) : 0, pcm.data(), frame_size, fec);
  // A negative result is an Opus error; nothing is queued then.
  if (got <= 0) return;
  const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(got), static_cast<std::size_t>(frame_size));
  for (std::size_t i = 0; i < count; ++i) member.queue.push_back(static_cast<float>(pcm[i]) * kSampleScale);
}

void forget_silent(std::unordered_map<std::string, MemberPlayback>& members, dori::clock::SteadyTime now) {
  std::erase_if(members, [now](const auto& entry) { return now - entry.second.last_heard >= kForgetAfter; });
}

// While deafened, packets are dropped before the table is touched. Otherwise the table lock is
// held from lookup through decoding to the queue changes.
void play_audio(const PlaybackHooks& hooks, Audio audio) {
  if (hooks.deafened && hooks.deafened()) return;
  MemberTable& table = *hooks.members;
  const std::lock_guard lock(table.mutex);
  const dori::clock::SteadyTime now = dori::clock::steady_now();

  auto it = table.members.find(audio.member);
  if (it == table.members.end()) {
    // A full table first loses members silent for 30 seconds; if that frees no place, the
    // newcomer's packet is dropped.
    if (table.members.size() >= kMaxMembers) {
      forget_silent(table.members, now);
      if (table.members.size() >= kMaxMembers) return;
    }
    DecoderPtr decoder = make_decoder();
    if (!decoder) return;
    MemberPlayback fresh;
    fresh.last_heard = now;
    fresh.decoder = std::move(decoder);
    it = table.members.emplace(audio.member, std::move(fresh)).first;
  }
  MemberPlayback& member = it->second;
  const std::uint32_t f = audio.frame;

  if (member.expected_frame) {
    // With 5000 expected, frame 4998 is late and dropped, while frame 10 is a restart. For a
    // restart the unsigned `gap` wraps to a huge number, so nothing is concealed.
    const std::uint32_t e = *member.expected_frame;
    if (f < e && e - f < kRestartDistance) return;  // late: its place has been played
    const std::uint32_t gap = f - e;
    if (gap >= 1 && gap <= 3) {
      std::array<opus_int16, kFrame> concealed{};
      // With a gap of 3, two frames are concealed here and the third comes from the redundancy.
      // Longer gaps are skipped over without filling.
      for (std::uint32_t i = 1; i < gap; ++i) decode_into(member, concealed, audio.opus, kFrame, false, 0);
      // The frame just before this one, from the redundancy this packet carries.
      decode_into(member, concealed, audio.opus, kFrame, true, 1);
    }
  }

  if (audio.end) {
    // With no expected frame, the next packet may start at any number without counting as late or
    // lost.
    member.expected_frame.reset();
  } else {
    std::array<opus_int16, kLargestFrame> pcm{};
    decode_into(member, pcm, audio.opus, kLargestFrame, true, 0);
    member.expected_frame = f + 1;
  }
  member.last_heard = now;

  if (member.queue.size() > kTrimAbove) {
    // Keeps the newest samples: a queue of 12000 loses its oldest 8160, which cuts the delay to 80
    // ms.
    member.queue.erase(member.queue.begin(), member.queue.end() - static_cast<std::ptrdiff_t>(kTrimTo));
    member.playing = true;
  } else if (audio.end || member.queue.size() >= kStartLevel) {
    // An end starts playback as well, or a burst shorter than 40 ms would sit in the queue.
    member.playing = true;
  }
  // Comes last, after `last_heard` was renewed, so the member that `member` refers to isn't
  // erased.
  forget_silent(table.members, now);
}

}  // namespace

// Called by `dispatch` on the receive thread, so the status hook runs there too.
void play_member_audio(const PlaybackHooks& hooks, Incoming incoming) {
  if (auto* ended = std::get_if<Ended>(&incoming)) {
    if (hooks.set_status) hooks.set_status(ended->reason.empty() ? "Removed from voice chat" : ended->reason);
    return;
  }
  play_audio(hooks, std::move(std::get<Audio>(incoming)));
}

}  // namespace dori_net::voice::connection
