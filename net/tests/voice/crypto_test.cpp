#include "dori/net/voice/crypto.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dori/testsupport/voice_relay.hpp"

namespace {

namespace crypto = dori_net::voice::crypto;
namespace voice_wire = dori::testsupport::voice_wire;
using Bytes = std::vector<std::uint8_t>;
using crypto::Key;

Bytes from_hex(std::string_view hex) {
  Bytes out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return out;
}

Key key_from_hex(std::string_view hex) {
  const Bytes b = from_hex(hex);
  Key k{};
  std::copy(b.begin(), b.end(), k.begin());
  return k;
}

using voice_wire::header;
using voice_wire::nonce;

const Key kKey = key_from_hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");

// --- key agreement ---

// The key pair of RFC 7748, section 6.1.
constexpr std::string_view kAlicePrivate = "77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a";
constexpr std::string_view kAlicePublic = "8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a";
constexpr std::string_view kBobPrivate = "5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb";
constexpr std::string_view kBobPublic = "de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f";

TEST(VoiceAgree, DerivesTheFixedKeysOfAKnownPair) {
  // Pinned: the relay derives these from the same secret, salt and labels.
  struct Case {
    std::uint64_t session;
    std::string_view c2s;
    std::string_view s2c;
  };
  for (const Case& c : {Case{1, "07d44fdfbb8fc441022c8a2f347eb9ae0c833c65e0e8853d41c995dc8776bb35",
                             "d4226094c87132ed1b9d884a89698c10b76ac1925dd8b5ce2a27f565e6c9377e"},
                        Case{0x8000000000000001, "c66497ea818682927040476dfa893bf91094041bd57ddbdc83fd01c51e13a477",
                             "f6bfca9079b1d3eb3856e38d5200cd3c213bb0dfad08daeacf7717cb563e838a"}}) {
    auto alice = crypto::PrivateKey::from_bytes(key_from_hex(kAlicePrivate));
    ASSERT_TRUE(alice);
    EXPECT_EQ(alice->public_key(), key_from_hex(kAlicePublic));
    const auto keys = crypto::agree(std::move(*alice), from_hex(kBobPublic), c.session);
    ASSERT_TRUE(keys);
    EXPECT_EQ(keys->client_to_server, key_from_hex(c.c2s));
    EXPECT_EQ(keys->server_to_client, key_from_hex(c.s2c));
  }
}

TEST(VoiceAgree, BothSidesDeriveTheSameKeys) {
  auto client = crypto::PrivateKey::generate();
  auto relay = crypto::PrivateKey::generate();
  ASSERT_TRUE(client && relay);
  const Key client_public = client->public_key();
  const Key relay_public = relay->public_key();
  ASSERT_NE(client_public, relay_public);

  const auto ours = crypto::agree(std::move(*client), relay_public, 42);
  const auto theirs = crypto::agree(std::move(*relay), client_public, 42);
  ASSERT_TRUE(ours && theirs);
  EXPECT_EQ(ours->client_to_server, theirs->client_to_server);
  EXPECT_EQ(ours->server_to_client, theirs->server_to_client);
  EXPECT_NE(ours->client_to_server, ours->server_to_client);
}

TEST(VoiceAgree, TheTestRelayDerivesTheSameKeys) {
  auto client = crypto::PrivateKey::generate();
  ASSERT_TRUE(client);
  const Key client_public = client->public_key();
  const auto ours = crypto::agree(std::move(*client), from_hex(kBobPublic), 0xD0A1000000000001);
  const auto relay = voice_wire::derive(key_from_hex(kBobPrivate), Bytes(client_public.begin(), client_public.end()),
                                        0xD0A1000000000001);
  ASSERT_TRUE(ours && relay);
  EXPECT_EQ(ours->client_to_server, relay->client_to_server);
  EXPECT_EQ(ours->server_to_client, relay->server_to_client);
}

TEST(VoiceAgree, KeysAreWipedWhenTheyGo) {
  alignas(crypto::VoiceKeys) std::array<std::uint8_t, sizeof(crypto::VoiceKeys)> storage{};
  auto* keys = std::construct_at(reinterpret_cast<crypto::VoiceKeys*>(storage.data()),
                                 crypto::VoiceKeys{key_from_hex(std::string(64, 'a')), key_from_hex(std::string(64, 'b'))});
  EXPECT_EQ(keys->client_to_server[0], 0xAA);
  std::destroy_at(keys);
  EXPECT_EQ(storage, (std::array<std::uint8_t, sizeof(crypto::VoiceKeys)>{}));
}

TEST(VoiceAgree, TheSessionNumberChangesTheKeys) {
  const auto one = crypto::agree(*crypto::PrivateKey::from_bytes(key_from_hex(kBobPrivate)), from_hex(kAlicePublic), 1);
  const auto two = crypto::agree(*crypto::PrivateKey::from_bytes(key_from_hex(kBobPrivate)), from_hex(kAlicePublic), 2);
  ASSERT_TRUE(one && two);
  EXPECT_NE(one->client_to_server, two->client_to_server);
  EXPECT_NE(one->server_to_client, two->server_to_client);
}

TEST(VoiceAgree, RefusesBadRelayKeys) {
  const Bytes good = from_hex(kBobPublic);
  Bytes order_one(32, 0);
  order_one[0] = 1;
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"empty", {}},
      {"31 bytes", Bytes(good.begin(), good.end() - 1)},
      {"33 bytes", [&] { Bytes b = good; b.push_back(0); return b; }()},
      {"all zero (zero secret)", Bytes(32, 0)},
      {"point of order one (zero secret)", order_one},
  };
  for (const auto& [name, relay_key] : cases) {
    auto alice = crypto::PrivateKey::from_bytes(key_from_hex(kAlicePrivate));
    EXPECT_FALSE(crypto::agree(std::move(*alice), relay_key, 1)) << name;
  }
}

