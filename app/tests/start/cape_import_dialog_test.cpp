// The cloak import dialog headless over the main window's shell: pictures
// written by the tests, read as the picture chooser hands them over, the
// preview rendered on the CPU.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dori/core/data/cape_library/library.hpp"
#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/screens/locker/cape_import/dialog.hpp"
#include "dori/launcher/screens/locker/cloaks.hpp"
#include "dori/launcher/widgets/color_field.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/ui/ui.hpp"
#include "start/cloak_pictures.hpp"
#include "start/describe_fixture.hpp"
#include "start/locker_open.hpp"
#include "start/shell_fixture.hpp"
#include "paint/paint_fixture.hpp"
#include "ui_fixture.hpp"

namespace dori_launcher::testing {
namespace {

namespace cape_import = screens::locker::cape_import;
namespace locker = screens::locker::view;
namespace capes = dori_core::data::cape_library;
namespace fs = std::filesystem;
using dori::testsupport::write_file;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

// The world for the tests that open a dialog: a shell with the Locker on its Cloaks section and a
// temporary directory for the picture files. `page` is the Locker page the dialog was built for; a
// page reload can destroy it while the dialog is still in use.
struct ImportWorld {
  BuiltShell shell{true};
  dori::testsupport::TempDir pictures;
  NodeId page;

