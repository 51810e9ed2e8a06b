#pragma once
// The render-cache purge request: any thread raises it, the event loop takes
// it at its next frame and drops its paint caches. The windows keep what they
// show; their next paint draws again what it needs, so an idle window stays
// unpainted and the memory stays given back.

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::app {

void request_render_purge();
// The pixels the windows keep of their still parts (each as large as its
// window) go, and the painting thread's glyph masks; the next repaint
// paints its own area and keeps what it needs again, its text's masks too.
void let_go_of_still_parts(ui::Ui& ui);
// Takes the request: true once for each raising.
bool take_render_purge();
// What the loop does for a taken request: the Ui's paint caches go.
void purge_render_caches(ui::Ui& ui);

// Frames make and drop buffers as large as the window: the groups of
// fading layers, still parts, pictures. glibc hands the top of its heap
// back once more than twice the largest block it ever mapped lies free
// there, so a frame whose buffers add up to more than that (the splash
// fading out over Home fading in) finds fresh pages again, each one faulted
// in and cleared by the system. Kept for the frames: blocks up to
// `kHeapBlockBytes` come from the heap, and up to `kKeptFreeBytes` freed
// at its top stay there for the next frame's buffers.
// `give_back_frame_buffers` hands them back once no frame is on its way
// (`quiet_wait`), with the window's pixels of a scaled scene or picture
// (`paint::let_go_of_window_pictures`: the next paint drawing it makes
// them again).
inline constexpr int kHeapBlockBytes = 32 << 20;
inline constexpr int kKeptFreeBytes = 32 << 20;
void keep_frame_buffers();
void give_back_frame_buffers();
// Any thread: the loop gives the frames' kept buffers back at its next
// sleep after a paint (a motion that made large buffers has ended); with
// `still_parts`, the windows' still parts go at its first quiet sleep from
// then on (what comes next stands still, as Home after the start).
void request_give_back(bool still_parts = false);
// Takes the request: true once for each raising.
bool take_give_back_request();
// Whether the request taken last asked for the still parts too; once.
bool take_still_parts_request();

// glibc gives a thread that allocates while another holds the heap a heap
// of its own. The free top of such a heap goes back to the system only
// when a block freed there leaves more than `kKeptFreeBytes` free, and
// `malloc_trim` trims no top but the first heap's: a worker that once made
// large pictures (the backdrop's scene, the figure's frames) kept their
// pages for the life of the process. With one heap for every thread,
// `give_back_frame_buffers` hands back what any of them freed. Called
// before the program's first thread starts.
void one_heap_for_all_threads();

}  // namespace dori_ui::app
