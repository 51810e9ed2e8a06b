#include "dori/net/social/store.hpp"

#include <chrono>

#include "dori/core/gson.hpp"
#include "dori/core/network/network.hpp"
#include "dori/net/json.hpp"
#include "dori/net/social/session.hpp"

namespace dori_net::social::store {

using dori_core::Json;

dori::Result<Json> claim_item(const StoreState& state, const std::string& item_id) {
  auto base = dori_core::network::server_url(state.data_dir);
  if (!base) return dori::Error("The launcher's online service is turned off.");
  const char* path = item_id.rfind("bundle:", 0) == 0 ? "/v1/store/buy" : "/v1/store/welcome-gift";
  Json body = Json::object();
  body["itemId"] = item_id;
  auto req = dori_net::http::Request::post(*base + path, dori_net::http::json_body(body), "application/json");
  if (state.session) {
    if (auto token = state.session->token()) req.header("Authorization", "Bearer " + *token);
  }
  req.time_limit = std::chrono::seconds(15);
  auto resp = dori_net::http::request(state.agent, std::move(req));
  if (!resp) return dori::Error(resp.error().message);

  std::string text = dori_net::http::read_body_string(*resp);
  Json answer;
  bool parsed = dori_core::gson::parse_strict(text, answer);
  if (resp->status >= 400) {
    if (auto message = parsed ? dori_net::json::get_string(answer, "error") : std::nullopt) return dori::Error(*message);
    return dori::Error("The store answered HTTP " + std::to_string(resp->status) + ".");
  }
  if (!parsed) return dori::Error("The store's answer couldn't be read.");
  return answer;
}

}  // namespace dori_net::social::store