  // The Locker's state outlives a single world, so it is set back to its defaults before the page
  // is built from it, and again on the way out. Otherwise a tab chosen in one test would carry
  // over into the next.
  ImportWorld() {
    *locker::state() = locker::LockerState{};
    page = open_locker(shell, locker::kCloaks);
  }
  ~ImportWorld() { *locker::state() = locker::LockerState{}; }
  Ui& ui() { return shell.ui(); }
  // The bytes go to disk unchecked, so name and content may disagree: "x.png" can hold plain text,
  // which is how the unreadable picture is made.
  fs::path picture(const std::string& name, const std::string& bytes) {
    write_file(pictures / name, bytes);
    return pictures / name;
  }
  // Reads the picture on the calling thread and builds the dialog without opening it over the
  // shell, so a test can look at its state at once. The bytes must be a picture that read_source
  // accepts.
  cape_import::ImportDialog dialog(const std::string& name, const std::string& bytes) {
    auto source = cape_import::read_source(picture(name, bytes));
    EXPECT_TRUE(source) << name;
    return cape_import::build_dialog(ui(), std::make_shared<const cape_import::ImportSource>(std::move(*source)), page);
  }
  // Compares whole texts, not parts of them: "My Uploads  1" has to be given with both of its
  // spaces.
  bool shows(const std::string& text) {
    const std::vector<std::string> all = shell.texts();
    return std::find(all.begin(), all.end(), text) != all.end();
  }
  std::vector<std::string> texts_under(NodeId node) { return shell.texts_under(node); }
  bool under(NodeId node, const std::string& text) {
    const std::vector<std::string> all = texts_under(node);
    return std::find(all.begin(), all.end(), text) != all.end();
  }
  // Keeps the cloaks without a source item id. The library is listed anew on each call, so a count
  // from before adding can be compared with one from after.
  std::vector<capes::LibraryCape> own_cloaks() {
    std::vector<capes::LibraryCape> own;
    for (const auto& cape : capes::list(shell.app->env())) {
      if (!capes::source_item_id(cape)) own.push_back(cape);
    }
    return own;
  }
};

// A source made without a file, with default frames because these tests need just their number: 3
// gives animated = true, 1 gives false. The odd message "Told." shows in an expected text where
// the source's own message is passed on.
cape_import::ImportSource source_of(cape_import::Kind kind, std::size_t frames) {
  cape_import::ImportSource source;
  source.kind = kind;
  source.kind_title = "Cloak texture";
  source.kind_message = "Told.";
  source.frames.resize(frames);
  source.animated = frames != 1;
  return source;
}

TEST(CloakImportTexts, BothModesForATextureAndAPicture) {
  const auto texture = source_of(cape_import::Kind::Standard, 1);
  const auto picture = source_of(cape_import::Kind::Picture, 1);
  // Two kinds times two modes. The source's own message appears in the mode suggested for its
  // kind: unconverted for a texture, converted for a picture. The link offers the way to the other
  // mode.
  const struct {
    const cape_import::ImportSource& source;
    bool convert;
    const char* badge;
    const char* title;
    const char* message;
    const char* link;
  } cases[] = {
      {texture, false, "\u2713 Cloak texture", "Cloak texture", "Told.",
       "Not right? Treat it as a picture and convert it instead"},
      {texture, true, "Picture", "We'll turn it into a cloak",
       "Converting it like an ordinary picture. The elytra gets your art too.", "Use it as a cloak texture after all"},
      {picture, false, "\u2713 Cloak texture", "Used as a cloak texture", "Used exactly as it is, as a cloak texture.",
       "Back to converting it"},
      {picture, true, "Picture", "We'll turn it into a cloak", "Told. The elytra gets your art too.",
       "It already is a cloak texture? Use it as it is"},
  };
  for (const auto& c : cases) {
    const cape_import::InfoTexts texts = cape_import::info_texts(c.source, c.convert);
    EXPECT_EQ(texts.badge, c.badge);
    EXPECT_EQ(texts.title, c.title);
    EXPECT_EQ(texts.message, c.message);
    EXPECT_EQ(texts.link, c.link);
    EXPECT_EQ(texts.placement, c.convert);
  }
  // The note brings its own leading space because it is appended straight after the message's full
  // stop. The 3 is the frame count of the source below; a single frame gives an empty note.
  const std::string note =
      " Animated: 3 frames - every Dori player sees it move. Animated cloaks go up to 1024 x 512 (still ones up to 2K).";
  const auto gif = source_of(cape_import::Kind::Picture, 3);
  EXPECT_EQ(cape_import::info_texts(gif, false).message, "Used exactly as it is, as a cloak texture." + note);
  EXPECT_EQ(cape_import::info_texts(gif, true).message, "Told. The elytra gets your art too." + note);
  EXPECT_EQ(cape_import::animated_note(source_of(cape_import::Kind::Picture, 1)), "");
  // Blanks are trimmed at both ends, and a name made of nothing but blanks and tabs falls back to
  // "Cloak".
  EXPECT_EQ(cape_import::cloak_name("  My cloak "), "My cloak");
  EXPECT_EQ(cape_import::cloak_name(" \t "), "Cloak");
}

TEST(CloakImportDialog, ATextureIsUsedAsItIsAndTheLinkSwitchesToConverting) {
  ImportWorld w;
  cape_import::ImportDialog d = w.dialog("cape.png", standard_png());
  const NodeId body = d.scroll;
  for (const char* text : {"\u2713 Cloak texture", "Cloak texture",
                           "Classic (64 x 32) cloak in the standard layout - ready to use, elytra included.",
                           "Not right? Treat it as a picture and convert it instead", "Name", "Your cloak's outside"}) {
    EXPECT_TRUE(w.under(body, text)) << text;
  }
  EXPECT_EQ(w.ui().text(d.state->name_field), "cape");
  EXPECT_FALSE(d.state->convert);
  EXPECT_FALSE(w.ui().node(d.state->placement_box)->visible) << "no placement for a texture";
  EXPECT_EQ(d.state->settings.scale, 4u) << "pixel art at most 64 wide";
  const auto physics = w.ui().lookup_all(body, ".titled-pane");
  ASSERT_EQ(physics.size(), 1u);
  EXPECT_FALSE(w.ui().node(physics.front())->kind.get<dori_ui::node::TitledPaneData>()->expanded) << "Cloth physics, collapsed";

  // Activating the link flips the mode in place: the same nodes get new texts and the placement
  // box appears, with no second dialog built.
  w.ui().activate(d.state->link);
  EXPECT_TRUE(d.state->convert);
  EXPECT_TRUE(w.ui().node(d.state->placement_box)->visible);
  EXPECT_EQ(w.ui().text(d.state->link), "Use it as a cloak texture after all");
  EXPECT_EQ(w.ui().text(d.state->title), "We'll turn it into a cloak");
  const auto quality = w.ui().lookup_all(body, ".combo-box");
  ASSERT_EQ(quality.size(), 1u);
  // Indexes count from 0, so this is the third choice. It agrees with the scale of 4 checked
  // above: 64 x 4 = 256 and 32 x 4 = 128.
  EXPECT_EQ(w.ui().selected_index(quality.front()), 2u) << "HD 256 x 128";

  // The preview and the outside arrive from the worker.
  ASSERT_TRUE(w.shell.world.pulse_until([&] {
    const auto* view = w.ui().node(d.state->outside_view);
    return !w.ui().children(d.state->preview_pane).empty() && view &&
           view->kind.get<dori_ui::node::ImageViewData>()->image.has_value();
  }));
}

TEST(CloakImportDialog, ControlsRenderOnceAfterTheQuietTimeAndSegmentsMoveInQuarters) {
  ImportWorld w;
  cape_import::ImportDialog d = w.dialog("photo.png", photo_png());
  EXPECT_TRUE(d.state->convert) << "a photo is painted onto a cloak";
  EXPECT_EQ(w.ui().text(d.state->message), "It has a cloak's 2:1 shape, but its layout isn't a cloak's - pick how it "
                                           "should sit on your cloak. The elytra gets your art too.");
  // Rendering started by opening the dialog has to finish first; if it landed after the count is
  // read, it would pass for a render caused by the sliders.
  ASSERT_TRUE(w.shell.world.settle());
  const std::uint64_t before = d.state->renders;
  const auto sliders = w.ui().lookup_all(d.scroll, ".slider");
  ASSERT_EQ(sliders.size(), 8u) << "zoom, two offsets and the five physics sliders";
  // No pulse runs between these moves, so the quiet time can't end among them. The settings take
  // the last value at once while the render count stands still.
  for (const double zoom : {1.5, 2.0, 2.5}) w.ui().set_slider_value(sliders[0], zoom);
  EXPECT_EQ(d.state->renders, before) << "nothing renders while the controls move";
  EXPECT_EQ(d.state->settings.zoom, 2.5);
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return d.state->renders == before + 1; }));
  // A late second render gets twelve more pulses to show up; stopping at the first match would
  // miss it.
  w.shell.world.pulses(12);
  EXPECT_EQ(d.state->renders, before + 1) << "three moves, one render";
  // The values run from -1 at step 0 to 0.9 at step 19, again without a pulse in between.
  for (int step = 0; step < 20; ++step) w.ui().set_slider_value(sliders[1], -1 + step / 10.0);
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return d.state->renders == before + 2; }));
  w.shell.world.pulses(12);
  EXPECT_EQ(d.state->renders, before + 2) << "twenty moves, one render";

  // The last physics slider sets the segments. 5.6 is 22.4 quarters, which snaps to 22, or 5.5;
  // physics_of then rounds that up to 6. The other four sliders weren't moved and still give their
  // starting values.
  const NodeId segments = d.state->physics.back();
  w.ui().set_slider_value(segments, 5.6);
  EXPECT_EQ(w.ui().slider_value(segments), 5.5);
  const auto physics = cape_import::physics_of(w.ui(), *d.state);
  EXPECT_EQ(physics.segments, 6);
  EXPECT_FLOAT_EQ(physics.stiffness, 0.6f);
  EXPECT_FLOAT_EQ(physics.gravity_multiplier, 1.0f);
  EXPECT_FLOAT_EQ(physics.damping, 0.9f);
  EXPECT_FLOAT_EQ(physics.wind_responsiveness, 0.5f);

  const auto automatic = w.shell.find_text(d.scroll, "Auto");
  ASSERT_TRUE(automatic);
  ASSERT_TRUE(d.state->colour_field);
  const NodeId field = *d.state->colour_field;
  EXPECT_TRUE(w.ui().node(field)->disabled) << "the field waits while Auto";
  w.ui().activate(*automatic);
  EXPECT_FALSE(w.ui().node(field)->disabled);
  auto picker = screens::dori_color_picker::picker_state(w.ui(), field);
  ASSERT_TRUE(picker);
  // The picker's channels run from 0 to 1, so each byte is divided by 255. Applied, they come back
  // as the same bytes behind a full alpha: 0xFF112233.
  screens::dori_color_picker::set_from_color(w.ui(), picker, dori_ui::color::Color{0x11 / 255.0, 0x22 / 255.0, 0x33 / 255.0, 1});
  screens::dori_color_picker::apply(w.ui(), picker);
  EXPECT_EQ(d.state->settings.background, 0xFF112233u);
  // Going back to Auto must also drop the colour chosen by hand. Zero has no alpha, so it can't be
  // mistaken for an opaque choice.
  w.ui().activate(*automatic);
  EXPECT_TRUE(w.ui().node(field)->disabled);
  EXPECT_EQ(d.state->settings.background, 0u) << "Auto: the painter picks it";
}