// --- sealing ---

TEST(VoiceSeal, FirstPacketCarriesCounterOneAndTheSession) {
  for (std::uint64_t session : {std::uint64_t{0}, std::uint64_t{0x8000000000000001}, UINT64_MAX}) {
    auto cipher = crypto::SendCipher::create(kKey, session);
    ASSERT_TRUE(cipher);
    EXPECT_EQ(cipher->counter(), 0u);
    const Bytes payload = {0, 0, 0, 7, 1, 0xAA, 0xBB, 0xCC};
    const auto packet = cipher->seal(1, payload);
    ASSERT_TRUE(packet);
    ASSERT_EQ(packet->size(), 36 + payload.size());
    EXPECT_EQ(Bytes(packet->begin(), packet->begin() + 20), header(1, session, 1));

    // Nonce: the client-to-server prefix, then seven zero bytes and 0x01.
    const std::array<std::uint8_t, 12> iv = {0x44, 0x4F, 0x52, 0x43, 0, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(nonce(crypto::kClientToServerPrefix, 1), iv);
    EXPECT_EQ(voice_wire::open_with_nonce(kKey, iv, *packet), payload);
  }
}

TEST(VoiceSeal, CountsEveryPacketWhateverItsType) {
  auto cipher = crypto::SendCipher::create(kKey, 9);
  ASSERT_TRUE(cipher);
  const std::uint8_t types[] = {2, 1, 3};
  for (std::uint64_t expected = 1; expected <= 3; ++expected) {
    const std::uint8_t type = types[expected - 1];
    const Bytes payload = type == 3 ? Bytes{} : Bytes{5};
    const auto packet = cipher->seal(type, payload);
    ASSERT_TRUE(packet);
    EXPECT_EQ(Bytes(packet->begin(), packet->begin() + 20), header(type, 9, expected));
    EXPECT_EQ(packet->size(), type == 3 ? 36u : 37u);
    EXPECT_EQ(voice_wire::open_with_nonce(kKey, nonce(crypto::kClientToServerPrefix, expected), *packet), payload);
    EXPECT_EQ(cipher->counter(), expected);
  }
}

TEST(VoiceSeal, DrawsNoRandomNumbers) {
  auto a = crypto::SendCipher::create(kKey, 77);
  auto b = crypto::SendCipher::create(kKey, 77);
  const Bytes payload = {1, 2, 3, 4};
  EXPECT_EQ(a->seal(1, payload), b->seal(1, payload));
}

// --- opening ---

TEST(VoiceOpen, OpensARelayPacket) {
  auto cipher = crypto::RecvCipher::create(kKey);
  ASSERT_TRUE(cipher);
  const Bytes payload = {9, 8, 7};
  const auto opened = cipher->open(voice_wire::seal(kKey, crypto::kServerToClientPrefix, header(130, 5, 1), payload));
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->type, 130);
  EXPECT_EQ(opened->counter, 1u);
  EXPECT_EQ(opened->payload, payload);

  const auto empty = cipher->open(voice_wire::seal(kKey, crypto::kServerToClientPrefix, header(131, 5, 2), {}));
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->payload.empty());
}

