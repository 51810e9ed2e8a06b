// What a player does to a cloak: wear or take off a library cloak, wear
// (downloaded once) or report a Community cloak, delete, rename or share an
// own cloak, and save an imported one. The slow part of each runs on a
// background task; its end toasts or alerts and builds the Locker again.

#include <variant>

#include "dori/canvas/codec/codec.hpp"
#include "dori/core/data/cape_library/library.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/settings/json_file.hpp"
#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/screens/locker/cloaks.hpp"
#include "dori/launcher/screens/locker/worn_write.hpp"
#include "dori/launcher/widgets/alert.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/toast.hpp"
#include "dori/ui/dialog/dialog.hpp"
#include "dori/ui/filechooser/chooser.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"

namespace dori_launcher::screens::locker::view {
namespace {

using dori_ui::ui::MenuItem;
using dori_ui::ui::Ui;
namespace data = dori_core::data;
namespace uploads = dori_core::data::cloak_uploads;

constexpr const char* kCloakGreen = "#3DDC97";
constexpr const char* kCloakAmber = "#E9C65A";
constexpr dori_ui::dialog::AlertKind kCloakError = 4;

template <class F>
Action cloak_action(F f) {
  return std::make_shared<const std::function<void(Ui&)>>(std::move(f));
}

void cloak_toast(Ui& ui, NodeId page, const std::string& text) { widgets::toast(ui, page, "check", kCloakGreen, text); }

void cloak_alert(Ui& ui, const std::string& title, const std::string& detail) {
  app::show_alert(ui, kCloakError, title, title, detail);
}

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

// An ARGB picture as the RGBA bytes a cloak texture is made of.
data::gif_frames::RgbaImage rgba_of(const dori_canvas::codec::Pixels& pixels) {
  data::gif_frames::RgbaImage out;
  out.width = pixels.width;
  out.height = pixels.height;
  out.pixels.reserve(pixels.argb.size() * 4);
  for (const std::uint32_t argb : pixels.argb) {
    out.pixels.insert(out.pixels.end(), {static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 8),
                                         static_cast<std::uint8_t>(argb), static_cast<std::uint8_t>(argb >> 24)});
  }
  return out;
}

dori::Result<std::string> id_of(dori::Result<LibraryCape> made) {
  if (!made) return made.error();
  return made->id;
}

// The library bundle made from the cloak's downloaded bytes: a GIF as it
// is, a still picture as a texture.
dori::Result<std::string> bundle_from(const dori_core::Env& env, const Community& cloak, std::string bytes) {
  if (cloak.animated) {
    return id_of(data::cape_library::create_animated(env, cloak.name, std::move(bytes), community_preset(), cloak.cape_id));
  }
  const auto decoded = dori_canvas::codec::decode({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                                                  data::cape_library::kTextureBound);
  if (!decoded) return dori::Error("Not a readable cloak: " + decoded.error().message);
  return id_of(data::cape_library::create_from_texture(env, cloak.name, rgba_of(*decoded), community_preset(),
                                                       cloak.cape_id));
}

// Runs `write` of the worn cloak on the equip files' writer thread, after
// every write queued there before it; until it ran, reads see `note`. From
// a worker.
dori::Status on_worn_writer(const dori_core::Env& env, std::function<void(WornFiles&)> note,
                            const std::function<dori::Status()>& write) {
  std::optional<dori::Status> done;
  (void)write_worn_waiting(env.data_dir, std::move(note), [&done, &write] {
    done = write();
    return static_cast<bool>(*done);
  });
  return done ? *done : dori::Status(dori::Error("The cloak could not be saved."));
}

void empty_uploads_and_rebuild(Ui& ui, NodeId page) {
  state()->uploads.reset();
  rebuild(ui, page);
}

}  // namespace

data::cape_library::CapePhysicsPresetData community_preset() { return {0.6f, 1.0f, 0.9f, 0.5f, 6}; }

void community_card_action(Ui& ui, NodeId page, const Community& cloak) {
  std::optional<Point> at;
  {
    auto s = state();
    at = std::exchange(s->pending_click, std::nullopt);
    s->cell_clicked = false;
  }
  if (!at) {
    wear_community(ui, page, cloak);
    return;
  }
  const std::optional<std::size_t> window = ui.window_of(page);
  if (!window) return;
  MenuItem wear = MenuItem::make("Wear");
  wear.action = cloak_action([page, cloak](Ui& u) { wear_community(u, page, cloak); });
  MenuItem line;
  line.separator = true;
  MenuItem report = MenuItem::make("Report");
  report.classes = {"menu-item-danger"};
  report.action = cloak_action([page, cloak](Ui& u) { report_community(u, page, cloak); });
  ui.show_context_menu(*window, {std::move(wear), std::move(line), std::move(report)}, at->first, at->second);
}

dori::Result<std::string> wear_community_work(const dori_core::Env& env, const Community& cloak) {
  std::optional<std::string> id;
  for (const LibraryCape& cape : data::cape_library::wearable(env)) {
    if (data::cape_library::source_item_id(cape) == cloak.cape_id) {
      id = cape.id;
      break;
    }
  }
  if (!id) {
    // The download is checked against its hash: other bytes are not that cloak.
    dori::Result<std::string> bytes = uploads::download(env.data_dir, cloak.hash);
    if (!bytes) return bytes.error();
    dori::Result<std::string> made = bundle_from(env, cloak, std::move(*bytes));
    if (!made) return made.error();
    id = std::move(*made);
  }
  dori_core::settings::mark_locker_show(env.data_dir, std::string("cape"));
  const dori::Status worn = on_worn_writer(env, stored_note(&WornFiles::cloak_stored, id),
                                           [&env, &id] { return data::cape_library::set_equipped(env, id); });
  if (!worn) return worn.error();
  return std::move(*id);
}

void wear_community(Ui& ui, NodeId page, const Community& cloak) {
  cloak_toast(ui, page, "Getting " + quoted(cloak.name) + "...");
  write_then_read_worn(
      ui, {}, [cloak](const dori_core::Env& env) { return wear_community_work(env, cloak); },
      [page, name = cloak.name](Ui& u, dori::Result<std::string> id) {
        if (!id) {
          cloak_alert(u, "Couldn't wear it", id.error().message);
          return;
        }
        state()->chosen_cloak = *id;
        cloak_toast(u, page, "Wearing " + quoted(name));
        rebuild(u, page);
      });
}

void report_community(Ui& ui, NodeId page, const Community& cloak) {
  const std::string content = "Report " + quoted(cloak.name) +
                              " to the Dori team? Staff look at it again and take it down if it breaks the rules.";
  app::confirm(ui, "Report cloak", "Report cloak", content, [page, hash = cloak.hash](Ui& u) {
    widgets::background(
        u, [dir = app::app()->env().data_dir, hash] { return uploads::report(dir, hash); },
        [page](Ui& v, dori::Status sent) {
          if (sent) {
            cloak_toast(v, page, "Reported - thanks");
          } else {
            cloak_alert(v, "Report failed", sent.error().message);
          }
        });
  });
}

void wear_library_cloak(Ui& ui, NodeId page, std::optional<std::string> id) {
  write_then_read_worn(
      ui, {.field = "cloak", .value = id.value_or("")},
      [id](const dori_core::Env& env) {
        if (id) dori_core::settings::mark_locker_show(env.data_dir, std::string("cape"));
        return static_cast<bool>(on_worn_writer(env, stored_note(&WornFiles::cloak_stored, id),
                                                [&env, &id] { return data::cape_library::set_equipped(env, id); }));
      },
      [page, wearing = id.has_value()](Ui& u, bool written) {
        if (!written) {
          widgets::toast(u, page, "info", kCloakAmber, "Couldn't save the cloak - try again");
        } else if (wearing) {
          cloak_toast(u, page, "Cloak equipped");
        }
        rebuild(u, page);
      });
}

Action wear_or_take_off(NodeId page, std::string id, bool worn) {
  return cloak_action([page, id = std::move(id), worn](Ui& ui) {
    wear_library_cloak(ui, page, worn ? std::nullopt : std::optional<std::string>(id));
  });
}

Action delete_cloak(NodeId page, LibraryCape cape, std::optional<Upload> upload) {
  return cloak_action([page, cape = std::move(cape), upload = std::move(upload)](Ui& ui) {
    const std::string title = "Delete " + quoted(cape.name) + "?";
    const char* content =
        upload ? "It's removed from your uploads and from Community too." : "It's removed from your cloak library.";
    app::confirm(ui, title, title, std::string(content), [page, cape, upload](Ui& u) {
      // The file and the worn cloak are written off the UI thread.
      write_then_read_worn(
          u, {},
          [cape](const dori_core::Env& env) -> dori::Status {
            if (dori::Status removed = dori_core::files::remove_any(cape.path); !removed) return removed;
            // Worn or not is asked there too: a pick of it queued before goes.
            const auto worn = [id = cape.id](WornFiles& files) {
              if (files.cloak_stored == id) files.cloak_stored.reset();
            };
            return on_worn_writer(env, worn, [&env, &cape]() -> dori::Status {
              if (data::cape_library::equipped(env.data_dir) != cape.id) return dori::ok();
              return data::cape_library::set_equipped(env, std::nullopt);
            });
          },
          [page, upload](Ui& v, dori::Status removed) {
            if (!removed) {
              cloak_alert(v, "Delete failed", removed.error().message);
              return;
            }
            if (upload) {
              widgets::background(
                  v, [dir = app::app()->env().data_dir, hash = upload->hash] { return static_cast<bool>(uploads::remove(dir, hash)); },
                  [](Ui&, bool) {});
            }
            state()->chosen_cloak.reset();
            empty_uploads_and_rebuild(v, page);
          });
    });
  });
}

std::optional<std::string> new_cloak_name(std::string_view typed, std::string_view current) {
  const std::string_view name = dori::unicode_space::trim(typed);
  if (name.empty() || name == current) return std::nullopt;
  return std::string(name);
}

dori::Status rename_work(const dori_core::Env& env, const LibraryCape& cape, const std::string& name,
                         const std::optional<Upload>& upload) {
  if (dori::Status written = data::cape_library::rename_bundle(cape.path, name); !written) return written;
  if (upload) (void)uploads::rename(env.data_dir, upload->hash, name);
  return dori::ok();
}

Action rename_cloak(NodeId page, LibraryCape cape, std::optional<Upload> upload) {
  return cloak_action([page, cape = std::move(cape), upload = std::move(upload)](Ui& ui) {
    namespace dialog = dori_ui::dialog;
    const NodeId field = ui.text_field(cape.name, false, "text-field", "TextField");
    dialog::DialogSpec form = widgets::alert(ui, 3);
    form.title = "Rename cloak";
    form.header = upload && upload->status == "approved" ? "The name shows in Community too - a new name is reviewed again"
                                                         : "Give your cloak a name";
    form.custom_content = field;
    dialog::DialogHandle handle = dialog::build(ui, form);
    *handle.on_result = [page, cape, upload, field](Ui& u, const dialog::DialogResult& result) {
      if (!(result == dialog::DialogButton{"OK", 'O'}) || !u.live(field)) return;
      const std::optional<std::string> name = new_cloak_name(u.text(field), cape.name);
      if (!name) return;
      write_then_read_worn(
          u, {}, [cape, upload, name = *name](const dori_core::Env& env) { return rename_work(env, cape, name, upload); },
          [page, name = *name](Ui& v, dori::Status renamed) {
            if (renamed) {
              cloak_toast(v, page, "Renamed to " + quoted(name));
            } else {
              cloak_alert(v, "Rename failed", renamed.error().message);
            }
            empty_uploads_and_rebuild(v, page);
          });
    };
    app::show_over_shell(ui, handle);
    ui.focus(field);
  });
}

std::string share_toast(const Upload& upload) {
  if (upload.shared) return "Only you share it now";
  return upload.status == "approved" ? "Others can wear it from Community" : "Others can wear it once it's approved";
}

Action share_toggle(NodeId page, Upload upload) {
  return cloak_action([page, upload = std::move(upload)](Ui& ui) {
    cloak_toast(ui, page, share_toast(upload));
    widgets::background(
        ui,
        [dir = app::app()->env().data_dir, hash = upload.hash, shared = !upload.shared] {
          return static_cast<bool>(uploads::set_shared(dir, hash, shared));
        },
        [page](Ui& u, bool) { empty_uploads_and_rebuild(u, page); });
  });
}

dori::Status upload_cape(const dori_core::Env& env, const std::string& name, const cape_art::TextureJob& job,
                         const data::cape_library::CapePhysicsPresetData& physics) {
  cape_art::JobResult made = cape_art::make_texture(job);
  if (const auto* error = std::get_if<cape_art::JobError>(&made)) return dori::Error(error->message);
  dori::Result<LibraryCape> saved =
      std::holds_alternative<cape_art::Animated>(made)
          ? data::cape_library::create_animated(
                env, name, std::string(std::get<cape_art::Animated>(made).gif.begin(), std::get<cape_art::Animated>(made).gif.end()),
                physics, std::nullopt)
          : data::cape_library::create_from_texture(env, name, std::get<cape_art::Still>(made).texture, physics,
                                                    std::nullopt);
  if (!saved) return saved.error();
  return dori::ok();
}

void choose_cloak_picture(Ui& ui, NodeId page) {
  dori_ui::filechooser::ChooserSpec spec("Upload your own cloak - a cloak texture or any picture");
  spec.filter("Pictures (PNG, GIF, JPG)", {"*.png", "*.gif", "*.jpg", "*.jpeg"});
  dori_ui::filechooser::choose(ui, spec, dori_ui::filechooser::ChooserKind::OpenFile,
                               [page](Ui& u, dori_ui::filechooser::Paths paths) {
                                 if (!paths.empty()) cape_import::show(u, paths.front(), page);
                               });
}

}  // namespace dori_launcher::screens::locker::view