TEST(CloakImportDialog, AddingMakesTheCloakOnceAndShowsMyUploads) {
  ImportWorld w;
  cape_import::ImportDialog d = w.dialog("cape.png", standard_png());
  w.ui().set_text(d.state->name_field, "   ");
  const std::size_t own = w.own_cloaks().size();
  // Cancel goes first on the same state: it must not use up the one adding that the state allows.
  cape_import::add_to_cloaks(d.state, w.ui(), dori_ui::dialog::DialogButton{"Cancel", 'C'});
  EXPECT_FALSE(d.state->added) << "Cancel adds nothing";
  // The second press comes before any pulse, right behind the first. The library's size, checked
  // below after a few extra pulses, shows that it makes no second cloak.
  cape_import::add_to_cloaks(d.state, w.ui(), dori_ui::dialog::DialogButton{cape_import::kAdd, 'O'});
  cape_import::add_to_cloaks(d.state, w.ui(), dori_ui::dialog::DialogButton{cape_import::kAdd, 'O'});
  EXPECT_TRUE(w.shows("Making your cloak..."));
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.shows("\"Cloak\" added - it's in review for Community"); }));
  w.shell.world.pulses(3);
  const auto made = w.own_cloaks();
  ASSERT_EQ(made.size(), own + 1) << "acts once";
  EXPECT_EQ(made.back().name, "Cloak");
  EXPECT_EQ(locker::state()->cloak_tab, 1u) << "My Uploads";
  EXPECT_TRUE(w.shows("My Uploads  1"));

  // The failure is handed straight to the completion handler, so no cloak has to fail for real.
  // The error's own text is shown beside the general headline.
  cape_import::on_cloak_added(w.ui(), w.page, "X", dori::Error("Too big"));
  EXPECT_TRUE(w.shows("Upload failed"));
  EXPECT_TRUE(w.shows("Too big"));
}

