// A news text's inline markup as the post renderer scans it: the runs, with
// their markers put back, are the text again, and no run but a plain one is
// empty or holds a line feed.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "dori/launcher/screens/news/news_ui/rich_text.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace news_ui = dori_launcher::screens::news::news_ui;
  const std::string_view text = dori_fuzz::text_of(data, size);
  std::string again;
  for (const news_ui::Run& run : news_ui::runs(text)) {
    if (run.kind != news_ui::RunKind::Plain && (run.text.empty() || run.text.find('\n') != std::string::npos)) {
      std::abort();
    }
    switch (run.kind) {
      case news_ui::RunKind::Plain: again += run.text; break;
      case news_ui::RunKind::Bold: again += "**" + run.text + "**"; break;
      case news_ui::RunKind::Italic: again += "*" + run.text + "*"; break;
      case news_ui::RunKind::Code: again += "`" + run.text + "`"; break;
      case news_ui::RunKind::Link: again += "[" + run.text + "](" + run.url + ")"; break;
    }
  }
  if (again != text) std::abort();
  return 0;
}
