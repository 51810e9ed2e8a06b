#include "dori/doctor/crash_analyzer/patterns.hpp"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cassert>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "dori/utf8.hpp"

namespace dori_doctor::crash_analyzer {

struct Pattern::Code {
  pcre2_code* code = nullptr;
  Kind kind = Kind::Builtin;
  std::uint32_t groups = 0;  // capture groups, group 0 not counted
  ~Code() { pcre2_code_free(code); }
};

namespace {

// Steps from one start position.
constexpr std::uint32_t kMatchLimit = 1'000'000;
// One search's processor time, for all its start positions and, in `each`,
// all its matches; a search through a whole 2 MB log takes a small part of it.
constexpr auto kSearchBudget = std::chrono::milliseconds(500);
// The callout every compiled pattern starts with.
constexpr std::string_view kBudgetCallout = "(?C)";
// Learned patterns only: backtracking depth and the heap it may take (KiB).
constexpr std::uint32_t kDepthLimit = 100'000;
constexpr std::uint32_t kHeapLimitKiB = 32 * 1024;
// Built-in patterns share one match block per thread (it keeps its
// backtracking frames for the next search); a learned pattern gets its own,
// freed after the search.
constexpr std::uint32_t kSharedPairs = 16;

struct ContextFree {
  void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};
struct DataFree {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

// One shared, read-only match context per kind; searches use copies.
pcre2_match_context* match_context(Pattern::Kind kind) {
  static const auto make = [](bool learned) {
    std::unique_ptr<pcre2_match_context, ContextFree> context(pcre2_match_context_create(nullptr));
    if (!context) return context;
    pcre2_set_match_limit(context.get(), kMatchLimit);
    if (learned) {
      pcre2_set_depth_limit(context.get(), kDepthLimit);
      pcre2_set_heap_limit(context.get(), kHeapLimitKiB);
    }
    return context;
  };
  static const auto builtin = make(false);
  static const auto learned = make(true);
  return kind == Pattern::Kind::Learned ? learned.get() : builtin.get();
}

std::size_t char_size_at(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t n = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  return std::min(n, text.size() - at);
}

// The leading flag groups: which of i, m and s they set, and where the rest
// of the pattern begins.
struct Flags {
  bool i = false;
  bool m = false;
  bool s = false;
  std::size_t rest = 0;
};

Flags leading_flags(std::string_view text) {
  Flags flags;
  while (text.size() - flags.rest >= 2 && text.substr(flags.rest, 2) == "(?") {
    const std::size_t close = text.find(')', flags.rest + 2);
    if (close == std::string_view::npos || close == flags.rest + 2) break;
    const std::string_view letters = text.substr(flags.rest + 2, close - flags.rest - 2);
    if (letters.find_first_not_of("ims") != std::string_view::npos) break;
    for (char c : letters) (c == 'i' ? flags.i : c == 'm' ? flags.m : flags.s) = true;
    flags.rest = close + 1;
  }
  return flags;
}

// What a class escape stands for, inside a class and outside one.
struct ClassEscape {
  char letter;
  std::string_view inside;
  std::string_view outside;
};

constexpr ClassEscape kClassEscapes[] = {
    {'d', "0-9", "[0-9]"},
    {'s', " \\t\\n\\x0B\\x0C\\r", "[ \\t\\n\\x0B\\x0C\\r]"},
    {'w', "A-Za-z0-9_", "[A-Za-z0-9_]"},
    // PCRE2 has no class inside a class: the complements as ranges.
    {'D', "\\x{0}-\\x{2F}\\x{3A}-\\x{10FFFF}", "[^0-9]"},
    {'S', "\\x{0}-\\x{8}\\x{E}-\\x{1F}\\x{21}-\\x{10FFFF}", "[^ \\t\\n\\x0B\\x0C\\r]"},
    {'W', "\\x{0}-\\x{2F}\\x{3A}-\\x{40}\\x{5B}-\\x{5E}\\x{60}\\x{7B}-\\x{10FFFF}", "[^A-Za-z0-9_]"},
};

constexpr std::string_view kLineEnds = "\\n\\r\\x{85}\\x{2028}\\x{2029}";

void write_escape(std::string& out, char c, bool in_class) {
  for (const ClassEscape& e : kClassEscapes) {
    if (e.letter == c) {
      out += in_class ? e.inside : e.outside;
      return;
    }
  }
  if (c == 'R') {
    // A class holds single characters only: there \R is its set of breaks.
    out += in_class ? "\\n\\x0B\\x0C\\r\\x{85}\\x{2028}\\x{2029}"
                    : "(?:\\r\\n|[\\n\\x0B\\x0C\\r\\x{85}\\x{2028}\\x{2029}])";
    return;
  }
  // \b stays: without PCRE2_UCP it is the ASCII word boundary.
  out += '\\';
  out += c;
}

// Where the search after `match` starts: its end, or one character further
// after an empty match (past the end when there is none).
std::size_t next_search(std::string_view text, const Match& match) {
  if (match.end() > match.begin()) return match.end();
  return match.end() < text.size() ? match.end() + char_size_at(text, match.end()) : text.size() + 1;
}

// The pattern with the budget callout put after its leading (*...)
// settings, which must stay first. Where no other optimisation skips it, it
// runs at every start position.
std::string with_budget_callout(std::string_view engine_text, std::size_t& inserted_at) {
  std::size_t at = 0;
  while (engine_text.substr(at, 2) == "(*") {
    const std::size_t close = engine_text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_=", at + 2);
    if (close == std::string_view::npos || engine_text[close] != ')') break;
    at = close + 1;
  }
  inserted_at = at;
  std::string out(engine_text.substr(0, at));
  out += kBudgetCallout;
  out += engine_text.substr(at);
  return out;
}

std::string compile_error_text(int code) {
  PCRE2_UCHAR buffer[256];
  if (pcre2_get_error_message(code, buffer, sizeof buffer) < 0) return "error " + std::to_string(code);
  return reinterpret_cast<const char*>(buffer);
}

// One search: its budget and the match context whose callout checks it.
class Search {
 public:
  explicit Search(const Pattern::Code& code)
      : code_(code),
        deadline_(std::chrono::steady_clock::now() + kSearchBudget),
        context_(copy(match_context(code.kind))) {
    if (context_) pcre2_set_callout(context_.get(), &Search::within_budget, this);
  }
  Search(const Search&) = delete;
  Search& operator=(const Search&) = delete;