TEST(CloakImportDialog, ALockerShownAgainMeanwhileStillGetsMyUploads) {
  ImportWorld w;
  cape_import::ImportDialog d = w.dialog("cape.png", standard_png());
  // The dialog still holds the id of the page destroyed here, so its result has to reach the
  // Locker now on screen by some way other than that id.
  w.shell.app->reload_page(w.ui());  // e.g. a cosmetics change from another program
  ASSERT_FALSE(w.ui().live(w.page)) << "the dialog's page is gone";
  cape_import::add_to_cloaks(d.state, w.ui(), dori_ui::dialog::DialogButton{cape_import::kAdd, 'O'});
  // The page read again for the reload may show the new count first, on
  // its own tab: what is waited for is My Uploads chosen.
  const auto chosen = [&] {
    // Searches from the window's root, since the page that held the old tabs is gone. Comparing
    // the whole list demands that exactly one segment is active and that it carries the new count.
    std::vector<std::string> out;
    for (const NodeId tab : w.ui().lookup_all(w.shell.handles.window_root, ".segmented-button-active")) {
      out.push_back(w.ui().text(tab));
    }
    return out;
  };
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return chosen() == std::vector<std::string>{"My Uploads  1"}; }))
      << "the Locker shown now switches to My Uploads";
  EXPECT_EQ(locker::state()->cloak_tab, 1u);
}

TEST(CloakImportDialog, ThePictureOverTheMainWindow) {
  ImportWorld w;
  cape_import::ImportDialog d = w.dialog("Sunset.png", photo_png());
  app::show_over_shell(w.ui(), d.handle);
  ASSERT_TRUE(w.shell.world.pulse_until([&] {
    const auto* view = w.ui().node(d.state->outside_view);
    return view && view->kind.get<dori_ui::node::ImageViewData>()->image.has_value();
  }));
  // Opening motions must end before the picture is taken, and the fixed clock keeps whatever is
  // drawn from the time the same on each run. Endless motions aren't waited for, as that wait
  // could not finish.
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return !testing::any_finite_motion(w.ui()); }));
  w.ui().set_fixed_clock(0);
  w.ui().layout();
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot(), "cape_import_dialog_x1"));
  w.ui().set_fixed_clock(std::nullopt);
}

