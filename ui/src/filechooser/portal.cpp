/*
 * Asks the desktop portal for a file panel over D-Bus and turns the answer into local paths. run
 * opens its own bus connection, works out from a fresh token where the answer will appear, and
 * listens there before it sends the call, so that a quick answer is not missed. It then blocks
 * until the Response signal comes or the connection closes, and so must not run on the UI thread.
 * Small wrapper types tie libdbus resources and open containers to scopes.
 */
#include "filechooser/portal.hpp"

#include <dbus/dbus.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <vector>

namespace dori_ui::filechooser::portal {

namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kRequest = "org.freedesktop.portal.Request";

// A private connection has to be closed before its last reference goes. libdbus forbids this close
// on shared connections, so the deleter fits only what dbus_connection_open_private returns.
struct CloseConnection {
  void operator()(DBusConnection* c) const {
    dbus_connection_close(c);
    dbus_connection_unref(c);
  }
};
using Connection = std::unique_ptr<DBusConnection, CloseConnection>;

// Strings read from a message point into it, so they must be used or copied before this runs.
struct UnrefMessage {
  void operator()(DBusMessage* m) const { dbus_message_unref(m); }
};
using Message = std::unique_ptr<DBusMessage, UnrefMessage>;

// Not copyable, because two copies would free the same error text. libdbus expects an unset error
// on each call, so run returns once a call has failed instead of using it again.
class BusError {
 public:
  BusError() { dbus_error_init(&error_); }
  ~BusError() { dbus_error_free(&error_); }
  BusError(const BusError&) = delete;
  BusError& operator=(const BusError&) = delete;
  DBusError* get() { return &error_; }
  bool set() const { return dbus_error_is_set(&error_); }

 private:
  DBusError error_;
};

// A container opened on `parent` and closed when it goes.
class Container {
 public:
  // While a container is open, its parent iterator must not be written to. Nested Containers close
  // in reverse order of declaration, inner before outer, which is the order libdbus needs.
  Container(DBusMessageIter* parent, int type, const char* signature) : parent_(parent) {
    dbus_message_iter_open_container(parent_, type, signature, &iter_);
  }
  ~Container() { dbus_message_iter_close_container(parent_, &iter_); }
  Container(const Container&) = delete;
  Container& operator=(const Container&) = delete;
  DBusMessageIter* get() { return &iter_; }

