// A catalogue project's long description of 2,000 lines (headings,
// paragraphs with links, badges and bold words, bullets, quotes, code
// blocks, tables, rules and pictures from hosts that are not shown):
// parsing it (on the page's load worker), building its column of nodes from
// the blocks (on the UI thread), and building and laying it out
// 760 wide with the launcher's sheet, against the same text as one plain
// wrapping label built and laid out in the same run; warm (the texts laid
// out before, as when a page is opened again) and cold (texts never seen).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dori/launcher/screens/profile/project_detail/body.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "launcher_window.hpp"
#include "ratio_reporter.hpp"

namespace {

namespace project_detail = dori_launcher::screens::instance::project_detail;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

constexpr int kLines = 2000;

// One line of a body, by its number: a repeating mix of the block forms.
// `round` tells bodies apart, so that their texts are new to the text
// layout cache.
std::string body_line(int i, int round) {
  const std::string n = std::to_string(i) + (round > 0 ? "." + std::to_string(round) : "");
  switch (i % 20) {
    case 0: return "## Section " + n;
    case 1: return "This mod makes **chunk " + n + "** loading faster with [less work](https://example.com/" + n + ").";
    case 2: return "It keeps the __frame rate__ steady and uses `threads` well &amp; quietly.";
    case 3: return "";
    case 4: return "- Feature " + n + " with a [link](https://example.com)";
    case 5: return "* Another point about <b>rendering</b> and memory";
    case 6: return "> A quote from a happy player, number " + n;
    case 7: return "[![badge](https://img.shields.io/badge/" + n + ")](https://example.com) Badges above.";
    case 8: return "```java";
    case 9: return "  public static void main(String[] args) { run(" + n + "); }";
    case 10: return "```";
    case 11: return "| Option | Default |";
    case 12: return "|---|:-:|";
    case 13: return "| render" + n + " | true |";
    case 14: return "";
    case 15: return "<h3 align=\"center\">Setup " + n + "</h3>";
    case 16: return "![shot](http://example.com/" + n + ".png) A picture from a host that is not shown.";
    case 17: return "---";
    case 18: return "Some more text that runs long enough to wrap across the column at least once or twice.";
    default: return "";
  }
}

std::string sample_body(int round = 0) {
  std::string body;
  for (int i = 0; i < kLines; ++i) body += body_line(i, round) + "\n";
  return body;
}

struct World {
  Ui ui;
  NodeId root = dori_bench::launcher_window(ui, dori_ui::node::KindTag::StackPane, "StackPane", 800, 700);
  std::string body = sample_body();
  std::vector<project_detail::BodyBlock> blocks = project_detail::parse_body(body);

  // The column or label in the window, laid out.
  void lay_out(NodeId node) {
    ui.replace_children(root, {node});
    ui.layout();
  }
  void clear() {
    ui.replace_children(root, {});
    ui.layout();
  }
  NodeId plain_label(const std::string& text) {
    const NodeId label = ui.label(dori_ui::node::kLabel, "Label", {"label", "md-text"}, text);
    ui.set_wrap_text(label, true);
    ui.set_max_width(label, project_detail::kBodyWidth);
    return label;
  }
};

World* world = nullptr;

void parse(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(project_detail::parse_body(world->body));
}

void build(benchmark::State& state) {
  for (auto _ : state) {
    const NodeId column = project_detail::render_body(world->ui, world->blocks);
    state.PauseTiming();
    world->ui.destroy(column);
    state.ResumeTiming();
  }
  state.counters["nodes"] = static_cast<double>(world->blocks.size());
}

void build_and_layout(benchmark::State& state) {
  for (auto _ : state) {
    world->lay_out(project_detail::render_body(world->ui, world->blocks));
    state.PauseTiming();
    world->clear();
    state.ResumeTiming();
  }
}

void plain_label_build(benchmark::State& state) {
  for (auto _ : state) {
    const NodeId label = world->plain_label(world->body);
    state.PauseTiming();
    world->ui.destroy(label);
    state.ResumeTiming();
  }
}

void plain_label_build_and_layout(benchmark::State& state) {
  for (auto _ : state) {
    world->lay_out(world->plain_label(world->body));
    state.PauseTiming();
    world->clear();
    state.ResumeTiming();
  }
}

// The same with texts never laid out before.
int round_count = 0;
void cold_build_and_layout(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const std::vector<project_detail::BodyBlock> blocks = project_detail::parse_body(sample_body(++round_count));
    state.ResumeTiming();
    world->lay_out(project_detail::render_body(world->ui, blocks));
    state.PauseTiming();
    world->clear();
    state.ResumeTiming();
  }
}
void cold_plain_label_build_and_layout(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const std::string body = sample_body(++round_count);
    state.ResumeTiming();
    world->lay_out(world->plain_label(body));
    state.PauseTiming();
    world->clear();
    state.ResumeTiming();
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  World w;
  world = &w;
  std::printf("body: %d lines, %zu bytes, %zu blocks\n", kLines, w.body.size(), w.blocks.size());
  benchmark::RegisterBenchmark("parse_body", parse)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("render_body_build", build)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("render_body_build_and_layout", build_and_layout)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("plain_label_build", plain_label_build)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("plain_label_build_and_layout", plain_label_build_and_layout)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("cold_render_body_build_and_layout", cold_build_and_layout)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("cold_plain_label_build_and_layout", cold_plain_label_build_and_layout)
      ->Unit(benchmark::kMillisecond);
  dori_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio("building the body's nodes against one plain label", "plain_label_build",
                       "render_body_build");
  reporter.print_ratio("building and laying out the body against one plain label", "plain_label_build_and_layout",
                       "render_body_build_and_layout");
  reporter.print_ratio("the same with texts new to the layout cache", "cold_plain_label_build_and_layout",
                       "cold_render_body_build_and_layout");
  reporter.print_ratio("the worker's parsing against the UI thread's build", "parse_body", "render_body_build");
  benchmark::Shutdown();
  return 0;
}