TEST(VoiceOpen, RefusesTamperedPacketsAndStillTakesTheGenuineOne) {
  const Bytes genuine = voice_wire::seal(kKey, crypto::kServerToClientPrefix, header(129, 5, 3), Bytes(30, 0x42));
  // One flipped bit: type, session, counter, ciphertext, tag.
  for (std::size_t at : {std::size_t{2}, std::size_t{4}, std::size_t{19}, std::size_t{25}, genuine.size() - 1}) {
    auto cipher = crypto::RecvCipher::create(kKey);
    Bytes tampered = genuine;
    tampered[at] ^= 0x01;
    EXPECT_FALSE(cipher->open(tampered)) << "byte " << at;
    EXPECT_TRUE(cipher->open(genuine)) << "byte " << at;
  }
}

TEST(VoiceOpen, RefusesWhatIsNotAVoicePacket) {
  auto cipher = crypto::RecvCipher::create(kKey);
  const auto sealed = [](const Bytes& h) { return voice_wire::seal(kKey, crypto::kServerToClientPrefix, h, {1}); };
  const Bytes good = sealed(header(130, 5, 1));
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"short", Bytes(good.begin(), good.begin() + 35)},
      {"other magic", sealed(header(130, 5, 1, 0x52))},
      {"other version", sealed(header(130, 5, 1, 0x51, 2))},
      {"counter zero", sealed(header(130, 5, 0))},
      {"client-to-server packet", *crypto::SendCipher::create(kKey, 5)->seal(130, Bytes{1})},
      {"other key", voice_wire::seal(key_from_hex(std::string(64, 'f')), crypto::kServerToClientPrefix,
                               header(130, 5, 1), {1})},
  };
  for (const auto& [name, datagram] : cases) EXPECT_FALSE(cipher->open(datagram)) << name;
  EXPECT_TRUE(cipher->open(good));
}

TEST(VoiceOpen, KeepsA128PacketReplayWindow) {
  auto cipher = crypto::RecvCipher::create(kKey);
  ASSERT_TRUE(cipher);
  const std::vector<std::pair<std::uint64_t, bool>> steps = {
      {1, true},    {1, false},  {3, true},    {2, true},    {2, false},
      {200, true},  {73, true},  {72, false},  {73, false},  {199, true},
      {300, true},  {200, false}, {201, true}, {199, false}, {1000, true},
      {900, true},  {873, true}, {872, false}, {300, false}, {1000, false},
  };
  for (const auto& [counter, accepted] : steps) {
    const Bytes packet = voice_wire::seal(kKey, crypto::kServerToClientPrefix, header(130, 5, counter), {0});
    EXPECT_EQ(cipher->open(packet).has_value(), accepted) << "counter " << counter;
  }
}

TEST(VoiceOpen, AFailedTagLeavesTheWindowAlone) {
  auto cipher = crypto::RecvCipher::create(kKey);
  Bytes forged = voice_wire::seal(kKey, crypto::kServerToClientPrefix, header(130, 5, 50), {0});
  forged.back() ^= 0x80;
  EXPECT_FALSE(cipher->open(forged));
  EXPECT_TRUE(cipher->open(voice_wire::seal(kKey, crypto::kServerToClientPrefix, header(130, 5, 10), {0})));
  EXPECT_TRUE(cipher->open(voice_wire::seal(kKey, crypto::kServerToClientPrefix, header(130, 5, 50), {0})));
}

}  // namespace
