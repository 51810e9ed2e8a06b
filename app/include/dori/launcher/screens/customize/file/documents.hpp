#pragma once
// The Customize document (config/screens.json, or the file the launcher
// property dori.screenLook names) and the glass document
// (config/glass.json): held in memory on the UI thread, loaded at their
// first use, edited there and written back whole by the look writer.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "dori/core/json.hpp"
#include "dori/launcher/app/borrow_cell.hpp"

namespace dori_launcher::screens::customize_file {

// The in-memory documents of the thread: empty until first used.
struct ScreensDocument {
  std::optional<dori_core::Json> object;
};
struct GlassDocument {
  std::optional<dori_core::Json> object;
};

// Edit access to a loaded document. A second access while one lives is a
// Fault ("already borrowed"): an edit never calls back into its document.
template <class Document>
class DocumentRef {
 public:
  explicit DocumentRef(app::BorrowCell<Document>& cell) : ref_(cell.borrow_mut()) {}
  dori_core::Json& operator*() const { return *ref_->object; }
  dori_core::Json* operator->() const { return &*ref_->object; }

 private:
  typename app::BorrowCell<Document>::RefMut ref_;
};

// The value of dori.screenLook, when it is set and not empty (an empty
// value names no file and counts as unset).
std::optional<std::string> screen_look_property();

// The Customize document's path: the dori.screenLook target, else
// <data folder>/config/screens.json.
std::filesystem::path screens_path(const std::filesystem::path& data_dir);
// The object brought to the current format: "version" 1, the old members of
// "title" and "pause" and the top-level "menu" removed, the rest in order.
dori_core::Json migrate(dori_core::Json object);
// Removes the members with those names; the others keep their order.
void remove_members(dori_core::Json& object, std::span<const std::string_view> names);
// The member as an object to edit: appended empty when missing, replaced in
// place by an empty object when it holds anything else.
dori_core::Json& section_mut(dori_core::Json& object, std::string_view name);

// The in-memory Customize document, read and migrated at its first use.
DocumentRef<ScreensDocument> screens_document(const std::filesystem::path& data_dir);
// A copy of a section of it (a missing section is created empty in the
// document, and the next save writes it).
dori_core::Json section(const std::filesystem::path& data_dir, std::string_view name);
// Takes the document's text (pretty) and queues it for the look writer,
// which writes it through "screens.json.tmp" beside its path; a failure is
// logged there ("Couldn't save the Customize settings").
void save_screens(const std::filesystem::path& data_dir);
// The start's upgrade: rewrites config/screens.json when its migrated form
// differs from what the file holds (nothing while dori.screenLook is set).
void upgrade_at_start(const std::filesystem::path& data_dir);

// Getters on a section copy; the default when the key is absent or of no
// usable type.
// A text as it is, a truth value or number as its JSON text.
std::string get_text(const dori_core::Json& section, std::string_view key, std::string_view fallback);
// A number, or a text that reads as one after trimming, truncated toward
// zero to 64 bits (saturating, not-a-number 0); its low 32 bits.
std::int32_t get_int(const dori_core::Json& section, std::string_view key, std::int32_t fallback);
// A number, or a text that reads as one after trimming; else 1.0.
double get_number(const dori_core::Json& section, std::string_view key);
// "logo": a truth value as it is, a text only when it is "true" in any
// case, a number false; absent, null, a list or an object true.
bool logo_shown(const dori_core::Json& section);

// The in-memory glass document, read at its first use (no migration).
DocumentRef<GlassDocument> glass_document(const std::filesystem::path& data_dir);
std::int32_t glass_int(const std::filesystem::path& data_dir, std::string_view key, std::int32_t fallback);
// Sets the key to the value as a whole number; the file is not written.
void set_glass_int(const std::filesystem::path& data_dir, std::string_view key, std::int32_t value);
// The same for the glass document (compact) through "glass.json.tmp"; a
// failure is logged there ("Couldn't save the in-game look").
void save_glass(const std::filesystem::path& data_dir);

// Empties both in-memory documents of the thread (tests that use one data
// folder after another).
void forget_documents();

}  // namespace dori_launcher::screens::customize_file