  // The first match at or after `from`; none when the budget or a limit ran
  // out on the way.
  std::optional<Match> find(std::string_view text, std::size_t from);

 private:
  static pcre2_match_context* copy(pcre2_match_context* shared) {
    return shared == nullptr ? nullptr : pcre2_match_context_copy(shared);
  }
  // The budget is the search thread's processor time, so a busy machine
  // does not cut a search short. Reading that clock is a system call: the
  // cheap wall clock says when it can have run out, and only then is the
  // thread's time read and, while some is left, the wall deadline moved.
  static int within_budget(pcre2_callout_block*, void* self_pointer) {
    auto* self = static_cast<Search*>(self_pointer);
    const auto now = std::chrono::steady_clock::now();
    if (now < self->deadline_) return 0;
    const auto used = thread_time() - self->started_cpu_;
    if (used >= kSearchBudget) return PCRE2_ERROR_CALLOUT;
    self->deadline_ = now + (kSearchBudget - used);
    return 0;
  }
  static std::chrono::nanoseconds thread_time() {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
  }

  const Pattern::Code& code_;
  std::chrono::nanoseconds started_cpu_ = thread_time();
  std::chrono::steady_clock::time_point deadline_;
  std::unique_ptr<pcre2_match_context, ContextFree> context_;
};

std::optional<Match> Search::find(std::string_view text, std::size_t from) {
  assert(dori::utf8::valid(text));
  if (from > text.size() || !context_) return std::nullopt;
  const std::uint32_t pairs = code_.groups + 1;
  thread_local const std::unique_ptr<pcre2_match_data, DataFree> shared(pcre2_match_data_create(kSharedPairs, nullptr));
  std::unique_ptr<pcre2_match_data, DataFree> own;
  pcre2_match_data* data = shared.get();
  if (code_.kind == Pattern::Kind::Learned || pairs > kSharedPairs || data == nullptr) {
    own.reset(pcre2_match_data_create_from_pattern(code_.code, nullptr));
    data = own.get();
  }
  if (data == nullptr) return std::nullopt;
  const int rc = pcre2_match(code_.code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), from,
                             PCRE2_NO_UTF_CHECK, data, context_.get());
  // No match, the budget spent, a limit reached or any other failure:
  // nothing found.
  if (rc <= 0) return std::nullopt;
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
  std::vector<std::optional<std::string_view>> groups(pairs);
  for (std::uint32_t g = 0; g < pairs; ++g) {
    if (ovector[2 * g] == PCRE2_UNSET || g >= static_cast<std::uint32_t>(rc)) continue;
    groups[g] = text.substr(ovector[2 * g], ovector[2 * g + 1] - ovector[2 * g]);
  }
  return Match(std::move(groups), ovector[0], ovector[1]);
}

}  // namespace

Utf8Text::Utf8Text(std::string_view raw) : view_(raw) {
  if (!dori::utf8::valid(raw)) {
    repaired_ = dori::utf8::lossy(raw);
    view_ = repaired_;
  }
}

std::string translate_pattern(std::string_view java_text) {
  const Flags flags = leading_flags(java_text);
  std::string out;
  out.reserve(java_text.size() + 32);
  // (?m) with CR, LF and CR LF as line ends.
  if (flags.m) out += "(*ANYCRLF)(?m)";
  if (flags.i) out += "(?i)";
  bool in_class = false;
  for (std::size_t at = flags.rest; at < java_text.size(); ++at) {
    const char c = java_text[at];
    switch (c) {
      case '[':
        if (in_class) {
          out += "\\[";
        } else {
          out += '[';
          in_class = true;
          if (at + 1 < java_text.size() && java_text[at + 1] == '^') {
            out += '^';
            ++at;
          }
        }
        break;
      case ']':
        out += ']';
        in_class = false;
        break;
      case '&':
      case '~':
        if (in_class) out += '\\';
        out += c;
        break;
      case '.':
        if (in_class) {
          out += '.';
        } else if (flags.s) {
          out += "(?s:.)";
        } else {
          out += "[^";
          out += kLineEnds;
          out += ']';
        }
        break;
      case '$':
        if (in_class || flags.m) {
          out += '$';
        } else {
          out += "(?:\\r\\n|[";
          out += kLineEnds;
          out += "])?\\z";
        }
        break;
      case '\\':
        if (at + 1 == java_text.size()) {
          out += '\\';
        } else {
          write_escape(out, java_text[++at], in_class);
        }
        break;
      default:
        out += c;
    }
  }
  return out;
}

dori::Result<Pattern> Pattern::compile(std::string_view engine_text, Kind kind) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  std::uint32_t options = PCRE2_UTF | PCRE2_NEVER_BACKSLASH_C;
  if (kind == Kind::Learned) options |= PCRE2_UCP;
  std::size_t inserted_at = 0;
  const std::string budgeted = with_budget_callout(engine_text, inserted_at);
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(budgeted.data()), budgeted.size(), options, &error,
                                   &offset, nullptr);
  if (code == nullptr) {
    // The offset in the text as given.
    if (offset >= inserted_at + kBudgetCallout.size()) {
      offset -= kBudgetCallout.size();
    } else if (offset > inserted_at) {
      offset = inserted_at;
    }
    return dori::Error(compile_error_text(error) + " at offset " + std::to_string(offset));
  }
  auto compiled = std::make_shared<Code>();
  compiled->code = code;
  compiled->kind = kind;
  pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &compiled->groups);
  return Pattern(std::move(compiled));
}

