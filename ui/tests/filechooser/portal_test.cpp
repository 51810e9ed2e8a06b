/*
 * Checks the desktop portal route: file URIs turned into paths, and whole requests sent over D-Bus
 * to a fake portal. PortalScene starts a private bus and points DBUS_SESSION_BUS_ADDRESS at it,
 * FakePortal takes the portal's name there and answers on a thread of its own, and run() is the
 * client being tested. The order matters: first the bus, then the portal, then the request. Calls
 * are recorded under a mutex, so the test thread can compare the options once run() has returned.
 */
#include "filechooser/portal.hpp"

#include <dbus/dbus.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include "dori/spawn.hpp"
#include "dori/testsupport/executables.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace dori_ui::filechooser::portal {
namespace {

using dori::testsupport::ScopedEnv;

TEST(PortalUris, FileUrisBecomePaths) {
  // An empty host and localhost both mean this machine; another host or scheme gives no path.
  // Escapes are decoded, even %2f to a slash, but a percent sign without two hex digits after it
  // stays as written, as in "/100%". %00 rejects the whole URI, since a path cannot hold a NUL.
  const struct {
    std::string uri;
    std::optional<std::string> path;
  } cases[] = {
      {"file:///tmp/two%20words.zip", "/tmp/two words.zip"},
      {"file://localhost/srv/a%2fb", "/srv/a/b"},
      {"file:///caf%C3%A9", "/caf\xC3\xA9"},
      {"file:///100%", "/100%"},
      {"file:///bad%zz", "/bad%zz"},
      {"file:///nul%00x", std::nullopt},
      {"file://host/x", std::nullopt},
      {"https://example.org/x", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(path_of_uri(c.uri), c.path) << c.uri;
}

// A private session bus for one test, ended with it.
class PrivateBus {
 public:
  PrivateBus() {
    // With --fork the started process exits once the daemon runs in the background, so run()
    // returns and the daemon has to be ended by its pid. The output is the address on the first
    // line and the pid on the second.
    auto out = dori::spawn::run({"dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"},
                                dori::spawn::Stderr::Discard);
    // On failure the address stays empty, which is what the tests assert on before they go
    // further.
    if (!out || out->code != 0) return;
    const std::string& text = out->bytes;
    const std::size_t line = text.find('\n');
    address_ = text.substr(0, line);
    pid_ = std::stoi(text.substr(line + 1));
  }
  ~PrivateBus() {
    // The check matters: kill with the initial -1 would signal every process this user may signal.
    if (pid_ > 0) ::kill(pid_, SIGTERM);
  }
  const std::string& address() const { return address_; }

 private:
  std::string address_;
  pid_t pid_ = -1;
};

// What the fake portal was asked.
struct Call {
  std::string method;
  std::string title;
  std::map<std::string, std::string> options;  // each value written as text
};

// A portal on the bus that answers every file request with `uris` (or
// cancels when `code` is not 0).
class FakePortal {
 public:
  FakePortal(const std::string& address, std::vector<std::string> uris, std::uint32_t code)
      : uris_(std::move(uris)), code_(code) {
    DBusError error;
    dbus_error_init(&error);
    // A private connection is not shared with the client under test, which runs in the same
    // process, and may therefore be closed by this class.
    conn_ = dbus_connection_open_private(address.c_str(), &error);
    if (conn_ && dbus_bus_register(conn_, &error)) {
      // The name is requested before the constructor returns, so a run() that follows finds an
      // owner. DO_NOT_QUEUE makes the request fail at once if the name is taken.
      dbus_bus_request_name(conn_, "org.freedesktop.portal.Desktop", DBUS_NAME_FLAG_DO_NOT_QUEUE, &error);
    }
    dbus_error_free(&error);
    thread_ = std::thread([this] { serve(); });
  }
  ~FakePortal() {
    stop_ = true;
    // serve() uses the connection until it returns, so the thread is joined before the close. It
    // notices stop_ after at most one 50 ms read wait when the bus is quiet. A private connection
    // must be closed before its last reference is dropped.
    thread_.join();
    if (conn_) {
      dbus_connection_close(conn_);
      dbus_connection_unref(conn_);
    }
  }
  std::vector<Call> calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  static std::string text_of(DBusMessageIter* value) {
    switch (dbus_message_iter_get_arg_type(value)) {
      case DBUS_TYPE_STRING: {
        const char* s = nullptr;
        dbus_message_iter_get_basic(value, &s);
        return s;
      }
      case DBUS_TYPE_BOOLEAN: {
        dbus_bool_t b = FALSE;
        dbus_message_iter_get_basic(value, &b);
        return b ? "true" : "false";
      }
      case DBUS_TYPE_UINT32: {
        dbus_uint32_t u = 0;
        dbus_message_iter_get_basic(value, &u);
        return std::to_string(u);
      }
      case DBUS_TYPE_BYTE: {
        unsigned char c = 0;
        dbus_message_iter_get_basic(value, &c);
        // A zero byte is written as a backslash and a 0, so the terminator of a byte string can be
        // seen in the expected text.
        return c ? std::string(1, static_cast<char>(c)) : "\\0";
      }
      case DBUS_TYPE_ARRAY:
      case DBUS_TYPE_STRUCT:
      case DBUS_TYPE_VARIANT: {
        std::string out = "(";
        DBusMessageIter inner;
        dbus_message_iter_recurse(value, &inner);
        for (bool first = true; dbus_message_iter_get_arg_type(&inner) != DBUS_TYPE_INVALID;
             dbus_message_iter_next(&inner), first = false) {
          // Bytes run together to read as text, while other elements are parted by a space. The
          // path "/srv" with its terminator becomes "(/srv\0)", and a filter entry of 0 and
          // "*.zip" becomes "(0 *.zip)".
          const bool bytes = dbus_message_iter_get_arg_type(&inner) == DBUS_TYPE_BYTE;
          out += (first || bytes ? "" : " ") + text_of(&inner);
        }
        return out + ")";
      }
      default:
        return "?";
    }
  }

  void answer(DBusMessage* call) {
    Call record{dbus_message_get_member(call), "", {}};
    DBusMessageIter args;
    dbus_message_iter_init(call, &args);
    dbus_message_iter_next(&args);  // the parent window
    record.title = text_of(&args);
    dbus_message_iter_next(&args);
    DBusMessageIter dict;
    for (dbus_message_iter_recurse(&args, &dict); dbus_message_iter_get_arg_type(&dict) == DBUS_TYPE_DICT_ENTRY;
         dbus_message_iter_next(&dict)) {
      DBusMessageIter entry;
      dbus_message_iter_recurse(&dict, &entry);
      const std::string key = text_of(&entry);
      dbus_message_iter_next(&entry);
      DBusMessageIter variant;
      // Stepping into the variant here keeps its own parentheses out of the record: "true" and not
      // "(true)".
      dbus_message_iter_recurse(&entry, &variant);
      record.options[key] = text_of(&variant);
    }
    // The request path is built from the caller's unique bus name without its colon and with dots
    // turned into underscores, plus the token it sent. Sender ":1.5" with token "t" ends in
    // "request/1_5/t". The client can work out the same path and listen on it before the reply
    // comes.
    std::string sender = dbus_message_get_sender(call) + 1;
    for (char& c : sender) c = c == '.' ? '_' : c;
    const std::string handle =
        "/org/freedesktop/portal/desktop/request/" + sender + "/" + record.options["handle_token"];
    {
      // Recorded before the reply goes out, so the call is in the list by the time run() has its
      // answer.
      std::lock_guard lock(mutex_);
      calls_.push_back(record);
    }
    DBusMessage* reply = dbus_message_new_method_return(call);
    const char* path = handle.c_str();
    dbus_message_append_args(reply, DBUS_TYPE_OBJECT_PATH, &path, DBUS_TYPE_INVALID);
    dbus_connection_send(conn_, reply, nullptr);
    dbus_message_unref(reply);

    // The signal follows the reply on the same connection, and the bus keeps that order. It
    // carries the response code and a dictionary whose "uris" entry is a variant holding a string
    // array; on a cancel the entry is still there with whatever list the test gave.
    DBusMessage* signal = dbus_message_new_signal(path, "org.freedesktop.portal.Request", "Response");
    DBusMessageIter out;
    dbus_message_iter_init_append(signal, &out);
    dbus_message_iter_append_basic(&out, DBUS_TYPE_UINT32, &code_);
    DBusMessageIter results, entry, variant, list;
    dbus_message_iter_open_container(&out, DBUS_TYPE_ARRAY, "{sv}", &results);
    dbus_message_iter_open_container(&results, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    const char* key = "uris";
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
    dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "as", &variant);
    dbus_message_iter_open_container(&variant, DBUS_TYPE_ARRAY, "s", &list);
    for (const std::string& uri : uris_) {
      const char* u = uri.c_str();
      dbus_message_iter_append_basic(&list, DBUS_TYPE_STRING, &u);
    }
    // Containers have to be closed in the reverse order of opening, each against its own parent.
    dbus_message_iter_close_container(&variant, &list);
    dbus_message_iter_close_container(&entry, &variant);
    dbus_message_iter_close_container(&results, &entry);
    dbus_message_iter_close_container(&out, &results);
    dbus_connection_send(conn_, signal, nullptr);
    // Sending only queues a message; the flush blocks until the queue is written out.
    dbus_connection_flush(conn_);
    dbus_message_unref(signal);
  }

  void serve() {
    // The read waits at most 50 ms, so stop_ is looked at regularly, and it returns false once the
    // bus has gone. Without a connection the loop never starts.
    while (conn_ && !stop_ && dbus_connection_read_write(conn_, 50)) {
      // One read can bring in several messages, so the queue is emptied before the next wait. Each
      // popped message belongs to this loop and is released here, whether it was answered or not.
      while (DBusMessage* m = dbus_connection_pop_message(conn_)) {
        if (dbus_message_is_method_call(m, "org.freedesktop.portal.FileChooser", "OpenFile") ||
            dbus_message_is_method_call(m, "org.freedesktop.portal.FileChooser", "SaveFile")) {
          answer(m);
        }
        dbus_message_unref(m);
      }
    }
  }

  DBusConnection* conn_ = nullptr;
  std::vector<std::string> uris_;
  dbus_uint32_t code_;
  // Set by the test's thread and read by the serving one, hence atomic.
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<Call> calls_;
  std::thread thread_;
};

struct PortalScene {
  // Declared before address, whose initialiser reads it. A FakePortal declared after the scene is
  // destroyed first, while the bus still runs.
  PrivateBus bus;
  ScopedEnv address{"DBUS_SESSION_BUS_ADDRESS", bus.address()};
};

TEST(Portal, OpensFilesWithTheRequestedOptions) {
  PortalScene scene;
  ASSERT_FALSE(scene.bus.address().empty()) << "dbus-daemon did not start";
  FakePortal portal(scene.bus.address(), {"file:///tmp/one.zip", "file:///tmp/two%20words.zip"}, 0);
  PanelRequest request;
  request.kind = ChooserKind::OpenFiles;
  request.title = "Choose files to add";
  request.folder = "/srv";
  request.filters = {{"Zip", {"zip", "jar"}}};
  EXPECT_EQ(run(request), (Paths{"/tmp/one.zip", "/tmp/two words.zip"}));
  const auto calls = portal.calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].method, "OpenFile");
  EXPECT_EQ(calls[0].title, "Choose files to add");
  EXPECT_EQ(calls[0].options.at("multiple"), "true");
  EXPECT_EQ(calls[0].options.at("current_folder"), "(/srv\\0)");
  // The nesting is list, filter, pattern list, pattern: the outer pair is the list of filters,
  // then comes "Zip" with its two patterns, each a 0 followed by a glob.
  EXPECT_EQ(calls[0].options.at("filters"), "((Zip ((0 *.zip) (0 *.jar))))");
  EXPECT_FALSE(calls[0].options.contains("directory"));
}

TEST(Portal, SavesWithAProposedNameAndCancelMeansNoPaths) {
  PortalScene scene;
  ASSERT_FALSE(scene.bus.address().empty());
  FakePortal portal(scene.bus.address(), {}, 1);
  PanelRequest request;
  request.kind = ChooserKind::SaveFile;
  request.title = "Export reports";
  request.file_name = "reports.json";
  // A cancel is an empty list, not nullopt. The difference counts: nullopt means that no portal
  // answered, and it is what sends run_panel on to the dialog programs.
  EXPECT_EQ(run(request), Paths{});
  const auto calls = portal.calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].method, "SaveFile");
  EXPECT_EQ(calls[0].options.at("current_name"), "reports.json");
}

TEST(Portal, WithoutAPortalTheDialogProgramsAnswer) {
  PortalScene scene;
  ASSERT_FALSE(scene.bus.address().empty());
  PanelRequest request;
  request.kind = ChooserKind::Folder;
  EXPECT_EQ(run(request), std::nullopt) << "no portal owns its name";

  dori::testsupport::TempDir dir;
  dori::testsupport::write_script(dir.path(), "zenity", "printf '/home/p/world\\n'\n");
  // Replaces PATH only after the scene has started dbus-daemon, which is named without a folder.
  ScopedEnv path("PATH", dir.path().string());
  EXPECT_EQ(run_panel(request), (Paths{"/home/p/world"}));
}

}  // namespace
}  // namespace dori_ui::filechooser::portal