 private:
  DBusMessageIter* parent_;
  DBusMessageIter iter_{};
};

// libdbus wants the address of a char pointer, not the pointer itself, and copies the text into
// the message.
void append_string(DBusMessageIter* iter, const std::string& text) {
  const char* value = text.c_str();
  dbus_message_iter_append_basic(iter, DBUS_TYPE_STRING, &value);
}

// One "key": variant entry of an a{sv} dictionary; `fill` writes the value.
template <class Fill>
void option(DBusMessageIter* dict, const char* key, const char* signature, Fill fill) {
  // Dictionary entries and structs are opened without a signature; variants and arrays must name
  // what they hold.
  Container entry(dict, DBUS_TYPE_DICT_ENTRY, nullptr);
  dbus_message_iter_append_basic(entry.get(), DBUS_TYPE_STRING, &key);
  Container variant(entry.get(), DBUS_TYPE_VARIANT, signature);
  fill(variant.get());
}

void append_bool_option(DBusMessageIter* dict, const char* key) {
  option(dict, key, "b", [](DBusMessageIter* v) {
    // A D-Bus boolean is read as four bytes, so a C++ bool would be too small here.
    const dbus_bool_t yes = TRUE;
    dbus_message_iter_append_basic(v, DBUS_TYPE_BOOLEAN, &yes);
  });
}

void append_options(DBusMessageIter* args, const PanelRequest& request, const std::string& token) {
  Container dict(args, DBUS_TYPE_ARRAY, "{sv}");
  // The portal ends the request object's path with this token, so it must be the one that
  // request_path was given.
  option(dict.get(), "handle_token", "s", [&](DBusMessageIter* v) { append_string(v, token); });
  if (request.kind == ChooserKind::OpenFiles) append_bool_option(dict.get(), "multiple");
  if (request.kind == ChooserKind::Folder) append_bool_option(dict.get(), "directory");
  if (request.kind == ChooserKind::SaveFile && request.file_name) {
    option(dict.get(), "current_name", "s", [&](DBusMessageIter* v) { append_string(v, *request.file_name); });
  }
  if (request.folder) {
    // A byte string with its terminating zero.
    option(dict.get(), "current_folder", "ay", [&](DBusMessageIter* v) {
      Container bytes(v, DBUS_TYPE_ARRAY, "y");
      const char* data = request.folder->c_str();
      // Sent as bytes because a path need not be valid UTF-8, which a D-Bus string must be. "/tmp"
      // goes out as five bytes.
      dbus_message_iter_append_fixed_array(bytes.get(), DBUS_TYPE_BYTE, &data,
                                           static_cast<int>(request.folder->size() + 1));
    });
  }
  if (!request.filters.empty()) {
    option(dict.get(), "filters", "a(sa(us))", [&](DBusMessageIter* v) {
      Container list(v, DBUS_TYPE_ARRAY, "(sa(us))");
      for (const FileFilter& f : request.filters) {
        Container filter(list.get(), DBUS_TYPE_STRUCT, nullptr);
        append_string(filter.get(), f.name);
        Container patterns(filter.get(), DBUS_TYPE_ARRAY, "(us)");
        for (const std::string& ext : f.extensions) {
          Container pattern(patterns.get(), DBUS_TYPE_STRUCT, nullptr);
          // Kind 0 marks a glob pattern, as opposed to a MIME type. A filter "Images" with png
          // becomes ("Images", [(0, "*.png")]).
          const dbus_uint32_t glob = 0;
          dbus_message_iter_append_basic(pattern.get(), DBUS_TYPE_UINT32, &glob);
          append_string(pattern.get(), "*." + ext);
        }
      }
    });
  }
}

// The request object's path the portal will answer on.
std::string request_path(DBusConnection* conn, const std::string& token) {
  // The connection must be registered already, since it has no unique name before that. The portal
  // forms the same path: the name ":1.42" and the token "dori7_0" end in "/request/1_42/dori7_0".
  std::string sender = dbus_bus_get_unique_name(conn);
  if (!sender.empty() && sender.front() == ':') sender.erase(0, 1);
  for (char& c : sender) {
    if (c == '.') c = '_';
  }
  return std::string(kPortalPath) + "/request/" + sender + "/" + token;
}

void listen_on(DBusConnection* conn, const std::string& path) {
  const std::string rule =
      "type='signal',interface='" + std::string(kRequest) + "',member='Response',path='" + path + "'";
  // With no error argument libdbus queues the rule without waiting for a reply. Messages leave in
  // order, so it still reaches the bus before a call sent later.
  dbus_bus_add_match(conn, rule.c_str(), nullptr);
}

// The "uris" of a Response's results.
Paths read_response(DBusMessage* signal) {
  DBusMessageIter args;
  if (!dbus_message_iter_init(signal, &args) || dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_UINT32) return {};
  dbus_uint32_t code = 1;
  dbus_message_iter_get_basic(&args, &code);
  // Code 0 means that the user chose. Other codes, or a message of another shape, give the same
  // empty list as a cancelled panel.
  if (code != 0 || !dbus_message_iter_next(&args) || dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_ARRAY) return {};
  Paths paths;
  DBusMessageIter dict;
  for (dbus_message_iter_recurse(&args, &dict); dbus_message_iter_get_arg_type(&dict) == DBUS_TYPE_DICT_ENTRY;
       dbus_message_iter_next(&dict)) {
    DBusMessageIter entry;
    dbus_message_iter_recurse(&dict, &entry);
    const char* key = nullptr;
    dbus_message_iter_get_basic(&entry, &key);
    // The second test also moves the iterator from key to value, so the key has to be read first.
    if (std::string_view(key) != "uris" || !dbus_message_iter_next(&entry)) continue;
    DBusMessageIter variant;
    dbus_message_iter_recurse(&entry, &variant);
    if (dbus_message_iter_get_arg_type(&variant) != DBUS_TYPE_ARRAY) continue;
    DBusMessageIter uris;
    // Past the last element the type is DBUS_TYPE_INVALID, which ends the loop.
    for (dbus_message_iter_recurse(&variant, &uris); dbus_message_iter_get_arg_type(&uris) == DBUS_TYPE_STRING;
         dbus_message_iter_next(&uris)) {
      const char* uri = nullptr;
      dbus_message_iter_get_basic(&uris, &uri);
      if (auto path = path_of_uri(uri)) paths.push_back(std::move(*path));
    }
  }
  return paths;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string next_token() {
  static std::atomic<unsigned> counter{0};
  // Process id and counter keep tokens apart, also between threads: process 812 starts with
  // "dori812_0". An object path allows just letters, digits and underscores in its parts.
  return "dori" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
}

}  // namespace

std::optional<std::string> path_of_uri(std::string_view uri) {
  constexpr std::string_view kScheme = "file://";
  if (!uri.starts_with(kScheme)) return std::nullopt;
  uri.remove_prefix(kScheme.size());
  // Nine of the ten characters go, so the slash that starts the path stays: "localhost/tmp"
  // becomes "/tmp". Any other host name fails the next test.
  if (uri.starts_with("localhost/")) uri.remove_prefix(9);
  if (!uri.starts_with('/')) return std::nullopt;
  std::string path;
  for (std::size_t i = 0; i < uri.size(); ++i) {
    // The length test makes sure that both digits exist. In "/a%20b" hi is 2 and lo is 0, giving 2
    // * 16 + 0 = 32, a space. A broken escape such as "%zz" is kept as plain text.
    const int hi = uri[i] == '%' && i + 2 < uri.size() ? hex_digit(uri[i + 1]) : -1;
    const int lo = hi >= 0 ? hex_digit(uri[i + 2]) : -1;
    if (lo < 0) {
      path += uri[i];
      continue;
    }
    path += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  // A path with a zero byte names no file.
  if (path.find('\0') != std::string::npos) return std::nullopt;
  return path;
}

std::optional<Paths> run(const PanelRequest& request) {
  // Without a session bus address there is no portal (and no autolaunch).
  // The address is read on every call: libdbus would keep the first one.
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address == nullptr) return std::nullopt;
  BusError error;
  Connection conn(dbus_connection_open_private(address, error.get()));
  if (!conn) return std::nullopt;
  // The bus accepts no other message before this greeting, and it assigns the unique name that
  // request_path reads.
  if (!dbus_bus_register(conn.get(), error.get())) return std::nullopt;
  // With this switched on, libdbus would end the whole process when the bus goes away.
  dbus_connection_set_exit_on_disconnect(conn.get(), FALSE);
  // A portal that could be started on demand but is not running counts as absent.
  if (!dbus_bus_name_has_owner(conn.get(), kPortal, error.get())) return std::nullopt;

  const std::string token = next_token();
  std::string handle = request_path(conn.get(), token);
  listen_on(conn.get(), handle);

  // Folders and multiple files go through OpenFile too; append_options tells them apart.
  const char* method = request.kind == ChooserKind::SaveFile ? "SaveFile" : "OpenFile";
  Message call(dbus_message_new_method_call(kPortal, kPortalPath, "org.freedesktop.portal.FileChooser", method));
  if (!call) return std::nullopt;
  DBusMessageIter args;
  dbus_message_iter_init_append(call.get(), &args);
  append_string(&args, "");  // no parent window
  append_string(&args, request.title);
  append_options(&args, request, token);

  // The reply just names the request object, and the choice follows as a signal, so this timeout
  // does not limit the user.
  Message reply(dbus_connection_send_with_reply_and_block(conn.get(), call.get(), DBUS_TIMEOUT_USE_DEFAULT, error.get()));
  // A portal without a file chooser answers with an error: fall back.
  if (!reply || error.set()) return std::nullopt;
  const char* returned = nullptr;
  if (dbus_message_get_args(reply.get(), error.get(), DBUS_TYPE_OBJECT_PATH, &returned, DBUS_TYPE_INVALID) &&
      handle != returned) {
    // The portal may pick another path than the predicted one. The assignment copies it, since
    // returned points into the reply.
    handle = returned;
    listen_on(conn.get(), handle);
  }

  // The user may take any time; a closed connection counts as cancelled.
  // Messages already queued (the answer may come with the reply) go first.
  do {
    while (Message m{dbus_connection_pop_message(conn.get())}) {
      const char* path = dbus_message_get_path(m.get());
      // Other bus signals arrive here too and are dropped.
      if (dbus_message_is_signal(m.get(), kRequest, "Response") && path && handle == path) {
        return read_response(m.get());
      }
    }
  } while (dbus_connection_read_write(conn.get(), -1));
  // Not nullopt: the portal took the request, so run_panel must not open another panel.
  return Paths{};
}

}  // namespace dori_ui::filechooser::portal