// The dialog opens as tall as its content where the window leaves room (a
// 790 high window allows 570): the last control, Cloth physics, shows
// without a scroll. A window too low for it holds the pane at its height
// less 220, and the rest scrolls.
TEST(CloakImportDialog, ItOpensShowingItsContentUpToTheWindowsAllowance) {
  // One height on each side of the limit: 790 - 220 = 570 and 560 - 220 = 340. With content over
  // 400 high, the lower window has to scroll.
  for (const double window_height : {790.0, 560.0}) {
    SCOPED_TRACE(window_height);
    ImportWorld w;
    w.ui().windows()[w.shell.handles.window].height = window_height;
    cape_import::ImportDialog d = w.dialog("Sunset.png", photo_png());
    app::show_over_shell(w.ui(), d.handle);
    ASSERT_TRUE(w.shell.world.pulse_until([&] { return !testing::any_finite_motion(w.ui()); }));
    w.ui().layout();
    const auto* scroll = w.ui().node(d.scroll)->kind.get<dori_ui::node::ScrollPaneData>();
    ASSERT_TRUE(scroll && scroll->content);
    const double content = w.ui().node(*scroll->content)->height;
    EXPECT_GT(content, 400) << "a name, a placement box and the physics pane under the header";
    EXPECT_NEAR(scroll->viewport_height, std::min(content, window_height - 220), 1.0);
    const std::vector<NodeId> physics = w.ui().lookup_all(d.scroll, "TitledPane");
    ASSERT_EQ(physics.size(), 1u) << "Cloth physics";
    const dori_ui::ui::Bounds pane = w.ui().bounds_in_window(d.scroll);
    const dori_ui::ui::Bounds last = w.ui().bounds_in_window(physics.front());
    // Both sides are truth values, so the check works in both directions: the last pane ends
    // inside the scroll pane if the content fits, and below it if not. At 560 the content exceeds
    // 340, so it must end below.
    EXPECT_EQ(last.y + last.height <= pane.y + pane.height, content <= window_height - 220)
        << "Cloth physics shows in the open dialog when the window has room for it";
  }
}

// A 64 x 32 GIF of three frames, each a shade of its own.
std::string three_frame_gif() {
  std::vector<std::vector<std::uint32_t>> pictures;
  std::vector<dori_canvas::codec::GifFrame> frames;
  // Each picture is 64 x 32 = 2048 pixels of one opaque shade.
  for (const std::uint32_t shade : {0xFF3060C0u, 0xFF40A060u, 0xFFC04030u}) pictures.emplace_back(64 * 32, shade);
  for (const auto& picture : pictures) frames.push_back({picture, 10});
  const auto bytes = dori_canvas::codec::encode_gif(64, 32, frames);
  return std::string(bytes->begin(), bytes->end());
}

TEST(CloakImportDialog, TheDialogDescribedForAStillPictureAndAGif) {
  ImportWorld w;
  const struct {
    const char* file;
    std::string bytes;
    const char* fixture;
  } cases[] = {{"cape.png", standard_png(), "cape_import_dialog_still"},
               {"Loop.GIF", three_frame_gif(), "cape_import_dialog_gif"}};
  for (const auto& c : cases) {
    cape_import::ImportDialog d = w.dialog(c.file, c.bytes);
    // Pictures arrive from a worker, so the description is taken once the world has settled;
    // earlier it would depend on timing.
    ASSERT_TRUE(w.shell.world.settle());
    expect_description(describe_subtree(w.ui(), d.handle.pane), c.fixture);
  }
}

TEST(CloakImportDialog, APickedFileIsReadOffTheUiThreadThenTheDialogOrTheErrorOpens) {
  ImportWorld w;
  cape_import::show(w.ui(), w.picture("x.png", "just some text"), w.page);
  // No pulse has run since show returned, so a message already on screen would mean that the file
  // was read during the call.
  EXPECT_FALSE(w.shows("Can't read that picture")) << "read on a worker first";
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.shows("Can't read that picture"); }));
  EXPECT_TRUE(w.shows("\"x.png\" isn't a PNG, GIF or JPG we can open."));

  cape_import::show(w.ui(), w.picture("My cape.png", standard_png()), w.page);
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.shows(cape_import::kAdd); }));
  EXPECT_TRUE(w.shows("Cancel"));
}

}  // namespace
}  // namespace dori_launcher::testing