std::optional<Match> Pattern::find(std::string_view text, std::size_t from) const {
  return Search(*code_).find(text, from);
}

void Pattern::each(std::string_view text, const std::function<bool(const Match&)>& visit) const {
  Search search(*code_);
  for (auto match = search.find(text, 0); match; match = search.find(text, next_search(text, *match))) {
    if (!visit(*match)) return;
  }
}

std::vector<Match> Pattern::find_all(std::string_view text, std::size_t most) const {
  std::vector<Match> out;
  if (most == 0) return out;
  each(text, [&](const Match& m) {
    out.push_back(m);
    return out.size() < most;
  });
  return out;
}

std::optional<Match> Pattern::find_last(std::string_view text) const {
  std::optional<Match> last;
  each(text, [&](const Match& m) {
    last = m;
    return true;
  });
  return last;
}

std::string Pattern::replace_all(std::string_view text, std::string_view replacement) const {
  std::string out;
  std::size_t copied = 0;
  for (const Match& m : find_all(text)) {
    out.append(text.substr(copied, m.begin() - copied));
    out.append(replacement);
    copied = m.end();
  }
  out.append(text.substr(copied));
  return out;
}

Pattern compile_pattern(std::string_view java_text) {
  auto pattern = Pattern::compile(translate_pattern(java_text), Pattern::Kind::Builtin);
  if (!pattern) {
    std::fprintf(stderr, "pattern %.*s: %s\n", static_cast<int>(java_text.size()), java_text.data(),
                 pattern.error().text().c_str());
    std::abort();
  }
  return std::move(*pattern);
}

}  // namespace dori_doctor::crash_analyzer

namespace dori_doctor::crash_analyzer {

const Pattern* network_host_pattern() {
  static const std::optional<Pattern> pattern = []() -> std::optional<Pattern> {
    auto compiled = Pattern::compile(R"(([a-z0-9-]+\.)+(com|net|org|io|gg))", Pattern::Kind::Builtin);
    if (!compiled) return std::nullopt;
    return std::move(*compiled);
  }();
  return pattern ? &*pattern : nullptr;
}

}  // namespace dori_doctor::crash_analyzer
